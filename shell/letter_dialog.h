// The letter of a section: a list of the letters A to T beside a
// one-letter field (DLOG 2025).
#pragma once

#include <cstdint>

#include "foundation/pascal_string.h"

// Asks for a letter: count rows from A, the row of current selected when
// 0 < current <= maxPreset, the field preset to current's letter ("A" when
// current <= 0). True with chosen 1 to 20 for an accepted letter (a to t
// count as A to T, whatever count is); false with chosen 0 after Cancel. A
// refused letter beeps and selects what is wrong.
bool D_SCELTA_OPE(const PStr255& title, int16_t count, int16_t maxPreset, int16_t current, int16_t& chosen);
