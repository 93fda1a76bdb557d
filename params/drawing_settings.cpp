/*
 * Keeps the drawing scale, sheet size, origin, grid and display switches, and derives from them
 * the quantities the views draw with. pgraf either loads and applies the settings silently at
 * start-up or runs the dialog. Values reach the shared globals through leggipar or a fully
 * accepted inggene; the switches wait in the object until inggene copies them out. DeriveSheet
 * then recomputes everything that depends on scale or sheet, but only when changed is set.
 */
#include "params/drawing_settings.h"

#include <cmath>

#include "foundation/field_codec.h"
#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "params/drawing_dialog_items.h"
#include "params/params_resources.h"
#include "params/units.h"
#include "terrain/shell_services.h"
#include "terrain/view_state.h"


namespace {

constexpr const char* kFile = "ParamIso5";
constexpr double kPointsPerCm = 28.346456;
constexpr double kMaxOrigin = 1e10;

uint8_t* const kSwitches[13] = {&okgrafnum, &okgrafcoord, &okgrafz,   &okRiferimento, &oktriangoli,
                                &okisoipse, &okretini,    &okpunti,   &okgriglia,     &okGrigCroci,
                                &OKBezier,  &OKFisse,     &OKNumTria};

// v + 0.5 truncated toward zero, in 64 bits, kept within +-4e18 so that
// adding a sheet's size in points cannot overflow.
int64_t Round(double v) {
    constexpr double kLimit = 4e18;
    double t = std::trunc(v + 0.5);
    // True only for NaN, which would slip through both range tests and has no valid integer
    // conversion.
    if (t != t) return 0;
    if (t < -kLimit) return int64_t(-kLimit);
    if (t > kLimit) return int64_t(kLimit);
    return int64_t(t);
}

// Adds a half and truncates, which rounds to nearest for the positive sheet sizes used here: 21 cm
// gives 595.28 and so 595, 29.7 cm gives 841.89 and so 842.
int16_t Points(double cm) { return int16_t(int32_t(cm * kPointsPerCm + 0.5)); }

// Needs a nonzero scaladis[0] and an up-to-date scalavid[0]. At a scale of 2000 the first two
// values are 20 and 0.05.
void DerivedScales() {
    ScalaDisDivCento = scaladis[0] / 100;
    CentoDivScalaDis = 100 / scaladis[0];
    ScalaSktVid = scalavid[0] * scaladis[0] / 10000;
    ScalaTesto = ScalaSktVid * 3.527777778;
}

bool Within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

// Truncation goes toward zero, so the first line may land at or before the origin and is then
// moved one interval on. Origin 250, end 1000, interval 200 gives 200, then 400, and a count of 3:
// 400, 600 and 800. From -250 the truncated -200 is already beyond the origin and stays.
void GridLines(double origin, double end, double interval, double& first, int32_t& count) {
    first = std::trunc(origin / interval) * interval;
    if (origin >= first) first += interval;
    // The number of k >= 0 with first + k x interval < end, without walking
    // every line.
    double n = end > first ? std::ceil((end - first) / interval) : 0;
    // Keeps the conversion to 32 bits in range when the interval is tiny compared with the sheet.
    if (n > 2e9) n = 2e9;
    // The division can round to one line too many or too few, so the loops below correct the count
    // against the actual line positions.
    int32_t k = int32_t(n);
    while (k > 0 && first + (k - 1) * interval >= end) --k;
    while (k < 2000000000 && first + k * interval < end) ++k;
    count = k;
}

// The order matters: the screen scale comes first because tolerances and origins use it, then the
// sheet in points, then the far corner, and the grid last because it ends at that corner.
// scaladis[0] and intgriglia must be above zero.
void DeriveSheet(bool fromDialog) {
    scalavid[0] = Puntiml / scaladis[0];
    ScalaSktVid = scalavid[0] * scaladis[0] / 10000;
    ScalaTesto = ScalaSktVid * 3.527777778;
    largpunti[0] = Points(largfoglio[0]);
    altpunti[0] = Points(altfoglio[0]);
    larggriglia[0] = largpunti[0];
    altgriglia[0] = altpunti[0];
    if (fromDialog && scaladis[1] > 0) scalavid[1] = Puntiml / scaladis[1];
    // Fixed screen distances divided by the screen scale, so they cover the same span on screen at
    // any drawing scale.
    intcerca = 4 / scalavid[0];
    LungTesto = 20 / scalavid[0];
    AltezTesto = 6 / scalavid[0];
    rectgriglia[0] = {0, LarghIcone, altgriglia[0], int16_t(LarghIcone + larggriglia[0])};
    double s = scalavid[0];
    // With orientation 0, x runs along the sheet's height and y along its width; otherwise they
    // are exchanged. Centimetres become ground distance through the scale: 29.7 cm at 2000 is 29.7
    // / 100 x 2000 = 594.
    if (orientcorrente == 0) {
        origtop[0] = altpunti[0] + Round(xfoglio[0] * s);
        origleft[0] = Round(yfoglio[0] * s) - LarghIcone;
        xfinefoglio[0] = xfoglio[0] + altfoglio[0] / 100 * scaladis[0];
        yfinefoglio[0] = yfoglio[0] + largfoglio[0] / 100 * scaladis[0];
    } else {
        origtop[0] = altpunti[0] + Round(yfoglio[0] * s);
        origleft[0] = Round(xfoglio[0] * s) - LarghIcone;
        xfinefoglio[0] = xfoglio[0] + largfoglio[0] / 100 * scaladis[0];
        yfinefoglio[0] = yfoglio[0] + altfoglio[0] / 100 * scaladis[0];
    }
    GridLines(xfoglio[0], xfinefoglio[0], intgriglia, xinigri, numgrix);
    GridLines(yfoglio[0], yfinefoglio[0], intgriglia, yinigri, numgriy);

    // Sheet 1 is the plan sheet with width and height exchanged, sheet 2 an exact copy; both share
    // the plan's origin and far corner.
    largfoglio[1] = altfoglio[0];
    altfoglio[1] = largfoglio[0];
    largpunti[1] = altpunti[0];
    altpunti[1] = largpunti[0];
    for (int v = 1; v <= 2; ++v) {
        xfoglio[v] = xfoglio[0];
        yfoglio[v] = yfoglio[0];
        xfinefoglio[v] = xfinefoglio[0];
        yfinefoglio[v] = yfinefoglio[0];
    }
    largfoglio[2] = largfoglio[0];
    altfoglio[2] = altfoglio[0];
    largpunti[2] = largpunti[0];
    altpunti[2] = altpunti[0];

    ChkOnOffItem(kZoomMenu, kItemZoomScale1, kItemZoomScale1, kItemZoomRectangle);
    for (int16_t w = kPlanWindow; w <= kAxonWindow; ++w) {
        // Windows flagged in nowindow are skipped. Window numbers start at 1 and sheet arrays at
        // 0, hence w - 1.
        if (nowindow[w]) continue;
        SetScrollMax(w, false, largpunti[w - 1]);
        SetScrollMax(w, true, altpunti[w - 1]);
    }
}

void Tparamgraf::pgraf() {
    changed = 0;
    status = 1;
    itemHit = 0;
    if (inizio) {
        leggipar();
        inggene(1);
        return;
    }
    Dialogo();
    if (itemHit == saveItem) scrivipar();
}

// Reads thirteen switches and six numbers. Without a readable file all get defaults; with one,
// each number is checked alone, so a single bad value does not discard the rest. The numbers go
// straight into the globals, the switches wait for inggene.
void Tparamgraf::leggipar() {
    bool read = OpenParameterFile(kFile);
    double v[6] = {};
    if (read) {
        for (auto& s : switches) s = leggii();
        for (auto& d : v) d = leggir();
        CloseParameterFile();
    }
    if (!read || uscita) {
        for (auto& s : switches) s = 1;
        switches[1] = switches[6] = switches[12] = 0;
        v[0] = 2000;
        v[1] = 21;
        v[2] = 29.7;
        v[3] = v[4] = 0;
        v[5] = 200;
    } else {
        // Checked like typed values (metres and centimetres): a bad one
        // gets its default.
        if (!Within(v[0], 0, 1e6) || v[0] == 0) v[0] = 2000;
        if (!Within(v[1], 1, 120 * kInchCm)) v[1] = 21;
        if (!Within(v[2], 1, 120 * kInchCm)) v[2] = 29.7;
        if (!Within(v[3], -kMaxOrigin * 1609.344, kMaxOrigin * 1609.344)) v[3] = 0;
        if (!Within(v[4], -kMaxOrigin * 1609.344, kMaxOrigin * 1609.344)) v[4] = 0;
        if (!Within(v[5], 10 * 0.001, 100000 * 1609.344)) v[5] = 200;
    }
    scaladis[0] = v[0];
    scalavid[0] = Puntiml / scaladis[0];
    DerivedScales();
    largfoglio[0] = v[1];
    altfoglio[0] = v[2];
    xfoglio[0] = v[3];
    yfoglio[0] = v[4];
    intgriglia = v[5];
    if (!read || uscita) {
        for (int k = 1; k <= 2; ++k) {
            largfoglio[k] = largfoglio[0];
            altfoglio[k] = altfoglio[0];
            xfoglio[k] = xfoglio[0];
            yfoglio[k] = yfoglio[0];
        }
    }
    // Makes the next inggene derive the sheet from the values just read.
    changed = 1;
    status = 1;
}

// The order must match leggipar: the switches, then scale, width, height, x origin, y origin and
// grid interval.
void Tparamgraf::scrivipar() {
    if (!CreateParameterFile(kFile)) return;
    for (int16_t s : switches) scrivii(s);
    for (double d : {scaladis[0], largfoglio[0], altfoglio[0], xfoglio[0], yfoglio[0], intgriglia})
        scrivir(d);
    CloseParameterFile();
}

void Tparamgraf::Display() {
    const UnitaMisuraT& u = UnitaMCorrente;
    ShowReal(0, kDrawingScale, scaladis[0], 1, 2);
    ShowReal(1, kDrawingWidth, largfoglio[0], u.fattoreFoglio, 2);
    ShowReal(2, kDrawingHeight, altfoglio[0], u.fattoreFoglio, 2);
    ShowReal(3, kDrawingOriginX, xfoglio[0], u.lunghezza.fattore, u.lunghezza.decimali);
    ShowReal(4, kDrawingOriginY, yfoglio[0], u.lunghezza.fattore, u.lunghezza.decimali);
    ShowReal(5, kDrawingGrid, intgriglia, u.lunghezza.fattore, u.lunghezza.decimali);
    for (int i = 0; i < 13; ++i) {
        switches[i] = *kSwitches[i] ? 1 : 0;
        SetCheck(int16_t(kDrawingFirstSwitch + i), switches[i]);
    }
    PoniUnitaMisuraFoglio(*thedialog, kDrawingWidthUnit);
    PoniUnitaMisuraFoglio(*thedialog, kDrawingHeightUnit);
    for (int16_t item = kDrawingFirstLengthUnit; item <= kDrawingLastLengthUnit; ++item) PoniUnitaMisura(*thedialog, item, u.lunghezza.tipo);
    thedialog->Draw();
}

void Tparamgraf::inggene(uint8_t silent) {
    if (!silent) {
        const UnitaMisuraT& u = UnitaMCorrente;
        for (int i = 0; i < 13; ++i) switches[i] = GetCheck(int16_t(kDrawingFirstSwitch + i));
        FetchFields(kDrawingScale, 2, 6);
        // Parsed into copies: a refused value leaves every setting as it was.
        double v[6] = {scaladis[0], largfoglio[0], altfoglio[0], xfoglio[0], yfoglio[0], intgriglia};
        // The chain stops at the first refused field, leaving the remaining ones unparsed.
        const bool ok = ParseReal(0, kDrawingScale, 0, 1e6, 1, v[0], true) &&
                        ParseReal(1, kDrawingWidth, 1, 120, u.fattoreFoglio, v[1]) &&
                        ParseReal(2, kDrawingHeight, 1, 120, u.fattoreFoglio, v[2]) &&
                        ParseReal(3, kDrawingOriginX, -kMaxOrigin, kMaxOrigin, u.lunghezza.fattore, v[3]) &&
                        ParseReal(4, kDrawingOriginY, -kMaxOrigin, kMaxOrigin, u.lunghezza.fattore, v[4]) &&
                        ParseReal(5, kDrawingGrid, 10, 100000, u.lunghezza.fattore, v[5]);
        if (!ok) {
            thedialog->Draw();
            return;
        }
        scaladis[0] = v[0];
        largfoglio[0] = v[1];
        altfoglio[0] = v[2];
        xfoglio[0] = v[3];
        yfoglio[0] = v[4];
        intgriglia = v[5];
        DerivedScales();
    }
    if (status != 1) return;
    for (int i = 0; i < 13; ++i) *kSwitches[i] = switches[i] == 1 ? 1 : 0;
    // Point texts need the points themselves to be shown and at least one kind of label switched
    // on.
    okTestiPunti = okpunti && (okgrafnum || okgrafcoord || okgrafz || okRiferimento);
    if (changed) DeriveSheet(!silent);
    invalfinestre();
}

void Tparamgraf::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    DialogLoop(
        MyMovableFilter,
        [this](int16_t item) {
            // The edit fields are the even items from 4 to 14. Touching one marks the sheet for
            // derivation; toggling a switch does not.
            if (item >= kDrawingScale && item <= kDrawingGrid && item % 2 == 0) {
                changed = 1;
            } else if (item >= kDrawingFirstSwitch && item <= kDrawingLastSwitch) {
                CambiaCheck(item);
            } else if (item == kDrawingFit || item == kDrawingApply) {
                // Fit and Apply put the fields into effect and keep the dialog open. Fitting goes
                // ahead only if every field was accepted.
                inggene(0);
                if (status == 1) {
                    if (item == kDrawingFit) {
                        changed = 1;
                        Autoscala();
                    }
                    Display();
                }
                return Reaction::Repeat;
            }
            return Reaction::Continue;
        },
        [this] {
            // Defaults reloads the file and applies it at once, without waiting for OK.
            leggipar();
            inggene(1);
            Display();
        });
    CloseDialog();
}

void paramgraf() {
    StatusText status(kStrDrawingSettings);
    Tparamgraf g;
    g.poni(kItemOk, kItemCancel, kDrawingSave, kDrawingDefaults, ParamGrafDia);
    g.pgraf();
}
