// The colour table: named colours with a plotter pen each, chosen by number
// (1-based) for points, lines and graphic elements.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

#pragma pack(push, 2)
// An entry of the colour table.
struct ColoreT {
    unsigned char nome[22];  // length-prefixed, at most 21 characters
    RGBColor colore;
    int16_t penna;
};
#pragma pack(pop)
static_assert(sizeof(ColoreT) == 30);

extern ColoreT ArrColori[100];  // colour i is entry i - 1
extern int16_t ColoriPresenti;  // entries in use
