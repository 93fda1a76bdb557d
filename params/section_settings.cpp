/*
 * Loads, edits, applies and saves the section sheet's settings, which are held in globals. At
 * start-up psez reads the file and applies it with inggene(1); from the menu it opens the dialog,
 * where inggene(0) first takes the typed values. Applying sets the pixel scale first, because the
 * layout, the sheet's size and the scroll ranges are all computed from it. An open section window
 * then gets its profile recomputed.
 */
#include "params/section_settings.h"

#include <cmath>

#include "foundation/field_codec.h"
#include "foundation/menu_items.h"
#include "params/params_resources.h"
#include "params/section_dialog_items.h"
#include "params/units.h"
#include "terrain/shell_services.h"
#include "terrain/profiles.h"
#include "terrain/view_state.h"


namespace {

constexpr const char* kFile = "SezParC3";
constexpr double kPointsPerCm = 28.346456;
constexpr double kMile = 1609.344;  // the largest unit factor
bool Within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Adds a half and cuts the fraction off, so 12.4 gives 12 and 12.5 gives 13. The result has to fit
// in 16 bits.
int16_t Pixels(double v) { return int16_t(int32_t(std::trunc(v + 0.5))); }

}  // namespace

const double kSezLayout[12] = {0.02,  0.074, 0.001, 0.019, 0.037, 0.055,
                               0.095, 0.12,  0.145, 0.01,  0.015, 0.003175000078};

void SectionSettingsDefaults() {
    oklineasez = 1;
    scaladis[1] = 2000;
    ScalaSezAlt = 10;
    Zrifsez = 0;
    RisolSez = 0.2;
    OKPendSez = 1;
}

// Needs scaladis[1] and scalavid[1] already set. With the scalavid that inggene computes, the
// scale cancels out: an entry of 0.02 becomes 0.02 x Puntiml pixels whatever the scale.
void ComputeSectionLayout() {
    for (int i = 0; i < 12; ++i) grsez[i] = Pixels(scaladis[1] * kSezLayout[i] * scalavid[1]);
}

void Tparamsezioni::psez() {
    status = 1;
    itemHit = 0;
    if (inizio) {
        leggipar();
        inggene(1);
    } else {
        Dialogo();
        if (itemHit == saveItem) scrivipar();
    }
    if (!nowindow[kSectionWindow]) {
        CalcSez(SezCorrente);
        // The sheet drawn while the dialog closed showed the old profile.
        InvalWind(kSectionWindow);
    }
}

// Reads straight into the globals in the order scrivipar writes them, then checks or replaces
// them. Nothing derived is updated here; that waits for inggene.
void Tparamsezioni::leggipar() {
    bool read = OpenParameterFile(kFile);
    if (read) {
        tracesSwitch = leggii();
        scaladis[1] = leggir();
        ScalaSezAlt = leggir();
        Zrifsez = leggir();
        RisolSez = leggir();
        OKPendSez = leggib();
        CloseParameterFile();
    }
    // One failed read resets all six settings, so a file cut short never leaves a mix of read and
    // old values.
    if (!read || uscita) {
        tracesSwitch = 1;
        SectionSettingsDefaults();
    } else {
        // Checked like typed values, in metres: a bad one gets its default.
        if (tracesSwitch != 0 && tracesSwitch != 1) tracesSwitch = 1;
        if (!Within(scaladis[1], 0.1, 1e6)) scaladis[1] = 2000;
        if (!Within(ScalaSezAlt, 0.1, 1e6)) ScalaSezAlt = 10;
        // The dialog takes up to 5000 in the user's unit, so the bound in metres uses the largest
        // unit: 5000 x 1609.344 = 8046720.
        if (!Within(Zrifsez, -5000 * kMile, 5000 * kMile)) Zrifsez = 0;
        if (!Within(RisolSez, 0, 1000 * kMile)) RisolSez = 0.2;
        if (OKPendSez > 1) OKPendSez = 1;
    }
    status = 1;
}

void Tparamsezioni::scrivipar() {
    if (!CreateParameterFile("sezparC3")) return;
    scrivii(tracesSwitch);
    scrivir(scaladis[1]);
    scrivir(ScalaSezAlt);
    scrivir(Zrifsez);
    scrivir(RisolSez);
    scrivib(OKPendSez);
    CloseParameterFile();
}

void Tparamsezioni::Display() {
    const UnitaMisuraT& u = UnitaMCorrente;
    ShowReal(0, kSectionScale, scaladis[1], 1, 2);
    ShowReal(1, kSectionExaggeration, ScalaSezAlt, 1, 2);
    ShowReal(2, kSectionReference, Zrifsez, u.quota.fattore, u.quota.decimali);
    ShowReal(3, kSectionResolution, RisolSez, u.lunghezza.fattore, u.quota.decimali);
    tracesSwitch = oklineasez ? 1 : 0;
    SetCheck(kSectionTraces, tracesSwitch);
    // inggene takes the choice from slopeItem, not from the buttons, so the two have to be set
    // together.
    slopeItem = OKPendSez ? kSectionSlopes : kSectionRunningAreas;
    SetCheck(slopeItem, 1);
    if (thedialog) thedialog->Draw();
}

// Display only switches one radio button on, so both are cleared before it runs a second time.
void Tparamsezioni::azzerabutton() {
    SetCheck(kSectionSlopes, 0);
    SetCheck(kSectionRunningAreas, 0);
}

// With silent set, the globals are applied as they stand and the dialog is not touched, which is
// what start-up needs after leggipar.
void Tparamsezioni::inggene(uint8_t silent) {
    if (!silent) {
        const UnitaMisuraT& u = UnitaMCorrente;
        tracesSwitch = GetCheck(kSectionTraces);
        // Fetches four fields two items apart: 6, 8, 10 and 12.
        FetchFields(kSectionScale, 2, 4);
        // A zero scale passes the parser unranged; it would divide the sheet.
        // Parsed into copies: a refused value leaves every setting as it was.
        double scale = scaladis[1], exaggeration = ScalaSezAlt, zref = Zrifsez, resolution = RisolSez;
        const bool ok = ParseReal(0, kSectionScale, 0.1, 1e6, 1, scale, true) &&
                        ParseReal(1, kSectionExaggeration, 0.1, 1e6, 1, exaggeration, true) &&
                        ParseReal(2, kSectionReference, -5000, 5000, u.quota.fattore, zref) &&
                        ParseReal(3, kSectionResolution, 0, 1000, u.lunghezza.fattore, resolution);
        if (!ok) {
            if (thedialog) thedialog->Draw();
            return;
        }
        scaladis[1] = scale;
        ScalaSezAlt = exaggeration;
        Zrifsez = zref;
        RisolSez = resolution;
    }
    if (status != 1) return;
    oklineasez = tracesSwitch == 1 ? 1 : 0;
    // Skipped when silent: slopeItem would still hold its initial 17 and overwrite the value just
    // read from the file.
    if (!silent) OKPendSez = slopeItem == kSectionSlopes ? 1 : 0;
    scalavid[1] = Puntiml / scaladis[1];
    // Centimetres to whole points: 29.7 x 28.346456 is 841.89, which gives 842.
    largpunti[1] = int16_t(int32_t(altfoglio[0] * kPointsPerCm + 0.5));
    altpunti[1] = int16_t(int32_t(largfoglio[0] * kPointsPerCm + 0.5));
    origtop[1] = 0;
    origleft[1] = 0;
    ComputeSectionLayout();
    ChkOnOffItem(kZoomMenu, kItemZoomScale1, kItemZoomScale1, kItemZoomRectangle);
    // Centimetres to metres on paper, then ground metres, then pixels. It has to follow the new
    // scalavid[1]; the scroll ranges below use the result.
    larggriglia[1] = Pixels(largfoglio[1] / 100 * scaladis[1] * scalavid[1]);
    altgriglia[1] = Pixels(altfoglio[1] / 100 * scaladis[1] * scalavid[1]);
    rectgriglia[1] = {0, 0, altgriglia[1], larggriglia[1]};
    if (!nowindow[kSectionWindow]) {
        SetScrollMax(kSectionWindow, false, larggriglia[1]);
        SetScrollMax(kSectionWindow, true, altgriglia[1]);
    }
    invalfinestre();
}

void Tparamsezioni::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    DialogLoop(
        MyMovableFilter,
        [this](int16_t item) {
            if (item == kSectionTraces) {
                CambiaCheck(item);
            } else if (item == kSectionRunningAreas || item == kSectionSlopes) {
                RadioBoxItem(slopeItem);
            } else if (item == kSectionApply) {
                inggene(0);
                return Reaction::Repeat;
            }
            return Reaction::Continue;
        },
        [this] {
            // The settings are read again from the file; the built-in values come in only if that
            // fails.
            azzerabutton();
            leggipar();
            Display();
        });
    CloseDialog();
}

void paramsezioni() {
    StatusText status(kStrSectionSettings);
    Tparamsezioni p;
    p.poni(kItemOk, kItemCancel, kSectionSave, kSectionDefaults, ParamSezDia);
    p.psez();
}
