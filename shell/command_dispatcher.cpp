#include "shell/command_dispatcher.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/resources.h"
#include "platform/system.h"
#include "shell/document_close.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "shell/windows.h"
#include "terrain/survey_tables.h"
#include "views/graphic_picking.h"

namespace {

using platform::SysBeep;

struct Row {
    std::function<void()> run;
    std::function<bool()> available;
};

template <typename F>
bool Has(const F& f) {
    return static_cast<bool>(f);
}

// A row that calls one hook without arguments.
Row Call(ShellHooks::Fn ShellHooks::*hook) {
    return {[hook] { (Hooks().*hook)(); }, [hook] { return Has(Hooks().*hook); }};
}

Row CallWith(ShellHooks::FnInt ShellHooks::*hook, int16_t arg) {
    return {[hook, arg] { (Hooks().*hook)(arg); }, [hook] { return Has(Hooks().*hook); }};
}

Row Always(std::function<void()> run) { return {std::move(run), [] { return true; }}; }

bool Selection() { return Has(Hooks().HasSelection) && Hooks().HasSelection(); }

void RetraceContoursIfAny() {
    if (Has(Hooks().HasContours) && Hooks().HasContours() && Has(Hooks().isoipse)) Hooks().isoipse();
}

// The untitled name (the document has never been saved).
bool Untitled() { return PStr255(nomed) == platform::GetIndString(129, 83); }

void FileNew() {
    if (!nowindow[kPlanWindow]) return;
    setupwindow(1000, kPlanWindow);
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
    if (Has(Hooks().AfterOpen)) Hooks().AfterOpen(!Untitled());
}

void FileClose() {
    const int16_t front = CercaWindowFront();
    if (front == kPlanWindow) {
        TuttoChiuso();
        return;
    }
    if (front >= 2 && front <= 5)
        CloseDocWindow(front);
    else if (CalcWindow && Has(Hooks().ChiudiCalcolatrice))
        Hooks().ChiudiCalcolatrice();
    for (int16_t k = 1; k <= 5; ++k)
        if (!nowindow[k]) {
            SelectNFWindow(k);
            break;
        }
}

void FileSave(int16_t item) {
    theitem = item;
    Hooks().archivia();
}

void FilePrint() {
    const int16_t front = CercaWindowFront();
    if (Hooks().DoPrintSetup() == 0) Hooks().DoPrint(front);
}

void RemoveTriangulation(bool keepFixed) {
    Hooks().SetUndo(1);
    numsegm = keepFixed ? segmfissi : 0;
    if (!keepFixed) segmfissi = 0;
    // The kept lines border no triangle any more: a later check must not
    // find the removed ones again through their apexes.
    for (int32_t i = 0; i < numsegm; ++i) Segm[i].sin = Segm[i].des = 0;
    NumTriangoli = 0;
    RetraceContoursIfAny();
    invalfinestre();
}

void ToggleSurface(int s) {
    const int other = 1 - s;
    if (VediSup[s] && !VediSup[other]) return;  // the last shown surface stays shown
    VediSup[s] = !VediSup[s];
    ChkOnOffItem(4, VediSup[s] ? static_cast<int16_t>(21 + s) : 0, static_cast<int16_t>(21 + s),
                 static_cast<int16_t>(21 + s));
    invalfinestre();
}

void ToggleBlockedGraphic() {
    blockedGraphic = !blockedGraphic;
    ChkOnOffItem(4, blockedGraphic ? 5 : 0, 5, 5);
}

void WithSelectionOrBeep(ShellHooks::Fn ShellHooks::*hook) {
    if (Selection())
        (Hooks().*hook)();
    else
        SysBeep(300);
}

void NewPoint() {
    StatusText status(84);
    Hooks().SetUndo(1);
    Hooks().IngressoPunti(numpunti > 0 ? numpunti : 1);
}

void EditPoint() {
    if (numpunti == 0) {
        SysBeep(10);
        return;
    }
    StatusText status(85);
    const int32_t n = Hooks().sceglinum(numpunti);
    if (n > 0) {
        Hooks().SetUndo(1);
        Hooks().IngressoPunti(n);
    }
}

void SectionVertices() {
    StatusText status(86);
    const int16_t n = Hooks().VerticesOfCurrentSection();
    Hooks().IngressoSezioni(n > 0 ? n : 1);
}

void EditVertex() {
    const int16_t n = Hooks().VerticesOfCurrentSection();
    if (n == 0) {
        SysBeep(10);
        return;
    }
    StatusText status(87);
    const int32_t v = Hooks().sceglinum(n);
    if (v > 0) Hooks().IngressoSezioni(static_cast<int16_t>(v));
}

void DataWindow() {
    if (nowindow[kDataWindow]) {
        setupwindow(1003, kDataWindow);
        if (Has(Hooks().faitedati)) Hooks().faitedati();
    } else if (CercaWindowFront() != kDataWindow) {
        SelectNFWindow(kDataWindow);
    }
}

void SectionsWindow() {
    if (nowindow[kSectionWindow]) {
        setupwindow(1001, kSectionWindow);
        if (Has(Hooks().CalcSez)) Hooks().CalcSez(SezCorrente);
    } else if (CercaWindowFront() != kSectionWindow) {
        SelectNFWindow(kSectionWindow);
    }
}

void AxonometricWindow() {
    if (nowindow[kAxonWindow]) {
        bool chosen;
        {
            StatusText status(StrOperCorr);
            chosen = Hooks().ScegliVista();
        }
        if (!chosen) return;
        setupwindow(1002, kAxonWindow);
        Hooks().paramAssonom();
        if (Has(Hooks().SetCoefRotV)) Hooks().SetCoefRotV(0.5);
    } else if (CercaWindowFront() != kAxonWindow) {
        SelectNFWindow(kAxonWindow);
    } else {
        Hooks().paramAssonom();
    }
}

void ChooseColour(int16_t item) {
    if (item == 0) return;
    if (Selection()) {
        if (Has(Hooks().CambiaColoreSelezionati)) Hooks().CambiaColoreSelezionati(item);
        return;
    }
    ColorCorrente = item;
    MenuDef colours;
    const int16_t listed = LoadMenuDef(103, colours) ? static_cast<int16_t>(colours.items.size()) : 0;
    ChkOnOffItem(103, item, 1, std::max(listed, item));
    DrawPallette(kPlanWindow);
}

using Key = std::pair<int16_t, int16_t>;

const std::map<Key, Row>& Rows() {
    static const std::map<Key, Row> rows = [] {
        std::map<Key, Row> r;
        auto hooks = [](auto... members) {
            return [=] { return (Has(Hooks().*members) && ...); };
        };
        using H = ShellHooks;
        r[{1, 1}] = Call(&H::AboutKelvo);
        // File.
        r[{2, 1}] = Always(FileNew);
        r[{2, 2}] = {FileOpen, hooks(&H::ChooseDocument, &H::OpenChosenDocument)};
        r[{2, 3}] = Always(FileClose);
        r[{2, 4}] = {[] { FileSave(4); }, hooks(&H::archivia)};
        r[{2, 5}] = {[] { FileSave(5); }, hooks(&H::archivia)};
        r[{2, 7}] = Call(&H::FormatoXYZ);
        r[{2, 12}] = Call(&H::SovrapponiRilievo);
        r[{2, 14}] = Call(&H::DoPageSetupDialog);
        r[{2, 15}] = {FilePrint, hooks(&H::DoPrintSetup, &H::DoPrint)};
        r[{2, 17}] = Always(QuitCommand);
        // Edit.
        r[{3, 1}] = Call(&H::GetUndo);
        r[{3, 2}] = Call(&H::GetRedo);
        r[{3, 5}] = Call(&H::PutPicScrap);
        r[{3, 6}] = Call(&H::IncollaPict);
        r[{3, 7}] = Call(&H::CancellaSelezione);
        r[{3, 9}] = {[] { RemoveTriangulation(false); }, hooks(&H::SetUndo)};
        r[{3, 10}] = {[] { RemoveTriangulation(true); }, hooks(&H::SetUndo)};
        r[{3, 11}] = {[] { Hooks().EliminaPuntiDoppi(), invalfinestre(); }, hooks(&H::EliminaPuntiDoppi)};
        r[{3, 13}] = Call(&H::TrasformaInLineaFissa);
        r[{3, 14}] = Call(&H::TrasformaInLineaTriangolazione);
        r[{3, 15}] = Call(&H::TutteLineeFisse);
        r[{3, 16}] = Call(&H::TutteLineeTriangolazione);
        r[{3, 18}] = Call(&H::ModificaRuotaImmagine);
        r[{3, 19}] = Call(&H::ScalaImmagine);
        r[{3, 20}] = {[] { if (Selection()) Hooks().ModificaSelezione(); },
                      hooks(&H::ModificaSelezione, &H::HasSelection)};
        // Drawing and editing.
        r[{4, 1}] = Call(&H::DisSegmento);
        r[{4, 2}] = {[] { Hooks().FaiSezioneCorrente(), invalfinestre(); }, hooks(&H::FaiSezioneCorrente)};
        r[{4, 4}] = Call(&H::paramgraf);
        r[{4, 5}] = Always(ToggleBlockedGraphic);
        r[{4, 7}] = {[] { Hooks().TextCommand(), DrawPallette(kPlanWindow); }, hooks(&H::TextCommand)};
        r[{4, 12}] = Call(&H::SceltaColoriDialog);
        r[{4, 14}] = Call(&H::ScegliMarker);
        r[{4, 16}] = Call(&H::ParamRotoTrasDialog);
        r[{4, 17}] = {[] { WithSelectionOrBeep(&H::CambiaZetaDialog); }, hooks(&H::CambiaZetaDialog)};
        r[{4, 18}] = {[] { WithSelectionOrBeep(&H::SpostaPunti); }, hooks(&H::SpostaPunti)};
        r[{4, 19}] = {[] { WithSelectionOrBeep(&H::SpostaZpunti); }, hooks(&H::SpostaZpunti)};
        r[{4, 21}] = Always([] { ToggleSurface(0); });
        r[{4, 22}] = Always([] { ToggleSurface(1); });
        // Data entry and settings.
        r[{5, 1}] = {NewPoint, hooks(&H::SetUndo, &H::IngressoPunti)};
        r[{5, 2}] = {EditPoint, hooks(&H::SetUndo, &H::IngressoPunti, &H::sceglinum)};
        r[{5, 4}] = {SectionVertices, hooks(&H::IngressoSezioni, &H::VerticesOfCurrentSection)};
        r[{5, 5}] = {EditVertex, hooks(&H::IngressoSezioni, &H::VerticesOfCurrentSection, &H::sceglinum)};
        r[{5, 7}] = Always(DataWindow);
        r[{5, 9}] = Call(&H::paramgen);
        r[{5, 10}] = Call(&H::paramSuperfici);
        r[{5, 11}] = Call(&H::paramsezioni);
        r[{5, 12}] = Call(&H::OpzioniUnitaDialog);
        r[{5, 13}] = Call(&H::ParamMemoria);
        r[{5, 15}] = Call(&H::paramIlluminazione);
        r[{5, 16}] = Call(&H::paramCamera);
        r[{5, 17}] = Call(&H::paramVista3D);
        r[{5, 18}] = Call(&H::paramTexture);
        r[{5, 20}] = Call(&H::LightWorkSetting);
        // Computations.
        r[{6, 1}] = {[] { Hooks().TriangolaTutto(), invalfinestre(); }, hooks(&H::TriangolaTutto)};
        r[{6, 2}] = CallWith(&H::SelRettCalc, 1);
        r[{6, 3}] = CallWith(&H::SelRettCalc, 0);
        r[{6, 4}] = CallWith(&H::DisPolCalc, 1);
        r[{6, 5}] = CallWith(&H::DisPolCalc, 0);
        r[{6, 7}] = {[] { Hooks().ContourCommand(), invalfinestre(); }, hooks(&H::ContourCommand)};
        r[{6, 8}] = {[] { Hooks().TriangolaEIsoipse(), invalfinestre(); }, hooks(&H::TriangolaEIsoipse)};
        r[{6, 9}] = {[] {
                         platform::System().SetCursor(platform::kClockCursor);
                         Hooks().SetUndo(1);
                         Hooks().ControTria();
                         platform::System().SetCursor(platform::kArrowCursor);
                     },
                     hooks(&H::SetUndo, &H::ControTria)};
        r[{6, 11}] = Always(SectionsWindow);
        r[{6, 13}] = {AxonometricWindow, hooks(&H::ScegliVista, &H::paramAssonom)};
        r[{6, 14}] = Call(&H::ComandoCreaVista3D);
        r[{6, 16}] = Call(&H::FaiAreaECalcolo);
        r[{6, 17}] = {[] { Hooks().FaiCalcolatrice(), DrawPallette(kPlanWindow); }, hooks(&H::FaiCalcolatrice)};
        // Zoom: fitting the survey is applied twice; the rectangle needs its drag.
        for (int16_t i = 1; i <= 10; ++i)
            r[{7, i}] = {[i] {
                             Hooks().FaiZoom(i);
                             if (i == 8) Hooks().FaiZoom(i);
                         },
                         i == 7 ? std::function<bool()>(hooks(&H::FaiZoom, &H::SelRect2))
                                : std::function<bool()>(hooks(&H::FaiZoom))};
        for (int16_t i = 1; i <= kMaxSezioni; ++i) r[{40, i}] = Always([i] { scegliSezione(i); });
        // Export.
        r[{41, 1}] = Call(&H::FaiXYZAsci);
        r[{41, 2}] = Call(&H::FaiXYZAsci);
        r[{41, 3}] = Call(&H::FaiSketra5);
        r[{41, 4}] = {[] { theitem = 22, Hooks().archivia(); }, hooks(&H::archivia, &H::FaiFerux)};
        r[{41, 5}] = Call(&H::FaiGDL);
        r[{41, 6}] = Call(&H::FaiDXF3DPoly);
        r[{41, 7}] = Call(&H::FaiDXF3DFaces);
        r[{41, 8}] = Call(&H::FaiDXF2D);
        r[{41, 9}] = {[] {
                          const bool option = platform::System().Modifiers() & platform::optionKey;
                          Hooks().FaiQD3DMetafile(option ? 0 : 1);
                      },
                      hooks(&H::FaiQD3DMetafile)};
        r[{41, 10}] = CallWith(&H::FaiQD3DMetafile, 2);
        r[{41, 11}] = Call(&H::MyLeggiModello);
        r[{41, 12}] = Call(&H::EsportaTesto);
        // Import.
        r[{42, 1}] = Call(&H::ImportaPict);
        r[{42, 2}] = Call(&H::LeggiXYZ);
        r[{42, 3}] = Call(&H::GetPICTTextFile);
        r[{42, 4}] = Call(&H::LeggiDXF);
        r[{42, 5}] = Call(&H::LeggiDEM);
        r[{42, 6}] = Call(&H::MyLeggiModello);
        return r;
    }();
    return rows;
}

// Menus whose every item n > 0 runs the same operation with n.
bool RunItemMenu(int16_t menu, int16_t item, bool run) {
    ShellHooks::FnInt ShellHooks::*hook = nullptr;
    switch (menu) {
        case 43: hook = &ShellHooks::SetRenderer; break;
        case 100: hook = &ShellHooks::CheckFontMac; break;
        case 101: hook = &ShellHooks::CheckDimFMac; break;
        case 102: hook = &ShellHooks::CheckStile; break;
        case 44:
        case 103:
            if (run) ChooseColour(item);
            return item > 0;
        default: return false;
    }
    if (item <= 0 || !Has(Hooks().*hook)) return false;
    if (run) (Hooks().*hook)(item);
    return true;
}

bool OpensSubmenu(int16_t menu, int16_t item) {
    MenuDef m;
    return item >= 1 && LoadMenuDef(menu, m) && item <= static_cast<int16_t>(m.items.size()) &&
           m.items[item - 1].submenu != 0;
}

}  // namespace

bool CommandAvailable(int16_t menu, int16_t item) {
    if (OpensSubmenu(menu, item)) return true;
    auto it = Rows().find({menu, item});
    if (it != Rows().end()) return it->second.available();
    if (menu == 44 || menu == 103) return item > 0;
    return RunItemMenu(menu, item, false);
}

void docommand(int32_t command) {
    const int16_t menu = CommandMenu(command);
    const int16_t item = CommandItem(command);
    theitem = item;
    auto it = Rows().find({menu, item});
    if (it != Rows().end()) {
        if (it->second.available()) it->second.run();
        return;
    }
    RunItemMenu(menu, item, true);
}
