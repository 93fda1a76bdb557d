// Glyphs for the drawing ports: a 1-bit coverage mask and an advance width per
// character, in the font, size and face asked for. The ports cache the glyphs
// and do the compositing (mode, clip, colour, underline, outline, shadow).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Font number 4 is the monospaced font of the views; others are the
// platform's default sans font. Face bits: 1 bold, 2 italic (the renderer
// draws these two); the rest are the port's business.
struct TextStyle {
    int16_t font = 0;
    int16_t size = 12;  // pixels, > 0
    uint8_t face = 0;
};

struct FontMetrics {
    int16_t ascent = 0;   // pixels above the baseline
    int16_t descent = 0;  // pixels below it
    int16_t leading = 0;
};

struct Glyph {
    int16_t left = 0;  // mask column 0 relative to the pen
    int16_t top = 0;   // mask row 0 relative to the baseline (negative above)
    int16_t width = 0;
    int16_t height = 0;
    int16_t advance = 0;        // pen movement, pixels
    std::vector<uint8_t> mask;  // width x height, row by row, 1 = ink
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    virtual FontMetrics Metrics(const TextStyle& style) = 0;
    // ch is a Mac Roman byte.
    virtual Glyph RenderGlyph(const TextStyle& style, uint8_t ch) = 0;
};

TextRenderer& Text();
// Null restores the headless renderer. Clears the ports' glyph cache.
void SetTextRenderer(TextRenderer* renderer);
// The fonts behind the font numbers changed: glyphs and metrics are made anew.
void TextFontsChanged();
// Changes with every SetTextRenderer and TextFontsChanged; the glyph caches
// key on it.
uint32_t TextRendererGeneration();

}  // namespace platform
