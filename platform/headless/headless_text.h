// Headless glyphs: a small built-in 5x7 bitmap font, scaled by whole pixels
// with the size, the same for every font number. Deterministic everywhere.
#pragma once

#include "platform/text_renderer.h"

namespace platform::headless {

class HeadlessText : public TextRenderer {
public:
    FontMetrics Metrics(const TextStyle& style) override;
    Glyph RenderGlyph(const TextStyle& style, uint8_t ch) override;
    // Pixels per font dot at this size: 1 up to size 13, then one more per 9.
    static int Scale(int16_t size);
};

HeadlessText& Text();

}  // namespace platform::headless
