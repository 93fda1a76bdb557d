// Items of the roto-translation dialog (kDialogRotoTranslation).
#pragma once

#include <cstdint>

// The five number fields take every second item from 4 to 12, so a field's item is 4 + 2i.
constexpr int16_t kRotoAngle = 4;
constexpr int16_t kRotoCentreX = 6;
constexpr int16_t kRotoCentreY = 8;
constexpr int16_t kRotoShiftX = 10;
constexpr int16_t kRotoShiftY = 12;
constexpr int16_t kRotoSave = 13;
constexpr int16_t kRotoDefaults = 14;
constexpr int16_t kRotoSelectedOnly = 18;
