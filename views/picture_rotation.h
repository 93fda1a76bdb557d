// The rotation of a picture element's picture: the record the rotation
// dialog fills and the renderer that reads it.
#pragma once

#include <cstdint>

struct PictRotT {
    uint32_t sorgente = 0;     // picture handle to rotate
    uint32_t risultato = 0;    // the rotated picture, 0 when none was made
    double angolo = 0;         // radians
    int16_t risoluzione = 300; // dots per inch, 10 to 2000
    int16_t profondita = 3;    // 1 one bit, 2 eight, 3 sixteen, 4 thirty-two bits
    int16_t metodo = 1;        // 1 to 3
    uint8_t sostituisci = 0;   // 1: the result replaces the source in its element
    double larghezza = 0;      // sheet centimetres; the result's size after RuotaPict
    double altezza = 0;
};

extern PictRotT pictRot;

// Rotates pictRot.sorgente into pictRot.risultato and sets the result's size.
// Pictures are not rendered yet, so the program's renderer makes no result;
// tests put their own renderer here.
using RuotaPictFn = void (*)();
extern RuotaPictFn RuotaPict;
void RuotaPictNonDisponibile();
