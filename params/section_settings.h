// Section settings: the section sheet's scale (scaladis[1]) and vertical
// exaggeration, the profiles' reference elevation and resolution, the section
// traces on the plan, areas or slopes on the sheet; the sheet's pixel layout.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"
#include "terrain/settings.h"  // the six settings, grsez

// The section sheet's layout on paper, metres: grsez before the scale.
extern const double kSezLayout[12];

// The built-in values of the six settings of "SezParC3".
void SectionSettingsDefaults();
// grsez at the section sheet's scaladis[1] and scalavid[1].
void ComputeSectionLayout();

// The section settings dialog (DLOG ParamSezDia) and its file "SezParC3".
class Tparamsezioni : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void psez();
    virtual void azzerabutton();

    int16_t tracesSwitch = 1;  // check box 14
    int16_t slopeItem = 17;    // 16 areas, 17 slopes
};

// Menu command and start-up load (third family); recomputes the current
// profile afterwards when the section window is open.
void paramsezioni();
