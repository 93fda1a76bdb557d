/*
 * Routes view requests to the host set by SetViewHost, or to a built-in recorder while that
 * pointer is null. The recorder only appends text to the list returned by ViewCalls, which grows
 * until a caller clears it.
 */
#include "views/view_hooks.h"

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
};

ViewHost* gHost = nullptr;

}  // namespace

ViewHost& Views() {
    // Built on first use, so Views() works before any host is set.
    static RecordingViews recorder;
    return gHost ? *gHost : recorder;
}

void SetViewHost(ViewHost* host) { gHost = host; }

std::vector<std::string>& ViewCalls() {
    static std::vector<std::string> calls;
    return calls;
}
