// Axonometric view settings: the rotation angle, centre and drawing scale of
// window 3, and the rotation terms and sheet quantities derived from them.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"

extern double RotAng;                  // rotation of the view, radians
extern double DatoRotAng;              // the angle as typed, current angle unit
extern double CentroXRot, CentroYRot;  // rotation centre, metres
extern double Deltax, Deltay;          // the centre less the axonometric sheet's origin, metres

// The axonometric settings dialog (DLOG 2016); no parameter file. Also the
// base of the DXF import's placement dialog.
class TparamAssonom : public Tparametri {
public:
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void pass();
};

// The rotation matrix, sheet, pixel origins and scroll maxima of the
// axonometric view from RotAng, the centre, scaladis[2] and the plan's sheet.
void DeriveAxonometricView();

// Menu command: proposes the viewing line xyz1 -> xyz2, then after OK
// re-sorts the triangles and redraws window 3. Cancel leaves the view as it
// was. True after OK.
bool paramAssonom();
