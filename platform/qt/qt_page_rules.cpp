/*
 * Small rules for printing: pattern tests, bounding boxes, the visible area and the pen width. The
 * box functions work in int and clamp to 16 bits, so a shape near the coordinate limits doesn't
 * wrap to the other side.
 */
#include "platform/qt/qt_page_rules.h"

#include <algorithm>

namespace platform::qt {

bool SolidPattern(const Pattern& p) {
    return std::all_of(std::begin(p.pat), std::end(p.pat), [](uint8_t b) { return b == 0xFF; });
}

bool EmptyPattern(const Pattern& p) {
    return std::all_of(std::begin(p.pat), std::end(p.pat), [](uint8_t b) { return b == 0; });
}

Rect BoundsOf(const Point* pts, int n, int pad) {
    // Needs at least one point, since the first is read without a check.
    int top = pts[0].v, left = pts[0].h, bottom = top, right = left;
    for (int i = 1; i < n; ++i) {
        top = std::min<int>(top, pts[i].v), bottom = std::max<int>(bottom, pts[i].v);
        left = std::min<int>(left, pts[i].h), right = std::max<int>(right, pts[i].h);
    }
    auto c = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return Rect{c(top - pad), c(left - pad), c(bottom + pad), c(right + pad)};
}

Rect TextBounds(Point at, int size, int n) {
    // At v 100, h 200 with size 12 and 5 characters the box is top 76, left 188, bottom 112, right
    // 272.
    return Rect{int16_t(std::max(-32768, at.v - 2 * size)), int16_t(std::max(-32768, at.h - size)),
                int16_t(std::min(32767, at.v + size)), int16_t(std::min(32767, at.h + n * size + size))};
}

Rect VisiblePart(const Rect& port, const Region& clip, bool& clipped) {
    clipped = true;
    if (clip.Empty()) return Rect{0, 0, 0, 0};
    const Rect wide = Region::WideOpen().Bounds();
    const Rect b = clip.Bounds();
    if (b.top == wide.top && b.left == wide.left && b.bottom == wide.bottom && b.right == wide.right) {
        clipped = false;
        return port;
    }
    return Rect{std::max(port.top, b.top), std::max(port.left, b.left), std::min(port.bottom, b.bottom),
                std::min(port.right, b.right)};
}

double PrintedPenWidth(const PenState& pen, double widthScale) {
    // The larger pen side counts: a pen of 1 by 2 at scale 0.25 gives 0.5.
    return std::max(0.05, std::max(pen.pnSize.h, pen.pnSize.v) * widthScale);
}

void ReadWidthComment(int16_t kind, const uint8_t* data, int size, double& widthScale) {
    if (kind != 182 || size < 4 || !data) return;
    // Bytes 0 1 0 4 give 1/4, a scale of 0.25. A zero or negative part leaves the old scale.
    const int num = int16_t(data[0] << 8 | data[1]), den = int16_t(data[2] << 8 | data[3]);
    if (num > 0 && den > 0) widthScale = double(num) / den;
}

}  // namespace platform::qt
