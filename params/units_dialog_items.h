// Items of the measuring units dialog (kDialogUnits).
#pragma once

#include <cstdint>

constexpr int16_t kUnitsLength = 4;  // each unit pop-up has its decimals' pop-up two items on
constexpr int16_t kUnitsElevation = 8;
constexpr int16_t kUnitsArea = 12;
constexpr int16_t kUnitsVolume = 16;
constexpr int16_t kUnitsSave = 19;
constexpr int16_t kUnitsDefaults = 20;
