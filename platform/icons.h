// Icons by number, from the ICON blocks of the resources: one quoted row of
// characters per pixel row, a character per pixel (. see-through, K black,
// B blue, R red, G grey, D dark grey, W white, Y yellow).
#pragma once

#include <cstdint>

#include "platform/bitmap.h"

namespace platform {

// The see-through pixel is white, which DrawBitmap's kTransparent mode
// leaves undrawn; the icons' own white is one step off it.
constexpr uint32_t kIconWhite = 0xFFFEFEFEu;

// Icon id as a bitmap; false (and out untouched) when there is none or a row
// does not match the icon's size.
bool GetIcon(int16_t id, Bitmap& out);

}  // namespace platform
