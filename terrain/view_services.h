// What the rest of the program asks of the plan views and their tools: the
// tool polygons, the selection, the current drawing window, the drawing-state
// bracket and the axonometric drawing order; zoom and redraw through the
// ViewHost; stand-ins for the layers and tools not built yet. Without a
// window these are plain records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing.h"
#include "terrain/survey_tables.h"

// Calculation or cut-and-fill polygon, vertices 1..PuntiPolc, metres.
extern double xpolc[kMaxVerticiPol + 1];
extern double ypolc[kMaxVerticiPol + 1];
extern int16_t PuntiPolc;
// Point numbers of the cut-and-fill polygon, 0..PuntiPolc - 1, then the first again.
extern int32_t PolMuoviZ[kMaxVerticiPol + 1];
// Set when the cut-and-fill tool leaves its polygon in xpolc, ypolc and
// PolMuoviZ; cleared by any other polygon tool and by a new document.
extern uint8_t PolMuoviZValido;

extern int16_t WindowCorrente;  // view being drawn: 1 plan, 2 sections, 3 axonometric

// Axonometric rotation matrix (cos, -sin, sin, cos of the view's angle).
extern double Rotxx, Rotxy, Rotyx, Rotyy;

// The drawing state around drawing into the plan outside its update: the
// port current before with its colour and text, the plan port's clip, origin
// and pen. SaveStato makes the plan port current (a null port while the plan
// window is closed); RestoreStato puts everything back.
struct SaveRecord {
    platform::Port* port = nullptr;
    RGBColor fore{0, 0, 0};
    platform::Region clip;
    Point origin{0, 0};
    platform::PenState pen{};
    platform::TextState text;
    bool saved = false;
};
void SaveStato(SaveRecord& r);
void RestoreStato(SaveRecord& r);
// Clips the plan's drawing to its visible area (true) or to the whole window.
void PlanClip(bool visibleArea);
void PlanClipReset();

// Sets each triangle's depth key and facing flags and sorts the list by
// descending key (axonometric order; ties keep their order).
void OrdinaTria();

// The views' side of OrdinaTria and DisArea, installed at start-up
// (InstallViewServices of views/view_wiring.h); unset, those do nothing.
struct ViewParts {
    void (*OrdinaTria)() = nullptr;
    void (*DisArea)() = nullptr;
    void (*CancFissa)() = nullptr;  // the plan's line deletion, erasing it on the screen
};
ViewParts& InstalledViewParts();

// Calls met, e.g. "SaveStato", "PlanClip visible", "OrdinaTria".
std::vector<std::string>& ViewServiceCalls();

// What the settings ask of the plan, section, axonometric and 3D views. The
// Qt program installs a ViewHost (PlanViews); without one (tests) the calls
// are recorded and do nothing.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // Zooms the front plan, section or axonometric window (mode 1: the 1:1
    // print scale, keeping the view's centre).
    virtual void FaiZoom(int16_t mode) {}
    // Draws window 1 to 4 into the current port (an update behind a dialog).
    virtual void drawdisplay(int16_t window) {}
    // Rebuilds the data window's text when it is stale.
    virtual void aggtesti() {}
    // Redraws the 3D window.
    virtual void UpdateVistaQD3D() {}
    // Rebuilds the 3D scene when the 3D window is open.
    virtual void AggiornaFinestraQD3D() {}
    // Rebuilds only the terrain of the 3D scene when the 3D window is open.
    virtual void RicreaModello3D() {}
};

ViewHost& Views();
void SetViewHost(ViewHost* host);  // null: the recording stand-in

// Calls met by the recording stand-in, e.g. "FaiZoom 1", "drawdisplay 2".
std::vector<std::string>& ViewCalls();

// Layers not built yet (texts and pictures, the camera, the data window):
// they draw nothing.
void DispGrafElem();
void drawCameraOsserv();
void faidati();
// The highlight of graphic element index (views/graphic_drawing.cpp).
void MarkGraphicElement(int32_t index);

// The plan selection. kind: 0 a point (or several), 1 a section vertex, 2 a
// line, 3 a graphic element, 4 a whole section. index: the 1-based point,
// edge, element or section number (for kind 1 the section, with vertex the
// 1-based vertex). Kept: count is the number of points whose selected flag
// is set, several is 1 exactly when a point selection holds more than one,
// and with count 1 and kind 0 index is that point.
struct SelezioneT {
    uint8_t selected = 0;
    uint8_t several = 0;  // several points, each marked by its selected flag
    int32_t count = 0;
    uint8_t reserved = 0;
    uint8_t kind = 0;
    int32_t index = 0;
    int16_t vertex = 0;
};
extern SelezioneT puntoSel;

// Measuring polygon, vertices 1..RisCalc.numVertici, metres; entry 0 is the
// area computation's closing copy.
extern double xspezz[kMaxVerticiPol + 1];
extern double yspezz[kMaxVerticiPol + 1];

// Deletes the selected line (puntoSel.index, kind 2) with CancellaLinea:
// erases its drawing, invalidates the windows; beep 30 when there are no
// edges or the selection is no line of the table.
void CancFissa();
// The measuring-polygon tool (views/polygon_tools.cpp): fills xspezz,
// yspezz, the vertex count and registers 9 and 10 of RisCalc.
void DisArea();

// The viewing line dragged on the plan for the axonometric view: the
// rotation centre, then the line's other end.
extern puntotBase xyz1, xyz2;

// The selected points in ascending order: the marked ones when several are
// selected, else the one selected point; none when nothing is.
std::vector<int32_t> PuntiSelezionati();
// Adds dX and dY (metres) to the selected points; invalidates the plan.
void CambiaCoordSelezionati(double& dX, double& dY);
// Adds dZ (metres) to surface 1 (which 1 or 3) and surface 2 (which 2 or 3)
// of the selected points; invalidates the plan.
void CambiaAltezzaSelezionati(double& dZ, int16_t which);
// The same for the points given (1-based, each once): a drag shifts the
// selection it listed at its start.
void ShiftPoints(const std::vector<int32_t>& points, double dX, double dY);
void RaisePoints(const std::vector<int32_t>& points, double dZ, int16_t which);
