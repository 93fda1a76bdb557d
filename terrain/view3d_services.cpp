/*
 * Passes the terrain model's rebuild and redraw requests on to function pointers held in one
 * shared table, so the model runs without a 3D view; a null pointer turns its request into a
 * silent no-op.
 */
#include "terrain/view3d_services.h"

uint8_t gQuickDraw3DOk = 0;

View3DRecord& View3DRecorder() {
    static View3DRecord r;
    return r;
}

View3DParts& InstalledView3DParts() {
    static View3DParts parts;
    return parts;
}

void RicreaModello3D() {
    if (InstalledView3DParts().RicreaModello3D) InstalledView3DParts().RicreaModello3D();
}

void AggiornaFinestraQD3D() {
    if (InstalledView3DParts().AggiornaFinestraQD3D) InstalledView3DParts().AggiornaFinestraQD3D();
}

void UpdateVistaQD3D() {
    if (InstalledView3DParts().UpdateVistaQD3D) InstalledView3DParts().UpdateVistaQD3D();
}

void ControllaCamera(double&, double&, double&, double&) {}
void ControllaModelli(double&, double&, double&, double&) {}
void ZoomFinestra3D(int32_t) {}
void ScrollFinestra3D(int16_t, int16_t) {}
