#include "params/colour_table.h"

// Black only, until the colour settings are read.
ColoreT ArrColori[100] = {{{5, 'B', 'l', 'a', 'c', 'k'}, {0, 0, 0}, 1}};
int16_t ColoriPresenti = 1;
