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
