// The colour table: named colours with a plotter pen each, chosen by number
// (1-based) for points, lines and graphic elements; the text-colour menu
// (MENU 103) that lists it.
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

constexpr int16_t kMaxColori = 100;
constexpr int16_t kColoriFissi = 7;     // colours 1 to 7 cannot be deleted
constexpr int16_t kMenuColori = 103;    // the text-colour menu
constexpr int16_t kMenuPenne = 25;      // the plotter pens
constexpr int16_t kLungNomeColore = 20; // characters of a name typed in the dialog

extern ColoreT ArrColori[kMaxColori];  // colour i is entry i - 1
extern int16_t ColoriPresenti;         // entries in use, 7 to 100 once read
extern int16_t colorCorrenteLinea;     // current line colour

// Built-in colour n (1 to 7): its name from the string list, colour and pen.
ColoreT ColoreFisso(int16_t n);
// Plotter pens offered (the items of MENU 25).
int16_t NumeroPenne();
// MENU 103 from ArrColori: one item per colour in use, check on ColorCorrente.
void RebuildColourMenu();
