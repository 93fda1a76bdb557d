// Surface and slope-class settings: six slope classes, their fill, the slope
// view switches and the colours of the two surfaces and their classes.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"
#include "terrain/settings.h"  // ClassePendT, the classes, switches and colours

// Default classes in the angle unit now in force: limits 10 x (i + 1),
// spacing 0.3 / (i + 1) cm, angle 50; the switches on, patterns. Colours are
// not touched.
void SurfaceSettingsDefaults();
// The start-up colours: surface 1 (10000, 25000, 55535), surface 2
// (33535, 47535, 0), every class colour that of its surface.
void SurfaceColoursStartUp();

#include "params/parameter_dialog.h"

// The default classes of the file table, in the angle unit now in force.
void DefaultClasses(ClassePendT classes[6]);

// The surface settings dialog (DLOG 128) and its file "ParamSup5". Classes
// and colours are edited in working copies.
class TparamSuperfici : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void DisplayColor();
    virtual void psup();

    uint8_t changed = 0;     // the triangles have to be classified again
    int16_t retiniItem = 23;  // fill radio button on: 23 patterns, 24 hatching, 25 colour
    ClassePendT classi[6] = {};
    RGBColor coloriSup[2] = {};
    RGBColor coloriPend[2][7] = {};
    int16_t checks[4] = {1, 1, 1, 1};

private:
    void PickSwatch(int16_t item);
    void PickSurface(int16_t surface);
};

// Menu command and start-up load (fourth family).
void paramSuperfici();
