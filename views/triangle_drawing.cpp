/*
 * Fills, hatches, outlines and labels the triangles of the two surfaces, and sorts them by depth
 * for the axonometric view. GrafTriangoli runs GrafTria for a shown surface; GrafTria picks one
 * fill per triangle and gets hatch lines from HatchSegments through Hatch_Triang. Projection reads
 * WindowCorrente, so it must agree with the window argument. Painting follows table order: after a
 * change of rotation OrdinaTria must run first, as it sets both that order and the facing flags
 * GrafTria reads. Surfaces count from 0 here but from 1 in realtovid, hence the surface + 1.
 */
#include "views/triangle_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/number_format.h"
#include "params/drawing_settings.h"
#include "params/surface_settings.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/geometry.h"
#include "terrain/terrain_resources.h"
#include "views/plan_drawing.h"
#include "views/transforms.h"

using namespace platform;

namespace {

int16_t ClassOf(const TriangoloT& t, int16_t surface) {
    // The clamp keeps the class within 0 to 6, as it indexes the colours, the patterns and, less
    // one, the hatch settings.
    return std::clamp<int16_t>(t.classe[surface + 1], 0, 6);
}

RGBColor ClassColour(const TriangoloT& t, int16_t surface) {
    if (gHasColor) return ColoreSupPend[surface][ClassOf(t, surface)];
    return StdColorRGB(surface == 0 ? kBlueColor : kGreenColor);
}

void SurfaceColour(int16_t surface) { ForeColor(surface == 0 ? kBlueColor : kGreenColor); }

inline bool OffView(const ViewCull& c, const TriangoloT& t) {
    // Drops a triangle only when all three vertices lie beyond the same side of the view. One
    // passing diagonally outside a corner is kept, which costs time but loses nothing.
    if (!c.active) return false;
    const puntotNew &a = puntoBlock[t.v[0]], &b = puntoBlock[t.v[1]], &d = puntoBlock[t.v[2]];
    if ((a.x < c.minX && b.x < c.minX && d.x < c.minX) ||
        (a.x > c.maxX && b.x > c.maxX && d.x > c.maxX))
        return true;
    return (a.y < c.minY && b.y < c.minY && d.y < c.minY) ||
           (a.y > c.maxY && b.y > c.maxY && d.y > c.maxY);
}

// Farther than any string of 16 characters of the current font reaches from
// its start, in pixels.
int64_t TextReach() {
    // Depends on the current font, so the font must be set before the call.
    int16_t advance = 0;
    for (int ch = 0; ch < 256; ++ch) {
        const unsigned char one[2] = {1, (unsigned char)ch};
        advance = std::max(advance, StringWidth(one));
    }
    // With a widest character of 9 pixels and size 9 this gives 144 + 18 + 12 = 174.
    return 16 * int64_t(advance) + 2 * GetTextState().size + 12;
}

// A string of at most 16 characters drawn at the view point (x, y) touches
// no pixel of the view.
bool TextOffView(const ViewCull& c, int64_t reach, double x, double y) {
    if (!c.active) return false;
    int64_t h, v;
    realtovid64(x, y, 0, h, v);
    // The text is taken to extend by reach to both sides of h, and reach is also passed as the
    // margin.
    return c.OutsidePixels(h - reach, v, h + reach, v, int(reach));
}

// The slope value at the triangle's centre, in the surface's colour.
void SlopeText(const TriangoloT& tr, int16_t surface) {
    Point c{0, 0};
    realtovid2(tr.xc, tr.yc, 0, c);
    MoveTo(c.h, c.v);
    SurfaceColour(surface);
    DrawString(SlopeLabel(tr, surface));
}

}  // namespace

PStr255 SlopeLabel(const TriangoloT& t, int16_t surface) {
    return formatreal(radtoang(t.pend[surface == 1 ? 1 : 0]), 5, 1);
}

double DepthKey(double xc, double yc) {
    // The same combination realtovid64 uses for depth, without the rotation centre: that would
    // shift all keys equally and leave their order alone.
    return orientcorrente == 0 ? Rotyy * xc + Rotyx * yc : Rotyx * xc + Rotyy * yc;
}

RGBColor SlopeShade(const RGBColor& c, double slope) {
    // Keeps the hue and saturation of c and replaces its brightness by one that falls from full at
    // slope 0 to black at PigMezzi. Pure red at half of PigMezzi becomes (32768, 0, 0).
    const double r = c.red / 65535.0, g = c.green / 65535.0, b = c.blue / 65535.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double sat = mx > 0 ? (mx - mn) / mx : 0;
    double hue = 0;  // 0..6
    if (mx > mn) {
        // Adding 6 before fmod keeps the hue from going negative: a quotient of -0.5 becomes 5.5.
        if (mx == r)
            hue = std::fmod((g - b) / (mx - mn) + 6, 6);
        else if (mx == g)
            hue = (b - r) / (mx - mn) + 2;
        else
            hue = (r - g) / (mx - mn) + 4;
    }
    // The value as a 16.16 number turned into a 16-bit fraction.
    const double v = std::clamp((PigMezzi - slope) / PigMezzi, 0.0, 1.0);
    const double value = std::floor(v * 65536.0) / 65536.0;
    const int i = int(hue) % 6;
    const double f = hue - std::floor(hue);
    // Within sector i, p is the lowest component, q the one falling with f and u the one rising
    // with it; the switch deals them out to red, green and blue.
    const double p = value * (1 - sat), q = value * (1 - sat * f), u = value * (1 - sat * (1 - f));
    double rr, gg, bb;
    switch (i) {
        case 0:
            rr = value, gg = u, bb = p;
            break;
        case 1:
            rr = q, gg = value, bb = p;
            break;
        case 2:
            rr = p, gg = value, bb = u;
            break;
        case 3:
            rr = p, gg = q, bb = value;
            break;
        case 4:
            rr = u, gg = p, bb = value;
            break;
        default:
            rr = value, gg = p, bb = q;
            break;
    }
    auto c16 = [](double x) { return uint16_t(std::lround(std::clamp(x, 0.0, 1.0) * 65535)); };
    return RGBColor{c16(rr), c16(gg), c16(bb)};
}

std::vector<HatchSegment> HatchSegments(int16_t window, int16_t surface, int32_t t, double spacing,
                                        double angle) {
    // Lines closer than a pixel draw nothing more.
    const int k = std::clamp<int>(window, 1, 3) - 1;
    // One pixel in world units: at scalavid 2 the lines stay at least 0.5 apart. A scale of 0 sets
    // no lower limit.
    return HatchSegments(window, surface, t, spacing, angle, scalavid[k] > 0 ? 1 / scalavid[k] : 0);
}

std::vector<HatchSegment> HatchSegments(int16_t window, int16_t surface, int32_t t, double spacing,
                                        double angle, double minStep) {
    // Turns the triangle by the hatch angle so that the lines become lines of constant W, cuts its
    // sides at each multiple of step, and turns the pieces back. An unknown triangle or window
    // gives an empty list.
    std::vector<HatchSegment> out;
    if (t < 1 || t > NumTriangoli || window < 1 || window > 3) return out;
    const int k = window - 1;
    // A zero or bad spacing would never end.
    double step = scaladis[k] * spacing / 100;
    if (minStep > 0) step = std::max(step, minStep);
    if (!(step > 0) || !std::isfinite(step)) return out;
    const TriangoloT& tr = Triangolo[t - 1];
    const double s = std::sin(angle), c = std::cos(angle);
    double U[3], W[3], Z[3];
    for (int i = 0; i < 3; ++i) {
        const puntotNew& p = *punto[tr.v[i]];
        // U runs along the hatch lines and W across them.
        U[i] = p.x * c + p.y * s;
        W[i] = p.y * c - p.x * s;
        Z[i] = p.z[surface == 1 ? 1 : 0];
    }
    const double wmin = std::min({W[0], W[1], W[2]}), wmax = std::max({W[0], W[1], W[2]});
    // Bounds the loop below to about a million lines and keeps infinite coordinates out of it.
    if (!std::isfinite(wmin) || !std::isfinite(wmax) || (wmax - wmin) / step > 1e6) return out;
    struct Crossing {
        double u, z;
    };
    // Lines sit at multiples of step from the world origin, not from the triangle, so those of
    // neighbours with equal step and angle join up. Truncation misses none: wmin 7.3 with step 2
    // starts at 6, below the triangle, and wmin -7.3 starts at -6, the first multiple inside.
    for (double kk = std::trunc(wmin / step);; kk += 1) {
        const double w = kk * step;
        if (w > wmax) break;
        Crossing x[3];
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            if (W[i] == W[j]) continue;  // a side along the line: the others bound it
            // Half-open on each side, so a vertex the line passes through counts once.
            const double lo = std::min(W[i], W[j]), hi = std::max(W[i], W[j]);
            if (!(w >= lo && w < hi)) continue;
            // The fraction of the way from vertex i to vertex j: with W 2 and 6, the line at 3
            // gives 0.25. Position and elevation are interpolated by it.
            const double f = (W[i] - w) / (W[i] - W[j]);
            x[n++] = Crossing{U[i] - f * (U[i] - U[j]), Z[i] + f * (Z[j] - Z[i])};
        }
        // At most three crossings: an insertion sort (stable, as std::sort is at this size).
        for (int a = 1; a < n; ++a)
            for (int b = a; b > 0 && x[b].u < x[b - 1].u; --b) std::swap(x[b], x[b - 1]);
        // Crossings sorted by U pair up as entry and exit; equal ones mean the line only touches a
        // vertex, so there is no segment.
        for (int i = 0; i + 1 < n; i += 2) {
            if (x[i].u == x[i + 1].u) continue;
            out.push_back(HatchSegment{x[i].u * c - w * s, x[i].u * s + w * c, x[i].z,
                                       x[i + 1].u * c - w * s, x[i + 1].u * s + w * c, x[i + 1].z});
        }
    }
    return out;
}

void Hatch_Triang(int16_t window, int16_t surface, int32_t t, double& spacing, double& angle) {
    // Elevations go into the slot of the surface being drawn, the one realtovid reads for surface
    // + 1. Spacing and angle are read but not changed, so GrafTria can reuse them for the crossed
    // pass.
    puntotBase a, b;
    const int zi = surface == 1 ? 1 : 0;
    for (const HatchSegment& h : HatchSegments(window, surface, t, spacing, angle)) {
        a.x = h.x0, a.y = h.y0, a.z[zi] = float(h.z0);
        b.x = h.x1, b.y = h.y1, b.z[zi] = float(h.z1);
        faisegmento(int16_t(surface + 1), a, b, surface == 0 ? 10 : 11);
    }
}

void GrafTria(int16_t window, int16_t surface) {
    PenPat(kBlackPat);
    PenSize(1, 1);
    PenSizeLaser(1);
    TextMode(kPatCopy);
    const int zi = surface == 1 ? 1 : 0;
    Point poly[4];
    const ViewCull& cull = CurrentCull();
    const bool texts = window == kPlanWindow && OKTestiPend;
    // Measured only when slope values are drawn, since it asks for the width of 256 characters.
    const int64_t reach = texts ? TextReach() : 0;
    // The triangles that meet the view, and those whose slope value may reach
    // into it (TextOffView: h + reach < left - reach and so on).
    std::vector<int32_t> ids;
    // Twice reach across, because TextOffView widens both the text and the view by it: a reach of
    // 174 allows centres up to 348 pixels beyond the left or right edge.
    const ViewCull::Reach far = cull.PixelReach(2 * reach, reach);
    const WorldBox centres = BoxOf(far);
    // The index only narrows the candidates; OffView and TextOffView still decide for each. With
    // texts on it also needs an active far, which bounds the centres whose labels may show.
    const bool indexed = cull.active && (!texts || far.active) &&
                         TrianglesIn(BoxOf(cull), texts ? &centres : nullptr, ids);
    EachEntry(indexed, ids, 0, NumTriangoli, [&](int32_t i) {
        // HatchSegments counts triangles from 1, the loop from 0.
        const int32_t t = i + 1;
        const TriangoloT& tr = Triangolo[t - 1];
        if (OffView(cull, tr)) {
            // Its slope value may still reach into the view.
            if (texts && !TextOffView(cull, reach, tr.xc, tr.yc)) SlopeText(tr, surface);
            return;
        }
        const RGBColor colour = ClassColour(tr, surface);
        RGBForeColor(colour);
        for (int i = 0; i < 3; ++i) realtovid(int16_t(surface + 1), *punto[tr.v[i]], poly[i]);
        // The repeated first point closes the outline for FramePoly.
        poly[3] = poly[0];
        const int16_t cls = ClassOf(tr, surface);
        if (!OKPendTratteggio) {
            // Painted white rather than skipped, so that the triangle still covers those drawn
            // before it.
            PenPat(kWhitePat);
            PaintPoly(poly, 3);
        } else if (window != kPlanWindow && tr.facing[zi] == 0) {
            // Facing 0: the projected triangle turns the other way than on the plan, so it gets a
            // plain dark pattern instead of its slope fill.
            PenPat(kDkGrayPat);
            PaintPoly(poly, 3);
        } else if (RetiniPend == 2) {
            RGBForeColor(SlopeShade(colour, tr.pend[zi]));
            PenPat(kBlackPat);
            PaintPoly(poly, 3);
            RGBForeColor(colour);
        } else if (RetiniPend == 0) {
            PenPat(SysPattern(retini[cls]));
            PaintPoly(poly, 3);
        } else {
            // White first, to hide what lies behind; the hatch lines then go on top.
            PenPat(kWhitePat);
            PaintPoly(poly, 3);
            // Class 0 stays blank; classes 1 to 6 use entries 0 to 5.
            if (cls > 0) {
                double spacing = Pendtria[cls - 1].passo, angle = Pendtria[cls - 1].angolo;
                Hatch_Triang(window, surface, t, spacing, angle);
                if (CrossHatch) {
                    // The second set of lines crosses the first at a right angle.
                    angle += PigMezzi;
                    Hatch_Triang(window, surface, t, spacing, angle);
                }
            }
        }
        if (OKSpigPend) {
            PenPat(kBlackPat);
            SurfaceColour(surface);
            FramePoly(poly, 4);
            RGBForeColor(colour);
        }
        if (texts) {
            SlopeText(tr, surface);
            RGBForeColor(colour);
        }
    });
    // Later drawing starts from black, a one-pixel pen and OR text, whichever branches ran above.
    ForeColor(kBlackColor);
    PenPat(kBlackPat);
    PenSize(1, 1);
    PenSizeLaser(0);
    TextMode(kPatOr);
}

void GrafTriangoli(int16_t window) {
    // Surface 1 goes first, so surface 0 covers it where both are shown.
    if (VediSup[1]) GrafTria(window, 1);
    if (VediSup[0]) GrafTria(window, 0);
}

void GrafNumTria() {
    ForeColor(kMagentaColor);
    const ViewCull& cull = CurrentCull();
    // The font is measured once, before the loop, and the same reach serves both the index query
    // and the pixel test.
    const int64_t reach = TextReach();
    // The cull below: h + reach < left - reach and so on.
    const ViewCull::Reach far = cull.PixelReach(2 * reach, reach);
    std::vector<int32_t> ids;
    const bool indexed = far.active && TriangleCentresIn(BoxOf(far), ids);
    EachEntry(indexed, ids, 0, NumTriangoli, [&](int32_t i) {
        const TriangoloT& tr = Triangolo[i];
        // A cheap test in world coordinates that spares most distant centres the transform; the
        // pixel test below is the exact one.
        if (far.Beyond(tr.xc, tr.yc)) return;
        // TextOffView and realtovid2 from one transform of the centre.
        int64_t h, v;
        const bool placed = realtovid64(tr.xc, tr.yc, 0, h, v);
        if (cull.active && cull.OutsidePixels(h - reach, v, h + reach, v, int(reach))) return;
        const Point c = placed ? ClampedPixel(h, v) : Point{0, 0};
        // The number drawn is the index in the table, so it changes when OrdinaTria sorts again.
        MoveTo(c.h, c.v);
        // formatint(i, 1), without its string copies.
        unsigned char text[16];
        char* digits = reinterpret_cast<char*>(text + 1);
        // The first byte holds the length, as a Pascal string needs: 123 gives 3. Fifteen places
        // are enough for a 32-bit number.
        text[0] = uint8_t(std::to_chars(digits, digits + 15, i).ptr - digits);
        DrawString(text);
    });
    ForeColor(kBlackColor);
}

void vedicomeTria(int32_t t) {
    // Here t counts from 0, unlike in HatchSegments. The triangle's turning sense on the plan is
    // compared with that of its pixels, separately for each surface because the elevations differ.
    TriangoloT& tr = Triangolo[t];
    const int16_t saved = WindowCorrente;
    WindowCorrente = kAxonWindow;
    const bool plan = Destra(tr.v[0], tr.v[1], tr.v[2]);
    for (int16_t s = 0; s < 2; ++s) {
        Point p[3];
        for (int i = 0; i < 3; ++i) realtovid(int16_t(s + 1), *punto[tr.v[i]], p[i]);
        // Pixel v grows downward, so it is negated to give both turning tests an upward axis.
        const bool screen = Destra4(p[0].h, -p[0].v, p[1].h, -p[1].v, p[2].h, -p[2].v);
        tr.facing[s] = screen == plan ? 1 : 0;
    }
    WindowCorrente = saved;
}

namespace views {

void OrdinaTria() {
    ViewServiceCalls().push_back("OrdinaTria");
    const int16_t window = WindowCorrente;
    System().SetCursor(kClockCursor);
    {
        StatusText status(kStrOrderingTriangles);
        for (int32_t t = 0; t < NumTriangoli; ++t) {
            TriangoloT& tr = Triangolo[t];
            // Key and facing flags are stored in the record itself, so they move with it in the
            // sort.
            tr.lavoro = DepthKey(tr.xc, tr.yc);
            vedicomeTria(t);
        }
        // Each triangle before the first earlier one with a strictly lower
        // key: a stable sort by decreasing key.
        std::stable_sort(
            Triangolo, Triangolo + NumTriangoli,
            [](const TriangoloT& a, const TriangoloT& b) { return a.lavoro > b.lavoro; });
    }
    TablesChanged();  // the triangles were renumbered
    WindowCorrente = window;
    System().SetCursor(kArrowCursor);
}

}  // namespace views
