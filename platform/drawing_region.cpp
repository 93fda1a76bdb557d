// Regions as lists of disjoint rectangles.
#include <algorithm>
#include <climits>

#include "platform/drawing.h"

namespace platform {
namespace {

// Does set arithmetic on regions kept as plain lists of rectangles that do not overlap. Every
// operation drops empty rectangles, so an empty region is an empty list. Edges are half-open, with
// right and bottom outside. Neighbouring pieces are not merged, so repeated subtraction can
// lengthen the list.
bool EmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not overlap give an inverted or zero-sized result, which callers must test
// with EmptyRect.
Rect Meet(const Rect& a, const Rect& b) {
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
}

int16_t Clamp16(int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); }

}  // namespace

Region Region::FromRect(const Rect& r) {
    Region region;
    if (!EmptyRect(r)) region.rects_.push_back(r);
    return region;
}

Region Region::WideOpen() { return FromRect(Rect{INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX}); }

Rect Region::Bounds() const {
    if (rects_.empty()) return Rect{0, 0, 0, 0};
    // Starting from a real rectangle keeps the point 0,0 from stretching the bounds.
    Rect b = rects_[0];
    for (const Rect& r : rects_) {
        b.top = std::min(b.top, r.top);
        b.left = std::min(b.left, r.left);
        b.bottom = std::max(b.bottom, r.bottom);
        b.right = std::max(b.right, r.right);
    }
    return b;
}

bool Region::Contains(Point p) const {
    for (const Rect& r : rects_)
        if (p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom) return true;
    return false;
}

void Region::Offset(int dh, int dv) {
    std::vector<Rect> moved;
    for (const Rect& r : rects_) {
        Rect m{Clamp16(r.top + dv), Clamp16(r.left + dh), Clamp16(r.bottom + dv),
               Clamp16(r.right + dh)};
        // Clamping can flatten a rectangle: left 32760 and right 32767 moved by 10 both become
        // 32767, and it is dropped.
        if (!EmptyRect(m)) moved.push_back(m);
    }
    rects_ = std::move(moved);
}

Region Region::Intersect(const Rect& r) const {
    Region out;
    for (const Rect& a : rects_) {
        Rect m = Meet(a, r);
        if (!EmptyRect(m)) out.rects_.push_back(m);
    }
    return out;
}

Region Region::Intersect(const Region& other) const {
    Region out;
    for (const Rect& b : other.rects_) {
        Region part = Intersect(b);
        // The pieces cannot overlap, since neither input list has overlapping rectangles.
        out.rects_.insert(out.rects_.end(), part.rects_.begin(), part.rects_.end());
    }
    return out;
}

Region Region::Subtract(const Rect& cut) const {
    Region out;
    for (const Rect& a : rects_) {
        Rect m = Meet(a, cut);
        if (EmptyRect(m)) {
            out.rects_.push_back(a);
            continue;
        }
        // Bands above and below the cut, then the pieces left and right of it.
        out.Add(Rect{a.top, a.left, m.top, a.right});
        // For a of 0,0,10,10 and a cut of 2,3,6,7 (top, left, bottom, right), the bands are rows
        // 0-2 and 6-10 at full width, and the sides are columns 0-3 and 7-10 of rows 2-6. Add
        // drops those that are empty.
        out.Add(Rect{m.bottom, a.left, a.bottom, a.right});
        out.Add(Rect{m.top, a.left, m.bottom, m.left});
        out.Add(Rect{m.top, m.right, m.bottom, a.right});
    }
    return out;
}

// Does not check for overlap; the caller must pass a rectangle disjoint from the others.
void Region::Add(const Rect& r) {
    if (!EmptyRect(r)) rects_.push_back(r);
}

}  // namespace platform
