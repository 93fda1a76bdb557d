// The sheet and screen state of the plan (index 0), the section sheet (1) and
// the axonometric view (2); per window (0 to 4 for windows 1 to 5) for the
// pixel origins and scroll offsets.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

extern double scaladis[3];     // drawing scale denominator (2000 = 1:2000)
extern double largfoglio[3];   // sheet width, centimetres
extern double altfoglio[3];    // sheet height, centimetres
extern double xfoglio[3];      // world coordinates of the sheet origin, metres
extern double yfoglio[3];
extern double xfinefoglio[3];  // world coordinates of the far sheet corner, metres
extern double yfinefoglio[3];
extern double scalavid[3];     // screen points per metre
// Pixel offsets of the world origin. 64-bit: survey coordinates at large
// scales pass the 32-bit range (5,000,000 m x 2834.6 points per metre).
extern int64_t origtop[5];
extern int64_t origleft[5];
extern Point pagecorner[5];    // scroll offset, vertical then horizontal
extern int16_t largpunti[3];   // sheet width and height, points
extern int16_t altpunti[3];
extern int16_t larggriglia[3]; // scrollable area, the scroll-bar maxima
extern int16_t altgriglia[3];
extern Rect rectgriglia[3];    // the sheet's rectangle in the window

// From the plan's scaladis and scalavid.
extern double ScalaDisDivCento;  // scaladis / 100
extern double CentoDivScalaDis;  // 100 / scaladis
extern double ScalaSktVid;       // scalavid x scaladis / 10000
extern double ScalaTesto;        // ScalaSktVid x 3.527777778

// Plan distances worth 4, 20 and 6 screen points, metres.
extern double intcerca, LungTesto, AltezTesto;

// Fits the plan's scale and sheet origin to the survey's points; with no
// points only beeps.
void Autoscala();
