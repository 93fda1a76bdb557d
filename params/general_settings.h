// General settings: contour interval, triangulation neighbourhood, reference
// elevation, major-contour spacing, Bezier smoothing. (The angle unit and the
// orientation are gradcorrente and orientcorrente of foundation/number_format.h.)
#pragma once

#include <cstdint>

#include "terrain/settings.h"  // the globals themselves

// The built-in defaults of these globals (not of the angle unit and orientation).
void GeneralSettingsDefaults();

#include "params/parameter_dialog.h"

// The general settings dialog (DLOG 2007) and its file "GeneParC5".
class Tparamgen : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void param();
    virtual void azzerabutton();

    uint8_t orientChanged = 0;
    int16_t angleItem = 5;   // 5 grads, 6 decimal degrees, 7 dd.mmss
    int16_t orientItem = 8;  // 8 orientation 0, 9 orientation 1
    int16_t bezierItem = 29;  // 29 five points, 30 nine points
};

// Menu command and start-up load (first family).
void paramgen();
