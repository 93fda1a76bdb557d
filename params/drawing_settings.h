// Drawing and sheet settings: the display switches of the plan, the drawing
// scale, the sheet's size and origin, the grid interval; and the derivation
// of the screen and sheet quantities the views use (terrain/view_state.h).
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"
#include "terrain/settings.h"  // the switches, the grid

class Tparamgraf : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void pgraf();

    uint8_t changed = 0;       // the sheet has to be derived again
    int16_t switches[13] = {};  // check-box values in switch order
};

// Menu command and start-up load (second family).
void paramgraf();

// Screen scale at 1:1, sheet in points, pixel origins, far corner, grid,
// pick tolerances, the section and axonometric sheets, the Zoom check mark
// and the scroll-bar maxima. fromDialog also puts the section sheet back
// to 1:1 at its own scale.
void DeriveSheet(bool fromDialog);
// The first grid line strictly beyond origin and the number of lines
// first + k x interval below end (interval > 0).
void GridLines(double origin, double end, double interval, double& first, int32_t& count);
