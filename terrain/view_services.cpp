/*
 * Holds the state the plan tools share and carries the model's requests to the views. Requests go
 * through the InstalledViewParts pointers, which when unset do nothing or fall back to a plain
 * deletion, or through the ViewHost that Views returns, a recorder when none is set. SaveStato and
 * RestoreStato work as a pair on one record. Point edits run from PuntiSelezionati to ShiftPoints
 * or RaisePoints, which change the table in place and invalidate once for the whole list.
 */
#include "terrain/view_services.h"

#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/model_edit.h"
#include "terrain/view3d_services.h"

double xpolc[kMaxVerticiPol + 1] = {};
double ypolc[kMaxVerticiPol + 1] = {};
int16_t PuntiPolc = 0;
int32_t PolMuoviZ[kMaxVerticiPol + 1] = {};
uint8_t PolMuoviZValido = 0;
int16_t WindowCorrente = 1;
// Starts as the identity, the matrix of angle 0 (cos 1, sin 0).
double Rotxx = 1, Rotxy = 0, Rotyx = 0, Rotyy = 1;

std::vector<std::string>& ViewServiceCalls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {

class RecordingViews : public ViewHost {
public:
    void FaiZoom(int16_t mode) override { ViewCalls().push_back("FaiZoom " + std::to_string(mode)); }
    void drawdisplay(int16_t window) override {
        ViewCalls().push_back("drawdisplay " + std::to_string(window));
    }
    void aggtesti() override { ViewCalls().push_back("aggtesti"); }
    void UpdateVistaQD3D() override { ViewCalls().push_back("UpdateVistaQD3D"); }
    void AggiornaFinestraQD3D() override { ViewCalls().push_back("AggiornaFinestraQD3D"); }
    void RicreaModello3D() override { ViewCalls().push_back("RicreaModello3D"); }
};

ViewHost* gViewHost = nullptr;

// Static, so the pointer SaveStato makes current stays valid after the call returns.
platform::NullPort& ClosedPlanPort() {
    static platform::NullPort port;
    return port;
}

}  // namespace

void SaveStato(SaveRecord& r) {
    r.port = platform::GetPort();
    r.fore = platform::GetForeColor();
    r.text = platform::GetTextState();
    platform::Port* plan = nowindow[kPlanWindow] ? nullptr : WindowPort(kPlanWindow);
    // With the plan closed the bracket draws into a null port, not into
    // whatever port happens to be current.
    platform::SetPort(plan ? plan : &ClosedPlanPort());
    // Read only after SetPort: these three belong to the plan port, while the colour and text
    // above belong to the port being left.
    r.origin = platform::GetOrigin();
    r.pen = platform::GetPenState();
    r.clip = platform::GetClip();
    r.saved = true;
    ViewServiceCalls().push_back("SaveStato");
}

void RestoreStato(SaveRecord& r) {
    // Makes a second restore, or one without a save, harmless.
    if (!r.saved) return;
    platform::SetClip(r.clip);
    r.clip = platform::Region();
    platform::SetOrigin(r.origin.h, r.origin.v);
    platform::SetPenState(r.pen);
    // The plan's clip, origin and pen must be back before this switch; the colour and text follow
    // it because they go to the earlier port.
    platform::SetPort(r.port);
    platform::RGBForeColor(r.fore);
    platform::SetTextState(r.text);
    r.saved = false;
    ViewServiceCalls().push_back("RestoreStato");
}

ViewParts& InstalledViewParts() {
    static ViewParts parts;
    return parts;
}

void OrdinaTria() {
    if (InstalledViewParts().OrdinaTria) InstalledViewParts().OrdinaTria();
}

void DisArea() {
    if (InstalledViewParts().DisArea) InstalledViewParts().DisArea();
}

void CancFissa() {
    if (InstalledViewParts().CancFissa) {
        InstalledViewParts().CancFissa();
        return;
    }
    // Without the views: the deletion alone, nothing to erase.
    if (numsegm < 1 || puntoSel.kind != 2 || puntoSel.index < 1 || puntoSel.index > numsegm) {
        platform::SysBeep(30);
        return;
    }
    ViewServiceCalls().push_back("CancFissa " + std::to_string(puntoSel.index));
    CancellaLinea(puntoSel.index);
    invalfinestre();
}

// The host is borrowed: only its pointer is kept, so it must outlive its use here or be replaced
// with null first.
ViewHost& Views() {
    static RecordingViews recorder;
    return gViewHost ? *gViewHost : recorder;
}

void SetViewHost(ViewHost* host) { gViewHost = host; }

std::vector<std::string>& ViewCalls() {
    static std::vector<std::string> calls;
    return calls;
}

void drawCameraOsserv() {
    if (InstalledView3DParts().drawCameraOsserv) InstalledView3DParts().drawCameraOsserv();
}
void faidati() {}

SelezioneT puntoSel;
double xspezz[kMaxVerticiPol + 1] = {};
double yspezz[kMaxVerticiPol + 1] = {};
puntotBase xyz1;
puntotBase xyz2;

void PlanClip(bool visibleArea) {
    if (nowindow[kPlanWindow]) return;
    ViewServiceCalls().push_back(visibleArea ? "PlanClip visible" : "PlanClip window");
}

void PlanClipReset() {
    if (nowindow[kPlanWindow]) return;
    ViewServiceCalls().push_back("PlanClipReset");
}


std::vector<int32_t> PuntiSelezionati() {
    std::vector<int32_t> points;
    if (!puntoSel.selected) return points;
    if (puntoSel.several) {
        // Goes by the flags and ignores index: with points 2 and 7 marked the result is {2, 7}.
        for (int32_t i = 1; i <= numpunti; ++i)
            if (punto[i]->selected) points.push_back(i);
    } else if (puntoSel.kind == 0 && puntoSel.index >= 1 && puntoSel.index <= numpunti) {
        points.push_back(puntoSel.index);
    }
    return points;
}

namespace {

// The invalidation after a move of these points only, counted as such.
void InvalMoved(const std::vector<int32_t>& points) {
    PointsMoved(points);
    // A named object, so it lasts until the closing brace and spans the InvalWind call.
    ViewOnlyInvalidation counted;
    InvalWind(kPlanWindow);
}

}  // namespace

// The shift is passed on by value, so the caller's dX and dY stay as they were.
void CambiaCoordSelezionati(double& dX, double& dY) { ShiftPoints(PuntiSelezionati(), dX, dY); }

void CambiaAltezzaSelezionati(double& dZ, int16_t which) { RaisePoints(PuntiSelezionati(), dZ, which); }

// Numbers are not checked against numpunti, and a point listed twice would move twice.
void ShiftPoints(const std::vector<int32_t>& points, double dX, double dY) {
    for (int32_t i : points) {
        punto[i]->x += dX;
        punto[i]->y += dY;
    }
    InvalMoved(points);
}

void RaisePoints(const std::vector<int32_t>& points, double dZ, int16_t which) {
    for (int32_t i : points) {
        // The sum is made in double, then rounded to float, so raising and lowering by the same dZ
        // may not return the exact height. With dZ 0.5, heights 10 and 12 become 10.5 and 12.5 for
        // which 3, but 10 and 12.5 for which 2.
        if (which == 1 || which == 3) punto[i]->z[0] = float(punto[i]->z[0] + dZ);
        if (which == 2 || which == 3) punto[i]->z[1] = float(punto[i]->z[1] + dZ);
    }
    InvalMoved(points);
}
