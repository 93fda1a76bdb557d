/*
 * Loads, edits and stores the general settings, which live in program globals rather than in the
 * dialog object. param() either reads the parameter file and applies it silently, when inizio is
 * set, or runs the dialog and writes the file if the Save item ended it. The angle unit and
 * orientation pass through item fields first, and inggene turns those into gradcorrente and
 * orientcorrente. Lengths are held and stored in metres; the display factor is applied when a
 * field is shown and again when it is parsed.
 */
#include "params/general_settings.h"

#include <cmath>

#include "foundation/field_codec.h"
#include "foundation/number_format.h"
#include "params/general_dialog_items.h"
#include "params/params_resources.h"
#include "params/units.h"
#include "terrain/shell_services.h"
#include "terrain/view_services.h"


void GeneralSettingsDefaults() {
    Equidist = 10.0;
    Intorno = 1000.0;
    ZrifGlob = 0.0;
    NumIsoPrinc = 5;
    BezierPreciso = 0;
    coeffBezier = 0.7;
}

namespace {

constexpr const char* kFile = "GeneParC5";

// Both ends count as valid; a NaN or an infinity read from the file fails and so gets the default.
bool InRange(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

void Tparamgen::param() {
    status = 1;
    itemHit = 0;
    orientChanged = 0;
    if (inizio) {
        leggipar();
        inggene(inizio);
        return;
    }
    Dialogo();
    // itemHit still holds the item that ended the loop, so OK changes the running settings without
    // touching the file. If the dialog could not be opened it is still 0 and nothing follows.
    if (itemHit == saveItem) scrivipar();
    if (itemHit != cancelItem && orientChanged) Views().FaiZoom(1);
}

// The reads must keep the order and widths of the writes in scrivipar, because values are
// recognised by position alone.
void Tparamgen::leggipar() {
    bool read = OpenParameterFile(kFile);
    if (read) {
        angleItem = leggii();
        orientItem = leggii();
        Equidist = leggir();
        Intorno = leggir();
        ZrifGlob = leggir();
        NumIsoPrinc = leggii();
        BezierPreciso = leggib();
        coeffBezier = leggir();
        CloseParameterFile();
    }
    // One failed read discards the whole set, so values read before the failure are not mixed with
    // defaults.
    if (!read || uscita) {
        angleItem = kGeneralGrads;
        orientItem = kGeneralFirstUpwards;
        GeneralSettingsDefaults();
    } else {
        // Values of the file are checked like typed ones (display ranges in
        // metres); a bad one gets its default.
        if (angleItem < kGeneralGrads || angleItem > kGeneralSexagesimal) angleItem = kGeneralGrads;
        if (orientItem != kGeneralFirstUpwards && orientItem != kGeneralSecondUpwards) orientItem = kGeneralFirstUpwards;
        // The bounds are the typed limits times the smallest and largest factor: 0.1 to 500
        // becomes 0.0001 to 804672 metres, so a value typed in another unit still passes.
        if (!InRange(Equidist, 0.1 * 0.001, 500 * 1609.344)) Equidist = 10;
        if (!InRange(Intorno, 0.001, 10000 * 1609.344)) Intorno = 1000;
        if (!InRange(ZrifGlob, -5000 * 1609.344, 5000 * 1609.344)) ZrifGlob = 0;
        if (NumIsoPrinc < 1 || NumIsoPrinc > 5000) NumIsoPrinc = 5;
        if (BezierPreciso > 1) BezierPreciso = 0;
        if (!InRange(coeffBezier, -10, 10)) coeffBezier = 0.7;
    }
    status = 1;
}

void Tparamgen::scrivipar() {
    if (!CreateParameterFile("GeneparC5")) return;
    scrivii(angleItem);
    scrivii(orientItem);
    scrivir(Equidist);
    scrivir(Intorno);
    scrivir(ZrifGlob);
    scrivii(NumIsoPrinc);
    scrivib(BezierPreciso);
    scrivir(coeffBezier);
    CloseParameterFile();
}

void Tparamgen::Display() {
    const UnitaMisuraT& u = UnitaMCorrente;
    ShowReal(0, kGeneralInterval, Equidist, u.quota.fattore, u.quota.decimali);
    ShowReal(1, kGeneralNeighbourhood, Intorno, u.lunghezza.fattore, u.lunghezza.decimali);
    ShowReal(2, kGeneralReference, ZrifGlob, u.quota.fattore, u.quota.decimali);
    ShowInt(3, kGeneralMajorEvery, NumIsoPrinc);
    ShowReal(4, kGeneralSmoothing, coeffBezier, 1, 2);
    // The buttons follow the running globals: gradcorrente 2 gives item 7. This overwrites
    // whatever the item fields held.
    angleItem = int16_t(gradcorrente + kGeneralGrads);
    orientItem = int16_t(orientcorrente + kGeneralFirstUpwards);
    bezierItem = BezierPreciso ? kGeneralNinePoints : kGeneralFivePoints;
    SetCheck(angleItem, 1);
    SetCheck(orientItem, 1);
    SetCheck(bezierItem, 1);
}

// Call this before the item fields change, since they tell which buttons are on.
void Tparamgen::azzerabutton() {
    SetCheck(angleItem, 0);
    SetCheck(orientItem, 0);
    SetCheck(bezierItem, 0);
}

void Tparamgen::inggene(uint8_t silent) {
    if (!silent) {
        const UnitaMisuraT& u = UnitaMCorrente;
        FetchFields(kGeneralInterval, 1, 5);
        // Parsed into copies: a refused value leaves every setting as it was.
        double interval = Equidist, neighbourhood = Intorno, zref = ZrifGlob, coeff = coeffBezier;
        int16_t major = NumIsoPrinc;
        // Parsing stops at the first refused field and leaves status other than 1, which keeps
        // DialogLoop running with that field selected.
        if (!(ParseReal(0, kGeneralInterval, 0.1, 500, u.quota.fattore, interval) &&
              ParseReal(1, kGeneralNeighbourhood, 1, 10000, u.lunghezza.fattore, neighbourhood) &&
              ParseReal(2, kGeneralReference, -5000, 5000, u.quota.fattore, zref) &&
              ParseInt(3, kGeneralMajorEvery, 1, 5000, major) &&
              ParseReal(4, kGeneralSmoothing, -10, 10, 1, coeff)))
            return;
        Equidist = interval;
        Intorno = neighbourhood;
        ZrifGlob = zref;
        NumIsoPrinc = major;
        coeffBezier = coeff;
    }
    if (status != 1) return;
    if (angleItem >= kGeneralGrads && angleItem <= kGeneralSexagesimal)
        gradcorrente = uint8_t(angleItem - kGeneralGrads);
    orientcorrente = orientItem == kGeneralFirstUpwards ? 0 : 1;
    // At start-up Display has not run and bezierItem is still its initial 29, so a silent call
    // would reset a loaded BezierPreciso of 1 to 0.
    if (!silent) BezierPreciso = bezierItem == kGeneralNinePoints ? 1 : 0;
}

void Tparamgen::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    DialogLoop(
        nullptr,
        [this](int16_t item) {
            if (item >= kGeneralGrads && item <= kGeneralSexagesimal) {
                RadioBoxItem(angleItem);
            } else if (item == kGeneralFirstUpwards || item == kGeneralSecondUpwards) {
                RadioBoxItem(orientItem);
                orientChanged = 1;
            } else if (item == kGeneralFivePoints || item == kGeneralNinePoints) {
                RadioBoxItem(bezierItem);
            }
            return Reaction::Continue;
        },
        [this] {
            // The old buttons go off before leggipar replaces the item fields that name them.
            // Display then sets angle and orientation from the globals again, hence the saved
            // copies and the second clearing.
            azzerabutton();
            leggipar();
            // The dialog shows the reloaded angle unit and orientation; only
            // OK or Save apply them.
            int16_t angle = angleItem, orient = orientItem;
            Display();
            azzerabutton();
            angleItem = angle;
            orientItem = orient;
            SetCheck(angleItem, 1);
            SetCheck(orientItem, 1);
            SetCheck(bezierItem, 1);
        });
    InvalWind(kPlanWindow);
    CloseDialog();
}

void paramgen() {
    StatusText status(kStrGeneralSettings);
    Tparamgen p;
    p.poni(kItemOk, kItemCancel, kGeneralSave, kGeneralDefaults, kDialogGeneral);
    p.param();
}
