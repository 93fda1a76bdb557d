/*
 * Brings the program's globals back to their loaded values before each test. The first reset wires
 * the services and takes one snapshot of the globals; that reset and each later one write the
 * snapshot back, then allocate empty tables. StartValues holds the snapshot as a list of closures,
 * Capture fills it, and a GoogleTest listener registered before main triggers the reset. A new
 * global that tests can change has to be added to Capture, or be reset by hand in
 * ResetToStartUpState, or its value leaks from one test into the next.
 */
#include "tests/support/startup_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <vector>

#include "files/block_io.h"
#include "files/document_reader.h"
#include "files/document_settings.h"
#include "files/dxf3d_export.h"
#include "files/dxf_writer.h"
#include "files/file_commands.h"
#include "files/xyz_import.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/number_format.h"
#include "params/axonometric_settings.h"
#include "params/colour_dialog.h"
#include "params/colour_table.h"
#include "params/picture_dialogs.h"
#include "params/drawing_settings.h"
#include "params/elevation_dialogs.h"
#include "params/general_settings.h"
#include "params/parameter_dialog.h"
#include "params/roto_translation.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/drawing.h"
#include "platform/drawing_glyphs.h"
#include "platform/files.h"
#include "platform/printing.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_events.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/headless/headless_system.h"
#include "platform/headless/headless_tracking.h"
#include "shell/event_dispatch.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "shell/printing.h"
#include "terrain/shell_services.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "terrain/areas_volumes.h"
#include "terrain/contours.h"
#include "terrain/hole_closing.h"
#include "terrain/model_lookup.h"
#include "terrain/point_deletion.h"
#include "terrain/profiles.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "platform/scene3d/scene3d.h"
#include "platform/scene3d/zbuffer_renderer.h"
#include "files/added_models.h"
#include "view3d/engine3d.h"
#include "view3d/renderer_menu.h"
#include "files/texture.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"
#include "view3d/view3d_wiring.h"
#include "views/data_text.h"
#include "views/plan_dxf_export.h"
#include "views/clipboard_pictures.h"
#include "views/drag_out.h"
#include "views/pick_hooks.h"
#include "terrain/graphic_elements.h"
#include "files/dxf_import.h"
#include "files/xyz_export.h"
#include "views/graphic_picking.h"
#include "views/pick_index.h"
#include "views/plan_index.h"
#include "views/picture_rotation.h"
#include "views/plan_drawing.h"
#include "views/selection.h"
#include "views/shell_calls.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"
#include "views/view_wiring.h"
#include "views/zoom_scroll.h"

namespace test_state {
namespace {

// The value a global held when the suite began, and how to put it back.
class StartValues {
public:
    // Remembers v by reference, so v must live as long as this object; globals and function-local
    // statics do. Arrays cannot be assigned, hence the separate branches: an array of plain values
    // is saved as bytes, an array of strings element by element, and anything else by copy.
    template <typename T>
    void Keep(T& v) {
        if constexpr (std::is_array_v<T> && std::is_trivially_copyable_v<T>) {
            // v is a reference to the array, not a pointer, so sizeof gives the whole array,
            // nested dimensions included.
            std::vector<unsigned char> start(sizeof v);
            std::memcpy(start.data(), &v, sizeof v);
            // The closure owns its copy of the bytes, while &v refers to the global itself and
            // stays valid after Keep returns.
            restores_.push_back([&v, start] { std::memcpy(&v, start.data(), sizeof v); });
        } else if constexpr (std::is_array_v<T>) {
            // Elements with their own copy logic must not be overwritten as bytes. Each gets its
            // own entry, and nested arrays come down to their elements by recursion.
            for (auto& e : v) Keep(e);
        } else {
            // The copy is as deep as the type's own copy: for a pointer only the address is saved,
            // not what it points to.
            restores_.push_back([&v, start = v] { v = start; });
        }
    }
    // Runs in the order of the Keep calls and leaves the saved values untouched, so one snapshot
    // serves any number of resets.
    void Restore() const {
        for (const auto& r : restores_) r();
    }

private:
    std::vector<std::function<void()>> restores_;
};

// Every program-wide value but the table pointers and capacities, which the
// allocation sets.
StartValues Capture() {
    StartValues s;
    // Foundation and files.
    s.Keep(RefNum), s.Keep(uscita), s.Keep(stparam), s.Keep(num), s.Keep(sererr);
    s.Keep(gradcorrente), s.Keep(orientcorrente), s.Keep(Pig), s.Keep(DuePig), s.Keep(PigMezzi);
    s.Keep(BlockByteLimit), s.Keep(RicalcTria), s.Keep(gAfterOpen), s.Keep(gXyzSearchPath);
    s.Keep(filtroDXF), s.Keep(gXyzExportWarnings);
    // Keep needs the stored object itself: an accessor listed here must return a reference to the
    // same object on each call, or the restore would write elsewhere.
    s.Keep(HeldDocSettings());
    s.Keep(numwind), s.Keep(RappPunti), s.Keep(fileDXF);
    // Settings.
    s.Keep(RotAng), s.Keep(DatoRotAng), s.Keep(CentroXRot), s.Keep(CentroYRot);
    s.Keep(Deltax), s.Keep(Deltay);
    s.Keep(ArrColori), s.Keep(ColoriPresenti), s.Keep(colorCorrenteLinea), s.Keep(PennaColorNum);
    s.Keep(IndiceColore), s.Keep(OldIndiceColore), s.Keep(pictRot), s.Keep(RuotaPict);
    s.Keep(platform::EditedMenus());
    s.Keep(okgrafnum), s.Keep(okgrafcoord), s.Keep(okgrafz), s.Keep(okRiferimento);
    s.Keep(oktriangoli), s.Keep(okisoipse), s.Keep(okretini), s.Keep(okpunti), s.Keep(okgriglia);
    s.Keep(okGrigCroci), s.Keep(OKBezier), s.Keep(OKFisse), s.Keep(OKNumTria), s.Keep(okTestiPunti);
    s.Keep(intgriglia), s.Keep(xinigri), s.Keep(yinigri), s.Keep(numgrix), s.Keep(numgriy);
    s.Keep(MovimentoZ), s.Keep(deltaZ);
    s.Keep(Equidist), s.Keep(Intorno), s.Keep(ZrifGlob), s.Keep(NumIsoPrinc);
    s.Keep(BezierPreciso), s.Keep(coeffBezier);
    s.Keep(thedialog), s.Keep(stdato), s.Keep(stringhd), s.Keep(inx), s.Keep(kind), s.Keep(box);
    s.Keep(noitem);
    s.Keep(RoTraAng), s.Keep(CentroXRotra), s.Keep(CentroYRotra), s.Keep(xtrasla), s.Keep(ytrasla);
    s.Keep(ScalaSezAlt), s.Keep(Zrifsez), s.Keep(RisolSez), s.Keep(oklineasez), s.Keep(OKPendSez);
    s.Keep(grsez);
    s.Keep(Pendtria), s.Keep(RetiniPend), s.Keep(OKPendenze), s.Keep(OKSpigPend);
    s.Keep(OKPendTratteggio), s.Keep(OKTestiPend), s.Keep(ColoreSup), s.Keep(ColoreSupPend);
    s.Keep(UnitaMCorrente);
    s.Keep(TipoForm), s.Keep(DatoP), s.Keep(ImpSupCorrente), s.Keep(EspDivid);
    s.Keep(TipoFormNum), s.Keep(DatoPNum);
    // Platform.
    s.Keep(platform::gRasterShortcuts);
    s.Keep(platform::gDrawingThreads);
    s.Keep(platform::gDrawingBands);
    s.Keep(scene3d::gWideBoxLanes);
    s.Keep(scene3d::gWideVertexLanes);
    s.Keep(scene3d::gSmallBoxLanes);
    s.Keep(scene3d::gEightTriangleLanes);
    s.Keep(scene3d::gVertexBlock);
    // Graphic elements.
    s.Keep(gFontID), s.Keep(gTxStyle), s.Keep(gFontSize), s.Keep(TheOldFontIt), s.Keep(TheOldDimFIt);
    // Shell.
    s.Keep(thechar);
    s.Keep(StrOperCorr), s.Keep(thewindow), s.Keep(nowindow), s.Keep(myviewrect), s.Keep(LarghIcone);
    s.Keep(theitem), s.Keep(nomed), s.Keep(nomelavoro), s.Keep(documentName), s.Keep(myFSS);
    s.Keep(filexyz);
    s.Keep(filesketra), s.Keep(fileRIB), s.Keep(GenericStr), s.Keep(aggdati), s.Keep(yvideo);
    s.Keep(NumDatiCorr);
    s.Keep(htedati), s.Keep(calcdialog), s.Keep(CalcWindow), s.Keep(RisCalc), s.Keep(myevent);
    s.Keep(gInBackground), s.Keep(gHasWaitNextEvent), s.Keep(gHasAppearence), s.Keep(gHasColor);
    s.Keep(gNavServicesExists), s.Keep(inizio), s.Keep(fine), s.Keep(Puntiml);
    s.Keep(ParamGrafDia), s.Keep(ParamSezDia), s.Keep(VediSup), s.Keep(CrossHatch), s.Keep(retini);
    s.Keep(OKGrafTesti), s.Keep(scalaImmagineX), s.Keep(scalaImmagineY);
    s.Keep(OKArchivioFss), s.Keep(runningOnX), s.Keep(gHasAppleEvents);
    s.Keep(destrect), s.Keep(srect), s.Keep(qd3dRect), s.Keep(blockedGraphic);
    // Tests fill these with lambdas that capture their locals by reference and with pointers to
    // locals. Restoring them drops those entries before the next test could call into a stack
    // frame that is gone.
    s.Keep(Hooks()), s.Keep(Switches()), s.Keep(Menus()), s.Keep(ShellRecorder());
    // The snapshot is taken after the Install calls, so whatever they set in these records is part
    // of it and a restore does not undo the wiring.
    s.Keep(CalcItemTexts()), s.Keep(InstalledShellParts()), s.Keep(ShellCalls());
    s.Keep(InstalledViewParts()), s.Keep(InstalledView3DParts());
    // Terrain.
    s.Keep(gAreaPath), s.Keep(PuntaPol), s.Keep(NumReCPol), s.Keep(Pol), s.Keep(NumCurve), s.Keep(NumPuntiPol);
    s.Keep(MinZ), s.Keep(MaxZ), s.Keep(MaxDeltaZ), s.Keep(DeftestoIso), s.Keep(RicalcTestiIso);
    s.Keep(gContourPath), s.Keep(gLookupPath), s.Keep(gDeferDeletions), s.Keep(gDuplicatePath);
    s.Keep(PolSez), s.Keep(NumRecSez), s.Keep(AreaSez), s.Keep(ProfiloVuoto), s.Keep(gProfilePath);
    s.Keep(SezCorrente), s.Keep(PosDefT), s.Keep(ColorCorrente), s.Keep(MarkerCorrente);
    s.Keep(NumPuntiInt), s.Keep(NumSegmInt), s.Keep(PartiDaCapo), s.Keep(CalcoloParz);
    s.Keep(TriangPol), s.Keep(PrimaTriangolazione), s.Keep(RettCalcolo), s.Keep(gTriangulationPath), s.Keep(gFanThreads), s.Keep(gListOnThreadsFrom);
    s.Keep(CalcSezHook), s.Keep(gLastPoll), s.Keep(gLastStatusDraw);
    // Hooks the upper folders fill in when they are wired.
    s.Keep(CameraPicks()), s.Keep(ModelHooks()), s.Keep(DragSources()), s.Keep(PutQD3DScrapHook);
    s.Keep(GrafSezDXFHook);
    s.Keep(gHoleClosingOn), s.Keep(gLastHoleClosing);
    s.Keep(undo), s.Keep(indexUndo), s.Keep(indexRedo);
    // 3D view.
    s.Keep(AddModel), s.Keep(NumAddModel), s.Keep(AddModelsLoaded);
    s.Keep(OKTexture), s.Keep(thePicture), s.Keep(textureScale), s.Keep(offsetX), s.Keep(offsetY);
    s.Keep(CameraKelvo), s.Keep(Vista3D), s.Keep(Illuminazione), s.Keep(arrotondaSup);
    s.Keep(gQuickDraw3DOk), s.Keep(View3DRecorder());
    s.Keep(gDocumento3D), s.Keep(gVista3D), s.Keep(rendererObjectType), s.Keep(AddModelScenes);
    // Views.
    s.Keep(hPageFormat), s.Keep(hPrintSettings);
    s.Keep(OriginPuntoSel), s.Keep(okscrap), s.Keep(okstampa), s.Keep(gViewCulling), s.Keep(CoefRotV);
    s.Keep(xpolc), s.Keep(ypolc), s.Keep(PuntiPolc), s.Keep(PolMuoviZ), s.Keep(WindowCorrente);
    s.Keep(Rotxx), s.Keep(Rotxy), s.Keep(Rotyx), s.Keep(Rotyy), s.Keep(puntoSel);
    s.Keep(xspezz), s.Keep(yspezz), s.Keep(xyz1), s.Keep(xyz2);
    s.Keep(ViewServiceCalls()), s.Keep(ViewCalls());
    s.Keep(scaladis), s.Keep(largfoglio), s.Keep(altfoglio), s.Keep(xfoglio), s.Keep(yfoglio);
    s.Keep(xfinefoglio), s.Keep(yfinefoglio), s.Keep(scalavid), s.Keep(origtop), s.Keep(origleft);
    s.Keep(pagecorner), s.Keep(largpunti), s.Keep(altpunti), s.Keep(larggriglia), s.Keep(altgriglia);
    s.Keep(rectgriglia), s.Keep(ScalaDisDivCento), s.Keep(CentoDivScalaDis), s.Keep(ScalaSktVid);
    s.Keep(ScalaTesto), s.Keep(intcerca), s.Keep(LungTesto), s.Keep(AltezTesto);
    s.Keep(originalpart);
    s.Keep(Tempo), s.Keep(OperazCorrGraf), s.Keep(ScriviSempreCoord), s.Keep(XVisualPrec);
    s.Keep(YVisualPrec), s.Keep(eventpoint), s.Keep(gPickPath), s.Keep(gPlanWalk);
    // Headless platform.
    s.Keep(platform::headless::Alerts()), s.Keep(platform::headless::Dialogs());
    // Recorders and queued input are kept as whole objects, so events or answers a test left
    // unused do not reach the next one.
    s.Keep(platform::headless::ColorPicker()), s.Keep(platform::headless::Events());
    s.Keep(platform::headless::FileDialogs()), s.Keep(platform::headless::System());
    s.Keep(platform::headless::Tracking());
    return s;
}

}  // namespace

// The header only declares TableSizes, so callers of this overload need not include its
// definition.
void ResetToStartUpState() { ResetToStartUpState({2000, 20000, 100}); }

void ResetToStartUpState(const TableSizes& sizes) {
    // The upper folders' parts behind the lower folders' services, as at start-up.
    InstallShellServices();
    // The services are installed on each call, and on the first one before the snapshot below,
    // which therefore holds the wired state. The static is initialised once; later calls skip
    // Capture.
    InstallViewServices();
    InstallView3DServices();
    // The first call, before the first test, sees the values of a program just loaded.
    static const StartValues start = Capture();
    // Both clean-ups come before Restore, while undo and its indexes still hold what the last test
    // left. Restore overwrites those values, and the clean-up would then work from the start
    // values instead.
    ClearGraphicElements();
    DisposeUndo();
    start.Restore();
    // From here on, state that Capture does not list is reset by its own calls.
    ResetRendererMenu();
    scene3d::SetRendererClasses({});
    scene3d::SetReportedVersion(0, 0);
    // A port set by the last test may no longer exist, so none stays current.
    platform::SetPort(nullptr);
    platform::HeadlessPrintingStore() = platform::HeadlessPrinting();
    // The table pointers and capacities are not in the snapshot, so the tables are allocated at
    // the requested sizes on each reset. A failed ASSERT returns from this function at once and
    // skips the remaining steps.
    ASSERT_TRUE(AllocateSurveyTables(sizes));
    ASSERT_TRUE(AllocateGraphicElements(sizes.maxElementiGraf));
    std::error_code ec;
    // With the error code passed in, a failed removal does not throw, and a missing folder is no
    // error at all. The result is ignored.
    std::filesystem::remove_all(platform::ParameterFolder(false), ec);
}

namespace {
// Plain TEST cases start from the same state as the fixtures.
class StartUpStateListener : public ::testing::EmptyTestEventListener {
    // GoogleTest calls this before it constructs the fixture, so a fixture can reset again with
    // its own table sizes.
    void OnTestStart(const ::testing::TestInfo&) override { ResetToStartUpState(); }
};
// The initialiser runs before main and registers the listener, which GoogleTest then owns and
// deletes. No snapshot is taken here, because globals in other source files may not be initialised
// yet; that waits for the first test.
const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartUpStateListener);
    return true;
}();
}  // namespace

}  // namespace test_state
