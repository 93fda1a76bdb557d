// Items of the section settings dialog (kDialogSections).
#pragma once

#include <cstdint>

constexpr int16_t kSectionDefaults = 3;
constexpr int16_t kSectionSave = 4;
constexpr int16_t kSectionScale = 6;
constexpr int16_t kSectionExaggeration = 8;
constexpr int16_t kSectionReference = 10;
constexpr int16_t kSectionResolution = 12;
constexpr int16_t kSectionTraces = 14;
constexpr int16_t kSectionRunningAreas = 16;  // the sheet shows running areas (OKPendSez 0)
constexpr int16_t kSectionSlopes = 17;  // or slopes (OKPendSez 1)
constexpr int16_t kSectionApply = 19;
