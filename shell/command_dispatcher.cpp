/*
 * Turns a menu choice, a menu number paired with an item number, into the operation it runs, and
 * answers whether that choice is available. Both requests consult one table, built on first use,
 * whose rows pair an action with a test of the hooks it needs. Menus whose items share one
 * operation, such as fonts and colours, are not in the table and go by menu number instead. Hooks
 * are looked up at each call, so one installed later enables its rows without a rebuild. Actions
 * call their required hooks unchecked, which is why docommand runs the test first.
 */
#include "shell/command_dispatcher.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "foundation/foundation_resources.h"
#include "foundation/menu_items.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "shell/document_close.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
#include "terrain/shell_services.h"
#include "shell/windows.h"
#include "terrain/survey_tables.h"
#include "views/graphic_picking.h"

namespace {

using platform::SysBeep;

// available has to cover each hook that run calls without checking it; optional hooks are tested
// inside the action instead. When adding a hook call to an action, extend one or the other.
struct Row {
    std::function<void()> run;
    std::function<bool()> available;
};

template <typename F>
bool Has(const F& f) {
    // The cast is explicit because callables such as std::function do not convert to bool
    // implicitly in a return statement.
    return static_cast<bool>(f);
}

// A row that calls one hook without arguments.
Row Call(ShellHooks::Fn ShellHooks::*hook) {
    // The row keeps a pointer to the member, not the hook itself, so a hook installed or replaced
    // after the table was built is the one that runs.
    return {[hook] { (Hooks().*hook)(); }, [hook] { return Has(Hooks().*hook); }};
}

// The argument is fixed when the table is built, which lets one hook serve several items, as
// SelRettCalc does with 1 for from scratch and 0 for adding.
Row CallWith(ShellHooks::FnInt ShellHooks::*hook, int16_t arg) {
    return {[hook, arg] { (Hooks().*hook)(arg); }, [hook] { return Has(Hooks().*hook); }};
}

// For actions offered whatever hooks are installed. Such an action must test its hooks itself, as
// FileClose does before calling ChiudiCalcolatrice.
Row Always(std::function<void()> run) { return {std::move(run), [] { return true; }}; }

// A missing HasSelection hook counts as nothing selected.
bool Selection() { return Has(Hooks().HasSelection) && Hooks().HasSelection(); }

void RetraceContoursIfAny() {
    if (Has(Hooks().HasContours) && Hooks().HasContours() && Has(Hooks().isoipse)) Hooks().isoipse();
}

// The untitled name (the document has never been saved).
bool Untitled() { return PStr255(nomed) == platform::GetIndString(kStrTexts, kStrUntitled); }

void FileNew() {
    // A true entry in nowindow means that the window does not exist, so the command does nothing
    // while a plan is open.
    if (!nowindow[kPlanWindow]) return;
    setupwindow(kWindPlan, kPlanWindow);
    AddPalletteControl(kPlanWindow);
    if (PaletteIsOpen()) {
        EnablePalette();
        SelectNFWindow(kPlanWindow);
        HidePaletteControls();
    }
}

// The file first: the current survey is closed (asking to save it) only once
// one was chosen, so cancelling either question keeps it.
void FileOpen() {
    std::string path;
    if (!Hooks().ChooseDocument(path)) return;
    if (!TuttoChiuso()) return;
    Hooks().OpenChosenDocument(path);
    // The argument is true when nomed holds something other than the untitled name once the
    // opening is over.
    if (Has(Hooks().AfterOpen)) Hooks().AfterOpen(!Untitled());
}

void FileClose() {
    const int16_t front = CercaWindowFront();
    if (front == kPlanWindow) {
        // Closing the plan closes the whole survey, so the search below for another window to
        // bring forward is skipped.
        TuttoChiuso();
        return;
    }
    if (front >= 2 && front <= 5)
        CloseDocWindow(front);
    else if (CalcWindow && Has(Hooks().ChiudiCalcolatrice))
        Hooks().ChiudiCalcolatrice();
    // The lowest-numbered window still open comes forward: after closing 4 with 1 and 3 open, that
    // is 1. With none open, nothing is selected.
    for (int16_t k = 1; k <= 5; ++k)
        if (!nowindow[k]) {
            SelectNFWindow(k);
            break;
        }
}

void FileSave(int16_t item) {
    // archivia takes no argument; the choice between saving, saving under a new name and the Ferux
    // export is left in theitem before the call.
    theitem = item;
    Hooks().archivia();
}

void FilePrint() {
    // The front window is noted before the setup runs, so whatever the setup puts on screen cannot
    // change what is printed. Only a result of 0 leads on to printing.
    const int16_t front = CercaWindowFront();
    if (Hooks().DoPrintSetup() == 0) Hooks().DoPrint(front);
}

// Relies on the fixed lines filling the first segmfissi entries of Segm, so shortening the count
// is enough to drop the rest. With 500 segments of which 12 are fixed, keepFixed leaves entries 0
// to 11; without it both counts become 0. The points stay in either case. The undo state is taken
// before the first change.
void RemoveTriangulation(bool keepFixed) {
    Hooks().SetUndo(1);
    numsegm = keepFixed ? segmfissi : 0;
    if (!keepFixed) segmfissi = 0;
    // The kept lines border no triangle any more: a later check must not
    // find the removed ones again through their apexes.
    for (int32_t i = 0; i < numsegm; ++i) Segm[i].sin = Segm[i].des = 0;
    // Cleared before the contours are retraced, so that the retracing finds the triangles already
    // gone.
    NumTriangoli = 0;
    RetraceContoursIfAny();
    invalfinestre();
}

// s is 0 or 1, which makes 1 - s the other surface. With surface 0 shown and 1 hidden, switching 0
// off is refused, while switching 1 on works.
void ToggleSurface(int s) {
    const int other = 1 - s;
    if (VediSup[s] && !VediSup[other]) return;  // the last shown surface stays shown
    VediSup[s] = !VediSup[s];
    // The menu item of the second surface has to follow that of the first directly.
    const int16_t item = static_cast<int16_t>(kItemDrawSurface1 + s);
    // Passing 0 names no item of the one-item range, so the mark is taken off.
    ChkOnOffItem(kDrawMenu, VediSup[s] ? item : 0, item, item);
    invalfinestre();
}

void ToggleBlockedGraphic() {
    blockedGraphic = !blockedGraphic;
    ChkOnOffItem(kDrawMenu, blockedGraphic ? kItemDrawSelectable : 0, kItemDrawSelectable,
                 kItemDrawSelectable);
}

// The hook is called unchecked, so each row using this function tests it. The item therefore stays
// available with nothing selected, and the beep tells the user.
void WithSelectionOrBeep(ShellHooks::Fn ShellHooks::*hook) {
    if (Selection())
        (Hooks().*hook)();
    else
        SysBeep(300);
}

void NewPoint() {
    StatusText status(kStrNewPoint);
    Hooks().SetUndo(1);
    // Entry starts at the last point, 25 when there are 25, or at 1 in an empty survey. Point
    // numbers count from 1.
    Hooks().IngressoPunti(numpunti > 0 ? numpunti : 1);
}

void EditPoint() {
    if (numpunti == 0) {
        SysBeep(10);
        return;
    }
    StatusText status(kStrEditPoint);
    const int32_t n = Hooks().sceglinum(numpunti);
    // A number of 0 or less is taken as no choice. The undo state is set only after a valid one,
    // so backing out leaves the earlier undo step alone.
    if (n > 0) {
        Hooks().SetUndo(1);
        Hooks().IngressoPunti(n);
    }
}

void SectionVertices() {
    StatusText status(kStrSectionVertices);
    const int16_t n = Hooks().VerticesOfCurrentSection();
    // As with points, entry starts at the last vertex, or at 1 when the section has none.
    Hooks().IngressoSezioni(n > 0 ? n : 1);
}

void EditVertex() {
    const int16_t n = Hooks().VerticesOfCurrentSection();
    // A section without vertices ends here, before the user is asked for a number.
    if (n == 0) {
        SysBeep(10);
        return;
    }
    StatusText status(kStrEditVertex);
    const int32_t v = Hooks().sceglinum(n);
    if (v > 0) Hooks().IngressoSezioni(static_cast<int16_t>(v));
}

void DataWindow() {
    // A missing window is created and then filled, one behind others is brought forward, and one
    // already in front is left as it is.
    if (nowindow[kDataWindow]) {
        setupwindow(kWindData, kDataWindow);
        if (Has(Hooks().faitedati)) Hooks().faitedati();
    } else if (CercaWindowFront() != kDataWindow) {
        SelectNFWindow(kDataWindow);
    }
}

void SectionsWindow() {
    if (nowindow[kSectionWindow]) {
        setupwindow(kWindSection, kSectionWindow);
        // The current section is computed only after its window has been set up; merely bringing
        // an open window forward does not recompute it.
        if (Has(Hooks().CalcSez)) Hooks().CalcSez(SezCorrente);
    } else if (CercaWindowFront() != kSectionWindow) {
        SelectNFWindow(kSectionWindow);
    }
}

void AxonometricWindow() {
    if (nowindow[kAxonWindow]) {
        // The view is chosen before the window is made, so declining leaves no empty window
        // behind. The inner block ends the status text before the window is set up.
        bool chosen;
        {
            StatusText status(StrOperCorr);
            chosen = Hooks().ScegliVista();
        }
        if (!chosen) return;
        setupwindow(kWindAxonometric, kAxonWindow);
        Hooks().paramAssonom();
        if (Has(Hooks().SetCoefRotV)) Hooks().SetCoefRotV(0.5);
    } else if (CercaWindowFront() != kAxonWindow) {
        SelectNFWindow(kAxonWindow);
    } else {
        // With the window already in front, the command opens its parameters again.
        Hooks().paramAssonom();
    }
}

void ChooseColour(int16_t item) {
    if (item == 0) return;
    // With a selection the colour goes to the selected items and ColorCorrente stays unchanged;
    // without one it becomes the current colour, and the menu mark and the palette follow.
    if (Selection()) {
        if (Has(Hooks().CambiaColoreSelezionati)) Hooks().CambiaColoreSelezionati(item);
        return;
    }
    ColorCorrente = item;
    MenuDef colours;
    // The range to unmark covers the listed colours and always reaches the chosen one: 16 listed
    // and item 40 give 1 to 40. A menu that cannot be loaded counts as 0 listed.
    const int16_t listed = LoadMenuDef(kColourMenu, colours) ? static_cast<int16_t>(colours.items.size()) : 0;
    ChkOnOffItem(kColourMenu, item, 1, std::max(listed, item));
    DrawPallette(kPlanWindow);
}

using Key = std::pair<int16_t, int16_t>;

// Built on the first call and kept from then on. A key assigned twice would silently keep the
// later row, so each menu and item pair should appear once.
const std::map<Key, Row>& Rows() {
    static const std::map<Key, Row> rows = [] {
        std::map<Key, Row> r;
        auto hooks = [](auto... members) {
            return [=] { return (Has(Hooks().*members) && ...); };
        };
        using H = ShellHooks;
        r[{kAppMenu, kItemAbout}] = Call(&H::AboutKelvo);
        // File.
        r[{kFileMenu, kItemFileNew}] = Always(FileNew);
        r[{kFileMenu, kItemFileOpen}] = {FileOpen, hooks(&H::ChooseDocument, &H::OpenChosenDocument)};
        r[{kFileMenu, kItemFileClose}] = Always(FileClose);
        r[{kFileMenu, kItemFileSave}] = {[] { FileSave(kItemFileSave); }, hooks(&H::archivia)};
        r[{kFileMenu, kItemFileSaveAs}] = {[] { FileSave(kItemFileSaveAs); }, hooks(&H::archivia)};
        r[{kFileMenu, kItemFileXyzFormat}] = Call(&H::FormatoXYZ);
        r[{kFileMenu, kItemFileMerge}] = Call(&H::SovrapponiRilievo);
        r[{kFileMenu, kItemFilePageSetup}] = Call(&H::DoPageSetupDialog);
        r[{kFileMenu, kItemFilePrint}] = {FilePrint, hooks(&H::DoPrintSetup, &H::DoPrint)};
        r[{kFileMenu, kItemFileQuit}] = Always(QuitCommand);
        // Edit.
        r[{kEditMenu, kItemEditUndo}] = Call(&H::GetUndo);
        r[{kEditMenu, kItemEditRedo}] = Call(&H::GetRedo);
        r[{kEditMenu, kItemEditCopy}] = Call(&H::PutPicScrap);
        r[{kEditMenu, kItemEditPastePicture}] = Call(&H::IncollaPict);
        r[{kEditMenu, kItemEditClear}] = Call(&H::CancellaSelezione);
        // This row and the next share one function: false also drops the fixed lines, true keeps
        // them. Both need SetUndo because the function calls it unchecked.
        r[{kEditMenu, kItemEditRemoveAll}] = {[] { RemoveTriangulation(false); }, hooks(&H::SetUndo)};
        r[{kEditMenu, kItemEditRemoveTriangulation}] = {[] { RemoveTriangulation(true); },
                                                        hooks(&H::SetUndo)};
        // The comma runs the hook first and then has the windows redrawn; the rows below written
        // in this way depend on the same order.
        r[{kEditMenu, kItemEditRemoveDuplicates}] = {[] { Hooks().EliminaPuntiDoppi(), invalfinestre(); },
                                                     hooks(&H::EliminaPuntiDoppi)};
        r[{kEditMenu, kItemEditEdgeToBreakLine}] = Call(&H::TrasformaInLineaFissa);
        r[{kEditMenu, kItemEditBreakLineToEdge}] = Call(&H::TrasformaInLineaTriangolazione);
        r[{kEditMenu, kItemEditAllEdgesToBreakLines}] = Call(&H::TutteLineeFisse);
        r[{kEditMenu, kItemEditAllBreakLinesToEdges}] = Call(&H::TutteLineeTriangolazione);
        r[{kEditMenu, kItemEditRotatePicture}] = Call(&H::ModificaRuotaImmagine);
        r[{kEditMenu, kItemEditScalePicture}] = Call(&H::ScalaImmagine);
        // Availability asks only that the hooks exist, not that something is selected. With
        // nothing selected the command does nothing and, unlike the move commands, gives no beep.
        r[{kEditMenu, kItemEditSelection}] = {[] {
                                                  if (Selection()) Hooks().ModificaSelezione();
                                              },
                                              hooks(&H::ModificaSelezione, &H::HasSelection)};
        // Drawing and editing.
        r[{kDrawMenu, kItemDrawBreakLines}] = Call(&H::DisSegmento);
        r[{kDrawMenu, kItemDrawSection}] = {[] { Hooks().FaiSezioneCorrente(), invalfinestre(); },
                                            hooks(&H::FaiSezioneCorrente)};
        r[{kDrawMenu, kItemDrawSettings}] = Call(&H::paramgraf);
        r[{kDrawMenu, kItemDrawSelectable}] = Always(ToggleBlockedGraphic);
        r[{kDrawMenu, kItemDrawPlaceText}] = {[] { Hooks().TextCommand(), DrawPallette(kPlanWindow); },
                                              hooks(&H::TextCommand)};
        r[{kDrawMenu, kItemDrawColourTable}] = Call(&H::SceltaColoriDialog);
        r[{kDrawMenu, kItemDrawMarker}] = Call(&H::ScegliMarker);
        r[{kDrawMenu, kItemDrawRotoTranslation}] = Call(&H::ParamRotoTrasDialog);
        r[{kDrawMenu, kItemDrawChangeElevations}] = {[] { WithSelectionOrBeep(&H::CambiaZetaDialog); },
                                                     hooks(&H::CambiaZetaDialog)};
        r[{kDrawMenu, kItemDrawMovePoints}] = {[] { WithSelectionOrBeep(&H::SpostaPunti); },
                                               hooks(&H::SpostaPunti)};
        r[{kDrawMenu, kItemDrawMoveElevations}] = {[] { WithSelectionOrBeep(&H::SpostaZpunti); },
                                                   hooks(&H::SpostaZpunti)};
        r[{kDrawMenu, kItemDrawSurface1}] = Always([] { ToggleSurface(0); });
        r[{kDrawMenu, kItemDrawSurface2}] = Always([] { ToggleSurface(1); });
        // Data entry and settings.
        r[{kMenu5, kItemDataNewPoint}] = {NewPoint, hooks(&H::SetUndo, &H::IngressoPunti)};
        r[{kMenu5, kItemDataEditPoint}] = {EditPoint, hooks(&H::SetUndo, &H::IngressoPunti, &H::sceglinum)};
        r[{kMenu5, kItemDataSectionVertices}] = {SectionVertices,
                                                 hooks(&H::IngressoSezioni, &H::VerticesOfCurrentSection)};
        r[{kMenu5, kItemDataEditVertex}] = {
            EditVertex, hooks(&H::IngressoSezioni, &H::VerticesOfCurrentSection, &H::sceglinum)};
        r[{kMenu5, kItemDataWindow}] = Always(DataWindow);
        r[{kMenu5, kItemDataGeneral}] = Call(&H::paramgen);
        r[{kMenu5, kItemDataSurfaces}] = Call(&H::paramSuperfici);
        r[{kMenu5, kItemDataSections}] = Call(&H::paramsezioni);
        r[{kMenu5, kItemDataUnits}] = Call(&H::OpzioniUnitaDialog);
        r[{kMenu5, kItemDataMemory}] = Call(&H::ParamMemoria);
        r[{kMenu5, kItemDataLighting}] = Call(&H::paramIlluminazione);
        r[{kMenu5, kItemDataCamera}] = Call(&H::paramCamera);
        r[{kMenu5, kItemData3DView}] = Call(&H::paramVista3D);
        r[{kMenu5, kItemDataTexture}] = Call(&H::paramTexture);
        r[{kMenu5, kItemDataRendererSettings}] = Call(&H::LightWorkSetting);
        // Computations.
        r[{kMenu6, kItemComputeTriangulate}] = {[] { Hooks().TriangolaTutto(), invalfinestre(); },
                                                hooks(&H::TriangolaTutto)};
        r[{kMenu6, kItemComputeRectangleFromScratch}] = CallWith(&H::SelRettCalc, 1);
        r[{kMenu6, kItemComputeRectangleAdding}] = CallWith(&H::SelRettCalc, 0);
        r[{kMenu6, kItemComputePolygonFromScratch}] = CallWith(&H::DisPolCalc, 1);
        r[{kMenu6, kItemComputePolygonAdding}] = CallWith(&H::DisPolCalc, 0);
        r[{kMenu6, kItemComputeContours}] = {[] { Hooks().ContourCommand(), invalfinestre(); },
                                             hooks(&H::ContourCommand)};
        r[{kMenu6, kItemComputeTriangulateAndContours}] = {
            [] { Hooks().TriangolaEIsoipse(), invalfinestre(); }, hooks(&H::TriangolaEIsoipse)};
        r[{kMenu6, kItemComputeCheck}] = {[] {
                                              // The clock stays up during both the undo step and
                                              // the check, and the arrow is set afterwards
                                              // whatever cursor was shown before.
                                              platform::System().SetCursor(platform::kClockCursor);
                                              Hooks().SetUndo(1);
                                              Hooks().ControTria();
                                              platform::System().SetCursor(platform::kArrowCursor);
                                          },
                                          hooks(&H::SetUndo, &H::ControTria)};
        r[{kMenu6, kItemComputeSectionsWindow}] = Always(SectionsWindow);
        r[{kMenu6, kItemComputeAxonometric}] = {AxonometricWindow, hooks(&H::ScegliVista, &H::paramAssonom)};
        r[{kMenu6, kItemCompute3DView}] = Call(&H::ComandoCreaVista3D);
        r[{kMenu6, kItemComputeAreaVolume}] = Call(&H::FaiAreaECalcolo);
        r[{kMenu6, kItemComputeCalculator}] = {[] { Hooks().FaiCalcolatrice(), DrawPallette(kPlanWindow); },
                                               hooks(&H::FaiCalcolatrice)};
        // Zoom: fitting the survey is applied twice; the rectangle needs its drag.
        for (int16_t i = kItemZoomScale1; i <= kItemZoomOut; ++i)
            r[{7, i}] = {[i] {
                             // i is copied into the row, since the loop variable is gone when the
                             // command runs. The two tests below are wrapped in std::function
                             // because hooks returns a different closure type for each argument
                             // list, which ?: could not combine.
                             Hooks().FaiZoom(i);
                             if (i == kItemZoomFit) Hooks().FaiZoom(i);
                         },
                         i == kItemZoomRectangle ? std::function<bool()>(hooks(&H::FaiZoom, &H::SelRect2))
                                                 : std::function<bool()>(hooks(&H::FaiZoom))};
        // Rows are made for each number up to kMaxSezioni, however many sections the survey holds.
        for (int16_t i = 1; i <= kMaxSezioni; ++i) r[{kSectionMenu, i}] = Always([i] { scegliSezione(i); });
        // Export.
        r[{kExportMenu, kItemExportXyzAll}] = Call(&H::FaiXYZAsci);
        r[{kExportMenu, kItemExportXyzSelected}] = Call(&H::FaiXYZAsci);
        r[{kExportMenu, kItemExportSketra}] = Call(&H::FaiSketra5);
        // Replaces the item number that docommand has just put in theitem, because archivia is to
        // see the Ferux code. FaiFerux must be installed too, although the row does not call it
        // directly.
        r[{kExportMenu, kItemExportFerux}] = {[] { theitem = kArchiviaFerux, Hooks().archivia(); },
                                              hooks(&H::archivia, &H::FaiFerux)};
        r[{kExportMenu, kItemExportGdl}] = Call(&H::FaiGDL);
        r[{kExportMenu, kItemExportDxfPolylines}] = Call(&H::FaiDXF3DPoly);
        r[{kExportMenu, kItemExportDxfFaces}] = Call(&H::FaiDXF3DFaces);
        r[{kExportMenu, kItemExportDxfFrontView}] = Call(&H::FaiDXF2D);
        r[{kExportMenu, kItemExport3dmf}] = {[] {
                                                 const bool option =
                                                     platform::System().Modifiers() & platform::optionKey;
                                                 // The modifier is read when the command runs: Option
                                                 // held passes 0, otherwise 1. The 3DS row uses the
                                                 // same hook with 2.
                                                 Hooks().FaiQD3DMetafile(option ? 0 : 1);
                                             },
                                             hooks(&H::FaiQD3DMetafile)};
        r[{kExportMenu, kItemExport3ds}] = CallWith(&H::FaiQD3DMetafile, 2);
        r[{kExportMenu, kItemExportAddModel}] = Call(&H::MyLeggiModello);
        r[{kExportMenu, kItemExportTextReport}] = Call(&H::EsportaTesto);
        // Import.
        r[{kImportMenu, kItemImportPicture}] = Call(&H::ImportaPict);
        r[{kImportMenu, kItemImportXyz}] = Call(&H::LeggiXYZ);
        r[{kImportMenu, kItemImportTexture}] = Call(&H::GetPICTTextFile);
        r[{kImportMenu, kItemImportDxf}] = Call(&H::LeggiDXF);
        r[{kImportMenu, kItemImportDem}] = Call(&H::LeggiDEM);
        r[{kImportMenu, kItemImportAddModel}] = Call(&H::MyLeggiModello);
        return r;
    }();
    return rows;
}

// Menus whose every item n > 0 runs the same operation with n.
bool RunItemMenu(int16_t menu, int16_t item, bool run) {
    // With run false this only answers whether the item could run. Sharing one switch keeps that
    // answer in step with what docommand really does.
    ShellHooks::FnInt ShellHooks::*hook = nullptr;
    switch (menu) {
        case kRendererMenu: hook = &ShellHooks::SetRenderer; break;
        case kFontMenu: hook = &ShellHooks::CheckFontMac; break;
        case kSizeMenu: hook = &ShellHooks::CheckDimFMac; break;
        case kStyleMenu: hook = &ShellHooks::CheckStile; break;
        case kSwatchMenu:
        case kColourMenu:
            // ChooseColour tests its own hooks, so a positive item is available here without a
            // hook check.
            if (run) ChooseColour(item);
            return item > 0;
        default: return false;
    }
    // Zero and negative items are turned away before the hook is looked at, so it receives only
    // numbers from 1 up.
    if (item <= 0 || !Has(Hooks().*hook)) return false;
    if (run) (Hooks().*hook)(item);
    return true;
}

bool OpensSubmenu(int16_t menu, int16_t item) {
    MenuDef m;
    // Items count from 1 while the vector counts from 0, hence item - 1. The range tests come
    // first and guard that access; a menu that cannot be loaded gives false.
    return item >= 1 && LoadMenuDef(menu, m) && item <= static_cast<int16_t>(m.items.size()) &&
           m.items[item - 1].submenu != 0;
}

}  // namespace

bool CommandAvailable(int16_t menu, int16_t item) {
    // An item that opens a submenu must stay enabled to give access to it, even though it has no
    // action of its own.
    if (OpensSubmenu(menu, item)) return true;
    auto it = Rows().find({menu, item});
    if (it != Rows().end()) return it->second.available();
    if (menu == kSwatchMenu || menu == kColourMenu) return item > 0;
    return RunItemMenu(menu, item, false);
}

void docommand(int32_t command) {
    const int16_t menu = CommandMenu(command);
    const int16_t item = CommandItem(command);
    // Set before anything runs, because hooks without arguments can learn the chosen item only
    // from here. It changes even when the command turns out to be unavailable.
    theitem = item;
    auto it = Rows().find({menu, item});
    if (it != Rows().end()) {
        // An unavailable row is skipped silently. The return keeps a choice listed in the table
        // from also reaching RunItemMenu.
        if (it->second.available()) it->second.run();
        return;
    }
    RunItemMenu(menu, item, true);
}
