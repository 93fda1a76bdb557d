/*
 * Keeps the menus, the palette, the view rectangles and the zoom state in step with windows 1 to 5
 * as they are created, resized, activated and closed. The per-window arrays are the shared state:
 * thewindow holds the handles, nowindow is zero while a window is open, and myviewrect holds its
 * drawing area. WindowCreated must run before anything that depends on nowindow or myviewrect, and
 * it hands the plan window on to wind1. Work that belongs to other modules goes through Hooks(),
 * whose entries are tested before they are called.
 */
#include "shell/windows.h"

#include <algorithm>

#include "foundation/foundation_resources.h"
#include "foundation/menu_items.h"
#include "views/plan_dxf_export.h"
#include "params/axonometric_settings.h"
#include "params/colour_table.h"
#include "platform/drawing.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
#include "terrain/shell_services.h"
#include "shell/strip3d.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"
#include "views/free_texts.h"

Rect destrect = {0, 0, 0, 0}, srect = {0, 0, 0, 0};
Rect qd3dRect = {45, 0, 350, 0};

namespace {

Rect MakeRect(int top, int left, int height, int width) {
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left),
                static_cast<int16_t>(top + height), static_cast<int16_t>(left + width)};
}

// True until the first run of wind1 has finished, so that run skips the palette and correction
// drawing which every later new document gets.
bool firstPlanWindow = true;

}  // namespace

// The bars overlap the port edge by one pixel. For a port of 600 by 400 at the origin and window
// 1, the vertical bar spans 63 to 386 down and 585 to 601 across, and the horizontal one 385 to
// 401 down and 280 to 586 across. Any index outside 1 to 4 gives two empty rectangles.
ScrollBarRects ScrollBarLayout(int16_t k, const Rect& p) {
    const int T = p.top, L = p.left, B = p.bottom, R = p.right;
    static const int kHorizontalLeft[5] = {0, 280, 64, 128, 100};
    ScrollBarRects r{};
    if (k < 1 || k > 4) return r;
    if (k == kDataWindow)
        r.vertical = MakeRect(T - 1, R - 15, B - T - 13, 16);
    else
        r.vertical = MakeRect(T + 63, R - 15, B - T - 77, 16);
    const int hl = kHorizontalLeft[k];
    r.horizontal = MakeRect(B - 15, L + hl, 16, R - L - hl - 14);
    return r;
}

Rect ViewRectFor(int16_t k, const Rect& port) {
    Rect v = port;
    if (k >= 1 && k <= 4) {
        v.right -= 15;
        v.bottom -= 15;
    }
    if (k == kPlanWindow) v.left += LarghIcone;
    if (k == k3DWindow) v.top += 30;
    return v;
}

void ClampWindowSize(int& width, int& height) {
    width = std::max(width, 16);
    height = std::max(height, 16);
}

double ZoomToRectScale(double scalavid, const Rect& view, const Rect& r) {
    const double W = view.right - view.left - 15, H = view.bottom - view.top - 15;
    const double w = r.right - r.left, h = r.bottom - r.top;
    // A zero or negative side in either rectangle would give a useless ratio, so the scale is
    // returned as it came. Otherwise, with W 600, H 400 and a 200 by 100 rectangle, the ratios are
    // 3 and 4: a scale of 10 becomes 30, while 25 would give 75 and is held at 60.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return scalavid;
    return std::min(scalavid * std::min(W / w, H / h), 60.0);
}

void wind1() {
    if (Hooks().InstallDragHandlers) Hooks().InstallDragHandlers();
    SetDocumentName(platform::ToUtf8(platform::GetIndString(kStrTexts, kStrUntitledPlan)));
    StrOperCorr = "";
    numsegm = segmfissi = 0;
    ColorCorrente = 1;
    colorCorrenteLinea = 2;
    LeaveTextPlacement();
    if (Hooks().ResetDocumentModel) Hooks().ResetDocumentModel();
    DisableItem(kFileMenu, kItemFileNew);
    EnableItem(kFileMenu, kItemFileClose);
    EnableItem(kMenu5, 0);
    DisableItem(kMenu5, kItemDataEditPoint);
    DisableItem(kMenu6, 0);
    EnableItem(kDrawMenu, kItemDrawBreakLines);
    EnableItem(kDrawMenu, kItemDrawSection);
    EnableItem(kDrawMenu, kItemDrawRotoTranslation);
    DisableItem(kEditMenu, kItemEditUndo);
    DisableItem(kEditMenu, kItemEditRedo);
    EnableItem(kEditMenu, kItemEditCopy);
    EnableItem(kEditMenu, kItemEditPastePicture);
    EnableItem(kEditMenu, kItemEditClear);
    // The section number is carried across ResetSurveyCounts, so a new document keeps the section
    // that was current.
    const int16_t section = SezCorrente;
    ResetSurveyCounts();
    SezCorrente = section;
    if (!firstPlanWindow) {
        if (PaletteIsOpen()) {
            EnablePalette();
            SelectNFWindow(kPlanWindow);
        }
        DrawPallette(kPlanWindow);
        DrawOperazCorr();
    }
    firstPlanWindow = false;
}

void WindowCreated(int16_t wind, int16_t k, const Rect& port) {
    if (k < 1 || k > 5) return;
    // The window counts as open from here on. This and the view rectangle are set before wind1 and
    // the drawing calls below.
    nowindow[k] = 0;
    myviewrect[k] = ViewRectFor(k, port);
    if (k == kPlanWindow) {
        wind1();
        return;
    }
    DisableItem(kDrawMenu, kItemDrawBreakLines);
    DisableItem(kDrawMenu, kItemDrawSection);
    DisableItem(kDrawMenu, kItemDrawRotoTranslation);
    if (k == k3DWindow) {
        AddPallette3DControl(k);
        DoHelp3DTagControl();
        EnableItem(kExportMenu, kItemExport3dmf);
        EnableItem(kExportMenu, kItemExport3ds);
        EnableItem(kImportMenu, kItemImportAddModel);
    }
    if (k == kAxonWindow) WIND3();
    if (k == kSectionWindow) SetWTitle(k, platform::GetIndString(kStrSectionNames, SezCorrente));
    if (k == kDataWindow) {
        htedati = thewindow[k];
        DrawDatiCorr();
    }
}

void CloseDocWindow(int16_t k) {
    if (k < 2 || k > 5 || nowindow[k]) return;
    if (k == k3DWindow) {
        // The 3D teardown hook runs while the window still exists, ahead of CloseWindow.
        if (Hooks().DeinizializzaFinestra3D) Hooks().DeinizializzaFinestra3D();
        ForgetPallette3DControl();
        DisableItem(kExportMenu, kItemExport3dmf);
        DisableItem(kExportMenu, kItemExport3ds);
        DisableItem(kImportMenu, kItemImportAddModel);
    }
    CloseWindow(k);
    // htedati is a copy of the window handle taken in WindowCreated, so it is cleared once that
    // window is gone.
    if (k == kDataWindow) htedati = nullptr;
    DrawPallette(kPlanWindow);
}

void CloseAllWindows() {
    for (int16_t k = 1; k <= 5; ++k) {
        if (nowindow[k]) continue;
        CloseWindow(k);
        if (k == kDataWindow) htedati = nullptr;
        if (k == k3DWindow) ForgetPallette3DControl();
    }
}

void ActivateWindow(int16_t k) {
    const bool plan = k == kPlanWindow;
    for (int16_t item : {1, 2, 16}) plan ? EnableItem(4, item) : DisableItem(4, item);
    if (PaletteIsOpen()) plan ? EnablePalette() : DisablePalette();
    AdjustDXF2DItem(k);
}

void scegliSezione(int16_t n) {
    if (n < 1 || n > kMaxSezioni) return;
    ChkOnOffItem(kSectionMenu, n, 1, kMaxSezioni);
    SezCorrente = n;
    if (PaletteIsOpen() && Hooks().CheckMenuPalette) Hooks().CheckMenuPalette(n);
    // With the section window closed, only the menu mark, the number and the palette change;
    // WindowCreated takes the title from SezCorrente when the window is opened later.
    if (!nowindow[kSectionWindow]) {
        if (Hooks().CalcSez) Hooks().CalcSez(n);
        SetWTitle(kSectionWindow, platform::GetIndString(kStrSectionNames, n));
        InvalWind(kSectionWindow);
    }
}

void WindowResized(int16_t k, const Rect& port) {
    if (k < 1 || k > 5) return;
    myviewrect[k] = ViewRectFor(k, port);
    if (k == kPlanWindow) DrawOperazCorr();
    if (k == kDataWindow) DrawDatiCorr();
    if (k == k3DWindow && Hooks().Window3DResized) Hooks().Window3DResized();
    InvalWind(k);
}

int16_t CercaWindow(const void* window) {
    // Without this test a null argument could match a slot of thewindow that is itself null.
    if (!window) return -1;
    for (int16_t k = 1; k <= 5; ++k)
        if (thewindow[k] == window) return k;
    return -1;
}

void WIND3() {
    Deltax = (xfinefoglio[2] - xfoglio[2]) / 2;
    Deltay = (yfinefoglio[2] - yfoglio[2]) / 2;
    scaladis[2] = scaladis[0];
}

void Ridisegna() {
    if (!Hooks().drawdisplay) return;
    // The caller's port is put back at the end, because the loop makes each drawn window's port
    // current in turn.
    platform::Port* before = platform::GetPort();
    for (int16_t k = 1; k <= 3; ++k) {
        platform::Port* port = nowindow[k] ? nullptr : WindowPort(k);
        if (!port) continue;
        platform::SetPort(port);
        Hooks().drawdisplay(k);
    }
    platform::SetPort(before);
}

void zoomfinestra() {
    const int16_t k = CercaWindowFront();
    if (k < 1 || k > 3 || !Hooks().SelRect2) return;
    Rect r;
    if (!Hooks().SelRect2(r)) return;
    // The page corner moves by the rectangle's offset in pixels. In the plan, the width of the
    // tool column is taken off first, since the drawing area starts to its right.
    pagecorner[k - 1].h = static_cast<int16_t>(pagecorner[k - 1].h + r.left - (k == kPlanWindow ? LarghIcone : 0));
    pagecorner[k - 1].v = static_cast<int16_t>(pagecorner[k - 1].v + r.top);
    scalavid[k - 1] = ZoomToRectScale(scalavid[k - 1], myviewrect[k], r);
    if (k == kPlanWindow) {
        // These three are fixed pixel sizes divided by the new scale, so they must follow its
        // update: at a scale of 20 they become 0.2, 1 and 0.3.
        intcerca = 4 / scalavid[0];
        LungTesto = 20 / scalavid[0];
        AltezTesto = 6 / scalavid[0];
    }
    // A named object, so that it lives until the function returns and spans the InvalWind call.
    ViewOnlyInvalidation zoom;
    InvalWind(k);
}
