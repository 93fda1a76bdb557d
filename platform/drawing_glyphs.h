// The ports' glyph cache over the current text renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/drawing.h"
#include "platform/text_renderer.h"

namespace platform {

// A horizontal run of ink in a glyph's mask: row, columns [from, to).
struct GlyphRun {
    int16_t row, from, to;
};

// A cached glyph with its ink as runs, row by row, left to right, and as
// offsets from the glyph's top-left pixel in a bitmap stride pixels a row,
// for the last stride it was painted with (worked out on the drawing's thread,
// never by a band).
struct InkedGlyph {
    Glyph glyph;
    std::vector<GlyphRun> runs;
    mutable int stride = 0;
    mutable std::vector<int32_t> offsets;
};

// The glyph of ch in the text state's font, size and face, outline and shadow
// applied; valid until the renderer changes. The size must be > 0.
const InkedGlyph& CachedInk(const TextState& text, uint8_t ch);
inline const Glyph& CachedGlyph(const TextState& text, uint8_t ch) {
    return CachedInk(text, ch).glyph;
}
// The cache's slots for the text state's style, one per character, null
// where the glyph is not rendered yet; valid until the renderer changes.
const InkedGlyph* const* InkSlots(const TextState& text);

// The glyphs of one style, for the characters of a string.
class GlyphSet {
public:
    explicit GlyphSet(const TextState& text) : text_(text), slots_(InkSlots(text)) {}
    // From slots already filled for every character asked for.
    GlyphSet(const TextState& text, const InkedGlyph* const* slots) : text_(text), slots_(slots) {}
    const InkedGlyph& operator[](uint8_t ch) const {
        const InkedGlyph* g = slots_[ch];
        return g ? *g : CachedInk(text_, ch);
    }

private:
    const TextState& text_;
    const InkedGlyph* const* slots_;
};
// While held, glyphs and slots stay where they are when the renderer changes.
void HoldGlyphs(bool on);

// Works out g's ink offsets for a bitmap stride pixels a row, unless they are
// for it already.
void InkOffsets(const InkedGlyph& g, int stride);

// On, glyphs wholly inside a one-rectangle clip are painted from their list
// of ink offsets; off, mask pixel by mask pixel (the same pixels, slower).
extern bool gRasterShortcuts;

// Sum of the advances; 0 when the size is not positive.
int TextWidth(const TextState& text, const uint8_t* chars, int n);

}  // namespace platform
