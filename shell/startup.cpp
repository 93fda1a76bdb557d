/*
 * Takes the program from launch to the event loop, and at exit runs the hooks that close the 3D
 * side and save the palette. StartUp raises inizio, lets initialize size the tables and set the
 * defaults, then runs the settings families and clears inizio before the archivia hook. The steps
 * share state through globals, so their order matters. A failed allocation comes back as a nonzero
 * status and ends the sequence before any default is set.
 */
#include "shell/startup.h"

#include <cmath>
#include <cstring>

#include "files/file_menu_items.h"
#include "foundation/number_format.h"
#include "params/colour_dialog.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/params_resources.h"
#include "params/roto_translation.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/alerts.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/menu_table.h"
#include "shell/printing.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
#include "shell/windows.h"
#include "terrain/graphic_elements.h"
#include "terrain/shell_services.h"
#include "terrain/terrain_resources.h"
#include "views/free_texts.h"
#include "views/graphic_picking.h"

uint8_t OKArchivioFss = 0;
uint8_t runningOnX = 1, gHasAppleEvents = 1;

namespace {

constexpr double kPi = 3.14159265358979323846;
TableSizes gSizes{0, 0, 0};

// An empty hook is skipped, so start-up also runs when the part behind it is absent.
void Run(const ShellHooks::Fn& f) {
    if (f) f();
}

// The memory dialog: its values apply at the next start.
void MemoryDialog() {
    // The hook takes no argument, so inizio is how this call differs from the one in initialize.
    // The old value is put back because the rest of start-up still depends on it.
    const uint8_t saved = inizio;
    inizio = 0;
    Run(Hooks().ParamMemoria);
    inizio = saved;
}

}  // namespace

const TableSizes& StartUpTableSizes() { return gSizes; }

int SizeAndAllocateTables(uint64_t freeBytes) {
    const TableSizes sizes = ClampTableSizes(MaxPunti, maxrecpol, freeBytes);
    // Fewer than ten points after clamping is refused before any allocation is tried: 9 fails, 10
    // passes.
    if (sizes.maxPunti <= 9) {
        platform::StopAlert(kAlertNoMemoryForTables);
        return 1;
    }
    // The graphic elements are tried only once the survey tables have succeeded.
    if (!AllocateSurveyTables(sizes) || !AllocateGraphicElements(sizes.maxElementiGraf)) {
        platform::StopAlert(kAlertNoMemoryForTables);
        // Cleared before the dialog, which restores the value it finds, so inizio stays 0 on this
        // way out.
        inizio = 0;
        MemoryDialog();
        return 1;
    }
    // Recorded only after both allocations succeed; until then StartUpTableSizes reports zeros.
    gSizes = sizes;
    return 0;
}

void RunSettingsFamiliesAtStartUp() {
    paramgen();
    paramgraf();
    paramsezioni();
    paramSuperfici();
    // These calls receive inizio as their mode, so the whole run must come before StartUp clears
    // it.
    OpzioniUnita(inizio);
    FormatoXYZ(inizio);
    SceltaColori(1);
    ParamRotoTras(inizio);
    Run(Hooks().Settings3DAtStartUp);
}

void INIZIALIZE2() {
    Equidist = 10.0;
    filexyz = "";
    filesketra = "";
    Intorno = 500.0;
    BezierPreciso = 0;
    coeffBezier = 0.7;
    MarkerCorrente = 4;
    SurfaceColoursStartUp();
    Run(Hooks().InizializzaViste3D);
    Run(Hooks().RenderersMenu);
    setupprport();
    // Nonzero means that the window is not there, and DealwithPalette gives up on such an entry.
    // Set before setupwindow, so that this loop cannot overwrite what that call leaves.
    for (int16_t k = 1; k <= 5; ++k) nowindow[k] = 1;
    setupwindow(kWindPlan, kPlanWindow);
    Run(Hooks().ReadPalette);
    if (PaletteIsOpen()) HidePaletteControls();
    destrect = myviewrect[kPlanWindow];
    destrect.left += 5;
    destrect.bottom += 3000;
    destrect.right += 300;
    srect = destrect;
    aggdati = 0;
    static const int16_t kRetini[7] = {20, 22, 23, 4, 3, 2, 1};
    // The byte count is that of retini, which must not be larger than the seven values copied, 14
    // bytes.
    std::memcpy(retini, kRetini, sizeof retini);
    RetiniPend = 0;
    CrossHatch = 0;
    std::memset(&RisCalc, 0, sizeof RisCalc);
    // Must follow the memset, which would clear it again.
    RisCalc.registro[kRegFactor] = 1.0;
    VediSup[0] = 1;
    VediSup[1] = 0;
    PosDefT[0] = PosDefT[1] = 4;
    for (int i = 0; i < 6; ++i) {
        // Six slope classes with limits 15 degrees apart: i = 0 gives 15 degrees and i = 5 gives
        // 90. The step shrinks as the slope grows, from 0.24 to 0.12, 0.08 and finally 0.04.
        Pendtria[i].limite = (i + 1) * kPi / 12;
        Pendtria[i].passo = 0.24 / (i + 1);
        Pendtria[i].angolo = kPi / 4;
    }
    OKPendTratteggio = OKPendenze = OKSpigPend = 1;
    OKGrafTesti = 1;
    blockedGraphic = 1;
    SezCorrente = 1;
    CalcWindow = 0;
    Run(Hooks().StartUpDefaults);
    // Read after the StartUpDefaults hook, so the marks show any change it made to these two
    // flags.
    ChkOnOffItem(kDrawMenu, VediSup[0] ? kItemDrawSurface1 : 0, kItemDrawSurface1, kItemDrawSurface1);
    ChkOnOffItem(kDrawMenu, blockedGraphic ? kItemDrawSelectable : 0, kItemDrawSelectable,
                 kItemDrawSelectable);
    ChkOnOffItem(kSectionMenu, 1, 1, kMaxSezioni);
    for (int16_t item : {kItemFileNew, kItemFileSave, kItemFileSaveAs, kItemFilePrint})
        DisableItem(kFileMenu, item);
    for (int16_t item = 1; item <= 10; ++item) DisableItem(kExportMenu, item);
    DisableItem(kMenu6, 0);
    DisableItem(kImportMenu, kItemImportAddModel);
    DisableItem(kMenu5, kItemDataRendererSettings);
    Run(Hooks().InitializeUndoRedo);
}

int initialize(bool memoryDialog) {
    gHasWaitNextEvent = 1;
    gHasAppleEvents = gHasColor = gHasAppearence = 1;
    runningOnX = 1;
    gNavServicesExists = 1;
    OKArchivioFss = 0;
    gInBackground = 0;
    platform::System().SetCursor(platform::kClockCursor);
    SetUpTextMenus();
    const uint64_t freeBytes = platform::System().FreeMemoryBytes();
    // The parameter folder is known before anything is read from it.
    platform::ParameterFolder(false);
    if (memoryDialog) MemoryDialog();
    // The limits stand as the request unless the hook lowers them; ClampTableSizes then fits them
    // to the free memory. They are set after the dialog, so they replace anything it left in these
    // globals.
    MaxPunti = kMaxPuntiLimite;
    maxrecpol = kMaxRecPolLimit;
    Run(Hooks().ParamMemoria);
    if (int status = SizeAndAllocateTables(freeBytes)) return status;
    Puntiml = 2834.6456;
    Pig = kPi;
    DuePig = 2 * kPi;
    PigMezzi = kPi / 2;
    ParamSezDia = kDialogSections;
    ParamGrafDia = kDialogDrawing;
    NumIsoPrinc = 5;
    LarghIcone = 36;
    scalaImmagineX = scalaImmagineY = 1.0;
    INIZIALIZE2();
    Run(Hooks().InitializeTags);
    platform::System().SetCursor(platform::kArrowCursor);
    return 0;
}

int StartUp(bool memoryDialog) {
    // Must be set before initialize, whose ParamMemoria call already depends on it.
    inizio = 1;
    if (int status = initialize(memoryDialog)) return status;
    orientcorrente = 0;
    Run(Hooks().AboutKelvo);
    RunSettingsFamiliesAtStartUp();
    inizio = 0;
    // The archivia hook takes no argument; theitem carries the request to it.
    theitem = kArchiviaStartUp;
    Run(Hooks().archivia);
    fine = 0;
    AddPalletteControl(kPlanWindow);
    if (PaletteIsOpen()) {
        EnablePalette();
        SelectNFWindow(kPlanWindow);
        HidePaletteControls();
    }
    return 0;
}

void ShutDown() {
    Run(Hooks().DeinizializzaViste3D);
    Run(Hooks().SavePalette);
}
