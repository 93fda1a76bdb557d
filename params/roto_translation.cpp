/*
 * Rotates the survey about a centre and then shifts it, with five values kept in globals: angle,
 * centre and shift. A start-up load only fills them from the parameter file or the defaults. A
 * dialog run displays them, takes the edited texts back on OK or Save, writes the file on Save,
 * and then moves either the selected points or all points together with the section vertices.
 * Angles are held in radians and lengths in metres; conversion to the user's units happens only at
 * the dialog fields.
 */
#include "params/roto_translation.h"

#include <cmath>
#include <vector>

#include "foundation/field_codec.h"
#include "foundation/number_format.h"
#include "params/params_resources.h"
#include "params/roto_translation_dialog_items.h"
#include "params/units.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/profiles.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

// The centre is defined with the shell's globals (shell/shell_services.cpp).
double RoTraAng = 0;
double xtrasla = 0, ytrasla = 0;

namespace {

constexpr const char* kFile = "RotoTrasPar";
constexpr double kMaxValue = 1e30;

bool Within(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// Turns (x, y) about the centre by cos c, sin s, then shifts it.
void Move(double& x, double& y, double c, double s) {
    // Both offsets are taken before x is overwritten, since y needs the old x too. About centre
    // (100, 100) with c = 0 and s = 1, the point (110, 100) goes to (100, 110) before the shift.
    const double dx = x - CentroXRotra, dy = y - CentroYRotra;
    x = CentroXRotra + dx * c - dy * s + xtrasla;
    y = CentroYRotra + dx * s + dy * c + ytrasla;
}

}  // namespace

void RotoTranslationDefaults() {
    RoTraAng = 0;
    // The centre defaults to the middle of the sheet: edges at 200 and 600 give 400.
    CentroXRotra = xfoglio[0] + (xfinefoglio[0] - xfoglio[0]) / 2;
    CentroYRotra = yfoglio[0] + (yfinefoglio[0] - yfoglio[0]) / 2;
    xtrasla = 0;
    ytrasla = 0;
}

void calcRotoTras(uint8_t selectedOnly) {
    std::vector<int32_t> points;
    bool sections = false;
    if (selectedOnly) {
        points = PuntiSelezionati();
    } else {
        for (int32_t i = 1; i <= numpunti; ++i) points.push_back(i);
        // Sections take part only when everything moves, and one section with vertices is enough
        // to decide that.
        for (int s = 0; s < kMaxSezioni && !sections; ++s) sections = NumVerticiSez(Puntosez[s]) > 0;
    }
    if (points.empty() && !sections) return;
    // The whole survey may move: it can be undone like any other edit, the
    // sections with the points.
    SetUndo(sections ? 2 : 1);
    const double c = std::cos(RoTraAng), s = std::sin(RoTraAng);
    for (int32_t i : points) {
        double x = punto[i]->x, y = punto[i]->y;  // packed records: by value
        Move(x, y, c, s);
        punto[i]->x = x;
        punto[i]->y = y;
    }
    if (sections)
        for (int n = 0; n < kMaxSezioni; ++n) {
            // The stored count is capped at the table size, so the loop cannot run past the
            // vertices of a section.
            const int32_t count = std::min<int32_t>(NumVerticiSez(Puntosez[n]), kMaxVerticiSez);
            for (int32_t v = 1; v <= count; ++v) Move(Puntosez[n][v].x, Puntosez[n][v].y, c, s);
        }
    // Contours and the section are derived from the coordinates, so they are recomputed only after
    // all of these have moved.
    if (NumCurve[0] > 0 || NumCurve[1] > 0) isoipse();
    ControTria();
    if (!nowindow[kSectionWindow]) CalcSez(SezCorrente);
    invalfinestre();
}

void TParamRotoTras::RotoTras(uint8_t load) {
    status = 1;
    itemHit = 0;
    if (load) {
        leggipar();
        // No button was hit, so inggene returns before it reads any dialog item; none is open
        // during a load.
        inggene(load);
        return;
    }
    Dialogo();
    // itemHit still holds the button that ended the dialog. Save writes the file and then moves
    // the survey as OK does.
    if (itemHit == saveItem) scrivipar();
    if (itemHit != cancelItem) calcRotoTras(selectedOnly);
}

void TParamRotoTras::leggipar() {
    bool read = OpenParameterFile(kFile);
    double v[5] = {};
    if (read) {
        for (double& d : v) d = leggir();
        CloseParameterFile();
    }
    // Defaults go in before the checks, so a value refused below simply keeps its default, and a
    // failed read leaves all five at theirs.
    RotoTranslationDefaults();
    if (!read || uscita) {
        status = 1;
        return;
    }
    // Checked like typed values (401 in the widest angle unit, degrees;
    // metres): a bad one gets its default.
    if (Within(v[0], 401 * Pig / 180)) RoTraAng = v[0];
    if (Within(v[1], kMaxValue * 1609.344)) CentroXRotra = v[1];
    if (Within(v[2], kMaxValue * 1609.344)) CentroYRotra = v[2];
    if (Within(v[3], kMaxValue * 1609.344)) xtrasla = v[3];
    if (Within(v[4], kMaxValue * 1609.344)) ytrasla = v[4];
    status = 1;
}

void TParamRotoTras::scrivipar() {
    if (!CreateParameterFile(kFile)) return;
    // leggipar reads the values by position, so this order must match its v[0] to v[4].
    for (double d : {RoTraAng, CentroXRotra, CentroYRotra, xtrasla, ytrasla}) scrivir(d);
    CloseParameterFile();
}

void TParamRotoTras::Display() {
    const UnitaT& l = UnitaMCorrente.lunghezza;
    ShowReal(0, kRotoAngle, radtoang(RoTraAng), 1, 3);
    ShowReal(1, kRotoCentreX, CentroXRotra, l.fattore, l.decimali);
    ShowReal(2, kRotoCentreY, CentroYRotra, l.fattore, l.decimali);
    ShowReal(3, kRotoShiftX, xtrasla, l.fattore, l.decimali);
    ShowReal(4, kRotoShiftY, ytrasla, l.fattore, l.decimali);
}

void TParamRotoTras::inggene(uint8_t silent) {
    status = 1;
    if (itemHit != okItem && itemHit != saveItem) return;
    if (!silent) {
        const double f = UnitaMCorrente.lunghezza.fattore;
        FetchFields(kRotoAngle, 2, 5);
        // Texts left as shown keep their values (the angle in radians).
        double v[5] = {RoTraAng, CentroXRotra, CentroYRotra, xtrasla, ytrasla};
        double angle = 0;
        if (!(ParseReal(0, kRotoAngle, -401, 401, 1, angle) &&
              ParseReal(1, kRotoCentreX, -kMaxValue, kMaxValue, f, v[1]) &&
              ParseReal(2, kRotoCentreY, -kMaxValue, kMaxValue, f, v[2]) &&
              ParseReal(3, kRotoShiftX, -kMaxValue, kMaxValue, f, v[3]) &&
              ParseReal(4, kRotoShiftY, -kMaxValue, kMaxValue, f, v[4])))
            return;
        // The angle is parsed in display units and converted only when edited; otherwise v[0]
        // keeps the exact radians.
        if (Edited(0)) v[0] = angtorad(angle);
        // The globals are assigned only after all five fields have passed, so one bad field
        // changes none of them.
        RoTraAng = v[0];
        CentroXRotra = v[1];
        CentroYRotra = v[2];
        xtrasla = v[3];
        ytrasla = v[4];
    }
    selectedOnly = GetCheck(kRotoSelectedOnly) == 1 ? 1 : 0;
}

void TParamRotoTras::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    DialogLoop(
        nullptr,
        [this](int16_t item) {
            // CambiaCheck toggles the item in itemHit and ignores its argument. The box is read
            // only when OK or Save is accepted.
            if (item == kRotoSelectedOnly) CambiaCheck(item);
            return Reaction::Continue;
        },
        [this] {
            // Defaults reloads the saved values, or the computed ones without a file, and Display
            // must follow to replace the texts.
            leggipar();
            Display();
        });
    CloseDialog();
}

void ParamRotoTras(uint8_t load) {
    StatusText status(kStrRotoTranslation);
    TParamRotoTras p;
    p.poni(kItemOk, kItemCancel, kRotoSave, kRotoDefaults, kDialogRotoTranslation);
    p.RotoTras(load);
}
