// What a banded drawing holds for a raster port: its operations in order,
// each with the state it is drawn in, and for each band of rows the
// operations that may reach it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drawing.h"

namespace platform {

struct RasterPort::Bands {
    enum Op : uint8_t { kLine, kRect, kOval, kPoly, kText };
    // What an operation is painted with.
    struct Paint {
        Point pnSize;
        int16_t pnMode;
        Pattern pnPat;
        RGBColor fore, back;
        TextState text;
        const InkedGlyph* const* glyphs;  // the text style's slots, when text uses it
        bool Same(const PenState& pen, const RGBColor& f, const RGBColor& b,
                  const TextState& t) const {
            return pnSize.v == pen.pnSize.v && pnSize.h == pen.pnSize.h && pnMode == pen.pnMode &&
                   pnPat == pen.pnPat && fore.red == f.red && fore.green == f.green &&
                   fore.blue == f.blue && back.red == b.red && back.green == b.green &&
                   back.blue == b.blue && text == t;
        }
    };
    // Where, from item number `from` on: the origin and the clip, in local
    // coordinates.
    struct Place {
        uint32_t from;
        Point origin;
        Region clip;
    };
    // Rect, Oval: the shape; Line: from (top, left) to (bottom, right); Poly:
    // its first point and count; Text: the pen, and the first of the
    // characters, after their count in two bytes, low first.
    struct Item {
        Op op;
        uint8_t verb;
        uint32_t paint;
        union {
            Rect r;
            struct {
                Point at;
                uint32_t first;
            } text;
            struct {
                uint32_t first, count;
            } poly;
        };
    };
    static_assert(sizeof(Item) == 16);

    // Grows without initialising what it appends, and keeps its memory.
    template <class T>
    struct Run {
        std::vector<T> buffer;
        size_t used = 0;
        T* Append(size_t n) {
            if (used + n > buffer.size()) buffer.resize(std::max(2 * buffer.size(), used + n + 4096));
            T* at = buffer.data() + used;
            used += n;
            return at;
        }
        const T* data() const { return buffer.data(); }
        void clear() { used = 0; }
    };

    // The operations and what they need.
    struct Held {
        std::vector<Item> items;
        std::vector<Paint> paints;
        std::vector<Place> places;
        Run<Point> points;
        Run<uint8_t> chars;
        std::vector<std::vector<uint32_t>> bands;  // item numbers, ascending
        void Clear() {
            items.clear();
            paints.clear();
            places.clear();
            points.clear();
            chars.clear();
            for (auto& b : bands) b.clear();
        }
    };

    int depth = 0;  // open BandedDrawings
    int shift = 0;  // rows a band: 1 << shift
    int count = 1;  // bands
    uint32_t serial = 0;
    uint32_t generation = 0;  // the text renderer's, when the glyphs were made
    Held held;
    std::atomic<int> next{0};  // the next band to draw
    std::vector<std::unique_ptr<RasterPort>> ports;  // one a thread

    // About count bands over height rows, a power of two rows each.
    void Layout(int height, int bands) {
        const int rows = std::max(1, (height + bands - 1) / std::max(bands, 1));
        shift = 0;
        while ((1 << shift) < rows) ++shift;
        count = std::max(1, ((height - 1) >> shift) + 1);
        held.bands.resize(size_t(count));
        serial = 0;
    }
};

}  // namespace platform
