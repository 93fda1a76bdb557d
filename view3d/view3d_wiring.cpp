/*
 * Fills two tables of entry points, one for the terrain model and one for the shell, through which
 * they reach the 3D view. Both functions only store callables: nothing of the 3D view runs until
 * an entry is called.
 */
#include "view3d/view3d_wiring.h"

#include "shell/shell_hooks.h"
#include "terrain/view3d_services.h"
#include "view3d/defaults_files_3d.h"
#include "view3d/engine3d.h"
#include "view3d/renderer_menu.h"

void InstallView3DServices() {
    View3DParts& parts = InstalledView3DParts();
    parts.RicreaModello3D = view3d::RicreaModello3D;
    parts.AggiornaFinestraQD3D = view3d::AggiornaFinestraQD3D;
    parts.UpdateVistaQD3D = view3d::UpdateVistaQD3D;
}

void WireView3D() {
    ShellHooks& h = Hooks();
    h.InizializzaViste3D = [] { InizializzaViste3D(); };
    h.DeinizializzaViste3D = DeinizializzaViste3D;
    // This hook passes no menu and the next only an item, so both lambdas supply kRendererMenu
    // themselves.
    h.RenderersMenu = [] { RenderersMenu(kRendererMenu); };
    h.SetRenderer = [](int16_t item) { SetRenderer(item, kRendererMenu); };
    h.LightWorkSetting = LightWorkSetting;
    h.ComandoCreaVista3D = ComandoCreaVista3D;
    h.UpdateVistaQD3D = UpdateVistaQD3D;
    h.DeinizializzaLavoro3D = DeinizializzaLavoro3D;
    h.DeinizializzaFinestra3D = DeinizializzaFinestra3D;
    h.Window3DResized = Window3DResized;
    h.Settings3DAtStartUp = Settings3DAtStartUp;
}
