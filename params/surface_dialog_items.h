// Items of the surfaces and slope classes dialog (kDialogSurfaces).
#pragma once

#include <cstdint>

constexpr int16_t kSurfaceFirstLimit = 5;  // the six classes' limits, 5 to 10
constexpr int16_t kSurfaceFirstSpacing = 11;  // their hatch spacings, 11 to 16
constexpr int16_t kSurfaceFirstAngle = 17;  // their hatch angles, 17 to 22
constexpr int16_t kSurfaceLastField = 22;
constexpr int16_t kSurfacePatterns = 23;  // fill of the classes: RetiniPend 0
constexpr int16_t kSurfaceHatching = 24;
constexpr int16_t kSurfaceColourFill = 25;
constexpr int16_t kSurfaceFirstSwitch = 26;  // the four check boxes, 26 to 29
constexpr int16_t kSurfaceLastSwitch = 29;
constexpr int16_t kSurfaceColour1 = 48;  // the colour of surface 1; 49 of surface 2
constexpr int16_t kSurfaceColour2 = 49;
constexpr int16_t kSurfaceFirstSwatch = 50;  // class i's swatch of surface s: 50 + 2i + s
constexpr int16_t kSurfaceLastSwatch = 61;
constexpr int16_t kSurfaceApply = 64;
constexpr int16_t kSurfaceDefaults = 3;
constexpr int16_t kSurfaceSave = 4;
