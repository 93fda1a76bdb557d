// What the terrain model asks of the 3D view: the engine flag and the scene
// rebuilds. Calls are counted; they do nothing while window 5 is closed.
#pragma once

#include <cstdint>

extern uint8_t gQuickDraw3DOk;  // the 3D engine started with a usable version

// Rebuilds the 3D scene from the survey (after the triangulation check).
void RicreaModello3D();
// Rebuilds and invalidates the 3D window when it is open (after a triangle is added).
void AggiornaFinestraQD3D();
// Redraws the 3D window.
void UpdateVistaQD3D();

// Not built yet: they leave the box unchanged, and the 3D window's wheel and
// scroll do nothing.
// Widens the box by the camera and its target.
void ControllaCamera(double& maxX, double& maxY, double& minX, double& minY);
// Widens the box by the added models' boxes.
void ControllaModelli(double& maxX, double& maxY, double& minX, double& minY);
void ZoomFinestra3D(int32_t delta);
void ScrollFinestra3D(int16_t dh, int16_t dv);

struct View3DRecord {
    int ricreaModello = 0;
    int aggiornaFinestra = 0;
    int updateVista = 0;
    void Reset() { *this = View3DRecord(); }
};
View3DRecord& View3DRecorder();
