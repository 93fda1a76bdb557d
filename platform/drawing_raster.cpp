// The rasteriser of RasterPort: every shape becomes horizontal spans, each
// pixel of an operation at most once per shape, painted through the clip with
// the pattern and the transfer mode.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/drawing.h"
#include "platform/drawing_bands.h"
#include "platform/drawing_glyphs.h"

namespace platform {
namespace {

// Half-open, in device pixels. The fields are int because a 16-bit local coordinate minus the
// origin can leave the 16-bit range: 32767 - (-10) is 32777.
struct DevRect {
    int left, top, right, bottom;
};

// Flips the three low bytes of a pixel and leaves the top one alone, so inverting twice restores
// the pixel.
constexpr uint32_t kInvertBits = 0x00FFFFFFu;

// floor(a / b) and ceil(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Plain division rounds towards zero, which is wrong for one sign. Here 7 / 2 gives -FloorDiv(-7,
// 2) = 4, and -7 / 2 gives -FloorDiv(7, 2) = -3.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Compares the eight pattern rows as one word; byte order does not matter because the eight bytes
// compared against are equal.
bool AllBits(const Pattern& p, uint8_t value) {
    uint64_t rows;
    std::memcpy(&rows, p.pat, sizeof rows);
    return rows == uint64_t(value) * 0x0101010101010101ull;
}

// Paints spans of one operation: pattern anchored to the local origin, one of
// the four modes (copy, or, xor, bic; copy and bic paint the back colour),
// through the device clip.
class Painter {
public:
    Painter(Bitmap& bitmap, const std::vector<DevRect>& clip, const DevRect& bounds, int mode,
            const Pattern& pattern, uint32_t fore, uint32_t back, Point origin)
        : bitmap_(bitmap),
          clip_(clip),
          bounds_(bounds),
          mode_(mode & 3),
          pattern_(pattern),
          fore_(fore),
          back_(back),
          ox_(origin.h),
          oy_(origin.v),
          solid_(AllBits(pattern, 0xFF)),
          blank_(AllBits(pattern, 0)) {}

    const DevRect& Bounds() const { return bounds_; }
    // A blank pattern changes pixels only in mode 0, where its off bits paint the back colour. In
    // the other modes the caller can leave before working out any shape.
    bool Visible() const { return !clip_.empty() && !(blank_ && mode_ != 0); }

    // Pixels [x0, x1) of row y, device coordinates.
    void Span(int y, int x0, int x1) {
        if (y < bounds_.top || y >= bounds_.bottom || x1 <= bounds_.left || x0 >= bounds_.right)
            return;
        // The rectangles must not overlap: a pixel in two of them would be painted twice, and in
        // xor mode the second pass would undo the first.
        for (const DevRect& c : clip_) {
            if (y < c.top || y >= c.bottom) continue;
            int a = std::max(x0, c.left), b = std::min(x1, c.right);
            if (a < b) Fill(y, a, b);
        }
    }

private:
    void Fill(int y, int a, int b) {
        uint32_t* row = bitmap_.Row(y);
        if (solid_ || blank_) {
            bool on = solid_;
            switch (mode_) {
                case 0: std::fill(row + a, row + b, on ? fore_ : back_); break;
                case 1:
                    if (on) std::fill(row + a, row + b, fore_);
                    break;
                case 2:
                    if (on)
                        for (int x = a; x < b; ++x) row[x] ^= kInvertBits;
                    break;
                case 3:
                    if (on) std::fill(row + a, row + b, back_);
                    break;
            }
            return;
        }
        // Adding the origin turns device into local coordinates, so the pattern moves with the
        // content and not with the window of pixels. The mask also wraps negative values properly
        // (-1 & 7 is 7), and local column 0 takes the high bit.
        const uint8_t bits = pattern_.pat[(y + oy_) & 7];
        for (int x = a; x < b; ++x) {
            bool on = (bits >> (7 - ((x + ox_) & 7))) & 1;
            switch (mode_) {
                case 0: row[x] = on ? fore_ : back_; break;
                case 1:
                    if (on) row[x] = fore_;
                    break;
                case 2:
                    if (on) row[x] ^= kInvertBits;
                    break;
                case 3:
                    if (on) row[x] = back_;
                    break;
            }
        }
    }

    Bitmap& bitmap_;
    // Refers to the port's own list, so the clip must not be rebuilt while a painter is in use.
    const std::vector<DevRect>& clip_;
    DevRect bounds_;
    int mode_;
    Pattern pattern_;
    uint32_t fore_, back_;
    int ox_, oy_;
    bool solid_, blank_;
};

// The pixels of row r (0 = the upper end) of a line from (x0, y0) down to
// (x0 + dx, y0 + dy), dy >= 0: Bresenham with ties rounded towards +y.
struct LineRuns {
    // The caller fills these consistently: adx is the absolute value of dx, and sx is 1 or -1, its
    // direction.
    int x0, dx, dy, adx, sx;
    void Run(int r, int& lo, int& hi) const {
        if (dy == 0) {
            lo = std::min(x0, x0 + dx);
            hi = std::max(x0, x0 + dx);
        } else if (adx > dy) {
            // A flat line covers several columns a row. For adx 5 and dy 2, row 0 gets columns 0
            // to 1, row 1 gets 2 to 3 and row 2 gets 4 to 5: each row starts where the one before
            // stopped, and the end rows are pinned to the end points.
            int64_t is = r == 0 ? 0 : CeilDiv(int64_t(2 * r - 1) * adx, 2 * int64_t(dy));
            int64_t ie = r == dy ? adx : CeilDiv(int64_t(2 * r + 1) * adx, 2 * int64_t(dy)) - 1;
            if (sx > 0) {
                lo = x0 + int(is);
                hi = x0 + int(ie);
            } else {
                lo = x0 - int(ie);
                hi = x0 - int(is);
            }
        } else {
            // A steep line has one column a row. For adx 2 and dy 4 the rows take columns 0, 1, 1,
            // 2, 2. The numerator is never negative, so the division rounds down.
            int x = x0 + sx * int((2 * int64_t(r) * adx + dy) / (2 * int64_t(dy)));
            lo = hi = x;
        }
    }
};

// The first pixel of row y whose centre lies right of the side from (x0, y0)
// to (x1, y1), y0 < y1, at the row's centre: exact, the same for both
// polygons that share the side.
int EdgeCrossing(int x0, int y0, int x1, int y1, int y) {
    const int64_t dy = y1 - y0, dx = x1 - x0;
    // Twice the coordinates keep the half pixel of the row's centre whole. For the side from (0,
    // 0) to (4, 4) and row 1, num is 12 and the result ceil(8 / 8) = 1: a centre exactly on the
    // side belongs to the span on its right, so neighbouring polygons neither overlap nor leave a
    // gap there.
    const int64_t num = 2 * int64_t(x0) * dy + (2 * int64_t(y) + 1 - 2 * int64_t(y0)) * dx;
    return int(CeilDiv(num - dy, 2 * dy));
}

// The horizontal extent of an oval in row y (device), false when the row
// misses it. Pixel centres inside the ellipse inscribed in r.
bool OvalRow(const DevRect& r, int y, int& a, int& b) {
    if (y < r.top || y >= r.bottom || r.right <= r.left) return false;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    // The test above ensures a height of at least one, so ry is not zero. For a 4 by 4 oval at 0,
    // row 0 has t = -0.75 and half about 1.32, which gives columns 1 to 2; row 1 has half about
    // 1.94 and gives columns 0 to 3.
    const double t = (y + 0.5 - cy) / ry;
    const double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
    a = int(std::floor(cx - half + 0.5));
    b = int(std::floor(cx + half + 0.5));
    return a < b;
}

// The glyph's ink pixels written straight into the bitmap from its top-left
// pixel top, stride pixels a row: inverted, or set to ink.
void PaintInk(const InkedGlyph& g, uint32_t* top, int stride, bool invert, uint32_t ink) {
    // Nothing is clipped here, so the caller must have checked that the glyph's whole box lies
    // inside the clip. For a band this call returns at once, because DoText comes here only when
    // the stride matches already.
    InkOffsets(g, stride);
    if (invert) {
        for (int32_t o : g.offsets) top[o] ^= kInvertBits;
        return;
    }
    for (int32_t o : g.offsets) top[o] = ink;
}

}  // namespace

// Also decides whether DoLine may send a one-pixel pen through ThinLine.
bool gRasterShortcuts = true;

// The device clip with the state it was built for, and working lists for polygons that are kept
// between calls so their memory is reused.
struct RasterPort::Raster {
    uint32_t serial = 0;
    // A width of -1 matches no real bitmap, so the first UpdateClip builds the clip.
    int width = -1, height = -1;
    int rowTop = 0, rowEnd = INT_MAX;  // a band's rows
    std::vector<DevRect> clip;
    DevRect bounds{0, 0, 0, 0};
    std::vector<int> crossings;
    struct Edge {
        int x0, y0, x1, y1;
    };
    std::vector<Edge> edges;
    // Indices into edges of the sides that cross the current row.
    std::vector<size_t> active;
};

RasterPort::RasterPort(int width, int height)
    : Port(Rect{0, 0, int16_t(std::clamp(height, 0, 32767)), int16_t(std::clamp(width, 0, 32767))}),
      bitmap_(std::clamp(width, 0, 32767), std::clamp(height, 0, 32767)),
      raster_(std::make_unique<Raster>()) {}

// Draws into a bitmap it does not own, which must outlive the port, and only in rows [top,
// bottom).
RasterPort::RasterPort(Bitmap& target, int top, int bottom)
    : Port(Rect{0, 0, int16_t(target.Height()), int16_t(target.Width())}),
      bits_(&target),
      raster_(std::make_unique<Raster>()),
      band_(true) {
    SetRows(top, bottom);
}

void RasterPort::SetRows(int top, int end) {
    raster_->rowTop = top;
    raster_->rowEnd = end;
    // UpdateClip does not compare the rows, so without a new serial the old band's clip would stay
    // in use.
    ++stateSerial_;
}

RasterPort::~RasterPort() = default;

bool RasterPort::Holding() const { return bands_ && bands_->depth > 0; }

// Held operations are only recorded, not yet in the bitmap, so they are released before the pixels
// are handed out.
Bitmap& RasterPort::Pixels() {
    if (Holding()) Release();
    return *bits_;
}

const Bitmap& RasterPort::Pixels() const {
    if (Holding()) const_cast<RasterPort*>(this)->Release();
    return *bits_;
}

void RasterPort::Resize(int width, int height) {
    // What is held was clipped and sorted into bands for the old size, so it has to go before the
    // bitmap changes. Layout then fits the bands to the new height: 480 rows in 8 bands ask for 60
    // rows each, rounded up to 64, which again makes 8 bands.
    if (Holding()) Release();
    width_ = int16_t(std::clamp(width, 0, 32767));
    height_ = int16_t(std::clamp(height, 0, 32767));
    bits_->Resize(width_, height_);
    ++stateSerial_;
    if (bands_) bands_->Layout(height_, bands_->count);
}

namespace {

// The device clip of the port: its clip moved by the origin, within the bitmap.
template <class R>
void RebuildClip(R& raster, const Region& clip, Point origin, uint32_t serial, const Bitmap& bm) {
    raster.serial = serial;
    raster.width = bm.Width();
    raster.height = bm.Height();
    raster.clip.clear();
    // Starts inside out so that the first rectangle sets all four sides.
    DevRect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Rect& r : clip.Rects()) {
        // The port's clip, the bitmap and the band's rows are intersected here once, so the
        // painting code can write to any pixel the result admits without testing the bitmap's
        // edges again.
        DevRect d{std::max(0, r.left - origin.h), std::max(raster.rowTop, r.top - origin.v),
                  std::min(bm.Width(), r.right - origin.h),
                  std::min({bm.Height(), raster.rowEnd, r.bottom - origin.v})};
        if (d.left >= d.right || d.top >= d.bottom) continue;
        raster.clip.push_back(d);
        b = DevRect{std::min(b.left, d.left), std::min(b.top, d.top), std::max(b.right, d.right),
                    std::max(b.bottom, d.bottom)};
    }
    raster.bounds = raster.clip.empty() ? DevRect{0, 0, 0, 0} : b;
}

template <class R>
inline void UpdateClip(R& raster, const Region& clip, Point origin, uint32_t serial,
                       const Bitmap& bm) {
    // The serial stands for clip, origin and rows; a change of any of them has to raise it, or
    // drawing goes on with the old clip. The bitmap's size is compared on its own.
    if (raster.serial != serial || raster.width != bm.Width() || raster.height != bm.Height())
        RebuildClip(raster, clip, origin, serial, bm);
}

DevRect ToDevice(const Rect& r, Point origin) {
    return DevRect{r.left - origin.h, r.top - origin.v, r.right - origin.h, r.bottom - origin.v};
}

}  // namespace

// Brings the clip up to date, declares a painter in the caller's scope and leaves the calling
// method when nothing can show. The last argument is the value to return then: DoText passes -1,
// the void methods pass nothing.
#define KELVO_PAINTER(name, mode, pattern, fore, ...)                                         \
    UpdateClip(*raster_, clip_, origin_, stateSerial_, *bits_);                               \
    Painter name(*bits_, raster_->clip, raster_->bounds, mode, pattern, fore, PixelOf(back_), \
                 origin_);                                                                    \
    if (!name.Visible()) return __VA_ARGS__

namespace {

// The pixels of a one-pixel pen: the pattern anchored to the local origin,
// solid patterns without the look-up, as Painter paints them.
struct ThinPen {
    Pattern pattern;
    bool solid;
    int mode, ox, oy;
    uint32_t fore, back;
    // Tests no bounds; ThinLine trims rows and columns first. An off bit paints only in mode 0,
    // with the back colour.
    void Put(uint32_t* row, int x, int y) const {
        const bool on = solid || ((pattern.pat[(y + oy) & 7] >> (7 - ((x + ox) & 7))) & 1);
        if (on) {
            if (mode == 2)
                row[x] ^= kInvertBits;
            else
                row[x] = mode == 3 ? back : fore;
        } else if (mode == 0) {
            row[x] = back;
        }
    }
};

// A line of a one-pixel pen from (x0, y0) down to (x1, y1), y0 <= y1, inside
// the one-rectangle clip c: each row's run of LineRuns written straight into
// the bitmap, the row boundaries stepped instead of divided where the line
// is steep.
void ThinLine(Bitmap& bm, const DevRect& c, int x0, int y0, int x1, int y1, const ThinPen& pen) {
    // Past this test at least one row of the line lies in the clip, so yFirst <= yLast and its row
    // number can seed the stepping.
    if (std::max(x0, x1) < c.left || std::min(x0, x1) >= c.right || y1 < c.top || y0 >= c.bottom)
        return;
    const int yFirst = std::max(y0, c.top), yLast = std::min(y1, c.bottom - 1);
    // Both ends are inclusive here, unlike Span, hence the right edge less one. A run wholly
    // outside the clip ends with lo > hi and paints nothing.
    auto put = [&](int y, int lo, int hi) {
        lo = std::max(lo, c.left);
        hi = std::min(hi, c.right - 1);
        uint32_t* row = bm.Row(y);
        for (int x = lo; x <= hi; ++x) pen.Put(row, x, y);
    };
    const int64_t dy = y1 - y0, adx = std::abs(x1 - x0);
    const int sx = x1 >= x0 ? 1 : -1;
    if (dy == 0) {
        put(y0, std::min(x0, x1), std::max(x0, x1));
        return;
    }
    if (adx > dy) {
        // Row r covers columns [B(r), B(r + 1) - 1] from x0, B(r) = ceil((2r - 1) adx / 2dy),
        // the first row from 0, the last to adx.
        const int64_t two = 2 * dy;
        int r = yFirst - y0;
        // Starting below the clip's top must give the same pixels as the whole line, so the first
        // visible row is worked out directly. For adx 5, dy 2 and r = 1 it is (5 + 3) / 4 = 2;
        // later rows take over the end of the row before.
        int64_t start = r == 0 ? 0 : ((2 * int64_t(r) - 1) * adx + two - 1) / two;
        for (int y = yFirst; y <= yLast; ++y, ++r) {
            const int64_t next = r == dy ? adx + 1 : ((2 * int64_t(r) + 1) * adx + two - 1) / two;
            if (sx > 0)
                put(y, x0 + int(start), x0 + int(next - 1));
            else
                put(y, x0 - int(next - 1), x0 - int(start));
            start = next;
        }
        return;
    }
    // Steep: one pixel a row, x0 + sx floor((2r adx + dy) / 2dy), stepped by
    // 2 adx <= 2 dy at a time.
    const int64_t two = 2 * dy;
    const int r = yFirst - y0;
    const int64_t num = 2 * int64_t(r) * adx + dy;
    int x = x0 + sx * int(num / two);
    int64_t rest = num % two;
    for (int y = yFirst; y <= yLast; ++y) {
        if (x >= c.left && x < c.right) pen.Put(bm.Row(y), x, y);
        // For adx 2 and dy 4, two is 8 and rest starts at 4: it reaches 8, so x steps and rest is
        // 0, then 4, then 8 again, giving columns 0, 1, 1, 2, 2 as LineRuns does. Since adx <= dy,
        // one step a row is enough.
        rest += 2 * adx;
        if (rest >= two) {
            rest -= two;
            x += sx;
        }
    }
}

}  // namespace

void RasterPort::DoLine(Point from, Point to) {
    const int pw = pen_.pnSize.h, ph = pen_.pnSize.v;
    if (pw <= 0 || ph <= 0) return;
    int x0 = from.h - origin_.h, y0 = from.v - origin_.v;
    int x1 = to.h - origin_.h, y1 = to.v - origin_.v;
    // Ordering the ends makes a line cover the same pixels whichever way it is drawn, so in xor
    // mode drawing it back erases it. It also gives LineRuns its dy >= 0.
    if (y0 > y1 || (y0 == y1 && x0 > x1)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (Holding()) {
        // The item keeps the local end points as given; only the rows are in device coordinates.
        // They reach to y1 + ph because the pen hangs below the line.
        Hold(Bands::kLine, 0, Rect{from.v, from.h, to.v, to.h}, nullptr, 0, nullptr, y0, y1 + ph);
        return;
    }
    if (gRasterShortcuts && pw == 1 && ph == 1) {
        UpdateClip(*raster_, clip_, origin_, stateSerial_, *bits_);
        const int mode = pen_.pnMode & 3;
        const bool solid = AllBits(pen_.pnPat, 0xFF);
        // A clip of several rectangles goes on to the general painter, as does a blank pattern
        // outside copy mode, which the painter then finds invisible.
        if (raster_->clip.size() == 1 && !(mode != 0 && AllBits(pen_.pnPat, 0))) {
            const ThinPen pen{pen_.pnPat, solid, mode, origin_.h, origin_.v, PixelOf(fore_),
                              PixelOf(back_)};
            ThinLine(*bits_, raster_->clip[0], x0, y0, x1, y1, pen);
            return;
        }
    }
    KELVO_PAINTER(painter, pen_.pnMode, pen_.pnPat, PixelOf(fore_));
    const DevRect& cb = painter.Bounds();
    if (std::max(x0, x1) + pw <= cb.left || std::min(x0, x1) >= cb.right || y1 + ph <= cb.top ||
        y0 >= cb.bottom)
        return;
    LineRuns runs{x0, x1 - x0, y1 - y0, std::abs(x1 - x0), x1 >= x0 ? 1 : -1};
    const int yFirst = std::max(y0, cb.top), yLast = std::min(y1 + ph - 1, cb.bottom - 1);
    for (int y = yFirst; y <= yLast; ++y) {
        // Device row y is touched by the line's rows from y - y0 - ph + 1 to y - y0, kept within 0
        // to dy. With y0 10, ph 3 and y 11 these are rows 0 and 1. Their runs join up, so one span
        // from the leftmost start to the rightmost end plus pw paints every pixel once, which xor
        // needs.
        const int ra = std::max(0, y - y0 - ph + 1), rb = std::min(runs.dy, y - y0);
        int loA, hiA, loB, hiB;
        runs.Run(ra, loA, hiA);
        if (rb == ra) {
            loB = loA;
            hiB = hiA;
        } else {
            runs.Run(rb, loB, hiB);
        }
        const int lo = runs.sx > 0 ? loA : loB, hi = runs.sx > 0 ? hiB : hiA;
        painter.Span(y, lo, hi + pw);
    }
}

void RasterPort::DoRect(int verb, const Rect& r) {
    const DevRect d = ToDevice(r, origin_);
    if (d.right <= d.left || d.bottom <= d.top) return;
    if (Holding()) {
        // Held before the verb is turned into a mode and pattern, so the item carries the verb and
        // its paint carries the port's unchanged pen.
        Hold(Bands::kRect, verb, r, nullptr, 0, nullptr, d.top, d.bottom);
        return;
    }
    int mode = pen_.pnMode;
    Pattern pattern = pen_.pnPat;
    if (verb == kErase) {
        mode = kPatCopy;
        pattern = kWhitePat;
    } else if (verb == kInvert) {
        mode = kPatXor;
        pattern = kBlackPat;
    }
    const int pw = pen_.pnSize.h, ph = pen_.pnSize.v;
    if (verb == kFrame && (pw <= 0 || ph <= 0)) return;
    KELVO_PAINTER(painter, mode, pattern, PixelOf(fore_));
    const DevRect& cb = painter.Bounds();
    const int yFirst = std::max(d.top, cb.top), yEnd = std::min(d.bottom, cb.bottom);
    for (int y = yFirst; y < yEnd; ++y) {
        // Where the two sides would meet, the row is one span, so that no pixel is painted twice.
        // At width 10 a pen of 4 leaves spans 0 to 4 and 6 to 10; a pen of 5 paints the row whole.
        if (verb != kFrame || y < d.top + ph || y >= d.bottom - ph || d.left + pw >= d.right - pw) {
            painter.Span(y, d.left, d.right);
        } else {
            painter.Span(y, d.left, d.left + pw);
            painter.Span(y, d.right - pw, d.right);
        }
    }
}

void RasterPort::DoOval(int verb, const Rect& r) {
    const DevRect d = ToDevice(r, origin_);
    if (d.right <= d.left || d.bottom <= d.top) return;
    if (Holding()) {
        Hold(Bands::kOval, verb, r, nullptr, 0, nullptr, d.top, d.bottom);
        return;
    }
    const int pw = pen_.pnSize.h, ph = pen_.pnSize.v;
    if (verb == kFrame && (pw <= 0 || ph <= 0)) return;
    KELVO_PAINTER(painter, pen_.pnMode, pen_.pnPat, PixelOf(fore_));
    const DevRect inner{d.left + pw, d.top + ph, d.right - pw, d.bottom - ph};
    const bool hollow = verb == kFrame && inner.left < inner.right && inner.top < inner.bottom;
    const DevRect& cb = painter.Bounds();
    const int yFirst = std::max(d.top, cb.top), yEnd = std::min(d.bottom, cb.bottom);
    for (int y = yFirst; y < yEnd; ++y) {
        int a, b, c, e;
        if (!OvalRow(d, y, a, b)) continue;
        // Rows the inner oval misses are painted across, which forms the upper and lower ends of
        // the ring. Elsewhere min and max keep both spans within the outer oval's row.
        if (hollow && OvalRow(inner, y, c, e)) {
            painter.Span(y, a, std::min(b, c));
            painter.Span(y, std::max(a, e), b);
        } else {
            painter.Span(y, a, b);
        }
    }
}

void RasterPort::DoPoly(int verb, const Point* pts, int n) {
    if (Holding()) {
        if (n <= 0) return;
        int top = INT_MAX, bottom = INT_MIN;
        for (int i = 0; i < n; ++i) {
            top = std::min(top, int(pts[i].v));
            bottom = std::max(bottom, int(pts[i].v));
        }
        // A framed polygon reaches below its lowest point by the height of the pen; a filled one
        // does not.
        const int end = bottom - origin_.v + (verb == kFrame ? std::max<int>(pen_.pnSize.v, 0) : 0);
        Hold(Bands::kPoly, verb, Rect{}, pts, n, nullptr, top - origin_.v, end);
        return;
    }
    if (verb == kFrame) {
        // A frame joins successive points only and does not close itself, whereas filling below
        // adds the side from the last point to the first.
        for (int i = 0; i + 1 < n; ++i) DoLine(pts[i], pts[i + 1]);
        return;
    }
    KELVO_PAINTER(painter, pen_.pnMode, pen_.pnPat, PixelOf(fore_));
    Raster& R = *raster_;
    R.edges.clear();
    int ymin = INT_MAX, ymax = INT_MIN, xmin = INT_MAX, xmax = INT_MIN;
    for (int i = 0; i < n; ++i) {
        Point a = pts[i], b = pts[(i + 1) % n];
        int ax = a.h - origin_.h, ay = a.v - origin_.v, bx = b.h - origin_.h, by = b.v - origin_.v;
        xmin = std::min(xmin, ax);
        xmax = std::max(xmax, ax);
        // A level side crosses no row's centre. Its first point has already been counted in xmin
        // and xmax, so the extent stays right.
        if (ay == by) continue;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        R.edges.push_back(Raster::Edge{ax, ay, bx, by});
        ymin = std::min(ymin, ay);
        ymax = std::max(ymax, by);
    }
    const DevRect& cb = painter.Bounds();
    if (R.edges.empty() || xmax <= cb.left || xmin >= cb.right) return;
    const int yFirst = std::max(ymin, cb.top), yEnd = std::min(ymax, cb.bottom);
    if (R.edges.size() <= 8) {
        // Few sides (triangles): every side tested on every row.
        int cross[8];
        for (int y = yFirst; y < yEnd; ++y) {
            int m = 0;
            for (const Raster::Edge& e : R.edges) {
                // The upper end counts and the lower does not, so a point where one side ends and
                // the next goes on down is crossed once, and a closed outline gives an even number
                // of crossings.
                if (y < e.y0 || y >= e.y1) continue;
                int c = EdgeCrossing(e.x0, e.y0, e.x1, e.y1, y);
                int k = m++;
                // Insertion keeps cross sorted as it grows. Each side adds at most one crossing a
                // row, so eight places suffice for eight sides.
                for (; k > 0 && cross[k - 1] > c; --k) cross[k] = cross[k - 1];
                cross[k] = c;
            }
            // Pairs of crossings bound the inside, by the even-odd rule. The triangle (0, 0), (4,
            // 0), (0, 4) crosses row 0 at 0 and 3, so columns 0 to 2 are painted.
            for (int k = 0; k + 1 < m; k += 2)
                if (cross[k] < cross[k + 1]) painter.Span(y, cross[k], cross[k + 1]);
        }
        return;
    }
    std::sort(R.edges.begin(), R.edges.end(),
              [](const Raster::Edge& a, const Raster::Edge& b) { return a.y0 < b.y0; });
    R.active.clear();
    size_t next = 0;
    for (int y = yFirst; y < yEnd; ++y) {
        // Sides are sorted by their upper end, so each is looked at once. Those that ended above
        // the first visible row are passed over here.
        while (next < R.edges.size() && R.edges[next].y0 <= y) {
            if (R.edges[next].y1 > y) R.active.push_back(next);
            ++next;
        }
        R.crossings.clear();
        size_t keep = 0;
        // Finished sides are squeezed out in place; keep never runs ahead of k, so no entry is
        // overwritten before it is read.
        for (size_t k = 0; k < R.active.size(); ++k) {
            const Raster::Edge& e = R.edges[R.active[k]];
            if (e.y1 <= y) continue;
            R.active[keep++] = R.active[k];
            R.crossings.push_back(EdgeCrossing(e.x0, e.y0, e.x1, e.y1, y));
        }
        R.active.resize(keep);
        std::sort(R.crossings.begin(), R.crossings.end());
        for (size_t k = 0; k + 1 < R.crossings.size(); k += 2)
            if (R.crossings[k] < R.crossings[k + 1])
                painter.Span(y, R.crossings[k], R.crossings[k + 1]);
    }
}

// Returns the advance of the text, or -1 when it leaves without having measured it: no size, an
// empty clip, or text found to lie out of sight from its start alone.
int RasterPort::DoText(Point at, const uint8_t* chars, int n) {
    if (text_.size <= 0) return -1;
    UpdateClip(*raster_, clip_, origin_, stateSerial_, *bits_);
    if (raster_->clip.empty()) return -1;
    int x = at.h - origin_.h;
    const int base = at.v - origin_.v;
    const DevRect& cb = raster_->bounds;
    // An allowance for ink that reaches beyond the pen position and the advances: 32 pixels at
    // size 12.
    const int reach = 2 * text_.size + 8;
    // A band draws what the whole port did not cull.
    if (!band_) {
        if (x - reach >= cb.right || base + reach <= cb.top || base - reach >= cb.bottom)
            return -1;
        // Wholly left of the clip? Advances are never negative, so only a start
        // left of it can be; walking the widths for any other text is wasted.
        if (x + reach <= cb.left) {
            const int width = TextWidth(text_, chars, n);
            if (x + width + reach <= cb.left) return width;
        }
        if (Holding()) return HoldText(at, chars, n);
    }
    // Only ink pixels and the underline are painted, so copy behaves as or and the ground round
    // the characters stays.
    const int mode = (text_.mode & 3) == 0 ? int(kSrcOr) : int(text_.mode);
    KELVO_PAINTER(painter, mode, kBlackPat, PixelOf(fore_), -1);
    // A glyph wholly inside a one-rectangle clip is written pixel by pixel.
    DevRect inside{0, 0, 0, 0};
    // With several clip rectangles this stays empty, and glyphs with ink go through the runs and
    // Span below.
    if (raster_->clip.size() == 1) {
        const DevRect& c = raster_->clip[0];
        inside = DevRect{std::max(c.left, cb.left), std::max(c.top, cb.top),
                         std::min(c.right, cb.right), std::min(c.bottom, cb.bottom)};
    }
    const uint32_t fore = PixelOf(fore_), back = PixelOf(back_);
    const uint32_t ink = (mode & 3) == 3 ? back : fore;
    const bool invert = (mode & 3) == 2;
    const int stride = bits_->Width();
    // A band reads the slots kept with the held paint instead of entering the shared cache.
    // HoldText has filled them for each character of the text.
    const GlyphSet glyphs = band_ ? GlyphSet(text_, glyphs_) : GlyphSet(text_);
    for (int i = 0; i < n; ++i) {
        const InkedGlyph& inked = glyphs[chars[i]];
        const Glyph& g = inked.glyph;
        const int gl = x + g.left, gt = base + g.top;
        if (gl >= inside.left && gt >= inside.top && gl + g.width <= inside.right &&
            gt + g.height <= inside.bottom) {
            // A band leaves the shared glyphs as they are.
            if (gRasterShortcuts && (!band_ || inked.stride == stride)) {
                PaintInk(inked, bits_->Row(gt) + gl, stride, invert, ink);
                x += g.advance;
                continue;
            }
            for (int gy = 0; gy < g.height; ++gy) {
                const uint8_t* row = g.mask.data() + size_t(gy) * g.width;
                uint32_t* out = bits_->Row(gt + gy) + gl;
                for (int gx = 0; gx < g.width; ++gx) {
                    if (!row[gx]) continue;
                    switch (mode & 3) {
                        case 2: out[gx] ^= kInvertBits; break;
                        case 3: out[gx] = back; break;
                        default: out[gx] = fore; break;
                    }
                }
            }
            x += g.advance;
            continue;
        }
        for (const GlyphRun& r : inked.runs) painter.Span(gt + r.row, gl + r.from, gl + r.to);
        x += g.advance;
    }
    // One row below the baseline, from the start to the pen's final position, so it also runs
    // under spaces.
    if (text_.face & kUnderline) painter.Span(base + 1, at.h - origin_.h, x);
    return x - (at.h - origin_.h);
}

// Records an operation in the bands its rows [top, end) touch, after trimming them to the clip.
// Returns false and stores nothing when no row is left.
bool RasterPort::Hold(uint8_t op, int verb, const Rect& r, const Point* pts, int n,
                      const uint8_t* chars, int top, int end) {
    UpdateClip(*raster_, clip_, origin_, stateSerial_, *bits_);
    const DevRect& cb = raster_->bounds;
    top = std::max(top, cb.top);
    end = std::min(end, cb.bottom);
    if (top >= end) return false;  // no pixel of it can be drawn
    Bands& b = *bands_;
    Bands::Held& h = b.held;
    const uint32_t number = uint32_t(h.items.size());
    // A place holds a copy of the clip, so one is added only when the state has changed; it
    // applies from this item's number until the next place.
    if (h.places.empty() || b.serial != stateSerial_) {
        b.serial = stateSerial_;
        h.places.push_back(Bands::Place{number, origin_, clip_});
    }
    const Bands::Paint* last = h.paints.empty() ? nullptr : &h.paints.back();
    // Successive operations with equal paint share one entry. Its glyphs stay null until HoldText
    // fills them in for text.
    if (!last || !last->Same(pen_, fore_, back_, text_))
        h.paints.push_back(Bands::Paint{pen_.pnSize, pen_.pnMode, pen_.pnPat, fore_, back_, text_,
                                        nullptr});
    Bands::Item& item = h.items.emplace_back();
    item.op = Bands::Op(op);
    item.verb = uint8_t(verb);
    item.paint = uint32_t(h.paints.size() - 1);
    if (pts) {
        item.poly.first = uint32_t(h.points.used);
        item.poly.count = uint32_t(n);
        std::memcpy(h.points.Append(size_t(n)), pts, sizeof(Point) * size_t(n));
    } else if (chars) {
        item.text.at = Point{r.top, r.left};
        item.text.first = uint32_t(h.chars.used);
        uint8_t* out = h.chars.Append(size_t(n) + 2);
        // A count of 300 is stored as 44, 1. Two bytes hold at most 65535 characters.
        out[0] = uint8_t(n);
        out[1] = uint8_t(n >> 8);
        std::memcpy(out + 2, chars, size_t(n));
    } else {
        item.r = r;
    }
    // With 32 rows a band, rows 30 to 69 go to bands 0, 1 and 2. Numbers are appended in rising
    // order, so each band keeps the order of drawing.
    const int last_band = std::min((end - 1) >> b.shift, b.count - 1);
    for (int k = top >> b.shift; k <= last_band; ++k) h.bands[size_t(k)].push_back(number);
    return true;
}

// The glyphs are made and their offsets worked out here, on the drawing's
// thread, so that the bands only read them; the rows held are those of the
// glyphs' boxes.
int RasterPort::HoldText(Point at, const uint8_t* chars, int n) {
    // Items already held belong to the former renderer's glyphs, so they are released before text
    // of the new one joins them.
    if (bands_->generation != TextRendererGeneration()) {
        Release();
        bands_->generation = TextRendererGeneration();
    }
    const int stride = bits_->Width();
    const GlyphSet glyphs(text_);
    int width = 0, top = INT_MAX, end = INT_MIN;
    for (int i = 0; i < n; ++i) {
        // Asking for the glyph also fills its slot, which the bands rely on later.
        const InkedGlyph& inked = glyphs[chars[i]];
        if (inked.stride != stride) InkOffsets(inked, stride);
        const Glyph& g = inked.glyph;
        width += g.advance;
        // A glyph without a box, such as a blank, moves the pen but adds no rows.
        if (g.width > 0 && g.height > 0) {
            top = std::min(top, int(g.top));
            end = std::max(end, g.top + g.height);
        }
    }
    // The underline fills row base + 1, so text made only of blanks is still held when underlined.
    if (text_.face & kUnderline) {
        top = std::min(top, 1);
        end = std::max(end, 2);
    }
    const int base = at.v - origin_.v;
    if (top < end) {
        // The paint of what was held last has the port's text state.
        if (Hold(Bands::kText, 0, Rect{at.v, at.h, at.v, at.h}, nullptr, n, chars, base + top,
                 base + end) &&
            !bands_->held.paints.back().glyphs)
            bands_->held.paints.back().glyphs = InkSlots(text_);
    }
    return width;
}

void RasterPort::DoBitmap(const Bitmap& bitmap, const Rect& s, const Rect& dst, int16_t mode) {
    // A bitmap is drawn at once and not held, so what was drawn before it has to reach the pixels
    // first.
    if (Holding()) Release();
    const Bitmap* src = &bitmap;
    const DevRect d = ToDevice(dst, origin_);
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left,
              sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    UpdateClip(*raster_, clip_, origin_, stateSerial_, *bits_);
    const bool skipWhite = mode == kSrcOr || mode == kTransparent;
    for (const DevRect& c : raster_->clip) {
        const int y0 = std::max(d.top, c.top), y1 = std::min(d.bottom, c.bottom);
        const int x0 = std::max(d.left, c.left), x1 = std::min(d.right, c.right);
        for (int y = y0; y < y1; ++y) {
            // Measured from the destination's own top, not the clipped one, so clipping does not
            // shift the picture. Stretching 3 source rows to 6 takes rows 0, 0, 1, 1, 2, 2, and
            // the 64-bit product cannot overflow.
            const int sy = s.top + int(int64_t(y - d.top) * sh / dh);
            if (sy < 0 || sy >= src->Height()) continue;
            const uint32_t* in = src->Row(sy);
            uint32_t* out = bits_->Row(y);
            for (int x = x0; x < x1; ++x) {
                const int sx = s.left + int(int64_t(x - d.left) * sw / dw);
                if (sx < 0 || sx >= src->Width()) continue;
                // Setting the top byte makes the test for white depend on the colour alone.
                const uint32_t p = in[sx] | 0xFF000000u;
                if (skipWhite && p == kWhitePixel) continue;
                out[x] = p;
            }
        }
    }
}

// Moves the pixels within r, cut to the bitmap, paints what they leave behind in the back colour
// and returns that area in local coordinates.
Region RasterPort::DoScroll(const Rect& r, int dh, int dv) {
    if (Holding()) Release();
    DevRect d = ToDevice(r, origin_);
    d = DevRect{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, bits_->Width()),
                std::min(d.bottom, bits_->Height())};
    if (d.left >= d.right || d.top >= d.bottom) return {};
    const int w = d.right - d.left, h = d.bottom - d.top;
    // A shift by the full width or height leaves nothing to keep, so no row is moved and the whole
    // rectangle counts as uncovered.
    if (std::abs(dh) < w && std::abs(dv) < h) {
        const int cols = w - std::abs(dh);
        // For 10 columns from 0, dh = 3 copies 7 columns from 0 to 3, and dh = -3 copies 7 from 3
        // to 0.
        const int srcX = d.left + std::max(0, -dh), dstX = d.left + std::max(0, dh);
        auto moveRow = [&](int y) {
            // With dv = 0 source and target share a row and may overlap, which memmove allows.
            std::memmove(bits_->Row(y + dv) + dstX, bits_->Row(y) + srcX, size_t(cols) * 4);
        };
        // Moving down starts at the bottom row and moving up at the top, so that no row is
        // overwritten before it has been copied.
        if (dv > 0)
            for (int y = d.bottom - 1 - dv; y >= d.top; --y) moveRow(y);
        else
            for (int y = d.top - dv; y < d.bottom; ++y) moveRow(y);
    }
    // What the moved pixels no longer cover, back in local coordinates.
    Rect local{int16_t(d.top + origin_.v), int16_t(d.left + origin_.h),
               int16_t(d.bottom + origin_.v), int16_t(d.right + origin_.h)};
    Rect moved{int16_t(local.top + dv), int16_t(local.left + dh), int16_t(local.bottom + dv),
               int16_t(local.right + dh)};
    Region uncovered = Region::FromRect(local).Subtract(moved);
    for (const Rect& u : uncovered.Rects())
        for (int y = u.top - origin_.v; y < u.bottom - origin_.v; ++y)
            std::fill(bits_->Row(y) + (u.left - origin_.h), bits_->Row(y) + (u.right - origin_.h),
                      PixelOf(back_));
    return uncovered;
}

}  // namespace platform
