/*
 * Lets the user set the angle, centre and scale of the axonometric view and derives the drawing
 * quantities from them. paramAssonom runs the dialog through pass and Dialogo; Display fills the
 * fields with proposals, and inggene reads them back and calls DeriveAxonometricView once all are
 * valid. Both write straight into globals, so paramAssonom saves the inputs beforehand and puts
 * them back unless OK was chosen. In the sheet arrays, index 0 is the plan and index 2 this view.
 */
#include "params/axonometric_settings.h"

#include <cmath>

#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "params/axonometric_dialog_items.h"
#include "params/params_resources.h"
#include "params/units.h"
#include "terrain/shell_services.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

double RotAng = 0;
double CentroXRot = 0, CentroYRot = 0;
double Deltax = 0, Deltay = 0;
double DatoRotAng = 0;

namespace {

constexpr double kPointsPerCm = 28.346456;

// v + 0.5 truncated toward zero.
int64_t Round(double v) {
    const double t = std::trunc(v + 0.5);
    // The negated test also catches NaN, which becomes 0. Values beyond 9e18 either way are
    // pinned, because converting an out-of-range double to an integer is undefined.
    if (!(t > -9e18)) return t != t ? 0 : INT64_MIN;
    return t > 9e18 ? INT64_MAX : int64_t(t);
}

}  // namespace

void DeriveAxonometricView() {
    // The sheet is the plan's; the derived origins use it as copied.
    largfoglio[2] = largfoglio[0];
    altfoglio[2] = altfoglio[0];
    xfoglio[2] = xfoglio[0];
    yfoglio[2] = yfoglio[0];
    largpunti[2] = largpunti[0];
    altpunti[2] = altpunti[0];

    // scaladis[2] must not be zero. This comes before the origins and grid sizes, which use the
    // new scalavid[2].
    scalavid[2] = Puntiml / scaladis[2];
    // The terms are cached, so a change of RotAng has no effect on them until this function runs
    // again. An angle of 0 gives the identity matrix.
    Rotxx = std::cos(RotAng);
    Rotxy = -std::sin(RotAng);
    Rotyx = std::sin(RotAng);
    Rotyy = Rotxx;
    Deltax = CentroXRot - xfoglio[2];
    Deltay = CentroYRot - yfoglio[2];
    const double s = scalavid[2];
    // With orientation 0 the x axis runs along the sheet's height and y along its width; otherwise
    // the two swap. The extent is size / 100 times scale: a size of 50 at scale 200 covers 100
    // units.
    if (orientcorrente == 0) {
        origtop[2] = altpunti[2] + Round(xfoglio[2] * s);
        origleft[2] = Round(yfoglio[2] * s);
        xfinefoglio[2] = xfoglio[2] + altfoglio[2] / 100 * scaladis[2];
        yfinefoglio[2] = yfoglio[2] + largfoglio[2] / 100 * scaladis[2];
    } else {
        origtop[2] = altpunti[2] + Round(yfoglio[2] * s);
        origleft[2] = Round(xfoglio[2] * s);
        xfinefoglio[2] = xfoglio[2] + largfoglio[2] / 100 * scaladis[2];
        yfinefoglio[2] = yfoglio[2] + altfoglio[2] / 100 * scaladis[2];
    }
    ChkOnOffItem(kZoomMenu, kItemZoomScale1, kItemZoomScale1, kItemZoomRectangle);
    // scaladis[2] cancels against the divisor in scalavid[2], so the grid's pixel size follows the
    // sheet and Puntiml, not the drawing scale. The result must fit 16 bits.
    larggriglia[2] = int16_t(Round(largfoglio[2] / 100 * scaladis[2] * scalavid[2]));
    altgriglia[2] = int16_t(Round(altfoglio[2] / 100 * scaladis[2] * scalavid[2]));
    rectgriglia[2] = {0, 0, altgriglia[2], larggriglia[2]};
    if (!nowindow[kAxonWindow]) {
        SetScrollMax(kAxonWindow, false, largpunti[2]);
        SetScrollMax(kAxonWindow, true, altpunti[2]);
    }
}

void TparamAssonom::pass() {
    status = 1;
    // Cleared so that a dialog that fails to open cannot leave an earlier OK standing.
    itemHit = 0;
    Dialogo();
}

// Besides showing values, this replaces the centre with the point xyz1 and DatoRotAng with the
// proposed angle; the previous settings are not offered.
void TparamAssonom::Display() {
    const UnitaMisuraT& u = UnitaMCorrente;
    ShowReal(3, kAxonometricScale, scaladis[2], 1, 2);
    CentroXRot = xyz1.x;
    CentroYRot = xyz1.y;
    double dist = 0, bearing = 0;
    cartpolar(xyz1.x, xyz1.y, xyz2.x, xyz2.y, dist, bearing);
    // Proposed as the view from the eye point; within one turn, so that it
    // can be confirmed unchanged.
    DatoRotAng = radtoang(inanggiro(bearing + Pig));
    ShowReal(0, kAxonometricAngle, DatoRotAng, 1, 4);
    ShowReal(1, kAxonometricCentreX, CentroXRot, u.lunghezza.fattore, u.lunghezza.decimali);
    ShowReal(2, kAxonometricCentreY, CentroYRot, u.lunghezza.fattore, u.lunghezza.decimali);
}

void TparamAssonom::inggene(uint8_t) {
    const double f = UnitaMCorrente.lunghezza.fattore;
    // Starting at item 4 in steps of 2, the four fields are items 4, 6, 8 and 10. The chain below
    // stops at the first field that fails to parse.
    FetchFields(kAxonometricAngle, 2, 4);
    // A zero scale passes the parser unranged; it would divide the view.
    ParseReal(0, kAxonometricAngle, -400, 400, 1, DatoRotAng) &&
        ParseReal(1, kAxonometricCentreX, -1e8, 1e8, f, CentroXRot) &&
        ParseReal(2, kAxonometricCentreY, -1e8, 1e8, f, CentroYRot) &&
        ParseReal(3, kAxonometricScale, 0.1, 1e6, 1, scaladis[2], true);
    // After a failed field, RotAng and the derived view keep their former values.
    if (status != 1) return;
    RotAng = angtorad(DatoRotAng);
    DeriveAxonometricView();
}

void TparamAssonom::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    // Only OK and Cancel leave; the Save and Defaults numbers have no items.
    const int16_t save = saveItem, defaults = defaultsItem;
    // Cleared only while the loop runs; the object gets its own numbers back afterwards.
    saveItem = defaultsItem = 0;
    DialogLoop(nullptr, [](int16_t) { return Reaction::Continue; }, [] {});
    saveItem = save;
    defaultsItem = defaults;
    CloseDialog();
}

bool paramAssonom() {
    // Must be saved before pass, since Display already overwrites the centre and the typed angle.
    const double angle = RotAng, typed = DatoRotAng, cx = CentroXRot, cy = CentroYRot;
    const double scale = scaladis[2];
    TparamAssonom p;
    p.poni(kItemOk, kItemCancel, kAxonometricSave, kAxonometricDefaults, kDialogAxonometric);
    p.pass();
    if (p.itemHit != p.okItem) {
        RotAng = angle;
        DatoRotAng = typed;
        CentroXRot = cx;
        CentroYRot = cy;
        scaladis[2] = scale;
        return false;
    }
    // The triangle order depends on the new rotation, so sorting precedes the request to redraw.
    OrdinaTria();
    InvalWind(kAxonWindow);
    return true;
}
