// The picture rotation (DLOG 8000) and scaling (DLOG 154) dialogs, acting on
// the selected picture element. Sizes on the sheet follow the plan's scale.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"

// The picture rotation's record, read and written by the rotation dialog and
// turned by views/picture_rotation.h.
struct PictRotT {
    uint32_t source = 0;      // picture handle to turn
    uint32_t result = 0;      // the turned picture, 0 until a rotation succeeded
    double angle = 0;         // radians; 0 re-renders without turning
    int16_t resolution = 300; // pixels per inch of the working bitmaps
    int16_t depthCode = 3;    // 1, 2, 3, 4: 1, 8, 16, 32 bits per pixel
    int16_t modeCode = 1;     // 2 or, 3 transparent, other copy
    uint8_t replace = 0;      // read by the rotation dialog
    double width = 0;         // sheet centimetres; after a rotation, of the result
    double height = 0;
};
extern PictRotT pictRot;

// What the rotation dialog calls to turn pictRot's source; the views install
// their renderer at start-up, tests may put one of their own here. Unset, the
// dialog turns nothing.
using RuotaPictFn = void (*)();
extern RuotaPictFn RuotaPict;

class TModificaImmagine : public Tparametri {
public:
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void Scelta(uint8_t unused);

    int16_t radio = 11;       // the method button that is on (11 to 13)
    uint8_t applicato = 0;    // OK closed the dialog with valid values
    PictRotT lavoro;          // working copy of pictRot
};

class TScalaImmagine : public Tparametri {
public:
    void Display() override;
    void Dialogo() override;
    virtual void Poni(int16_t ok, int16_t cancel, int16_t dialog);
    virtual void inggene();

    double fattoreX = 1, fattoreY = 1;
    double larghezzaVista = 0, altezzaVista = 0;  // sheet centimetres
};

// The rotate-picture command: a beep unless a picture element is selected.
void ModificaRuotaImmagine();
// The scale-picture command (Edit menu).
void ScalaImmagine();
