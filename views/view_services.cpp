#include "views/view_services.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "foundation/number_format.h"
#include "platform/system.h"
#include "shell/shell_services.h"
#include "terrain/model_edit.h"

// Weak: the views' own state, where it is built, defines these.
[[gnu::weak]] double xpolc[kMaxVerticiPol + 1] = {};
[[gnu::weak]] double ypolc[kMaxVerticiPol + 1] = {};
[[gnu::weak]] int16_t PuntiPolc = 0;
[[gnu::weak]] int32_t PolMuoviZ[kMaxVerticiPol + 1] = {};
[[gnu::weak]] int16_t WindowCorrente = 1;
[[gnu::weak]] double Rotxx = 1.0, Rotxy = 0.0, Rotyx = 0.0, Rotyy = 1.0;

std::vector<std::string>& ViewServiceCalls() {
    static std::vector<std::string> calls;
    return calls;
}

void SaveStato(SaveRecord& r) {
    if (nowindow[kPlanWindow]) return;
    r.window = WindowCorrente;
    r.saved = true;
    ViewServiceCalls().push_back("SaveStato");
}

void RestoreStato(SaveRecord& r) {
    if (nowindow[kPlanWindow] || !r.saved) return;
    WindowCorrente = r.window;
    r.saved = false;
    ViewServiceCalls().push_back("RestoreStato");
}

void PlanClip(bool visibleArea) {
    if (nowindow[kPlanWindow]) return;
    ViewServiceCalls().push_back(visibleArea ? "PlanClip visible" : "PlanClip window");
}

void PlanClipReset() {
    if (nowindow[kPlanWindow]) return;
    ViewServiceCalls().push_back("PlanClipReset");
}

void OrdinaTria() {
    ViewServiceCalls().push_back("OrdinaTria");
    StatusText status(66);
    const int16_t window = WindowCorrente;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        TriangoloT& tr = Triangolo[t];
        const double cx = orientcorrente == 0 ? tr.xc : tr.yc;
        const double cy = orientcorrente == 0 ? tr.yc : tr.xc;
        tr.lavoro = Rotyy * cx + Rotyx * cy;
        assert(!std::isnan(tr.lavoro));
    }
    // A stable sort on "key greater" is the insertion order the drawing uses:
    // each triangle goes before the first earlier one with a smaller key.
    std::stable_sort(Triangolo, Triangolo + NumTriangoli,
                     [](const TriangoloT& a, const TriangoloT& b) { return a.lavoro > b.lavoro; });
    WindowCorrente = window;
}

[[gnu::weak]] SelezioneT puntoSel;
[[gnu::weak]] double xspezz[kMaxVerticiPol + 1] = {};
[[gnu::weak]] double yspezz[kMaxVerticiPol + 1] = {};

void CancFissa() {
    if (numsegm < 1) {
        platform::SysBeep(30);
        return;
    }
    ViewServiceCalls().push_back("CancFissa " + std::to_string(puntoSel.index));
    CancellaLinea(puntoSel.index);
    invalfinestre();
}

void DisArea() { ViewServiceCalls().push_back("DisArea"); }

[[gnu::weak]] puntotBase xyz1;
[[gnu::weak]] puntotBase xyz2;

[[gnu::weak]] std::vector<int32_t> PuntiSelezionati() {
    std::vector<int32_t> points;
    if (!puntoSel.selected) return points;
    if (puntoSel.several) {
        for (int32_t i = 1; i <= numpunti; ++i)
            if (punto[i]->selected) points.push_back(i);
    } else if (puntoSel.kind == 0 && puntoSel.index >= 1 && puntoSel.index <= numpunti) {
        points.push_back(puntoSel.index);
    }
    return points;
}

[[gnu::weak]] void CambiaCoordSelezionati(double& dX, double& dY) {
    for (int32_t i : PuntiSelezionati()) {
        punto[i]->x += dX;
        punto[i]->y += dY;
    }
    InvalWind(kPlanWindow);
}

[[gnu::weak]] void CambiaAltezzaSelezionati(double& dZ, int16_t which) {
    for (int32_t i : PuntiSelezionati()) {
        if (which == 1 || which == 3) punto[i]->z[0] = float(punto[i]->z[0] + dZ);
        if (which == 2 || which == 3) punto[i]->z[1] = float(punto[i]->z[1] + dZ);
    }
    InvalWind(kPlanWindow);
}
