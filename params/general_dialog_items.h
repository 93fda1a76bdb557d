// Items of the general settings dialog (kDialogGeneral).
#pragma once

#include <cstdint>

constexpr int16_t kGeneralDefaults = 3;
constexpr int16_t kGeneralSave = 4;
constexpr int16_t kGeneralGrads = 5;            // angle unit: gradcorrente 0
constexpr int16_t kGeneralDecimalDegrees = 6;   // gradcorrente 1
constexpr int16_t kGeneralSexagesimal = 7;      // gradcorrente 2
constexpr int16_t kGeneralFirstUpwards = 8;     // orientation: orientcorrente 0
constexpr int16_t kGeneralSecondUpwards = 9;    // orientcorrente 1
constexpr int16_t kGeneralInterval = 21;        // edit fields, in this order
constexpr int16_t kGeneralNeighbourhood = 22;
constexpr int16_t kGeneralReference = 23;
constexpr int16_t kGeneralMajorEvery = 24;
constexpr int16_t kGeneralSmoothing = 25;
constexpr int16_t kGeneralFivePoints = 29;      // smoothed contours: BezierPreciso 0
constexpr int16_t kGeneralNinePoints = 30;      // BezierPreciso 1
