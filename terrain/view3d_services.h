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

// The 3D view's side of the entry points here, installed at start-up
// (InstallView3DServices of view3d/view3d_wiring.h); unset, they do nothing.
struct View3DParts {
    void (*RicreaModello3D)() = nullptr;
    void (*AggiornaFinestraQD3D)() = nullptr;
    void (*UpdateVistaQD3D)() = nullptr;
    void (*ControllaCamera)(double&, double&, double&, double&) = nullptr;
    void (*ZoomFinestra3D)(int32_t) = nullptr;
    void (*ScrollFinestra3D)(int32_t, int32_t) = nullptr;
    // The camera, its target and its marks in the plan (drawCameraOsserv).
    void (*drawCameraOsserv)() = nullptr;
    // A document's 3D records were taken: the plan's camera marks follow.
    void (*CameraRecordsTaken)() = nullptr;
    // ControllaModelli below.
    void (*ControllaModelli)(double& maxX, double& maxY, double& minX, double& minY) = nullptr;
};
View3DParts& InstalledView3DParts();

// Widens the box by the camera and its target (when the camera is shown).
void ControllaCamera(double& maxX, double& maxY, double& minX, double& minY);
// Widens the box by the added models' footprints (the 3D view's part; unset,
// the box stays).
void ControllaModelli(double& maxX, double& maxY, double& minX, double& minY);
// The Command wheel and scrolling in the 3D window move the camera.
void ZoomFinestra3D(int32_t delta);
void ScrollFinestra3D(int32_t dh, int32_t dv);

// Calls of the entry points, and the rebuilds they led to.
struct View3DRecord {
    int ricreaModello = 0;
    int aggiornaFinestra = 0;
    int updateVista = 0;
    int rebuilds = 0;
    void Reset() { *this = View3DRecord(); }
};
View3DRecord& View3DRecorder();
