// Operations of other subsystems that the shell calls. Each stays empty until
// its subsystem is wired in (shell/shell_wiring.cpp); a menu command whose
// operation is empty is shown disabled, and the shell skips an empty step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/qd_types.h"

namespace platform {
class Port;
}

struct ShellHooks {
    using Fn = std::function<void()>;
    using FnInt = std::function<void(int16_t)>;

    // Start-up and shutdown.
    Fn ParamMemoria;           // reads "GMEM" while inizio is set, else the dialog
    Fn AboutKelvo;             // the about box, returns when dismissed
    Fn StartUpDefaults;        // defaults of other subsystems' globals (INIZIALIZE2)
    Fn InitializeUndoRedo;
    Fn InizializzaViste3D, DeinizializzaViste3D, RenderersMenu;
    Fn ReadPalette, SavePalette;
    Fn InitializeTags;
    Fn DeinizializzaLavoro3D, DisposeUndo, RemoveDragHandlers, InstallDragHandlers;
    Fn FreeGraphicPictures;    // frees the picture of every picture element
    Fn ResetDocumentModel;     // the parts of wind1 owned elsewhere (contour counts, elements...)

    // Files. archivia reads its selector from theitem. SaveDocument saves as
    // archivia(4) does and tells whether the document was written.
    Fn archivia;
    std::function<bool()> SaveDocument;
    // File > Open: the open dialog (true and the path when a file was chosen),
    // then the reading of the chosen file.
    std::function<bool(std::string&)> ChooseDocument;
    std::function<void(const std::string&)> OpenChosenDocument;
    // After File > Open: given whether a document was named, ControTria when
    // the reader asked for it and the contours traced again.
    std::function<void(bool)> AfterOpen;
    Fn SovrapponiRilievo, FormatoXYZ;
    Fn FaiXYZAsci, FaiSketra5, FaiGDL, FaiDXF3DPoly, FaiDXF3DFaces, FaiDXF2D, EsportaTesto;
    Fn FaiFerux;  // the Ferux model writer that archivia(22) runs
    FnInt FaiQD3DMetafile;
    Fn MyLeggiModello, ImportaPict, LeggiXYZ, GetPICTTextFile, LeggiDXF, LeggiDEM;
    // Imports a given XYZ file as the Import menu does after its dialog.
    std::function<bool(const std::string&)> ImportXYZFile;
    // Drops: an image file or picture bytes at a position of the plan window,
    // and the 3D view's texture.
    std::function<void(const std::string&, Point)> DropPictureFile;
    std::function<void(const std::vector<uint8_t>&, Point)> DropPicture;
    std::function<void(const std::string&)> DropTextureFile;
    std::function<void(const std::vector<uint8_t>&)> DropTexture;
    Fn DoPageSetupDialog;
    std::function<int16_t()> DoPrintSetup;
    FnInt DoPrint;

    // Edit.
    Fn GetUndo, GetRedo, PutPicScrap, IncollaPict, CancellaSelezione;
    FnInt SetUndo;
    std::function<bool()> HasContours;  // either surface has contour lines
    Fn isoipse;
    Fn EliminaPuntiDoppi, TrasformaInLineaFissa, TrasformaInLineaTriangolazione;
    Fn TutteLineeFisse, TutteLineeTriangolazione, ModificaRuotaImmagine, ScalaImmagine;
    Fn ModificaSelezione;  // Edit item 20: edits the selected point or line

    // Drawing and editing.
    Fn DisSegmento, FaiSezioneCorrente, paramgraf, SceltaColoriDialog, ScegliMarker;
    Fn ParamRotoTrasDialog, CambiaZetaDialog, SpostaPunti, SpostaZpunti;
    Fn TextCommand;  // menu 4 item 7: edit the selected text or toggle text placement
    std::function<bool()> HasSelection;
    FnInt CambiaColoreSelezionati;

    // Data entry and settings.
    std::function<void(int32_t)> IngressoPunti;  // point numbers are 32-bit
    FnInt IngressoSezioni;
    std::function<int32_t(int32_t)> sceglinum;  // number chosen up to the maximum, 0 none
    std::function<int16_t()> VerticesOfCurrentSection;
    Fn faitedati;
    Fn Do_DatiCorr;  // the data window's page selector
    Fn paramgen, paramSuperfici, paramsezioni, OpzioniUnitaDialog;
    Fn paramIlluminazione, paramCamera, paramVista3D, paramTexture, LightWorkSetting;

    // Computations. TriangolaTutto: PartiDaCapo = 1, CalcoloParz = 0, Triangoli.
    Fn TriangolaTutto;
    FnInt SelRettCalc, DisPolCalc;
    Fn ContourCommand;        // RicalcTestiIso = 1, isoipse
    Fn TriangolaEIsoipse;     // menu 6 item 8 without the redraw
    Fn ControTria;
    FnInt CalcSez;
    std::function<bool()> ScegliVista;  // the viewing line dragged; false when given up
    Fn paramAssonom;
    Fn ComandoCreaVista3D, FaiAreaECalcolo, FaiCalcolatrice;
    Fn ChiudiCalcolatrice;  // closes the calculator, its tool button set off
    std::function<void(double)> SetCoefRotV;  // the axonometric view's tilt

    // Views.
    FnInt drawdisplay;     // draws window 1 to 4 into its port
    Fn UpdateVistaQD3D;    // draws the 3D window
    Fn DeinizializzaFinestra3D;  // the 3D window is about to close
    Fn Window3DResized;          // the 3D window's port has a new size
    Fn Settings3DAtStartUp;      // the lighting, view and camera defaults files
    // Draws the 3D window's strip buttons into its strip (the tool column's part).
    std::function<void(platform::Port&)> DrawStrip3DControls;
    // Button 1..10 of the 3D window's strip was clicked (the camera moves).
    std::function<void(int16_t)> Strip3DAction;
    Fn aggtesti;           // rebuilds the data window's text when stale
    // A scroll-bar click of window 1 to 4 by part (129 the thumb, at the bar's value).
    std::function<void(int16_t, bool, int16_t)> mycontrols;  // window, vertical, part
    // Wheel steps: modifiers, axis (0 horizontal, 1 vertical), steps.
    std::function<bool(uint16_t, int16_t, int32_t)> DoMouseWheelMoved;
    std::function<int16_t()> NumDatiCorr;  // page of the data window
    FnInt FaiZoom;
    std::function<bool(Rect&)> SelRect2;  // a rectangle dragged in the front view, false when cancelled
    FnInt SetRenderer;
    FnInt CheckFontMac, CheckDimFMac, CheckStile;
    FnInt CheckMenuPalette;  // the section mark of the floating palette
    std::function<void(double, double)> TurnAxonometric;  // RotAng and CoefRotV deltas, then AggiustaAsso
    std::function<void(char, uint16_t)> MyDoKeyMove;
    // A mouse-down in window 1..5 at local h, v; the event gives its time and modifiers.
    std::function<void(int16_t, int16_t, int16_t, const platform::EventRecord&)> CercaSelezione;
    FnInt DrawCoordinate;  // the mouse moved over window k: the plan's status read-out
    std::function<int16_t()> OperazCorrGraf;  // 0 normal picking, 1 text placement

    // Tools of the tool column not reached from the menus.
    Fn DisPoligono;           // a chain of fixed lines
    FnInt FaiNuovopunto;      // 1: a point outside the triangulation is only drawn
    Fn MuoviZpunti, MuoviZprecedente;  // elevations inside a polygon, the previous one
    Fn SpostaNodoTria;        // move a triangle node
    Fn PoniTesti;             // edit the selected text
};

ShellHooks& Hooks();

// Display switches toggled by the one-key commands; null until wired.
struct DisplaySwitches {
    uint8_t* OKBezier = nullptr;
    uint8_t* okisoipse = nullptr;
    uint8_t* OKFisse = nullptr;
    uint8_t* oktriangoli = nullptr;
    uint8_t* okRiferimento = nullptr;
    uint8_t* okgrafnum = nullptr;
    uint8_t* okgrafcoord = nullptr;
    uint8_t* okgrafz = nullptr;
    uint8_t* OKPendTratteggio = nullptr;
    uint8_t* okpunti = nullptr;
    uint8_t* RetiniPend = nullptr;
    uint8_t* OKPendenze = nullptr;
    uint8_t* CrossHatch = nullptr;
    uint8_t* okTestiPunti = nullptr;
};

DisplaySwitches& Switches();

// Wires in the operations of the subsystems present in the program (the 3D
// view's: WireView3D of view3d/view3d_wiring.h).
void WireSubsystems();
// Puts the shell's own parts behind the services the lower folders call
// (terrain/shell_services.h's ShellParts, views/shell_calls.h); start-up, tests.
void InstallShellServices();
// Empties every hook and switch (tests).
void ResetHooks();
