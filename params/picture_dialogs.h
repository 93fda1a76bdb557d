// The picture rotation (DLOG 8000) and scaling (DLOG 154) dialogs, acting on
// the selected picture element. Sizes on the sheet follow the plan's scale.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"
#include "views/picture_rotation.h"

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
