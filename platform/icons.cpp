/*
 * Builds a bitmap from an ICON text block, whose header gives the width and height and whose lines
 * give one row each. The pixels go into a local bitmap that replaces the caller's only after the
 * whole block has passed.
 */
#include "platform/icons.h"

#include <cstdlib>
#include <string>

#include "platform/resources.h"

namespace platform {

namespace {

bool PixelOf(char c, uint32_t& pixel) {
    switch (c) {
        case '.': pixel = kWhitePixel; return true;
        case 'K': pixel = kBlackPixel; return true;
        case 'B': pixel = 0xFF0000DDu; return true;
        case 'R': pixel = 0xFFDD0000u; return true;
        case 'G': pixel = 0xFFC0C0C0u; return true;
        case 'D': pixel = 0xFF606060u; return true;
        case 'W': pixel = kIconWhite; return true;
        case 'Y': pixel = 0xFFFFE040u; return true;
        default: return false;
    }
}

}  // namespace

bool GetIcon(int16_t id, Bitmap& out) {
    const ResourceBlock* b = FindResource("ICON", id);
    if (!b || b->header.size() < 2) return false;
    const int w = std::atoi(b->header[0].c_str()), h = std::atoi(b->header[1].c_str());
    // atoi gives 0 for text that is not a number, so such a header fails here too.
    if (w <= 0 || h <= 0 || w > 256 || h > 256 || static_cast<int>(b->lines.size()) != h) return false;
    Bitmap icon(w, h);
    for (int y = 0; y < h; ++y) {
        if (b->lines[y].size() != 1 || static_cast<int>(b->lines[y][0].size()) != w) return false;
        for (int x = 0; x < w; ++x) {
            uint32_t pixel;
            // One unknown character rejects the whole icon.
            if (!PixelOf(b->lines[y][0][x], pixel)) return false;
            icon.Set(x, y, pixel);
        }
    }
    out = std::move(icon);
    return true;
}

}  // namespace platform
