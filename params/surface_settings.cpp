/*
 * Edits the slope classes, their fill, the view switches and the surface colours in working
 * copies, and publishes them to the globals in inggene. At start-up psup reads the file, fills the
 * colour copies and applies them; from the menu Dialogo fills the copies from the globals. Since
 * inggene overwrites the globals with the copies, the copies have to be filled before it is
 * called. Limits and angles are held in radians and converted to the current angle unit for
 * display.
 */
#include "params/surface_settings.h"

#include <cmath>
#include <cstring>

#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/params_resources.h"
#include "params/surface_dialog_items.h"
#include "params/units.h"
#include "platform/color_picker.h"
#include "platform/resources.h"
#include "terrain/shell_services.h"
#include "terrain/triangulation.h"
#include "terrain/view_services.h"


namespace {

constexpr const char* kFile = "ParamSup5";
constexpr double kDegree = 3.14159265358979323846 / 180;
// The order ties three things together: checks[i], dialog item 26 + i and the place in the file.
// Reordering the table would change the meaning of saved files.
uint8_t* const kSwitches[4] = {&OKPendenze, &OKSpigPend, &OKPendTratteggio, &OKTestiPend};

RGBColor ReadColor() {
    RGBColor c;
    c.red = uint16_t(leggii());
    c.green = uint16_t(leggii());
    c.blue = uint16_t(leggii());
    return c;
}

// Components are unsigned 16-bit values stored as signed ones: 55535 is written as -10001, and the
// cast in ReadColor turns it back into 55535.
void WriteColor(const RGBColor& c) {
    scrivii(short(c.red));
    scrivii(short(c.green));
    scrivii(short(c.blue));
}

// T is deduced as the whole array type, so sizeof covers every element and arrays of different
// sizes do not compile.
template <typename T>
void CopyColours(const T& from, T& to) {
    std::memcpy(&to, &from, sizeof to);
}

bool Within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The colour picker's prompt for surface s.
PStr255 ColourPrompt(int s) { return platform::GetIndString(kStrTexts, s == 0 ? kStrSurface1Colour : kStrSurface2Colour); }

}  // namespace

// Class 0 gets limit 10 and spacing 0.3, class 5 gets 60 and 0.05. The numbers go through
// angtorad, so the same 10 gives other radians when the angle unit changes.
void DefaultClasses(ClassePendT classes[6]) {
    for (int i = 0; i < 6; ++i) {
        classes[i].limite = angtorad(10.0 * (i + 1));
        classes[i].passo = 0.30000000000000004 / (i + 1);
        classes[i].angolo = angtorad(50.0);
    }
}

void SurfaceSettingsDefaults() {
    DefaultClasses(Pendtria);
    RetiniPend = 0;
    OKPendenze = OKSpigPend = OKPendTratteggio = OKTestiPend = 1;
}

void SurfaceColoursStartUp() {
    ColoreSup[0] = {10000, 25000, 55535};
    ColoreSup[1] = {33535, 47535, 0};
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 7; ++c) ColoreSupPend[s][c] = ColoreSup[s];
}

void TparamSuperfici::psup() {
    status = 1;
    itemHit = 0;
    changed = 0;
    if (inizio) {
        leggipar();
        // Without these two copies inggene(1) would publish the zeroed working colours over those
        // just read.
        CopyColours(ColoreSup, coloriSup);
        CopyColours(ColoreSupPend, coloriPend);
        inggene(1);
    } else {
        Dialogo();
        if (itemHit == saveItem) scrivipar();
    }
    // The flag is raised by a hit on a class field or by the defaults, not by comparing values, so
    // the triangles may be classified again although the numbers ended up the same. Start-up
    // leaves it at 0.
    if (changed) CalcPendenza();
}

// Switches and classes are read into the working copies. Fill and colours go through locals first,
// so the globals keep their values until it is known how much of the file could be read.
void TparamSuperfici::leggipar() {
    bool read = OpenParameterFile(kFile);
    uint8_t fill = 0;
    RGBColor sup[2], pend[2][7];
    bool supRead = false;
    if (read) {
        for (auto& c : checks) c = leggii();
        for (auto& k : classi) {
            k.limite = leggir();
            k.passo = leggir();
            k.angolo = leggir();
        }
        fill = leggib();
        for (auto& c : sup) c = ReadColor();
        // Notes whether the reads had succeeded up to this point; a later failure in the class
        // colours then does not cost the surface colours.
        supRead = !uscita;
        for (auto& s : pend)
            for (auto& c : s) c = ReadColor();
        CloseParameterFile();
    }
    if (!read || uscita) {
        for (auto& c : checks) c = 1;
        RetiniPend = 0;
        DefaultClasses(classi);
        // A file cut short after the surface colours keeps them; the class
        // colours are taken only whole.
        if (supRead) CopyColours(sup, ColoreSup);
    } else {
        // Checked like typed values (the widest angle unit, the inch); a bad
        // class value or fill gets its default.
        ClassePendT def[6];
        DefaultClasses(def);
        for (int i = 0; i < 6; ++i) {
            // Each value is judged alone: a bad spacing in class 2 becomes 0.1 while its limit and
            // angle stay. The upper limit of 100 degrees is about 1.745 radians.
            if (!Within(classi[i].limite, 0, 100 * kDegree)) classi[i].limite = def[i].limite;
            if (!Within(classi[i].passo, 0, 5 * kInchCm) || classi[i].passo == 0)
                classi[i].passo = def[i].passo;
            if (!Within(classi[i].angolo, -400 * kDegree, 400 * kDegree)) classi[i].angolo = def[i].angolo;
        }
        RetiniPend = fill <= 2 ? fill : 0;
        CopyColours(sup, ColoreSup);
        CopyColours(pend, ColoreSupPend);
    }
    retiniItem = int16_t(kSurfacePatterns + RetiniPend);
    status = 1;
}

// The order has to match leggipar: switches, classes, fill, surface colours, class colours.
// Switches and classes come from the working copies, fill and colours from the globals.
void TparamSuperfici::scrivipar() {
    if (!CreateParameterFile(kFile)) return;
    for (int16_t c : checks) scrivii(c);
    for (const auto& k : classi) {
        scrivir(double(k.limite));
        scrivir(double(k.passo));
        scrivir(double(k.angolo));
    }
    scrivib(RetiniPend);
    for (const auto& c : ColoreSup) WriteColor(c);
    for (const auto& s : ColoreSupPend)
        for (const auto& c : s) WriteColor(c);
    CloseParameterFile();
}

// Fields 0 to 5 are limits, 6 to 11 spacings and 12 to 17 angles; inggene parses them under the
// same numbers. Values come from the globals, but the swatches come from coloriPend, which the
// caller has to fill beforehand.
void TparamSuperfici::Display() {
    double sheet = UnitaMCorrente.fattoreFoglio;
    for (int k = 0; k < 6; ++k) {
        ShowReal(k, int16_t(kSurfaceFirstLimit + k), radtoang(double(Pendtria[k].limite)), 1, 2);
        ShowReal(6 + k, int16_t(kSurfaceFirstSpacing + k), Pendtria[k].passo, sheet, 2);
        ShowReal(12 + k, int16_t(kSurfaceFirstAngle + k), radtoang(double(Pendtria[k].angolo)), 1, 2);
    }
    for (int i = 0; i < 4; ++i) {
        checks[i] = *kSwitches[i] ? 1 : 0;
        SetCheck(int16_t(kSurfaceFirstSwitch + i), checks[i]);
    }
    retiniItem = RetiniPend == 0 ? kSurfacePatterns : RetiniPend == 1 ? kSurfaceHatching : kSurfaceColourFill;
    for (int16_t item = kSurfacePatterns; item <= kSurfaceColourFill; ++item) SetCheck(item, item == retiniItem ? 1 : 0);
    CopyColours(ColoreSup, coloriSup);
    DisplayColor();
    thedialog->Draw();
}

// Swatch 53 is i = 1, s = 1 and shows coloriPend[1][2]: colour index 0 has no swatch. The frame
// follows the fill so that it is drawn on top.
void TparamSuperfici::DisplayColor() {
    if (!gHasColor || !thedialog) return;
    using Op = platform::DialogDrawOp;
    for (int i = 0; i < 6; ++i)
        for (int s = 0; s < 2; ++s) {
            int16_t item = int16_t(kSurfaceFirstSwatch + 2 * i + s);
            Rect r = thedialog->ItemRect(item);
            thedialog->SetItemDrawing(item, {Op{Op::Fill, r, coloriPend[s][i + 1], {}, {}, ""},
                                             Op{Op::Frame, r, {0, 0, 0}, {}, {}, ""}});
        }
}

void TparamSuperfici::inggene(uint8_t silent) {
    if (!silent) {
        for (int i = 0; i < 4; ++i) checks[i] = GetCheck(int16_t(kSurfaceFirstSwitch + i));
        FetchFields(kSurfaceFirstLimit, 1, 18);
        double sheet = UnitaMCorrente.fattoreFoglio;
        for (int k = 0; k < 6; ++k) {
            // Packed records: parsed into locals.
            double limit = 0, spacing = classi[k].passo, angle = 0;
            if (!ParseReal(k, int16_t(kSurfaceFirstLimit + k), 0, 100, 1, limit)) break;
            // An untouched field is not converted back. In degrees, 0.6 radians shows as 34.38,
            // which would return as 0.60004.
            if (Edited(k)) classi[k].limite = angtorad(limit);
            // A zero spacing would hatch without end.
            if (!ParseReal(6 + k, int16_t(kSurfaceFirstSpacing + k), 0, 5, sheet, spacing, true)) break;
            classi[k].passo = spacing;
            if (!ParseReal(12 + k, int16_t(kSurfaceFirstAngle + k), -400, 400, 1, angle)) break;
            if (Edited(12 + k)) classi[k].angolo = angtorad(angle);
        }
        if (status != 1) thedialog->Draw();
    }
    // Classes parsed before a refused field are already changed in classi; stopping here keeps
    // them out of the globals.
    if (status != 1) return;
    for (int i = 0; i < 4; ++i) *kSwitches[i] = checks[i] == 1 ? 1 : 0;
    std::copy(&classi[0], &classi[6], Pendtria);
    if (retiniItem >= kSurfacePatterns && retiniItem <= kSurfaceColourFill)
        RetiniPend = uint8_t(retiniItem - kSurfacePatterns);
    CopyColours(coloriSup, ColoreSup);
    // Index 0 cannot be picked by itself, so it follows the first class of its surface.
    for (auto& s : coloriPend) s[0] = s[1];
    CopyColours(coloriPend, ColoreSupPend);
    invalfinestre();
    Views().AggiornaFinestraQD3D();
}

// Inverse of the item formula in DisplayColor: item 57 is offset 7, so s = 1 and c = (7 - 1) / 2 +
// 1 = 4.
void TparamSuperfici::PickSwatch(int16_t item) {
    int s = (item - kSurfaceFirstSwatch) % 2;
    int c = (item - kSurfaceFirstSwatch - s) / 2 + 1;
    RGBColor chosen;
    if (platform::GetColor(ColourPrompt(s), coloriPend[s][c], chosen))
        coloriPend[s][c] = chosen;
    DisplayColor();
}

// A new surface colour also replaces all seven class colours of that surface, including those
// picked one by one. Only the copies change until inggene runs.
void TparamSuperfici::PickSurface(int16_t s) {
    RGBColor chosen;
    // Cancel changes no colour.
    if (platform::GetColor(ColourPrompt(s), coloriSup[s], chosen)) {
        coloriSup[s] = chosen;
        for (auto& c : coloriPend[s]) c = chosen;
    }
    DisplayColor();
}

void TparamSuperfici::Dialogo() {
    if (!OpenDialog()) return;
    // Only classes and class colours are copied here; Display fills the switches, the fill button
    // and the surface colours.
    std::copy(&Pendtria[0], &Pendtria[6], classi);
    CopyColours(ColoreSupPend, coloriPend);
    status = 1;
    Display();
    DialogLoop(
        MyMovableFilter,
        [this](int16_t item) {
            if (item >= kSurfaceFirstLimit && item <= kSurfaceLastField) {
                changed = 1;
            } else if (item >= kSurfaceFirstSwatch && item <= kSurfaceLastSwatch) {
                PickSwatch(item);
            } else if (item == kSurfaceColour1 || item == kSurfaceColour2) {
                PickSurface(int16_t(item - kSurfaceColour1));
            } else if (item >= kSurfacePatterns && item <= kSurfaceColourFill) {
                RadioBoxItem(retiniItem);
            } else if (item >= kSurfaceFirstSwitch && item <= kSurfaceLastSwitch) {
                CambiaCheck(item);
            } else if (item == kSurfaceApply) {
                inggene(0);
                return Reaction::Repeat;
            }
            return Reaction::Continue;
        },
        [this] {
            // Display reads the classes and switches from the globals, so inggene(1) has to
            // publish the reread values first. The defaults therefore take effect at once, before
            // the dialog is closed.
            changed = 1;
            leggipar();
            CopyColours(ColoreSup, coloriSup);
            CopyColours(ColoreSupPend, coloriPend);
            inggene(1);
            Display();
        });
    CloseDialog();
}

void paramSuperfici() {
    StatusText status(kStrSurface2Colour);
    TparamSuperfici p;
    p.poni(kItemOk, kItemCancel, kSurfaceSave, kSurfaceDefaults, kDialogSurfaces);
    p.psup();
}
