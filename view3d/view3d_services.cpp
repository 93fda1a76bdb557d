/*
 * Holds the engine flag, initially 0, and the one call record all callers share.
 */
#include "view3d/view3d_services.h"

uint8_t gQuickDraw3DOk = 0;

View3DRecord& View3DRecorder() {
    static View3DRecord r;
    return r;
}

void ControllaCamera(double&, double&, double&, double&) {}
void ZoomFinestra3D(int32_t) {}
void ScrollFinestra3D(int16_t, int16_t) {}
