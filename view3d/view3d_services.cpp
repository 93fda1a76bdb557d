#include "view3d/view3d_services.h"

uint8_t gQuickDraw3DOk = 0;

View3DRecord& View3DRecorder() {
    static View3DRecord r;
    return r;
}

void ControllaModelli(double&, double&, double&, double&) {}
