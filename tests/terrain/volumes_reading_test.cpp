// Areas, volumes and profiles on small models worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "params/section_settings.h"
#include "params/units.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "terrain/areas_volumes.h"
#include "terrain/profiles.h"
#include "terrain/terrain_resources.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

double* R() { return RisCalc.registro; }

// The edges given; apexes, triangles, centroids and slopes from the check.
void Edges(std::initializer_list<std::pair<int32_t, int32_t>> edges) {
    for (auto [a, b] : edges) Segm[numsegm++] = SegmentoT{a, b, 0, 0};
    segmfissi = 0;
    ControTria();
}

// A 10 m square pyramid 3 m high: base 1..4 at 0, apex 5 at (5, 5).
void Pyramid() {
    AddPoint(0, 0, 0, 0);
    AddPoint(10, 0, 0, 0);
    AddPoint(10, 10, 0, 0);
    AddPoint(0, 10, 0, 0);
    AddPoint(5, 5, 3, 0);
    Edges({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 5}});
}

// The square 0..10 split by the diagonal 1-3, surface 1 the plane z = x - 5
// (crossing 0 along x = 5), surface 2 as given.
void TiltedSquare(float z2West, float z2East) {
    AddPoint(0, 0, -5, z2West);
    AddPoint(10, 0, 5, z2East);
    AddPoint(10, 10, 5, z2East);
    AddPoint(0, 10, -5, z2West);
    Edges({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
}

constexpr std::initializer_list<std::pair<double, double>> kAround = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}};

class VolumesReading : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Intorno = 50;
        UnitaDefaults(UnitaMCorrente);
        RisCalc = RisultatiCalcT();
        ZrifGlob = 0;
        VediSup[0] = 1, VediSup[1] = 0;
        nowindow[kDataWindow] = 1;
    }
};

// ---- The measuring polygon ----

TEST_F(VolumesReading, RightTriangleOpenPolylineChordAndSlope) {
    // Vertices (0,0), (4,0), (4,3): area 6, closed perimeter 12, chord 5,
    // open length 7; elevations 2 and 5 at the ends give 3 m over 7 m.
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        if (clockwise)
            SetMeasuringPolygon({{0, 0}, {0, 3}, {4, 3}});
        else
            SetMeasuringPolygon({{0, 0}, {4, 0}, {4, 3}});
        R()[kRegFirstElevation] = 2;
        R()[kRegLastElevation] = 5;
        CalcoloArea();
        EXPECT_DOUBLE_EQ(R()[kRegArea], 6);
        EXPECT_DOUBLE_EQ(R()[kRegPerimeter], 12);
        EXPECT_DOUBLE_EQ(R()[kRegDistance], 5);
        EXPECT_DOUBLE_EQ(R()[kRegLength], 7);
        EXPECT_DOUBLE_EQ(R()[kRegDeltaX], 4);
        EXPECT_DOUBLE_EQ(R()[kRegDeltaY], 3);
        EXPECT_DOUBLE_EQ(R()[kRegDeltaZ], 3);
        EXPECT_NEAR(R()[kRegSlope], 300.0 / 7, 1e-12);
        double d = 0, bearing = 0;
        cartpolar(0, 0, 4, 3, d, bearing);
        EXPECT_DOUBLE_EQ(R()[kRegBearing], bearing);
        EXPECT_DOUBLE_EQ(xspezz[0], 4);  // entry 0 closes the polygon
        EXPECT_DOUBLE_EQ(yspezz[0], 3);
    }
}

TEST_F(VolumesReading, PolygonFarFromTheOriginKeepsItsArea) {
    // Relative coordinates keep the digits of a 1 m square at 4.5e6.
    SetMeasuringPolygon({{4512345.25, 5012345.5}, {4512346.25, 5012345.5}, {4512346.25, 5012346.5}, {4512345.25, 5012346.5}});
    CalcoloArea();
    EXPECT_DOUBLE_EQ(R()[kRegArea], 1);
    EXPECT_DOUBLE_EQ(R()[kRegPerimeter], 4);
    EXPECT_DOUBLE_EQ(R()[kRegLength], 3);
}

TEST_F(VolumesReading, OneVertexGivesAZeroOpenLengthAndNoFiniteSlope) {
    SetMeasuringPolygon({{3, 4}});
    CalcoloArea();
    EXPECT_DOUBLE_EQ(R()[kRegArea], 0);
    EXPECT_DOUBLE_EQ(R()[kRegPerimeter], 0);
    EXPECT_DOUBLE_EQ(R()[kRegLength], 0);
    EXPECT_FALSE(std::isfinite(R()[kRegSlope]));
}

// ---- Volumes and surface areas ----

TEST_F(VolumesReading, PyramidPrismVolumesAgainstTheReferenceLevel) {
    Pyramid();
    ASSERT_EQ(NumTriangoli, 4);
    SetMeasuringPolygon(kAround);
    // Each face: 25 m2 and one vertex 3 m up: (0 + 0 + 3 - 3 Zrif) x 25 / 3.
    struct Case {
        double zrif, fill, cut;
    };
    for (const Case& c : {Case{0, 100, 0}, Case{1, 0, 0}, Case{2, 0, -100}, Case{-1, 200, 0}}) {
        SCOPED_TRACE("ZrifGlob " + std::to_string(c.zrif));
        ZrifGlob = c.zrif;
        CalcoloArea();
        EXPECT_NEAR(R()[kRegFillVolume], c.fill, 1e-9);
        EXPECT_NEAR(R()[kRegCutVolume], c.cut, 1e-9);
        EXPECT_NEAR(R()[kRegModelVolume], c.fill + c.cut, 1e-9);
        EXPECT_DOUBLE_EQ(R()[kRegPlanArea], 100);
        // Faces slope 3 in 5: each 25 / cos(atan(3/5)) = 5 sqrt(34).
        EXPECT_NEAR(R()[kRegSurfaceArea], 20 * std::sqrt(34.0), 1e-4);
    }
}

TEST_F(VolumesReading, TiltedPlaneCrossingTheReferenceGivesCutAndFill) {
    // Triangle (1,2,3): sum 5, V = 5 x 50 / 3; triangle (3,4,1): sum -5.
    TiltedSquare(0, 0);
    ASSERT_EQ(NumTriangoli, 2);
    SetMeasuringPolygon(kAround);
    CalcoloArea();
    EXPECT_NEAR(R()[kRegFillVolume], 250.0 / 3, 1e-9);
    EXPECT_NEAR(R()[kRegCutVolume], -250.0 / 3, 1e-9);
    EXPECT_NEAR(R()[kRegModelVolume], 0, 1e-9);
    EXPECT_DOUBLE_EQ(R()[kRegPlanArea], 100);
    EXPECT_NEAR(R()[kRegSurfaceArea], 100 * std::sqrt(2.0), 1e-4);  // 45 degrees
}

TEST_F(VolumesReading, WhichSurfacesAreShownDecidesTheVolume) {
    // Surface 1: z = x - 5; surface 2: 1 on the west side, 3 on the east.
    // Triangle (1,2,3): sums 5 and 7; triangle (1,3,4): sums -5 and 5.
    TiltedSquare(1, 3);
    SetMeasuringPolygon(kAround);
    struct Case {
        const char* name;
        uint8_t s1, s2;
        double zrif, fill, cut;
    };
    const double k = 50.0 / 3;
    for (const Case& c : {
             Case{"surface 1", 1, 0, 0, 5 * k, -5 * k},
             Case{"surface 2", 0, 1, 0, 12 * k, 0},
             Case{"surface 2 against 2 m", 0, 1, 2, 1 * k, -1 * k},
             Case{"between, reference cancels", 1, 1, 7, 0, -12 * k},
         }) {
        SCOPED_TRACE(c.name);
        VediSup[0] = c.s1, VediSup[1] = c.s2;
        ZrifGlob = c.zrif;
        CalcoloArea();
        EXPECT_NEAR(R()[kRegFillVolume], c.fill, 1e-9);
        EXPECT_NEAR(R()[kRegCutVolume], c.cut, 1e-9);
        EXPECT_NEAR(R()[kRegModelVolume], c.fill + c.cut, 1e-9);
        EXPECT_DOUBLE_EQ(R()[kRegPlanArea], 100);
    }
}

TEST_F(VolumesReading, SurfaceAreaBetweenTwoSurfacesUsesTheDifferenceOfTheSlopes) {
    // Both surfaces shown: the angle is slope 1 less slope 2. Two parallel
    // planes thus give the plan area; a flat surface 2 gives surface 1's.
    struct Case {
        const char* name;
        float w2, e2;
        double surface, fill, cut;
    };
    const double v = 250.0 / 3;
    for (const Case& c : {Case{"parallel, 1 m apart", -6, 4, 100, 100, 0},
                          Case{"flat surface 2", 0, 0, 100 * std::sqrt(2.0), v, -v}}) {
        SCOPED_TRACE(c.name);
        ResetAll();
        Intorno = 50;
        TiltedSquare(c.w2, c.e2);
        VediSup[0] = VediSup[1] = 1;
        SetMeasuringPolygon(kAround);
        CalcoloArea();
        EXPECT_NEAR(R()[kRegSurfaceArea], c.surface, 1e-4);
        EXPECT_NEAR(R()[kRegFillVolume], c.fill, 1e-6);
        EXPECT_NEAR(R()[kRegCutVolume], c.cut, 1e-6);
    }
}

TEST_F(VolumesReading, NoSurfaceShownAddsNoVolumeAndNoSurfaceArea) {
    TiltedSquare(0, 0);
    VediSup[0] = VediSup[1] = 0;
    SetMeasuringPolygon(kAround);
    CalcoloArea();
    EXPECT_DOUBLE_EQ(R()[kRegCutVolume], 0);
    EXPECT_DOUBLE_EQ(R()[kRegFillVolume], 0);
    EXPECT_DOUBLE_EQ(R()[kRegModelVolume], 0);
    EXPECT_DOUBLE_EQ(R()[kRegPlanArea], 100);
    EXPECT_DOUBLE_EQ(R()[kRegSurfaceArea], 0);
}

TEST_F(VolumesReading, PolygonCuttingTheModelTakesOnlyTrianglesWhollyInside) {
    TiltedSquare(0, 0);
    struct Case {
        const char* name;
        std::initializer_list<std::pair<double, double>> polygon;
        double plan, fill, cut;
    };
    const double v = 250.0 / 3;
    for (const Case& c : {
             // Holds 1, 2, 3 but not 4 (its west side runs from (5,11) to (-1,-1)).
             Case{"one triangle", {{-1, -1}, {11, -1}, {11, 11}, {5, 11}}, 50, v, 0},
             // Holds 1 and 2 only: two vertices in, one out, is out.
             Case{"south strip", {{-1, -1}, {11, -1}, {11, 5}, {-1, 5}}, 0, 0, 0},
             // Vertices on the survey points 1, 2, 3, 4 and a notch to (5,5):
             // every vertex is within 0.0001 of a polygon vertex, but the
             // centroid of (1,3,4), (3.33, 6.67), lies in the notch.
             Case{"notched", {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, 50, v, 0},
         }) {
        SCOPED_TRACE(c.name);
        int16_t n = 0;
        for (auto [x, y] : c.polygon) ++n, xspezz[n] = x, yspezz[n] = y;
        RisCalc.numVertici = n;
        CalcoloArea();
        EXPECT_DOUBLE_EQ(R()[kRegPlanArea], c.plan);
        EXPECT_NEAR(R()[kRegFillVolume], c.fill, 1e-9);
        EXPECT_NEAR(R()[kRegCutVolume], c.cut, 1e-9);
        EXPECT_NEAR(R()[kRegModelVolume], 0, 1e-9);  // the whole model, inside or not
    }
}

TEST_F(VolumesReading, InsideTestOnATableOfPoints) {
    // A diamond and an L-shaped polygon; points on the ray through vertices.
    const double dx[] = {0, 0, 1, 0, -1}, dy[] = {0, 0, 1, 2, 1};
    const double lx[] = {0, 0, 4, 4, 2, 2, 0}, ly[] = {0, 0, 0, 2, 2, 4, 4};
    struct Case {
        const char* name;
        const double *xs, *ys;
        int32_t n;
        double x, y;
        bool inside;
    };
    for (const Case& c : {
             Case{"diamond centre", dx, dy, 4, 0, 1, true},
             Case{"diamond, left of its lowest vertex", dx, dy, 4, -5, 0, false},
             Case{"diamond, left of its top vertex", dx, dy, 4, -5, 2, false},
             Case{"diamond, left of a side vertex", dx, dy, 4, -5, 1, false},
             Case{"diamond, right of everything", dx, dy, 4, 5, 1, false},
             Case{"diamond vertex, tolerance", dx, dy, 4, 1.00009, 0.99991, true},
             Case{"L, inner corner row", lx, ly, 6, 1, 2, true},
             Case{"L, notch", lx, ly, 6, 3, 3, false},
             Case{"L, arm", lx, ly, 6, 3, 1, true},
             Case{"L, left of the inner corner", lx, ly, 6, -1, 2, false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsideMeasuringPolygon(c.xs, c.ys, c.n, c.x, c.y, true), c.inside);
    }
}

// The crossing count as written, with the last-crossing rule.
bool InsideAsWritten(const double* xs, const double* ys, int32_t n, double px, double py) {
    for (int32_t i = 1; i <= n; ++i)
        if (std::fabs(xs[i] - px) < 0.0001 && std::fabs(ys[i] - py) < 0.0001) return true;
    int32_t count = 0;
    double last = 1e100;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t j = i == n ? 1 : i + 1;
        if (py < std::min(ys[i], ys[j]) || py > std::max(ys[i], ys[j]) || px > std::max(xs[i], xs[j])) continue;
        const double xc = (py - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]) + xs[i];
        if (xc > px && std::fabs(xc - last) > 1e-6) ++count;
        last = xc;
    }
    return count % 2 == 1;
}

TEST_F(VolumesReading, InsideTestAgreesWithTheWrittenCountAwayFromVertexRows) {
    // Random star polygons and points at random heights: no point shares a
    // y with a polygon vertex, where the written rule miscounts.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    double xs[40], ys[40];
    int32_t disagree = 0;
    for (int round = 0; round < 200; ++round) {
        const int32_t n = 3 + int32_t(u(rng) * 30);
        for (int32_t i = 1; i <= n; ++i) {
            const double a = 2 * M_PI * (i + 0.8 * u(rng)) / n, r = 1 + 9 * u(rng);
            xs[i] = 100 + r * std::cos(a);
            ys[i] = 200 + r * std::sin(a);
        }
        for (int k = 0; k < 200; ++k) {
            const double px = 88 + 24 * u(rng), py = 188 + 24 * u(rng);
            disagree += InsideMeasuringPolygon(xs, ys, n, px, py, true) != InsideAsWritten(xs, ys, n, px, py);
        }
    }
    EXPECT_EQ(disagree, 0);
}

// ---- The report ----

std::string Fmt(double v, int16_t width, int16_t decimals) {
    const PStr255 s = formatreal(v, width, decimals);
    return std::string(s.Chars(), s.Lengthp());
}
std::string Int(int32_t v, int16_t width) {
    const PStr255 s = formatint(v, width);
    return std::string(s.Chars(), s.Lengthp());
}
std::string Str(int16_t i) { return platform::ToUtf8(platform::GetIndString(129, i)); }

TEST_F(VolumesReading, ReportLinesAndTotalsInTheCurrentUnits) {
    TiltedSquare(0, 0);
    SetMeasuringPolygon(kAround);
    // Areas in ares (100 m2, 3 decimals), volumes in litres-like 0.001 m3
    // with 0 decimals: only the factors and decimals of the units matter.
    UnitaMCorrente.area.fattore = 100;
    UnitaMCorrente.area.decimali = 3;
    UnitaMCorrente.volume.fattore = 0.001;
    UnitaMCorrente.volume.decimali = 0;
    nowindow[kDataWindow] = 0;
    ShellRecorder().dataText.clear();
    CalcoloArea();
    const auto& text = ShellRecorder().dataText;
    const std::string hyphens(67, '-');
    ASSERT_EQ(text.size(), 5u + 2 + 6);
    EXPECT_EQ(text[0], hyphens);
    EXPECT_EQ(text[1], Str(30));
    EXPECT_EQ(text[2], hyphens);
    EXPECT_EQ(text[3], Str(31));
    EXPECT_EQ(text[4], hyphens);
    // Triangle list order: find which line is which by its vertices.
    const double v = 250.0 / 3 / 0.001;
    for (int32_t k = 0; k < 2; ++k) {
        const TriangoloT& t = Triangolo[k];
        const bool fill = t.v[0] == 2 || t.v[1] == 2 || t.v[2] == 2;
        const std::string want = Int(k, 6) + Int(t.v[0], 7) + Int(t.v[1], 6) + Int(t.v[2], 6) + Fmt(0.5, 15, 3) +
                                 (fill ? Fmt(v, 26, 0) : Fmt(-v, 13, 0));
        EXPECT_EQ(text[5 + k], want);
    }
    EXPECT_EQ(text[7], hyphens);
    EXPECT_EQ(text[8], Str(140) + Fmt(1, 13, 3) + Fmt(-v, 13, 0) + Fmt(v, 13, 0));
    EXPECT_EQ(text[9], hyphens);
    EXPECT_EQ(text[10], Str(32) + Fmt(0, 13, 0));
    EXPECT_EQ(text[11], Str(33) + Fmt(0, 13, 0));
    EXPECT_EQ(text[12], Str(146) + Fmt(std::sqrt(2.0), 13, 3));
}

TEST_F(VolumesReading, AZeroVolumeStandsInTheNegativeColumn) {
    Pyramid();
    ZrifGlob = 1;  // every face's prism is 0
    SetMeasuringPolygon(kAround);
    nowindow[kDataWindow] = 0;
    ShellRecorder().dataText.clear();
    CalcoloArea();
    const auto& text = ShellRecorder().dataText;
    ASSERT_EQ(text.size(), 5u + 4 + 6);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(text[5 + k].size(), 6u + 7 + 6 + 6 + 15 + 13) << text[5 + k];
}

TEST_F(VolumesReading, ClosedDataWindowGetsNoReport) {
    TiltedSquare(0, 0);
    SetMeasuringPolygon(kAround);
    ShellRecorder().dataText.clear();
    CalcoloArea();
    EXPECT_TRUE(ShellRecorder().dataText.empty());
    EXPECT_NEAR(R()[kRegFillVolume], 250.0 / 3, 1e-9);
}

// ---- Profiles across two triangles ----

class ProfileReading : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll(4000);
        RisolSez = 0.2;
        Zrifsez = 0;
    }

    static void Section(int16_t n, std::vector<std::pair<double, double>> v) {
        SezioneT& s = Puntosez[n - 1];
        NumVerticiSez(s) = int16_t(v.size());
        for (size_t i = 0; i < v.size(); ++i) s[i + 1] = PuntoSezT{v[i].first, v[i].second};
    }
    static std::vector<PuntoProfiloT> Records() { return {PuntaPolSez, PolSez}; }
    static void Edge(int32_t a, int32_t b) { Segm[numsegm++] = SegmentoT{a, b, 0, 0}; }
    // The square 0..10, diagonal 1-3; surface 1 z = x, surface 2 at 5.
    static void Square() {
        AddPoint(0, 0, 0, 5);
        AddPoint(10, 0, 10, 5);
        AddPoint(10, 10, 10, 5);
        AddPoint(0, 10, 0, 5);
        Edge(1, 2);
        Edge(2, 3);
        Edge(3, 4);
        Edge(4, 1);
        Edge(1, 3);
    }
};

TEST_F(ProfileReading, SectionAcrossTwoTrianglesOnBothPaths) {
    // y = 2 from x = -2 to 12: crossings at x = 0 (dist 2, z1 0), the
    // diagonal at x = 2 (dist 4, z1 2), x = 10 (dist 12, z1 10); z2 5.
    // Against Zrifsez 1: h1 -1, 1, 9; h2 4, 4, 4.
    Square();
    Section(1, {{-2, 2}, {12, 2}});
    Zrifsez = 1;
    struct Want {
        float d, z1, z2, a1, a2, p1, p2;
    };
    const Want want[] = {{2, 0, 5, 0, 0, 0, 0}, {4, 2, 5, 0, 8, 100, 0}, {12, 10, 5, 40, 40, 100, 0}};
    for (ProfilePath path : {ProfilePath::kPlainRule, ProfilePath::kIndexed}) {
        SCOPED_TRACE(path == ProfilePath::kPlainRule ? "plain" : "indexed");
        const test_state::ScopedSwitch usePath(gProfilePath, path);
        CalcSez(1);
        const auto got = Records();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(NumRecSez, 2);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            EXPECT_NEAR(got[i].dist, want[i].d, 1e-5);
            EXPECT_NEAR(got[i].z[0], want[i].z1, 1e-5);
            EXPECT_NEAR(got[i].z[1], want[i].z2, 1e-5);
            EXPECT_NEAR(got[i].area[0], want[i].a1, 1e-4);
            EXPECT_NEAR(got[i].area[1], want[i].a2, 1e-4);
            EXPECT_NEAR(got[i].pend[0], want[i].p1, 1e-3);
            EXPECT_NEAR(got[i].pend[1], want[i].p2, 1e-3);
        }
        EXPECT_NEAR(AreaSez[0], 40, 1e-4);
        EXPECT_NEAR(AreaSez[1], 40, 1e-4);
    }
}

TEST_F(ProfileReading, BentSectionThroughASurveyPoint) {
    // Leg 1 from (-2, 2) to point 2 at (10, 0), leg 2 on along y = 0 to
    // (12, 0). Leg 1 crosses 4-1 at t = 1/6 (z1 0), the diagonal at t = 2/7
    // (z1 = x = 10/7) and ends on point 2 (z1 10), where edge 1-2 touches it
    // first; leg 2 runs along 1-2 (no crossing) and ends on no point.
    Square();
    Section(1, {{-2, 2}, {10, 0}, {12, 0}});
    const double l1 = std::hypot(12.0, 2.0);
    for (ProfilePath path : {ProfilePath::kPlainRule, ProfilePath::kIndexed}) {
        const test_state::ScopedSwitch usePath(gProfilePath, path);
        CalcSez(1);
        const auto got = Records();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_NEAR(got[0].dist, l1 / 6, 1e-5);
        EXPECT_NEAR(got[0].z[0], 0, 1e-5);
        EXPECT_NEAR(got[1].dist, l1 * 2 / 7, 1e-5);
        EXPECT_NEAR(got[1].z[0], 10.0 / 7, 1e-5);
        EXPECT_NEAR(got[2].dist, l1, 1e-4);
        EXPECT_NEAR(got[2].z[0], 10, 1e-4);
        EXPECT_NEAR(got[2].z[1], 5, 1e-5);
        EXPECT_NEAR(got[2].pend[0], (10 - 10.0 / 7) / (l1 * 5 / 7) * 100, 1e-2);
    }
}

TEST_F(ProfileReading, ResolutionKeepsTheEarlierInsertedRecord) {
    // Two vertical edges at x = 5.1 (first in the table) and x = 5; the
    // section y = 0 from x = 0 to 10.
    AddPoint(5.1, -1, 1, 1);
    AddPoint(5.1, 1, 1, 1);
    AddPoint(5, -1, 2, 2);
    AddPoint(5, 1, 2, 2);
    Edge(1, 2);
    Edge(3, 4);
    Section(1, {{0, 0}, {10, 0}});
    struct Case {
        double resolution;
        std::vector<float> dists, z1;
    };
    for (const Case& c : {Case{0.2, {5.1f}, {1}}, // 5.1f - 5.0f is just below 0.1 in float32.
                          Case{0.1, {5.1f}, {1}}, Case{0.0999, {5.0f, 5.1f}, {2, 1}},
                          Case{0.05, {5.0f, 5.1f}, {2, 1}}}) {
        SCOPED_TRACE("RisolSez " + std::to_string(c.resolution));
        RisolSez = c.resolution;
        for (ProfilePath path : {ProfilePath::kPlainRule, ProfilePath::kIndexed}) {
            const test_state::ScopedSwitch usePath(gProfilePath, path);
            CalcSez(1);
            const auto got = Records();
            ASSERT_EQ(got.size(), c.dists.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i].dist, c.dists[i], 1e-5);
                EXPECT_EQ(got[i].z[0], c.z1[i]);
            }
        }
    }
}

TEST_F(ProfileReading, EqualDistancesAreKeptOnlyWithAZeroResolution) {
    // The section y = 5 passes through point 5 at (5, 5), where both edges
    // 1-5 and 5-2 end: two crossings at the same distance.
    AddPoint(0, 0, 0, 0);
    AddPoint(10, 10, 10, 0);
    AddPoint(0, 10, 0, 0);
    AddPoint(10, 0, 0, 0);
    AddPoint(5, 5, 7, 0);
    Edge(1, 5);
    Edge(5, 2);
    Section(1, {{0, 5}, {10, 5}});
    RisolSez = 0.2;
    CalcSez(1);
    EXPECT_EQ(Records().size(), 1u);
    RisolSez = 0;
    CalcSez(1);
    const auto got = Records();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].dist, got[1].dist);
    EXPECT_EQ(got[1].pend[0], 0.0f);  // no run: slope 0
    EXPECT_EQ(got[1].area[0], got[0].area[0]);
}

TEST_F(ProfileReading, ProfileBelowTheReferenceHasFallingNegativeAreas) {
    Square();
    Section(1, {{-2, 2}, {12, 2}});
    Zrifsez = 20;
    CalcSez(1);
    const auto got = Records();
    ASSERT_EQ(got.size(), 3u);
    // Surface 2 at 5: h = -15 over 2 m then 8 m.
    EXPECT_NEAR(got[1].area[1], -30, 1e-4);
    EXPECT_NEAR(got[2].area[1], -150, 1e-4);
    EXPECT_NEAR(AreaSez[1], -150, 1e-4);
}

}  // namespace
