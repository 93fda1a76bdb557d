/*
 * Serves glyph masks from one shared cache, keyed by font, size, face and character, and derives
 * the run and offset forms that painting uses. A lookup settles the style's slot table first, then
 * tries the slot, then the map of glyphs, and on a miss asks the text renderer, adding outline and
 * shadow to what comes back. A new renderer generation empties both maps or, while a hold is
 * counted, sets them aside, so pointers given out earlier stay good until the last hold ends.
 * Nothing here locks, so lookups belong on one thread.
 */
#include "platform/drawing_glyphs.h"

#include <memory>
#include <unordered_map>

namespace platform {
namespace {

// Grows the mask by one pixel all round (the glyph's bounds by one on each side).
Glyph Dilated(const Glyph& g) {
    Glyph d;
    d.left = int16_t(g.left - 1);
    d.top = int16_t(g.top - 1);
    d.width = int16_t(g.width + 2);
    d.height = int16_t(g.height + 2);
    d.advance = g.advance;
    d.mask.assign(size_t(d.width) * d.height, 0);
    // Source pixel (x, y) lies at (x + 1, y + 1) in the new mask, so its 3 by 3 block starts at
    // (x, y) and the two added rows and columns keep it in bounds.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.mask[size_t(y) * g.width + x])
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx) d.mask[size_t(y + dy) * d.width + x + dx] = 1;
    return d;
}

// Outline: the ring round the glyph; shadow: the ring with a copy one pixel
// down and right.
Glyph Styled(const Glyph& plain, uint8_t face) {
    Glyph d = Dilated(plain);
    if (face & kShadow) {
        Glyph s;
        s.left = d.left;
        s.top = d.top;
        s.width = int16_t(d.width + 1);
        s.height = int16_t(d.height + 1);
        s.advance = int16_t(plain.advance + 2);
        s.mask.assign(size_t(s.width) * s.height, 0);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                if (d.mask[size_t(y) * d.width + x]) {
                    s.mask[size_t(y) * s.width + x] = 1;
                    s.mask[size_t(y + 1) * s.width + x + 1] = 1;
                }
        d = std::move(s);
    } else {
        d.advance = int16_t(plain.advance + 1);
    }
    // Clears the glyph's own pixels, which lie one in from the corner of either mask. This must
    // come last: the shadow copy would otherwise fill the hollow again.
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (plain.mask[size_t(y) * plain.width + x])
                d.mask[size_t(y + 1) * d.width + x + 1] = 0;
    return d;
}

std::vector<GlyphRun> RunsOf(const Glyph& g) {
    std::vector<GlyphRun> runs;
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* row = g.mask.data() + size_t(y) * g.width;
        for (int x = 0; x < g.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < g.width && row[end]) ++end;
            runs.push_back(GlyphRun{int16_t(y), int16_t(x), int16_t(end)});
            x = end;
        }
    }
    return runs;
}

// Each style keeps its slots until the renderer changes, so that a banded
// drawing can hold on to them.
struct Slots {
    const InkedGlyph* glyph[256] = {};
};

struct Cache {
    uint32_t generation = 0;
    std::unordered_map<uint64_t, InkedGlyph> glyphs;
    std::unordered_map<uint64_t, std::unique_ptr<Slots>> slots;
    // No style can equal this, since StyleOf leaves the low byte zero.
    uint64_t lastStyle = ~0ull;
    const InkedGlyph** last = nullptr;
    // What a new renderer replaced while a banded drawing held on to it.
    int holders = 0;
    std::vector<std::unordered_map<uint64_t, InkedGlyph>> retired;
    std::vector<std::unordered_map<uint64_t, std::unique_ptr<Slots>>> retiredSlots;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Underline is left out, so underlined text shares its glyphs with plain text; DoText draws the
// line itself.
uint8_t FaceOf(const TextState& text) {
    return text.face & (kBold | kItalic | kOutline | kShadow);
}

// The low byte stays free for the character: font 3, size 12 and no face give 0x3000C0000, and
// character 0x41 makes it 0x3000C0041.
uint64_t StyleOf(const TextState& text) {
    return (uint64_t(uint16_t(text.font)) << 32) | (uint64_t(uint16_t(text.size)) << 16) |
           uint64_t(FaceOf(text)) << 8;
}

// The cache with its slots for the style of text.
Cache& CacheFor(const TextState& text) {
    Cache& c = TheCache();
    if (c.generation != TextRendererGeneration()) {
        // Moving a map keeps its elements at their addresses, so glyph and slot pointers held by a
        // banded drawing survive.
        if (c.holders > 0) {
            c.retired.push_back(std::move(c.glyphs));
            c.retiredSlots.push_back(std::move(c.slots));
        }
        c.glyphs.clear();
        c.slots.clear();
        c.generation = TextRendererGeneration();
        // Forces a new slot look-up, because last still points into a table just dropped or
        // retired.
        c.lastStyle = ~0ull;
    }
    const uint64_t style = StyleOf(text);
    if (style != c.lastStyle) {
        c.lastStyle = style;
        std::unique_ptr<Slots>& slots = c.slots[style];
        if (!slots) slots = std::make_unique<Slots>();
        c.last = slots->glyph;
    }
    return c;
}

}  // namespace

void HoldGlyphs(bool on) {
    Cache& c = TheCache();
    c.holders += on ? 1 : -1;
    if (c.holders == 0) {
        c.retired.clear();
        c.retiredSlots.clear();
    }
}

const InkedGlyph* const* InkSlots(const TextState& text) { return CacheFor(text).last; }

const InkedGlyph& CachedInk(const TextState& text, uint8_t ch) {
    Cache& c = CacheFor(text);
    if (const InkedGlyph* g = c.last[ch]) return *g;
    const uint8_t face = FaceOf(text);
    const uint64_t style = c.lastStyle;
    auto it = c.glyphs.find(style | ch);
    if (it == c.glyphs.end()) {
        TextStyle ts{text.font, text.size, uint8_t(face & (kBold | kItalic))};
        Glyph g = Text().RenderGlyph(ts, ch);
        if (face & (kOutline | kShadow)) g = Styled(g, face);
        std::vector<GlyphRun> runs = RunsOf(g);
        it = c.glyphs.emplace(style | ch, InkedGlyph{std::move(g), std::move(runs), 0, {}}).first;
    }
    // Growth of the map does not move its elements, so the slot can keep this address.
    c.last[ch] = &it->second;
    return it->second;
}

void InkOffsets(const InkedGlyph& g, int stride) {
    if (g.stride == stride) return;
    g.offsets.clear();
    // With a stride of 100, ink at row 2, column 5 becomes offset 205.
    for (const GlyphRun& r : g.runs)
        for (int x = r.from; x < r.to; ++x) g.offsets.push_back(int32_t(r.row) * stride + x);
    g.stride = stride;
}

int TextWidth(const TextState& text, const uint8_t* chars, int n) {
    if (text.size <= 0) return 0;
    const GlyphSet glyphs(text);
    int width = 0;
    for (int i = 0; i < n; ++i) width += glyphs[chars[i]].glyph.advance;
    return width;
}

}  // namespace platform
