/*
 * Lists the scene layer's renderer classes in a menu and makes the one whose item is chosen the 3D
 * document's renderer. The item texts are also kept in a private list in menu order, which is how
 * an item number is turned back into a class name and then a type. Filling must come before
 * choosing, since an empty list refuses every item number.
 */
#include "view3d/renderer_menu.h"

#include "foundation/menu_items.h"
#include "terrain/shell_services.h"
#include "view3d/engine3d.h"
#include "terrain/view3d_services.h"

using namespace scene3d;

namespace {

std::vector<std::string>& Items() {
    static std::vector<std::string> items;
    return items;
}

int16_t ItemCount() { return static_cast<int16_t>(Items().size()); }

}  // namespace

const std::vector<std::string>& RendererMenuItems() { return Items(); }

void ResetRendererMenu() {
    Items().clear();
    gDocumento3D.rendererItem = 0;
}

int16_t RenderersMenu(int16_t menu) {
    if (!gQuickDraw3DOk) return 0;
    ResetRendererMenu();  // the menu is filled once, at start-up
    return AppendRenderersToMenu(menu);
}

int16_t AppendRenderersToMenu(int16_t menu) {
    for (const RendererClass& c : RendererClasses()) {
        if (c.name.size() > 255) continue;
        AppendMenuItem(menu, c.name);
        Items().push_back(c.name);
        // Items count from 1 and skipped names take no number: with two names already held, this
        // one is pushed first and becomes item 3.
        if (c.type == FourCC("ctwn")) gDocumento3D.rendererItem = ItemCount();
        ChkOnOffItem(menu, gDocumento3D.rendererItem, 1, ItemCount());
    }
    return 1;
}

void SetRenderer(int16_t item, int16_t menu) {
    if (item < 1 || item > ItemCount()) return;
    uint32_t type = 0;
    if (!RendererTypeFromName(Items()[item - 1], type)) {
        // Menu and registry are filled from one list: only a damaged menu gets here.
        MessaggioQD3D(PStr255("Q3ObjectHierarchy_GetTypeFromString"));
        return;
    }
    // Assigned only after the lookup succeeds, so a failed choice leaves the former renderer and
    // check mark in place.
    rendererObjectType = type;
    gDocumento3D.rendererItem = item;
    ChkOnOffItem(menu, item, 1, ItemCount());
    gDocumento3D.renderer = NewRenderer(rendererObjectType);
    bool settings = false;
    for (const RendererClass& c : RendererClasses())
        if (c.type == type) settings = c.hasSettingsDialog;
    settings ? EnableItem(kMenu5, kItemDataRendererSettings) : DisableItem(kMenu5, kItemDataRendererSettings);
    AggiornaFinestraQD3D();
}

void LightWorkSetting() {
    // No renderer of ours has a settings dialog: nothing to show.
}
