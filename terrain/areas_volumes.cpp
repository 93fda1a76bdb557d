/*
 * Measures a polygon and the part of the triangulated model that lies inside it. FaiArea or
 * CopiaSezione fills the shared vertex arrays and RisCalc.numVertici, then CalcoloArea reads them,
 * writes its results to RisCalc.registro and optionally reports them line by line. A triangle is
 * judged by InsideMeasuringPolygon at its three corners and at its centroid, with VertexTests
 * remembering the corner answers during one computation. Registers hold unconverted values; the
 * unit factors are applied only to the printed text.
 */
#include "terrain/areas_volumes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "terrain/settings.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/terrain_resources.h"
#include "terrain/view_services.h"

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }

PStr255 HyphenLine() {
    return PStr255(std::string(67, '-').c_str());
}

}  // namespace

bool InsideMeasuringPolygon(const double* xs, const double* ys, int32_t n, double px, double py,
                            bool vertexTolerance) {
    if (vertexTolerance)
        for (int32_t i = 1; i <= n; ++i)
            if (std::fabs(xs[i] - px) < 0.0001 && std::fabs(ys[i] - py) < 0.0001) return true;
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t j = i == n ? 1 : i + 1;
        // A side counts only when its ends fall on different sides of the ray, with an end on the
        // ray taken as below. A side from y 0 to 10 is crossed at py 0 but not at py 10, so two
        // sides meeting at a vertex are not both counted by mistake. Horizontal sides are skipped
        // too, which keeps the divisor below from being zero.
        if ((ys[i] > py) == (ys[j] > py)) continue;
        // For a side from (4, 0) to (8, 10) and py 5 the crossing is at x 6: it counts for px 3
        // but not for px 7.
        const double xc = (py - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]) + xs[i];
        if (xc > px) ++count;
    }
    return (count & 1) != 0;
}

namespace {

// The vertex tests of one computation, memoised per point number (a vertex
// test depends only on the point), with a bounding box outside which no point
// can be inside: beyond it by more than the vertex tolerance no vertex is
// near, no side is crossed above or right of the polygon, and every crossing
// side is crossed left of it, an even number of them.
class VertexTests {
public:
    // Needs at least one vertex, since the box starts inverted and infinite; CalcoloArea builds
    // the object only then. The polygon must not change during its life, because answers are kept.
    VertexTests() {
        const int32_t n = RisCalc.numVertici;
        for (int32_t i = 1; i <= n; ++i) {
            x0_ = std::min(x0_, xspezz[i]), x1_ = std::max(x1_, xspezz[i]);
            y0_ = std::min(y0_, yspezz[i]), y1_ = std::max(y1_, yspezz[i]);
        }
        // The margin exceeds the 0.0001 vertex tolerance and grows with the coordinates to cover
        // rounding: about 0.006 at 5,000,000.
        const double margin = 0.001 + 1e-9 * std::max({std::fabs(x0_), std::fabs(x1_), std::fabs(y0_),
                                                       std::fabs(y1_), 1.0});
        x0_ -= margin, x1_ += margin, y0_ -= margin, y1_ += margin;
        state_.assign(static_cast<size_t>(numpunti) + 1, 0);
    }
    bool Inside(int32_t p) {
        // 0 means not tested yet, 1 inside and -1 outside. The table has numpunti + 1 entries, so
        // point numbers index it directly.
        int8_t& s = state_[p];
        if (s == 0) {
            const double x = P(p).x, y = P(p).y;
            const bool in = !(x < x0_ || x > x1_ || y < y0_ || y > y1_) &&
                            InsideMeasuringPolygon(xspezz, yspezz, RisCalc.numVertici, x, y, true);
            s = in ? 1 : -1;
        }
        return s > 0;
    }

private:
    double x0_ = INFINITY, x1_ = -INFINITY, y0_ = INFINITY, y1_ = -INFINITY;
    std::vector<int8_t> state_;
};

bool TriangleInside(int32_t t, VertexTests* tests) {
    const TriangoloT& tr = Triangolo[t - 1];
    const int32_t n = RisCalc.numVertici;
    for (int k = 0; k < 3; ++k) {
        const int32_t v = tr.v[k];
        const bool in = tests ? tests->Inside(v)
                              : InsideMeasuringPolygon(xspezz, yspezz, n, P(v).x, P(v).y, true);
        if (!in) return false;
    }
    // Corners alone are not enough: in a concave polygon a triangle can have all three corners on
    // vertices and still fill a notch outside. The centroid gets no vertex tolerance.
    return InsideMeasuringPolygon(xspezz, yspezz, n, tr.xc, tr.yc, false);
}

}  // namespace

AreaPath gAreaPath = AreaPath::kIndexed;

bool TriangInArea(int32_t t) { return TriangleInside(t, nullptr); }

void FaiArea() {
    RisCalc.registro[kRegFirstElevation] = 0;
    RisCalc.registro[kRegLastElevation] = 0;
    RisCalc.numVertici = 0;
    // The drawing state is saved around the interactive tool and restored after the status text
    // has gone out of scope.
    SaveRecord state;
    SaveStato(state);
    {
        StatusText status(kStrMeasuringPolygon);
        DisArea();
    }
    RestoreStato(state);
    if (RisCalc.numVertici == 0) platform::SysBeep(30);
}

void CopiaSezione() {
    SezioneT& s = Puntosez[SezCorrente - 1];
    // The count is held within 0 to kMaxVerticiSez before it bounds the copy.
    const int16_t n = std::clamp<int16_t>(NumVerticiSez(s), 0, kMaxVerticiSez);
    RisCalc.numVertici = n;
    for (int16_t i = 1; i <= n; ++i) {
        xspezz[i] = s[i].x;
        yspezz[i] = s[i].y;
    }
    InvalWind(kPlanWindow);
}

void CalcoloArea(const std::function<void(PStr255 const&)>& sink) {
    double* r = RisCalc.registro;
    const int32_t n = RisCalc.numVertici;
    r[kRegArea] = r[kRegPerimeter] = r[kRegLength] = 0;
    // Slot 0 receives the last vertex, so the loop's first side, from 0 to 1, is the closing one
    // and no special case is needed at the end.
    xspezz[0] = xspezz[n];
    yspezz[0] = yspezz[n];
    // Working relative to vertex 1 keeps the products small, so large survey coordinates lose less
    // precision in the area sum.
    const double x1 = xspezz[1], y1 = yspezz[1];
    for (int32_t i = 0; i < n; ++i) {
        const double xa = xspezz[i] - x1, ya = yspezz[i] - y1;
        const double xb = xspezz[i + 1] - x1, yb = yspezz[i + 1] - y1;
        // Signed cross products: a 10 by 10 square adds 50 + 50 = 100 counterclockwise and -100
        // clockwise. The sign is dropped after the loop.
        r[kRegArea] += (xa * yb - xb * ya) / 2;
        r[kRegPerimeter] += std::sqrt((xb - xa) * (xb - xa) + (yb - ya) * (yb - ya));
    }
    r[kRegDeltaX] = xspezz[n] - xspezz[1];
    r[kRegDeltaY] = yspezz[n] - yspezz[1];
    r[kRegDeltaZ] = r[kRegLastElevation] - r[kRegFirstElevation];
    const double zero = 0.0;
    cartpolar(zero, zero, r[kRegDeltaX], r[kRegDeltaY], r[kRegDistance], r[kRegBearing]);
    // The perimeter includes the closing side, which is the distance between the first and last
    // vertices. Taking it off leaves the length of the open path: 40 - 10 = 30 for that square, so
    // a rise of 1.5 gives a slope of 5 percent.
    r[kRegLength] = r[kRegPerimeter] - r[kRegDistance];
    r[kRegArea] = std::fabs(r[kRegArea]);
    r[kRegSlope] = r[kRegDeltaZ] / r[kRegLength] * 100;
    // The enumerators are used as a numeric range, so reordering them changes which registers are
    // cleared.
    for (int k = kRegCutVolume; k <= kRegSurfaceArea; ++k) r[k] = 0;

    // A sink takes precedence: the data window is then neither written nor scrolled, even when it
    // is open.
    const bool window = !sink && !nowindow[kDataWindow];
    const bool report = window || sink;
    const auto writeln = [&](PStr255 const& s) {
        if (sink)
            sink(s);
        else
            writelnvid(s);
    };
    const UnitaT &ua = UnitaMCorrente.area, &uv = UnitaMCorrente.volume;
    if (report) {
        platform::System().SetCursor(platform::kClockCursor);
        if (window) homevid(kDataWindow);
        writeln(HyphenLine());
        writeln(platform::GetIndString(kStrTexts, kStrTrianglesInPolygon));
        writeln(HyphenLine());
        writeln(platform::GetIndString(kStrTexts, kStrVolumesHeader));
        writeln(HyphenLine());
    }
    const bool s1 = VediSup[0] != 0, s2 = VediSup[1] != 0;
    std::unique_ptr<VertexTests> tests;
    if (gAreaPath == AreaPath::kIndexed && n >= 1) tests = std::make_unique<VertexTests>();
    for (int32_t k = 0; k < NumTriangoli; ++k) {
        const TriangoloT& tr = Triangolo[k];
        const puntotNew &A = P(tr.v[0]), &B = P(tr.v[1]), &C = P(tr.v[2]);
        // Signed trapezoids under the three sides; the absolute value makes the winding
        // irrelevant. Corners (0, 0), (4, 0), (0, 3) give |0 - 6 + 0| = 6.
        const double a = std::fabs((B.x - A.x) * (B.y - A.y) / 2 +
                                   ((C.y - A.y) + (B.y - A.y)) * (C.x - B.x) / 2 +
                                   (A.x - C.x) * (C.y - A.y) / 2);
        double Vs[2];
        for (int s = 0; s < 2; ++s) {
            const float sum = A.z[s] + B.z[s] + C.z[s];
            // A prism: the area times the mean height above ZrifGlob. Area 6 with elevations 10,
            // 11 and 12 over a reference of 10 gives (33 - 30) * 6 / 3 = 6. In the difference of
            // two surfaces the reference cancels out.
            Vs[s] = (double(sum) - 3 * ZrifGlob) * a / 3;
        }
        // With no surface shown there is no volume (0, not a stale value).
        const double V = s1 && s2 ? Vs[0] - Vs[1] : s1 ? Vs[0] : s2 ? Vs[1] : 0.0;
        // Added before the inside test, so this register covers the whole model and not just the
        // polygon.
        r[kRegModelVolume] += V;
        if (!TriangleInside(k + 1, tests.get())) continue;
        r[kRegPlanArea] += a;
        if (s1 || s2) {
            const float phi = s1 && s2 ? tr.pend[0] - tr.pend[1] : s1 ? tr.pend[0] : tr.pend[1];
            r[kRegSurfaceArea] += a / std::cos(double(phi));  // the difference in float, the cosine in double
        }
        // Cut volumes keep their negative sign, which is why the balance below is a sum: fill 120
        // and cut -50 give 70.
        if (V > 0)
            r[kRegFillVolume] += V;
        else
            r[kRegCutVolume] += V;
        if (report) {
            PStr255 line = ConCat5(formatint(k, 6), formatint(tr.v[0], 7), formatint(tr.v[1], 6),
                                   formatint(tr.v[2], 6), formatreal(a / ua.fattore, 15, ua.decimali));
            // The wider field moves positive volumes into a second column, apart from the zero and
            // negative ones.
            line = ConCat2(line, formatreal(V / uv.fattore, V > 0 ? 26 : 13, uv.decimali));
            writeln(line);
        }
    }
    if (report) {
        writeln(HyphenLine());
        writeln(ConCat4(platform::GetIndString(kStrTexts, kStrVolumeTotals), formatreal(r[kRegPlanArea] / ua.fattore, 13, ua.decimali),
                        formatreal(r[kRegCutVolume] / uv.fattore, 13, uv.decimali),
                        formatreal(r[kRegFillVolume] / uv.fattore, 13, uv.decimali)));
        writeln(HyphenLine());
        writeln(ConCat2(platform::GetIndString(kStrTexts, kStrVolumeBalance),
                        formatreal((r[kRegFillVolume] + r[kRegCutVolume]) / uv.fattore, 13, uv.decimali)));
        writeln(ConCat2(platform::GetIndString(kStrTexts, kStrWholeModelVolume), formatreal(r[kRegModelVolume] / uv.fattore, 13, uv.decimali)));
        writeln(ConCat2(platform::GetIndString(kStrTexts, kStrSurfaceArea), formatreal(r[kRegSurfaceArea] / ua.fattore, 13, ua.decimali)));
    }
    if (window) {
        SetScrollMax(kDataWindow, true, yvideo);
        SetScrollMax(kDataWindow, false, 300);
        DrawDatiCorr();
        invalfinestre();
    }
    platform::System().SetCursor(platform::kArrowCursor);
}
