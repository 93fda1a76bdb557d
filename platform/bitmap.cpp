/*
 * Sizes and fills the pixel buffer; a negative width or height counts as zero and leaves it empty.
 */
#include "platform/bitmap.h"

#include <algorithm>

namespace platform {

void Bitmap::Resize(int width, int height, uint32_t fill) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(size_t(width_) * size_t(height_), fill);
}

void Bitmap::Fill(uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

}  // namespace platform
