/*
 * Runs three dialogs that change points: the settings for moving elevations, a change of the
 * selected points' elevations, and a shift of their coordinates. The first stores its choices in
 * MovimentoZ and reports whether OK was hit; the other two make the edit themselves. Those edits
 * follow one order: check the selection, take the undo snapshot, change the points, then refresh
 * what depends on them through AfterEdit. Values are held in base units and converted by the
 * current unit's factor for display and entry.
 */
#include "params/elevation_dialogs.h"

#include <memory>

#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/elevation_dialog_items.h"
#include "params/params_resources.h"
#include "params/units.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/profiles.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "terrain/view3d_services.h"
#include "terrain/view_services.h"

MovimentoZT MovimentoZ;
double deltaZ = 0;

namespace {

constexpr double kMaxValue = 1e10;

bool ContoursExist() { return NumCurve[0] > 0 || NumCurve[1] > 0; }

// The edit of the selected points has been made: contours, model check,
// current profile.
void AfterEdit() {
    // Contours are recomputed only if some exist, so an edit does not create them.
    if (ContoursExist()) isoipse();
    ControTria();
    if (!nowindow[kSectionWindow]) CalcSez(SezCorrente);
}

}  // namespace

// ---- Elevation move ----

void TScegliMovimento::sceglimov() {
    status = 1;
    itemHit = 0;
    copia = MovimentoZ;
    Dialogo();
}

void TScegliMovimento::Display() {
    const UnitaT& q = UnitaMCorrente.quota;
    ShowReal(0, kMoveElevation, copia.dZ, q.fattore, q.decimali);
    ShowReal(1, kMoveSlope, copia.slope, 1, 2);
    ShowReal(2, kMoveDirection, radtoang(copia.direction), 1, 2);
    // Modes 0, 1 and 2 map to items 4, 5 and 6; mode 3 has item 26, away from the others. inggene
    // maps them back.
    modeItem = copia.mode == 3 ? kMoveKeeps : int16_t(copia.mode + kMoveTakes);
    elevItem = int16_t(copia.which + kMoveSurface1 - 1);
    SetCheck(modeItem, 1);
    SetCheck(elevItem, 1);
}

void TScegliMovimento::azzerabutton() {
    SetCheck(modeItem, 0);
    SetCheck(elevItem, 0);
}

// Works on a copy and stores it in copia and MovimentoZ once every field has parsed, so a refused
// value changes neither.
void TScegliMovimento::inggene(uint8_t silent) {
    MovimentoZT m = copia;
    // This mode uses none of the three values, so they are cleared without parsing and bad text
    // cannot block OK.
    if (modeItem == kMoveKeeps) {
        status = 1;
        m.dZ = 0;
        m.slope = 0;
        m.direction = 0;
    } else {
        stdato[0] = thedialog->GetItemText(kMoveElevation);
        stdato[1] = thedialog->GetItemText(kMoveSlope);
        stdato[2] = thedialog->GetItemText(kMoveDirection);
        // Texts left as shown keep their values.
        double dz = m.dZ, direction = 0;
        const bool ok = ParseReal(0, kMoveElevation, -kMaxValue, kMaxValue, UnitaMCorrente.quota.fattore, dz) &&
                        ParseReal(1, kMoveSlope, -99, 99, 1, m.slope) &&
                        ParseReal(2, kMoveDirection, -400, 400, 1, direction);
        if (!ok) return;
        m.dZ = float(dz);
        // The angle is shown rounded to two decimals, so it is converted back only when edited;
        // otherwise the stored direction keeps its full precision.
        if (Edited(2)) m.direction = angtorad(direction);
    }
    (void)silent;
    m.mode = modeItem == kMoveTakes ? 0 : modeItem == kMoveFirstPlus ? 1 : modeItem == kMoveAdds ? 2 : 3;
    m.which = int16_t(elevItem - (kMoveSurface1 - 1));
    copia = m;
    MovimentoZ = m;
}

void TScegliMovimento::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    // Only OK with a valid status, or Cancel, leaves; item 3 has no part.
    const int16_t save = saveItem;
    // Clearing saveItem for the duration of the loop keeps item 3 from acting as Save; it is put
    // back afterwards.
    saveItem = 0;
    DialogLoop(
        nullptr,
        [this](int16_t item) {
            if (item == kMoveTakes || item == kMoveFirstPlus || item == kMoveAdds || item == kMoveKeeps)
                RadioBoxItem(modeItem);
            else if (item == kMoveSurface1 || item == kMoveSurface2)
                RadioBoxItem(elevItem);
            return Reaction::Continue;
        },
        [] {});
    saveItem = save;
    InvalWind(kPlanWindow);
    CloseDialog();
}

// True only for OK. The contours and the 3D window are refreshed after Cancel as well.
bool ScegliMovimento() {
    StatusText status(kStrChangingElevations);
    TScegliMovimento m;
    m.poni(kItemOk, kItemCancel, kMoveSave, 0, kDialogMoveElevations);
    m.sceglimov();
    if (ContoursExist()) isoipse();
    AggiornaFinestraQD3D();
    return m.itemHit == m.okItem;
}

// ---- Elevation change ----

int16_t TCambiaZeta::CambiaZ() {
    status = 1;
    itemHit = 0;
    Dialogo();
    // Gives 1, 2 or 3 for surface 1, surface 2 or both. After Cancel elevItem is 0 and the result
    // is 0 - 6 = -6, which the caller catches with its test for less than 1.
    return int16_t(elevItem - (kChangeSurface1 - 1));
}

void TCambiaZeta::Display() {
    const UnitaT& q = UnitaMCorrente.quota;
    ShowReal(0, kChangeAmount, deltaZ, q.fattore, q.decimali);
    // With neither surface shown, surface 1.
    elevItem = VediSup[0] && VediSup[1] ? kChangeBoth : VediSup[1] ? kChangeSurface2 : kChangeSurface1;
    SetCheck(elevItem, 1);
}

void TCambiaZeta::azzerabutton() { SetCheck(elevItem, 0); }

void TCambiaZeta::inggene(uint8_t) {
    stdato[0] = thedialog->GetItemText(kChangeAmount);
    valore = deltaZ;  // kept when the text is left as shown
    // The accepted amount stays in deltaZ, so the next dialog offers it again.
    if (ParseReal(0, kChangeAmount, -kMaxValue, kMaxValue, UnitaMCorrente.quota.fattore, valore)) deltaZ = valore;
}

void TCambiaZeta::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    const int16_t save = saveItem;
    saveItem = 0;
    DialogLoop(
        nullptr,
        [this](int16_t item) {
            if (item >= kChangeSurface1 && item <= kChangeBoth) RadioBoxItem(elevItem);
            return Reaction::Continue;
        },
        [] {});
    saveItem = save;
    if (itemHit == cancelItem) elevItem = 0;
    InvalWind(kPlanWindow);
    CloseDialog();
}

void CambiaZetaDialog() {
    StatusText status(kStrChangingElevations);
    TCambiaZeta z;
    z.poni(kItemOk, kItemCancel, kChangeSave, 0, kDialogChangeElevations);
    const int16_t w = z.CambiaZ();
    if (w < 1 || PuntiSelezionati().empty()) return;
    // The snapshot has to come before the change, or it would hold the altered elevations.
    SetUndo(1);
    CambiaAltezzaSelezionati(deltaZ, w);
    AfterEdit();
}

// ---- Shift ----

namespace {

// Parses an edit item of the plain dialog; on failure selects the bad
// character or the whole text.
bool ParseItem(platform::Dialog& d, int16_t item, double& value) {
    PStr255 text = d.GetItemText(item);
    const short s = strtofp(-kMaxValue, kMaxValue, text, value, inx);
    if (s == 1) return true;
    if (s == -3 || s == 0)
        d.SelectText(item, inx, int16_t(inx + 1));
    else
        d.SelectText(item, 0, 100);
    return false;
}

}  // namespace

// dX and dY come in as the measured offset and are overwritten only after both fields are
// accepted, so Cancel or a failed opening leaves them alone. It returns true on OK even with no
// points selected, in which case just the offsets change.
bool SpostaPuntiDialog(double& dX, double& dY) {
    std::unique_ptr<platform::Dialog> dialog = platform::GetNewDialog(kDialogShiftPoints);
    if (!dialog) return false;
    thedialog = dialog.get();
    if (gHasAppearence) dialog->SetDefaultItem(kItemOk);
    const UnitaT& l = UnitaMCorrente.lunghezza;
    const double measured[2] = {dX, dY};
    PStr255 shown[2];
    auto show = [&] {
        for (int k = 0; k < 2; ++k) {
            rtostr(measured[k] / l.fattore, l.decimali, shown[k]);
            dialog->SetItemText(k == 0 ? kShiftX : kShiftY, shown[k]);
        }
    };
    show();
    bool moved = false;
    for (;;) {
        int16_t item = 0;
        do item = dialog->ModalStep(nullptr);
        while (item != kItemOk && item != kItemCancel && item != kShiftReset);
        if (item == kItemCancel) break;  // nothing has changed yet, whatever was typed
        if (item == kShiftReset) {
            show();
            continue;
        }
        // An offset confirmed as shown keeps its measured value.
        double v[2] = {0, 0};
        bool ok = true;
        for (int k = 0; k < 2 && ok; ++k) {
            const int16_t it = k == 0 ? kShiftX : kShiftY;
            // Comparing the text avoids losing digits: with two decimals and a factor of 1,
            // 1.23456 is shown as 1.23 and, if left alone, is still applied as 1.23456.
            if (dialog->GetItemText(it) == shown[k]) {
                v[k] = measured[k];
            } else {
                ok = ParseItem(*dialog, it, v[k]);
                // Typed numbers are in the shown unit and are multiplied back to base units;
                // measured ones already are.
                v[k] *= l.fattore;
            }
        }
        if (!ok) continue;
        dX = v[0];
        dY = v[1];
        if (!PuntiSelezionati().empty()) {
            SetUndo(1);
            CambiaCoordSelezionati(dX, dY);
            AfterEdit();
        }
        moved = true;
        break;
    }
    // Cleared before the local pointer destroys the dialog, so the global does not point to a dead
    // object.
    thedialog = nullptr;
    return moved;
}
