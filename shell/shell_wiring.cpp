// The operations of other subsystems present in the program, put into the
// shell's hooks.
#include "files/dem_import.h"
#include "files/dxf3d_export.h"
#include "files/dxf_import.h"
#include "files/ferux_export.h"
#include "files/file_commands.h"
#include "files/file_menu_items.h"
#include "shell/icon_strip.h"
#include "shell/palette.h"
#include "shell/tool_column.h"
#include "shell/windows.h"
#include "views/plan_dxf_export.h"
#include "views/sketra_export.h"
#include "files/gdl_export.h"
#include "files/survey_merge.h"
#include "files/text_report.h"
#include "files/xyz_export.h"
#include "files/xyz_import.h"
#include "foundation/number_format.h"
#include "params/axonometric_settings.h"
#include "params/colour_dialog.h"
#include "params/drawing_settings.h"
#include "params/elevation_dialogs.h"
#include "params/marker_choice.h"
#include "params/memory_settings.h"
#include "params/picture_dialogs.h"
#include "params/point_entry.h"
#include "params/roto_translation.h"
#include "params/section_settings.h"
#include "params/xyz_format.h"
#include "params/units.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "shell/calculator.h"
#include "shell/delete_selection.h"
#include "shell/printing.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "terrain/areas_volumes.h"
#include "terrain/contours.h"
#include "terrain/model_edit.h"
#include "terrain/point_deletion.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "views/clipboard_pictures.h"
#include "views/break_lines.h"
#include "views/drag_out.h"
#include "views/data_text.h"
#include "views/elevation_tools.h"
#include "terrain/graphic_elements.h"
#include "views/free_texts.h"
#include "views/new_point.h"
#include "views/picture_import.h"
#include "views/polygon_tools.h"
#include "terrain/view_services.h"
#include "views/rect_selection.h"
#include "views/section_sheet_dxf.h"
#include "views/section_tools.h"
#include "views/selection.h"
#include "views/shell_calls.h"
#include "views/triangle_node.h"
#include "views/zoom_scroll.h"
#include "files/texture.h"
#include "terrain/view3d_services.h"

namespace {

// Stores the address of each flag, not its value, so code reading through the switch table sees a
// later change of the global without any rewiring. The flags must therefore outlive the table.
void WireSwitches() {
    DisplaySwitches& s = Switches();
    s.OKBezier = &OKBezier;
    s.okisoipse = &okisoipse;
    s.OKFisse = &OKFisse;
    s.oktriangoli = &oktriangoli;
    s.okRiferimento = &okRiferimento;
    s.okgrafnum = &okgrafnum;
    s.okgrafcoord = &okgrafcoord;
    s.okgrafz = &okgrafz;
    s.OKPendTratteggio = &OKPendTratteggio;
    s.okpunti = &okpunti;
    s.RetiniPend = &RetiniPend;
    s.OKPendenze = &OKPendenze;
    s.CrossHatch = &CrossHatch;
    s.okTestiPunti = &okTestiPunti;
}

// True as soon as either of the two counts is above zero: counts of 0 and 12 give true, 0 and 0
// give false, which is also the state ResetDocumentModel leaves.
bool HasContourLines() { return NumCurve[0] > 0 || NumCurve[1] > 0; }

// Triangoli takes no arguments, so the request is passed in two globals. Both are set on each call
// so that values left by an earlier command do not carry over into this run.
void TriangulateAll() {
    PartiDaCapo = 1;
    CalcoloParz = 0;
    Triangoli();
}

// The model-editing tools of the tool column, the palette and the menus.
void WireEditTools(ShellHooks& h) {
    h.DisSegmento = DisSegmento;
    h.DisPoligono = DisPoligono;
    // The hook passes an int16_t and the function takes a byte, so only the low eight bits arrive:
    // 1 stays 1, but 256 would become 0. Callers should pass plain 0 or 1.
    h.FaiNuovopunto = [](int16_t justDraw) { FaiNuovopunto(uint8_t(justDraw)); };
    h.MuoviZpunti = MuoviZpunti;
    h.MuoviZprecedente = MuoviZprecedente;
    h.SpostaNodoTria = SpostaNodoTria;
    h.SpostaPunti = SpostaPunti;
    h.SpostaZpunti = SpostaZpunti;
    // The test for several comes first and wins over the kind: a multiple selection of kind 2
    // still goes to modificaPunto. ModifLinea is reached only with several unset and kind 2; with
    // several unset, any kind other than 0 and 2 does nothing.
    h.ModificaSelezione = [] {
        if (puntoSel.several || puntoSel.kind == 0)
            modificaPunto();
        else if (puntoSel.kind == 2)
            ModifLinea();
    };
}

}  // namespace

void InstallShellServices() {
    ShellParts& parts = InstalledShellParts();
    parts.DrawIconStrip = DrawIconStrip;
    parts.HideToolButtons = [] { SetToolButtonsVisible(false); };
    parts.PaletteOpen = PaletteOpen;
    parts.EnablePaletteTools = EnablePaletteTools;
    parts.DisablePaletteTools = DisablePaletteTools;
    // Calculator() is looked up when the field is set, not while the table is being filled.
    parts.SetCalcField = [](int16_t item, const PStr255& text) { Calculator().SetFieldText(item, text); };
    // The palette and its record are overwritten in place with default-constructed values, so
    // pointers to them stay valid while their contents start afresh.
    parts.Reset = [] {
        ResetCalculator();
        ResetToolColumn();
        palette = tPalette();
        PaletteRecorder() = PaletteRecord();
    };
    ViewShellCalls& calls = ShellCalls();
    calls.Ridisegna = Ridisegna;
    calls.zoomfinestra = zoomfinestra;
    calls.scegliSezione = scegliSezione;
}

// Fills the tables the shell calls through; the lambda bodies run only when a hook is called. They
// capture nothing and read globals such as SezCorrente at that moment, so they follow the current
// state. A hook must not be relied on before this has run.
void WireSubsystems() {
    WireSwitches();
    ShellHooks& h = Hooks();
    h.ParamMemoria = ParamMemoria;
    // angtorad converts by the angle unit in force, so the moment of this call matters: 30 grads
    // are 27 degrees, and the same 30 under another unit would give a different rotation.
    h.StartUpDefaults = [] {
        OKBezier = 0;
        OKFisse = 1;
        okgriglia = 1;
        okretini = 1;
        DeftestoIso[0] = DeftestoIso[1] = 1.0f;
        RicalcTestiIso = 1;
        // 30 in the angle unit in force at this point of start-up (grads).
        RotAng = angtorad(30.0);
    };
    h.InitializeUndoRedo = InitializeUndoRedo;
    h.DisposeUndo = DisposeUndo;
    h.FreeGraphicPictures = ClearGraphicElements;
    // Only the counts and the flag are cleared. Array contents stay as they were, so code must go
    // by the counts and not look for old entries in the arrays.
    h.ResetDocumentModel = [] {
        for (int s = 0; s < 2; ++s) NumPuntiPol[s] = NumReCPol[s] = NumCurve[s] = 0;
        IndElemGraf = 0;
        PolMuoviZValido = 0;
    };

    // Drops the result of archivia and leaves theitem alone, so the command is whatever the caller
    // has already put in theitem.
    h.archivia = [] { archivia(); };
    // archivia takes its command from the global theitem, which must be set first. The result goes
    // back to the caller, and theitem keeps the save command afterwards.
    h.SaveDocument = [] {
        theitem = kItemFileSave;
        return archivia();
    };
    h.ChooseDocument = AskForDocument;
    h.OpenChosenDocument = [](const std::string& path) { OpenChosenDocument(path); };
    h.AfterOpen = [](bool) { AfterDocumentOpened(); };
    h.FaiGDL = [] { FaiGDL(); };
    // One exporter serves both 3D hooks; the argument selects the form, 1 here and 0 for the
    // faces.
    h.FaiDXF3DPoly = [] { FaiDXF(1); };
    h.FaiDXF3DFaces = [] { FaiDXF(0); };
    h.FaiDXF2D = [] { FaiDXF2D(); };
    h.FaiSketra5 = [] { FaiSketra5(); };
    h.EsportaTesto = [] { EsportaTesto(); };
    h.FaiFerux = ScriviFerux;

    h.SetUndo = [](int16_t kind) { SetUndo(kind); };
    h.GetUndo = [] { GetUndo(); };
    h.GetRedo = [] { GetRedo(); };
    h.EliminaPuntiDoppi = EliminaPuntiDoppi;
    h.TrasformaInLineaFissa = TrasformaInLineaFissa;
    h.TrasformaInLineaTriangolazione = TrasformaInLineaTriangolazione;
    h.TutteLineeFisse = TutteLineeFisse;
    h.TutteLineeTriangolazione = TutteLineeTriangolazione;
    h.HasContours = HasContourLines;
    h.isoipse = isoipse;
    h.ControTria = ControTria;
    h.TriangolaTutto = TriangulateAll;
    h.ContourCommand = [] {
        RicalcTestiIso = 1;
        isoipse();
    };
    // The order matters: first-time initialisation comes before the triangulation, and isoipse
    // runs last so that it works on the new triangles.
    h.TriangolaEIsoipse = [] {
        if (PrimaTriangolazione) InizializzaTria();
        RicalcTestiIso = 1;
        TriangulateAll();
        isoipse();
    };
    // The pointer is tested at call time, so CalcSezHook may be set after this wiring; while it is
    // null the call does nothing.
    h.CalcSez = [](int16_t n) {
        if (CalcSezHook) CalcSezHook(n);
    };

    h.paramgen = paramgen;
    h.paramgraf = paramgraf;
    h.paramSuperfici = paramSuperfici;
    h.OpzioniUnitaDialog = [] { OpzioniUnita(0); };
    h.FormatoXYZ = [] { FormatoXYZ(0); };
    h.paramsezioni = paramsezioni;
    h.ParamRotoTrasDialog = [] { ParamRotoTras(0); };
    h.SceltaColoriDialog = [] { SceltaColori(0); };
    h.CambiaColoreSelezionati = CambiaColoreSelezionati;
    h.HasSelection = [] { return puntoSel.selected != 0; };
    h.ScegliMarker = ScegliMarker;
    h.ModificaRuotaImmagine = ModificaRuotaImmagine;
    h.ScalaImmagine = ScalaImmagine;
    h.TextCommand = TextCommand;
    h.PoniTesti = [] { PoniTesti(1, 0, 0); };
    h.CheckFontMac = CheckFontMac;
    h.CheckDimFMac = CheckDimFMac;
    h.CheckStile = CheckStile;
    h.paramAssonom = [] { paramAssonom(); };
    h.CambiaZetaDialog = CambiaZetaDialog;
    WireEditTools(h);
    h.LeggiXYZ = LeggiXYZ;
    h.ImportXYZFile = ImportXYZFile;
    h.LeggiDEM = LeggiDEM;
    h.LeggiDXF = LeggiDXF;
    h.ImportaPict = ImportaPict;
    h.PutPicScrap = PutPicScrap;
    // This goes into the drag sources' own table, not into the shell hooks.
    DragSources().dataText = DataTextUtf8;
    h.DropPictureFile = DropPictureFile;
    h.DropPicture = [](const std::vector<uint8_t>& pict, Point at) { MyInsertPICT(pict, at); };
    h.DropTexture = [](const std::vector<uint8_t>& pict) { MyInsertTexture(pict); };
    // When the file cannot be read, MyInsertTexture is still called, with an empty vector, so
    // success and failure take the same path. On success the picture bytes are moved, not copied.
    h.DropTextureFile = [](const std::string& path) {
        platform::ImportedImage image;
        MyInsertTexture(ReadPictureFile(path, image) ? std::move(image.pict) : std::vector<uint8_t>());
    };
    h.DoPageSetupDialog = [] { DoPageSetupDialog(); };
    h.DoPrintSetup = DoPrintSetup;
    h.DoPrint = [](int16_t n) { DoPrint(n); };
    h.IncollaPict = IncollaPict;
    h.FaiXYZAsci = FaiXYZAsci;
    h.SovrapponiRilievo = SovrapponiRilievo;
    h.IngressoPunti = IngressoPunti;
    h.IngressoSezioni = IngressoSezioni;
    // SezCorrente counts from 1 and the array from 0: section 3 reads Puntosez[2]. A current
    // section must exist, since 0 would index before the array.
    h.VerticesOfCurrentSection = [] { return NumVerticiSez(Puntosez[SezCorrente - 1]); };

    h.drawdisplay = [](int16_t window) { Views().drawdisplay(window); };
    h.FaiZoom = [](int16_t mode) { Views().FaiZoom(mode); };
    h.mycontrols = mycontrols;
    h.FaiCalcolatrice = FaiCalcolatrice;
    h.CancellaSelezione = CancellaSelezione;
    h.ChiudiCalcolatrice = ChiudiCalcolatrice;
    // Point holds the vertical coordinate first, so x 120 and y 40 become Point{40, 120}. The
    // global is set before the call because CercaSelezione receives only the window and the event.
    h.CercaSelezione = [](int16_t window, int16_t x, int16_t y, const platform::EventRecord& event) {
        eventpoint = Point{y, x};
        CercaSelezione(window, event);
    };
    // Calls for any window but the plan are ignored, so the shell can pass whichever window it is
    // handling.
    h.DrawCoordinate = [](int16_t window) {
        if (window == kPlanWindow) DrawCoordinate();
    };
    h.OperazCorrGraf = [] { return int16_t(OperazCorrGraf); };
    h.SelRect2 = [](Rect& r) { return SelRect2(CercaWindowFront(), r); };
    h.sceglinum = sceglinum;
    h.ScegliVista = [] { return ScegliVista(xyz1, xyz2); };
    h.DoMouseWheelMoved = DoMouseWheelMoved;
    h.faitedati = faitedati;
    h.Do_DatiCorr = [] { Do_DatiCorr(); };
    h.aggtesti = [] { ::aggtesti(); };
    h.NumDatiCorr = [] { return NumDatiCorr; };
    h.DisPolCalc = [](int16_t restart) { DisPolCalc(uint8_t(restart)); };
    h.SelRettCalc = [](int16_t restart) { SelRettCalc(uint8_t(restart)); };
    h.FaiSezioneCorrente = [] { FaiSezione(SezCorrente); };
    // A separate global hook outside the ShellHooks table, so it has to be set here on its own.
    GrafSezDXFHook = GrafSezDXF;
    h.FaiAreaECalcolo = [] {
        FaiArea();
        CalcoloArea();
    };
}
