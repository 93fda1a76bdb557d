#include "params/surface_settings.h"

#include "foundation/number_format.h"

ClassePendT Pendtria[6] = {};
uint8_t RetiniPend = 0;
uint8_t OKPendenze = 1, OKSpigPend = 1, OKPendTratteggio = 1, OKTestiPend = 1;
RGBColor ColoreSup[2] = {{10000, 25000, 55535}, {33535, 47535, 0}};
RGBColor ColoreSupPend[2][7];

void SurfaceSettingsDefaults() {
    for (int i = 0; i < 6; ++i) {
        Pendtria[i].limite = angtorad(10.0 * (i + 1));
        Pendtria[i].passo = 0.30000000000000004 / (i + 1);
        Pendtria[i].angolo = angtorad(50.0);
    }
    RetiniPend = 0;
    OKPendenze = OKSpigPend = OKPendTratteggio = OKTestiPend = 1;
}

void SurfaceColoursStartUp() {
    ColoreSup[0] = {10000, 25000, 55535};
    ColoreSup[1] = {33535, 47535, 0};
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 7; ++c) ColoreSupPend[s][c] = ColoreSup[s];
}
