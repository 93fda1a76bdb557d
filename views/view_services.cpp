/*
 * Supplies plain versions of the tool polygons, the selection and its edits, and logs view
 * requests as text in ViewServiceCalls. Definitions marked weak give way at link time to an
 * ordinary definition of the same name. The selection edits all go through PuntiSelezionati, so
 * they share one idea of what is selected.
 */
#include "views/view_services.h"

#include "platform/system.h"
#include "shell/shell_services.h"
#include "terrain/model_edit.h"

[[gnu::weak]] double xpolc[kMaxVerticiPol + 1] = {};
[[gnu::weak]] double ypolc[kMaxVerticiPol + 1] = {};
[[gnu::weak]] int16_t PuntiPolc = 0;
[[gnu::weak]] int32_t PolMuoviZ[kMaxVerticiPol + 1] = {};

std::vector<std::string>& ViewServiceCalls() {
    static std::vector<std::string> calls;
    return calls;
}

void PlanClip(bool visibleArea) {
    if (nowindow[kPlanWindow]) return;
    ViewServiceCalls().push_back(visibleArea ? "PlanClip visible" : "PlanClip window");
}

void PlanClipReset() {
    if (nowindow[kPlanWindow]) return;
    ViewServiceCalls().push_back("PlanClipReset");
}

[[gnu::weak]] SelezioneT puntoSel;
[[gnu::weak]] double xspezz[kMaxVerticiPol + 1] = {};
[[gnu::weak]] double yspezz[kMaxVerticiPol + 1] = {};

// With no fixed line it beeps and logs nothing; otherwise the selected index is logged before the
// line is deleted.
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

// A multiple selection is read from the flags of points 1 to numpunti. A single one counts only if
// its kind is 0 and its index is in that range; otherwise the list is empty.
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
        // The value 1 changes the first surface, 2 the second and 3 both. The sum is made in
        // double and then narrowed to float.
        if (which == 1 || which == 3) punto[i]->z[0] = float(punto[i]->z[0] + dZ);
        if (which == 2 || which == 3) punto[i]->z[1] = float(punto[i]->z[1] + dZ);
    }
    InvalWind(kPlanWindow);
}
