// What the settings ask of the plan, section, axonometric and 3D views. The
// Qt program installs a ViewHost; without one (tests) the calls are recorded
// and do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
};

ViewHost& Views();
void SetViewHost(ViewHost* host);  // null: the recording stand-in

// Calls met by the recording stand-in, e.g. "FaiZoom 1", "drawdisplay 2".
std::vector<std::string>& ViewCalls();
