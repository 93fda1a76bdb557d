/*
 * Draws the contour lines of the two surfaces, either as traced or rounded at their vertices.
 * Grafisoipse and GrafBezier pick the visible surfaces, and Lines walks the contours of one: it
 * skips those outside the view, sets pen and pattern, places the label and builds the world
 * points, through BezierLine when smoothing. Polyline turns these into pixels and frames them, or
 * draws side by side when the coordinates are too large for a Point. Lines sets the port's colour,
 * pattern and pen for itself and leaves fixed defaults behind, not the caller's settings.
 */
#include "views/contour_drawing.h"

#include <algorithm>
#include <cmath>

#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "platform/drawing.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "views/plan_drawing.h"
#include "views/transforms.h"

using namespace platform;

int16_t BandOf(double level, double minZ, double maxZ) {
    // Written as a negation so that a NaN bound also ends in band 1.
    if (!(maxZ > minZ) || !std::isfinite(level)) return 1;
    const double t = std::clamp((level - minZ) / (maxZ - minZ), 0.0, 1.0);
    // The end bands are half as wide as the others: band 1 ends at t = 0.1 and band 6 starts at
    // 0.9. Level 15 between 10 and 20 gives t = 0.5, trunc(3.0) + 1 = band 4.
    return int16_t(std::trunc(0.5 + t * 5) + 1);
}

// Two quadratic arcs, A-F-M and M-H-C, replace the corner at p1; M is the middle of F-H, so they
// join without a kink. For (0,0), (4,0), (4,4) and k = 0.5: A is (2,0), F (3,0), M (3.5,0.5), H
// (4,1) and C (4,2). With k = 1 the curve passes through p1; with k = 0 it is the straight line
// A-C.
void BezierSpan(const WorldXY& p0, const WorldXY& p1, const WorldXY& p2, double k, bool precise,
                std::vector<WorldXY>& out) {
    auto mid = [](const WorldXY& a, const WorldXY& b) {
        return WorldXY{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    auto pull = [k](const WorldXY& a, const WorldXY& p) {
        return WorldXY{a.x + (p.x - a.x) * k, a.y + (p.y - a.y) * k};
    };
    const WorldXY A = mid(p0, p1), C = mid(p1, p2);
    const WorldXY F = pull(A, p1), H = pull(C, p1);
    const WorldXY M = mid(F, H);
    // Points of the quadratic arc a-b with control c by halving.
    auto arc = [&](const WorldXY& a, const WorldXY& c, const WorldXY& b) {
        const WorldXY ac = mid(a, c), cb = mid(c, b), half = mid(ac, cb);
        // The quarter point of the arc, found by halving its first half again; the push after half
        // gives the three-quarter point.
        if (precise) out.push_back(mid(mid(a, ac), mid(ac, half)));
        out.push_back(half);
        if (precise) out.push_back(mid(mid(half, cb), mid(cb, b)));
    };
    out.push_back(A);
    arc(A, F, M);
    out.push_back(M);
    arc(M, H, C);
    out.push_back(C);
}

std::vector<WorldXY> BezierLine(const WorldXY* v, int n, double k, bool precise) {
    std::vector<WorldXY> out;
    if (n < 1) return out;
    out.push_back(v[0]);
    // Each span ends at the midpoint where the next begins, so that point is in the list twice.
    // Two vertices have no span and give the plain segment.
    for (int j = 2; j < n; ++j) BezierSpan(v[j - 2], v[j - 1], v[j], k, precise, out);
    if (n > 1) out.push_back(v[n - 1]);
    return out;
}

namespace {

// The first point is reached with LineTo as well, so the caller must have put the pen at the start
// of the span.
void SpanTo(double x0, double y0, double x1, double y1, double x2, double y2, double z,
            bool precise) {
    std::vector<WorldXY> pts;
    BezierSpan({x0, y0}, {x1, y1}, {x2, y2}, coeffBezier, precise, pts);
    Point p{0, 0};
    for (const WorldXY& w : pts) {
        realtovid2(w.x, w.y, z, p);
        LineTo(p.h, p.v);
    }
}

// Frames the open polyline. A window's raster draws a frame side by side, so
// there only the runs of sides that can reach the pixels are framed: the
// others would draw nothing (pens of at most 4 pixels).
void FrameNear(const std::vector<Point>& pixels) {
    const ViewCull& c = CurrentCull();
    const int n = int(pixels.size());
    // Ports other than a raster get the whole polyline.
    if (gPlanWalk != PlanWalk::kIndexed || !c.active || !dynamic_cast<RasterPort*>(GetPort())) {
        FramePoly(pixels.data(), n);
        return;
    }
    int start = -1;
    for (int i = 0; i + 1 < n; ++i) {
        const Point a = pixels[size_t(i)], b = pixels[size_t(i) + 1];
        const bool near = !c.OutsidePixels(std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h),
                                           std::max(a.v, b.v), 4);
        if (near && start < 0) start = i;
        if (!near && start >= 0) {
            // Side i joins points i and i + 1, so sides start to i - 1 need one point more than
            // their number: sides 2 and 3 need points 2, 3 and 4.
            FramePoly(pixels.data() + start, i - start + 1);
            start = -1;
        }
    }
    if (start >= 0) FramePoly(pixels.data() + start, n - start);
}

// Draws the world polyline at elevation z, open.
void Polyline(const std::vector<WorldXY>& pts, double z) {
    static std::vector<Point> pixels;
    static std::vector<int64_t> wide;
    pixels.clear();
    wide.clear();
    bool inRange = true;
    for (const WorldXY& w : pts) {
        int64_t h, v;
        // One vertex that cannot be transformed drops the whole line.
        if (!realtovid64(w.x, w.y, z, h, v)) return;
        wide.push_back(h);
        wide.push_back(v);
        if (std::llabs(h) > kPixelLimit || std::llabs(v) > kPixelLimit) inRange = false;
        pixels.push_back(Point{int16_t(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)),
                               int16_t(std::clamp<int64_t>(h, -kPixelLimit, kPixelLimit))});
    }
    if (inRange) {
        FrameNear(pixels);
        return;
    }
    // wide holds h, v pairs, so each step of 2 draws the side from the previous vertex to this one
    // in 64-bit pixels.
    for (size_t i = 2; i + 1 < wide.size(); i += 2)
        LineBetween(wide[i - 2], wide[i - 1], wide[i], wide[i + 1]);
}

// Reads v[0] before any count check, so n must be at least 1; Lines tests n < 2 first.
bool LineOff(const PuntoIsoT* v, int n) {
    const ViewCull& c = CurrentCull();
    if (!c.active) return false;
    double x0 = v[0].x, x1 = x0, y0 = v[0].y, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
    }
    return c.Outside(x0, y0, x1, y1);
}

void Label(int16_t s, int32_t k, const ContourLine& line) {
    const TestoPolT& t = ScrittaIso[s - 1][k - 1];
    if (t.testo.Lengthp() == 0) return;
    Point p{0, 0};
    realtovid2(line.vertices[0].x + t.dx, line.vertices[0].y + t.dy, line.header->quota, p);
    MoveTo(p.h, p.v);
    DrawString(PStr255(t.testo));
}

// The lines of surface s; smoothed or traced.
void Lines(int16_t s, bool smoothed) {
    ForeColor(s == 1 ? kBlueColor : kGreenColor);
    // With OKBezier on, the traced lines get no bands or labels and a grey pattern, which leaves
    // those to the smoothed lines.
    const bool bands = okretini && (smoothed || !OKBezier);
    PenSize(bands ? 3 : 1, bands ? 3 : 1);
    PenSizeLaser(1);
    const Pattern base = smoothed || !OKBezier ? kBlackPat : kGrayPat;
    PenPat(base);
    std::vector<WorldXY> pts;
    const int32_t lines = std::min<int32_t>(NumCurve[s - 1], kMaxCurve);
    for (int32_t k = 1; k <= lines; ++k) {
        const ContourLine line = LineOf(s, k);
        const int n = line.header->numvert;
        if (n < 2 || LineOff(line.vertices, n)) continue;
        if (!bands) {
            // With bands on this is skipped, so the pen stays 3 wide whatever the line's own
            // thickness.
            const int16_t w = line.header->spessore == 2 ? 2 : 1;
            PenSize(w, w);
        }
        if (smoothed || !OKBezier) Label(s, k, line);
        pts.clear();
        if (smoothed) {
            static std::vector<WorldXY> v;
            v.clear();
            for (int i = 0; i < n; ++i)
                v.push_back(WorldXY{line.vertices[i].x, line.vertices[i].y});
            pts = BezierLine(v.data(), n, coeffBezier, BezierPreciso != 0);
        } else {
            for (int i = 0; i < n; ++i)
                pts.push_back(WorldXY{line.vertices[i].x, line.vertices[i].y});
        }
        if (bands) PenPat(SysPattern(retini[BandOf(line.header->quota, MinZ[s - 1], MaxZ[s - 1])]));
        Polyline(pts, line.header->quota);
        if (bands) PenPat(base);
    }
    ForeColor(kBlackColor);
    PenPat(kBlackPat);
    PenSize(1, 1);
    PenSizeLaser(0);
}

}  // namespace

void GrafIso(int16_t surface) { Lines(surface, false); }
void GrafBez(int16_t surface) { Lines(surface, true); }

void Grafisoipse() {
    TextFace(kItalic);
    // Surface 2 goes first, so surface 1 lies on top where they cross.
    if (VediSup[1]) GrafIso(2);
    if (VediSup[0]) GrafIso(1);
    TextFace(0);
}

void GrafBezier() {
    TextFace(kItalic);
    if (VediSup[1]) GrafBez(2);
    if (VediSup[0]) GrafBez(1);
    TextFace(0);
}

void DrawBezier4(double x0, double y0, double x1, double y1, double x2, double y2, double z) {
    SpanTo(x0, y0, x1, y1, x2, y2, z, false);
}

void DrawBezier8(double x0, double y0, double x1, double y1, double x2, double y2, double z) {
    SpanTo(x0, y0, x1, y1, x2, y2, z, true);
}
