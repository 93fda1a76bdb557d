// Items of the calculator's dialog.
#pragma once

#include <cstdint>

// Create loads this dialog and passes each button's number from the resource to CalcItemHit
// unchanged, so the item constants below have to agree with the numbering in the resource.
constexpr int16_t kCalcDialog = 138;
constexpr int16_t kCalcDisplay = 1;  // edit field: the displayed value
constexpr int16_t kCalcFactor = 2;   // edit field: the factor of every recalled measure
constexpr int16_t kCalcLabel = 3;    // the label of the displayed value
constexpr int16_t kCalcMemoryClear = 5;
constexpr int16_t kCalcMemoryRecall = 6;
constexpr int16_t kCalcMemoryAdd = 7;
constexpr int16_t kCalcMemorySubtract = 8;
constexpr int16_t kCalcMemoryMultiply = 9;
constexpr int16_t kCalcMemoryDivide = 10;
constexpr int16_t kCalcArea = 11;
constexpr int16_t kCalcPerimeter = 12;
constexpr int16_t kCalcLength = 13;
constexpr int16_t kCalcDeltaX = 14;
constexpr int16_t kCalcDeltaY = 15;
constexpr int16_t kCalcDistance = 16;
constexpr int16_t kCalcBearing = 17;
// The key table in calculator_qt.cpp repeats 18 to 22 as plain numbers; renumbering these five
// means changing it too.
constexpr int16_t kCalcAdd = 18;
constexpr int16_t kCalcSubtract = 19;
constexpr int16_t kCalcMultiply = 20;
constexpr int16_t kCalcDivide = 21;
constexpr int16_t kCalcEquals = 22;
constexpr int16_t kCalcDeltaZ = 23;
constexpr int16_t kCalcNewPolygon = 24;
constexpr int16_t kCalcSlope = 25;
constexpr int16_t kCalcCutVolume = 26;
constexpr int16_t kCalcFillVolume = 27;
constexpr int16_t kCalcNetVolume = 28;
constexpr int16_t kCalcSquareRoot = 29;
constexpr int16_t kCalcPlanArea = 30;
constexpr int16_t kCalcModelVolume = 31;
constexpr int16_t kCalcAgain = 32;
constexpr int16_t kCalcCurrentSection = 33;

// Labels of the displayed value: items of string list kStrTexts.
constexpr int16_t kStrCalculation = 1;  // the calculator's title
// No fixed offset leads from a button to its label: area is button 11 and string 89, 78 apart,
// while delta Z is button 23 and string 96, 73 apart. Each pair has to be matched by name.
constexpr int16_t kStrCalcMemory = 88;
constexpr int16_t kStrCalcArea = 89;
constexpr int16_t kStrCalcPerimeter = 90;
constexpr int16_t kStrCalcLength = 91;
constexpr int16_t kStrCalcDeltaX = 92;
constexpr int16_t kStrCalcDeltaY = 93;
constexpr int16_t kStrCalcDistance = 94;
constexpr int16_t kStrCalcBearing = 95;
constexpr int16_t kStrCalcDeltaZ = 96;
constexpr int16_t kStrCalcSlope = 97;
constexpr int16_t kStrCalcCutVolume = 98;
constexpr int16_t kStrCalcFillVolume = 99;
constexpr int16_t kStrCalcNetVolume = 100;
constexpr int16_t kStrCalcSquareRoot = 101;
constexpr int16_t kStrCalcNotValid = 102;
constexpr int16_t kStrCalcPlanArea = 103;
constexpr int16_t kStrCalcModelVolume = 104;
constexpr int16_t kStrCalcResult = 105;
