// What the terrain model asks of the 3D view: the engine flag and the scene
// rebuilds. Calls are counted; they do nothing while window 5 is closed.
#pragma once

#include <cstdint>

extern uint8_t gQuickDraw3DOk;  // the 3D engine started with a usable version

// Rebuilds the terrain group of the open 3D window (after the triangulation
// check) and invalidates it; the rebuild itself waits for the next drawing.
void RicreaModello3D();
// Rebuilds the whole 3D document of the open window and invalidates it (after
// a change of the survey or a 3D setting); the rebuild waits likewise, so a
// batch of changes rebuilds once.
void AggiornaFinestraQD3D();
// Redraws the 3D window: the scene, then its strip.
void UpdateVistaQD3D();

// The 3D view's side of the three above, installed at start-up
// (InstallView3DServices of view3d/view3d_wiring.h); unset, they do nothing.
struct View3DParts {
    void (*RicreaModello3D)() = nullptr;
    void (*AggiornaFinestraQD3D)() = nullptr;
    void (*UpdateVistaQD3D)() = nullptr;
};
View3DParts& InstalledView3DParts();

// Not built yet: they leave the box unchanged, and the 3D window's wheel and
// scroll do nothing.
// Widens the box by the camera and its target.
void ControllaCamera(double& maxX, double& maxY, double& minX, double& minY);
// Widens the box by the added models' boxes.
void ControllaModelli(double& maxX, double& maxY, double& minX, double& minY);
void ZoomFinestra3D(int32_t delta);
void ScrollFinestra3D(int16_t dh, int16_t dv);

// Calls of the entry points, and the rebuilds they led to.
struct View3DRecord {
    int ricreaModello = 0;
    int aggiornaFinestra = 0;
    int updateVista = 0;
    int rebuilds = 0;
    void Reset() { *this = View3DRecord(); }
};
View3DRecord& View3DRecorder();
