#include "views/picture_rotation.h"

PictRotT pictRot;

void RuotaPictNonDisponibile() { pictRot.risultato = 0; }

RuotaPictFn RuotaPict = RuotaPictNonDisponibile;
