/*
 * Turns or scales the selected picture element through two modal dialogs. The rotation dialog
 * edits lavoro, a copy of the global pictRot, and OK copies it back; the command then fills in the
 * source picture and its sheet size, calls the RuotaPict hook and puts the result into the element
 * or into a new one. Scaling has no such second stage: its inggene changes the element itself.
 * Elements keep their sizes in ground metres, while pictRot and the size texts of the scaling
 * dialog use sheet centimetres.
 */
#include "params/picture_dialogs.h"

#include "foundation/number_format.h"
#include "params/params_resources.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/graphic_elements.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"
#include "terrain/undo.h"

PictRotT pictRot;
RuotaPictFn RuotaPict = nullptr;

namespace {

constexpr int16_t kFirstMethod = 11, kLastMethod = 13;  // radio buttons: modeCode 1 to 3
constexpr int16_t kAngleItem = 4, kResolutionItem = 5, kDepthItem = 10, kReplaceItem = 20;
constexpr int16_t kDepthMenu = 27;
constexpr int16_t kXItem = 4, kYItem = 6;

// The selected graphic element when it is a picture, else null.
ElemGrafT* SelectedPicture() {
    if (!puntoSel.selected || puntoSel.several || puntoSel.kind != 3) return nullptr;
    // The selection counts elements from 1 and the array from 0, so the range is tested before the
    // lookup.
    if (puntoSel.index < 1 || puntoSel.index > IndElemGraf) return nullptr;
    ElemGrafT* e = ArrElemGraf[puntoSel.index - 1];
    return e->tipo == kElemPict ? e : nullptr;
}

// Metres on the ground to centimetres on the plan's sheet, and back.
double SheetCm(double metres) { return metres / scaladis[0] * 100.0; }
// With scaladis[0] = 500, a width of 10 m is 10 / 500 * 100 = 2 cm on the sheet, and 2 cm * 500 /
// 100 gives the 10 m back.
double GroundMetres(double cm) { return cm * scaladis[0] / 100.0; }

// The filter is a free function and gets no dialog object, so Dialogo sets this before its loop
// and clears it afterwards.
TModificaImmagine* gRotation = nullptr;  // the dialog the filter serves

bool MyFilterRuota(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item) {
    if (ReturnHitsItem1(event, item)) return true;
    if (event.what != platform::mouseDown || !gRotation) return false;
    if (dialog.FindItem(Point{event.where.v, event.where.h}) != kDepthItem) return false;
    // The choice goes straight into the working copy, so Cancel still discards it. Dialogo has no
    // branch for this item and simply keeps waiting.
    PopUp(kDepthItem, kDepthMenu, 1, gRotation->lavoro.depthCode);
    item = kDepthItem;
    return true;
}

}  // namespace

void TModificaImmagine::Scelta(uint8_t) {
    applicato = 0;
    status = 1;
    itemHit = 0;
    Dialogo();
    invalfinestre();
    DrawPallette(kPlanWindow);
}

void TModificaImmagine::Display() {
    lavoro = pictRot;
    ShowInt(1, kResolutionItem, lavoro.resolution);
    ShowReal(0, kAngleItem, radtoang(lavoro.angle), 1.0, 4);
    SetCheck(kReplaceItem, lavoro.replace);
    // The old button goes off before radio is recomputed, or two could stay on. modeCode 2 gives 2
    // + 11 - 1 = button 12.
    SetCheck(radio, 0);
    radio = int16_t(lavoro.modeCode + kFirstMethod - 1);
    SetCheck(radio, 1);
    if (thedialog) {
        DrawPopUpBox(*thedialog, kDepthItem, platform::GetMenuItemText(kDepthMenu, lavoro.depthCode));
        thedialog->Draw();
    }
}

void TModificaImmagine::inggene(uint8_t) {
    status = 1;
    FetchFields(kAngleItem, 1, 2);
    // The angle is parsed in display units into a local because lavoro holds radians. An unedited
    // text keeps the stored radians, without a conversion there and back.
    double angle = radtoang(lavoro.angle);
    if (!ParseReal(0, kAngleItem, -360, 360, 1.0, angle)) return;
    if (!ParseInt(1, kResolutionItem, 10, 2000, lavoro.resolution)) return;
    lavoro.replace = GetCheck(kReplaceItem) == 1 ? 1 : 0;
    lavoro.modeCode = int16_t(radio - (kFirstMethod - 1));
    lavoro.angle = Edited(0) ? angtorad(angle) : lavoro.angle;
    applicato = 1;
    // Reached only when both fields are valid, so a refused value leaves pictRot as it was.
    pictRot = lavoro;
}

void TModificaImmagine::Dialogo() {
    if (!OpenDialog()) return;
    gRotation = this;
    status = 1;
    Display();
    for (;;) {
        itemHit = thedialog->ModalStep(MyFilterRuota);
        if (itemHit >= kFirstMethod && itemHit <= kLastMethod) {
            RadioBoxItem(radio);
        } else if (itemHit == kReplaceItem) {
            CambiaCheck(0);
        } else if (itemHit == okItem) {
            inggene(0);
            if (status > 0) break;
        } else if (itemHit == cancelItem) {
            break;
        }
    }
    gRotation = nullptr;
    CloseDialog();
}

void ModificaRuotaImmagine() {
    ElemGrafT* e = SelectedPicture();
    if (!e) {
        platform::SysBeep(100);
        return;
    }
    TModificaImmagine d;
    d.poni(kItemOk, kItemCancel, 0, 0, kDialogRotatePicture);
    d.Scelta(1);
    if (!d.applicato) {
        platform::SysBeep(100);
        return;
    }
    SetUndo(kUndoGraphicElements);
    platform::System().SetCursor(platform::kClockCursor);
    pictRot.source = e->pict.pict;
    // Cleared first, so a hook that is unset or produces nothing leaves 0 and the element is not
    // touched.
    pictRot.result = 0;
    pictRot.width = SheetCm(e->pict.larghezza);
    pictRot.height = SheetCm(e->pict.altezza);
    if (RuotaPict) RuotaPict();
    platform::System().SetCursor(platform::kArrowCursor);
    if (!pictRot.result) return;
    if (pictRot.replace) {
        DisposePictureHandle(e->pict.pict);
        e->pict.pict = pictRot.result;
        e->pict.larghezza = GroundMetres(pictRot.width);
        e->pict.altezza = GroundMetres(pictRot.height);
    } else if (IndElemGraf >= MaxElementiGraf) {
        // No room for the copy: it is released, not left behind.
        DisposePictureHandle(pictRot.result);
        platform::SysBeep(30);
    } else {
        const double x = e->pict.x, y = e->pict.y;
        // The Memorizza call passes no picture handle, so it is put beforehand into the first slot
        // past the elements in use: with 5 elements, slot 5.
        ArrElemGraf[IndElemGraf]->pict.pict = pictRot.result;
        Memorizza(kElemPict, x, y, GroundMetres(pictRot.width), GroundMetres(pictRot.height), ColorCorrente, nullptr);
    }
    // The handle now belongs to an element or has been disposed of, so pictRot must not keep it.
    pictRot.result = 0;
    InvalWind(kPlanWindow);
}

void TScalaImmagine::Poni(int16_t ok, int16_t cancel, int16_t dialog) {
    poni(ok, cancel, 0, 0, dialog);
    fattoreX = scalaImmagineX;
    fattoreY = scalaImmagineY;
}

void TScalaImmagine::Display() {
    const ElemGrafT* e = SelectedPicture();
    larghezzaVista = e ? SheetCm(e->pict.larghezza) : 0;
    altezzaVista = e ? SheetCm(e->pict.altezza) : 0;
    PStr255 w, h;
    rtostr(larghezzaVista, 2, w);
    rtostr(altezzaVista, 2, h);
    platform::ParamText(w, h, PStr255(""), PStr255(""));
    ShowReal(0, kXItem, fattoreX, 1.0, 3);
    ShowReal(1, kYItem, fattoreY, 1.0, 3);
    if (thedialog) thedialog->Draw();
}

// Takes no argument and so does not override the inggene(uint8_t) of the base; Dialogo below calls
// this one.
void TScalaImmagine::inggene() {
    status = 1;
    stdato[0] = thedialog->GetItemText(kXItem);
    stdato[1] = thedialog->GetItemText(kYItem);
    // A zero or negative factor would leave a picture that cannot be seen
    // or picked again.
    if (!ParseReal(0, kXItem, 0, 2000000, 1.0, fattoreX, true)) return;
    if (!ParseReal(1, kYItem, 0, 2000000, 1.0, fattoreY, true)) return;
    ElemGrafT* e = SelectedPicture();
    if (!e) return;
    // The snapshot comes after both checks, so a refused factor creates no undo step, and before
    // the sizes change.
    SetUndo(kUndoGraphicElements);
    scalaImmagineX = fattoreX;
    scalaImmagineY = fattoreY;
    // Factors multiply the present size: 20 m with factor 1.5 becomes 30 m. Success ends the
    // dialog loop, so they apply once per run.
    e->pict.larghezza *= fattoreX;
    e->pict.altezza *= fattoreY;
    InvalWind(kPlanWindow);
}

void TScalaImmagine::Dialogo() {
    if (!SelectedPicture() || !OpenDialog()) return;
    status = 1;
    Display();
    thedialog->SelectText(kXItem, 0, 100);
    for (;;) {
        thedialog->Hilite(cancelItem, status > 0 ? 0 : 255);
        itemHit = thedialog->ModalStep(nullptr);
        if (itemHit == okItem) {
            inggene();
            if (status > 0) break;
        } else if (itemHit == cancelItem && status > 0) {
            break;
        }
    }
    CloseDialog();
}

void ScalaImmagine() {
    TScalaImmagine d;
    d.Poni(kItemOk, kItemCancel, kDialogScalePicture);
    d.Dialogo();
}
