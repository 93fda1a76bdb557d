// General settings: contour interval, triangulation neighbourhood, reference
// elevation, major-contour spacing, Bezier smoothing. (The angle unit and the
// orientation are gradcorrente and orientcorrente of foundation/number_format.h.)
#pragma once

#include <cstdint>

extern double Equidist;       // contour interval, metres
extern double Intorno;        // half-width of the triangulation's neighbourhood, metres
extern double ZrifGlob;       // reference elevation, metres
extern int16_t NumIsoPrinc;   // every n-th level is a major contour
extern uint8_t BezierPreciso;  // 1: nine points per smoothed span, 0: five
extern double coeffBezier;

// The built-in defaults of these globals (not of the angle unit and orientation).
void GeneralSettingsDefaults();
