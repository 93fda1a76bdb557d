// Roto-translation: turns the survey in plan about a centre and shifts it,
// all points and section vertices or the selected points only. Its values
// are kept in "RotoTrasPar".
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"

extern double RoTraAng;                    // radians; positive turns the x axis towards y
extern double CentroXRotra, CentroYRotra;  // rotation centre, metres
extern double xtrasla, ytrasla;            // shift, metres

// The built-in values: no turn, no shift, the centre of the plan's sheet.
void RotoTranslationDefaults();

// The roto-translation dialog (DLOG 129) and its file "RotoTrasPar".
class TParamRotoTras : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void RotoTras(uint8_t load);

    uint8_t selectedOnly = 0;  // check box 18
};

// Menu command (load 0) and start-up load (load = inizio).
void ParamRotoTras(uint8_t load);
// Applies the current values to every point and section vertex, or to the
// selected points only (sections stay). Takes an undo snapshot first, then
// retraces existing contours and runs ControTria. Nothing happens when there
// is nothing to move.
void calcRotoTras(uint8_t selectedOnly);
