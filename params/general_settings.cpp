#include "params/general_settings.h"

double Equidist = 10.0;
double Intorno = 1000.0;
double ZrifGlob = 0.0;
int16_t NumIsoPrinc = 5;
uint8_t BezierPreciso = 0;
double coeffBezier = 0.7;

void GeneralSettingsDefaults() {
    Equidist = 10.0;
    Intorno = 1000.0;
    ZrifGlob = 0.0;
    NumIsoPrinc = 5;
    BezierPreciso = 0;
    coeffBezier = 0.7;
}
