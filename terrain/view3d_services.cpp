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

void ControllaCamera(double& maxX, double& maxY, double& minX, double& minY) {
    if (InstalledView3DParts().ControllaCamera) InstalledView3DParts().ControllaCamera(maxX, maxY, minX, minY);
}

void ControllaModelli(double& maxX, double& maxY, double& minX, double& minY) {
    if (InstalledView3DParts().ControllaModelli) InstalledView3DParts().ControllaModelli(maxX, maxY, minX, minY);
}

void ZoomFinestra3D(int32_t delta) {
    if (InstalledView3DParts().ZoomFinestra3D) InstalledView3DParts().ZoomFinestra3D(delta);
}

void ScrollFinestra3D(int32_t dh, int32_t dv) {
    if (InstalledView3DParts().ScrollFinestra3D) InstalledView3DParts().ScrollFinestra3D(dh, dv);
}
