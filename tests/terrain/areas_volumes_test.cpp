/*
 * Checks the areas, volumes and inside rule of a measuring polygon against figures worked by hand,
 * sums made from the model, and a second calculation path. A typical test triangulates points,
 * lays the polygon over them, calls CalcoloArea and reads the registers through R(). Input and
 * output both pass through globals, so the fixture resets them first, and the shown surfaces and
 * the reference level must be set before the call. Tests of the printed report read the recorded
 * data lines instead.
 */
#include "terrain/areas_volumes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "params/units.h"
#include "terrain/terrain_resources.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

double* R() { return RisCalc.registro; }

// A grid of (cells + 1)^2 points over [0, size]^2 with the elevations given,
// triangulated.
void GridModel(int cells, double size, std::function<float(double, double)> z1,
               std::function<float(double, double)> z2) {
    // Three cell widths, for example 15 for 4 cells over 20 m, so it exceeds the longest side in a
    // cell, the diagonal of 7.07 m, at any grid size.
    Intorno = 3 * size / cells;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const double x = size * i / cells, y = size * j / cells;
            // C++ leaves open which of the two elevation arguments is evaluated first, so
            // functions sharing one random generator must not be relied on for particular heights.
            AddPoint(x, y, z1(x, y), z2(x, y));
        }
    Triangulate(TriangulationPath::kIndexed);
}

class AreasVolumes : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        UnitaDefaults(UnitaMCorrente);
        RisCalc = RisultatiCalcT();
        ZrifGlob = 0;
        VediSup[0] = 1, VediSup[1] = 0;
    }
};

TEST_F(AreasVolumes, TenMetreSquareOverAFlatModel) {
    GridModel(4, 20, [](double, double) { return 5.0f; }, [](double, double) { return 0.0f; });
    SetMeasuringPolygon({{2.5, 2.5}, {12.5, 2.5}, {12.5, 12.5}, {2.5, 12.5}});
    CalcoloArea();
    EXPECT_DOUBLE_EQ(R()[kRegArea], 100);
    EXPECT_DOUBLE_EQ(R()[kRegPerimeter], 40);
    // The length omits the closing side, 40 - 10 = 30, and the deltas run from the first vertex
    // (2.5, 2.5) to the last (2.5, 12.5).
    EXPECT_DOUBLE_EQ(R()[kRegLength], 30);
    EXPECT_DOUBLE_EQ(R()[kRegDeltaX], 0);
    EXPECT_DOUBLE_EQ(R()[kRegDeltaY], 10);
    EXPECT_DOUBLE_EQ(R()[kRegDistance], 10);
    EXPECT_NEAR(R()[kRegBearing], M_PI / 2, 1e-12);  // towards +y, bearing from north (x)
    EXPECT_DOUBLE_EQ(R()[kRegPlanArea], 25);           // the two triangles of the cell (5..10)^2
    EXPECT_DOUBLE_EQ(R()[kRegFillVolume], 5 * R()[kRegPlanArea]);
    EXPECT_DOUBLE_EQ(R()[kRegCutVolume], 0);
    EXPECT_DOUBLE_EQ(R()[kRegSurfaceArea], R()[kRegPlanArea]);
    EXPECT_DOUBLE_EQ(R()[kRegModelVolume], 5 * 400.0);  // the whole model
}

// A block 3 m high over a 10 m square against a ground at 0, computed by hand.
TEST_F(AreasVolumes, VolumeOfABlockBetweenTwoSurfacesAndAgainstAReferenceLevel) {
    GridModel(5, 10, [](double, double) { return 3.0f; }, [](double, double) { return 0.0f; });
    // One metre wider than the model on each side, so no grid point lies on the border: the
    // polygon measures 12 x 12 = 144 while the triangles cover 100.
    SetMeasuringPolygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    struct Case {
        const char* name;
        uint8_t s1, s2;
        double zrif, fill, cut, surface;
    };
    // One shown surface is measured against zrif, two against each other as surface 1 minus
    // surface 2: 3 m over 100 m2 gives 300, while surface 1 against level 4 gives -100.
    const Case cases[] = {
        {"surface 1 above 0", 1, 0, 0, 300, 0, 100},
        {"surface 1 above 1", 1, 0, 1, 200, 0, 100},
        {"surface 1 below 4", 1, 0, 4, 0, -100, 100},
        {"between the surfaces", 1, 1, 0, 300, 0, 100},
        {"surface 2 above 0", 0, 1, 0, 0, 0, 100},
        {"surface 2 above -2", 0, 1, -2, 200, 0, 100},
        {"no surface shown", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VediSup[0] = c.s1, VediSup[1] = c.s2;
        ZrifGlob = c.zrif;
        CalcoloArea();
        EXPECT_NEAR(R()[kRegFillVolume], c.fill, 1e-9) << c.name;
        EXPECT_NEAR(R()[kRegCutVolume], c.cut, 1e-9) << c.name;
        EXPECT_NEAR(R()[kRegModelVolume], c.fill + c.cut, 1e-9) << c.name;
        EXPECT_NEAR(R()[kRegPlanArea], 100, 1e-9) << c.name;
        EXPECT_NEAR(R()[kRegSurfaceArea], c.surface, 1e-9) << c.name;
        EXPECT_NEAR(R()[kRegArea], 144, 1e-9) << c.name;
    }
}

// z = 2 + x / 10 over a 10 m square: 250 m3 above 0, surface area 100 sqrt(1.01).
TEST_F(AreasVolumes, TiltedPlane) {
    GridModel(4, 10, [](double x, double) { return float(2 + x / 10); }, [](double, double) { return 0.0f; });
    SetMeasuringPolygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    CalcoloArea();
    EXPECT_NEAR(R()[kRegFillVolume], 250, 1e-4);
    EXPECT_NEAR(R()[kRegSurfaceArea], 100 * std::sqrt(1.01), 1e-4);
    // Half the plane: the triangles of x in [0, 5].
    SetMeasuringPolygon({{-1, -1}, {5.01, -1}, {5.01, 11}, {-1, 11}});
    CalcoloArea();
    EXPECT_NEAR(R()[kRegPlanArea], 50, 1e-9);
    // Columns are 2.5 m wide, so 5.01 takes in the vertices at x = 5 and leaves out those at 7.5;
    // the mean height is (2 + 2.5) / 2 = 2.25, giving 112.5 m3.
    EXPECT_NEAR(R()[kRegFillVolume], 50 * 2.25, 1e-4);
}

// The surface area over rough ground, summed here from the slopes the model
// holds: the angle (or the difference of the two) in float, its cosine in double.
TEST_F(AreasVolumes, SurfaceAreaTakesTheCosineOfTheSlopeInDouble) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> z(0.0f, 40.0f);
    GridModel(6, 60, [&](double, double) { return z(rng); }, [&](double, double) { return z(rng) / 3; });
    SetMeasuringPolygon({{-1, -1}, {61, -1}, {61, 61}, {-1, 61}});
    for (const auto& [s1, s2] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
        VediSup[0] = uint8_t(s1), VediSup[1] = uint8_t(s2);
        CalcoloArea();
        double want = 0;
        for (int32_t t = 0; t < NumTriangoli; ++t) {
            const TriangoloT& tr = Triangolo[t];
            const puntotNew &A = *punto[tr.v[0]], &B = *punto[tr.v[1]], &C = *punto[tr.v[2]];
            // Signed trapezoids measured from the y of A; for (0, 0), (10, 0), (0, 10) they sum to
            // 0 - 50 + 0, hence the absolute value. The total is compared exactly, so regrouping
            // the terms may change the last bits and fail the test.
            const double a = std::fabs((B.x - A.x) * (B.y - A.y) / 2 + ((C.y - A.y) + (B.y - A.y)) * (C.x - B.x) / 2 +
                                       (A.x - C.x) * (C.y - A.y) / 2);
            const float phi = s1 && s2 ? tr.pend[0] - tr.pend[1] : s1 ? tr.pend[0] : tr.pend[1];
            want += a / std::cos(double(phi));
        }
        EXPECT_EQ(R()[kRegSurfaceArea], want) << s1 << s2;
        // Keeps the check meaningful: on nearly level ground the plan area could pass for the
        // surface area.
        EXPECT_GT(R()[kRegSurfaceArea], R()[kRegPlanArea] * 1.1);
    }
}

TEST_F(AreasVolumes, SurfaceTwoAboveSurfaceOneGivesNegativeVolumesInTheirColumn) {
    GridModel(2, 10, [](double, double) { return 1.0f; }, [](double, double) { return 2.0f; });
    VediSup[0] = VediSup[1] = 1;
    nowindow[kDataWindow] = 0;
    SetMeasuringPolygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    CalcoloArea();
    EXPECT_NEAR(R()[kRegCutVolume], -100, 1e-9);
    EXPECT_DOUBLE_EQ(R()[kRegFillVolume], 0);
    const auto& text = ShellRecorder().dataText;
    // Five lines come before the triangles and six after; a 2 x 2 grid gives 8 triangles, so 19
    // lines in all.
    ASSERT_EQ(text.size(), 5u + NumTriangoli + 6);
    EXPECT_EQ(text[0], std::string(67, '-'));
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        const std::string& line = text[5 + t];
        // The volume columns start at character 40 (6 + 7 + 6 + 6 + 15). A negative volume ends
        // the line after one column of 13, whereas a positive one in the next test ends it after
        // 26.
        EXPECT_EQ(line.size(), 6u + 7 + 6 + 6 + 15 + 13) << line;
        // The report numbers triangles from 0, whereas TriangInArea below counts them from 1.
        EXPECT_EQ(line.substr(0, 6), std::string(formatint(t, 6).Chars(), 6));
        EXPECT_EQ(line.back(), '0');
        EXPECT_NE(line.find('-', 40), std::string::npos) << line;
    }
    EXPECT_EQ(yvideo, 15 + 12 * int32_t(text.size()));
}

TEST_F(AreasVolumes, PositiveVolumesStandInTheRightColumn) {
    GridModel(1, 10, [](double, double) { return 1.0f; }, [](double, double) { return 0.0f; });
    nowindow[kDataWindow] = 0;
    SetMeasuringPolygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    CalcoloArea();
    const auto& text = ShellRecorder().dataText;
    ASSERT_EQ(NumTriangoli, 2);
    EXPECT_EQ(text[5].size(), 6u + 7 + 6 + 6 + 15 + 26);
    EXPECT_EQ(text[5].substr(text[5].size() - 5), "50.00");  // 50 m2 x 1 m
}

TEST_F(AreasVolumes, ReportOfMoreThanTwoThousandSevenHundredLines) {
    GridModel(38, 380, [](double, double) { return 1.0f; }, [](double, double) { return 0.0f; });
    // 38 x 38 cells give 2,888 triangles and 2,899 lines, so yvideo reaches 15 + 12 x 2,899 =
    // 34,803, which a signed 16-bit integer cannot hold.
    ASSERT_GT(NumTriangoli, 2730);
    nowindow[kDataWindow] = 0;
    SetMeasuringPolygon({{-1, -1}, {381, -1}, {381, 381}, {-1, 381}});
    CalcoloArea();
    const auto& text = ShellRecorder().dataText;
    EXPECT_EQ(text.size(), 11u + NumTriangoli);
    EXPECT_EQ(yvideo, 15 + 12 * int32_t(text.size()));
    EXPECT_GT(yvideo, 32767);
}

TEST_F(AreasVolumes, TriangleInsideOnlyWithAllThreeVerticesAndItsCentroid) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10), AddPoint(20, 20);
    Intorno = 50;
    // Segm is filled from 0 but names points from 1, so the sides join points 1, 2 and 3, and
    // point 4 at (20, 20) belongs to no triangle.
    Segm[0] = {1, 2, 0, 0}, Segm[1] = {2, 3, 0, 0}, Segm[2] = {3, 1, 0, 0};
    numsegm = 3;
    ControTria();
    ASSERT_EQ(NumTriangoli, 1);
    SetMeasuringPolygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    EXPECT_TRUE(TriangInArea(1));
    SetMeasuringPolygon({{-1, -1}, {5, -1}, {5, 11}, {-1, 11}});  // vertex 2 outside
    EXPECT_FALSE(TriangInArea(1));
    // Concave: every vertex is a polygon vertex, the centroid lies outside.
    SetMeasuringPolygon({{0, 0}, {10, 0}, {1, 1}, {0, 10}});
    // The notch at (1, 1) cuts off the centroid at (3.33, 3.33), a case that a test of the
    // vertices alone would accept.
    EXPECT_FALSE(TriangInArea(1));
}

TEST(MeasuringPolygonInside, VerticesOnTheRayCountSoundly) {
    // Entry 0 is a filler, because polygon vertices are numbered from 1.
    const double dx[] = {0, 0, 1, 0, -1}, dy[] = {0, 0, 1, 2, 1};  // diamond
    const double sx[] = {0, 0, 10, 10, 0}, sy[] = {0, 0, 0, 10, 10};  // square
    // The horizontal through (-5, 1) meets the diamond at its two side vertices, and the crossings
    // must total an even number. A point 0.00005 above the top vertex still counts as inside, and
    // the square owns its bottom side but not its top.
    struct Case {
        const char* name;
        const double *xs, *ys;
        double x, y;
        bool inside;
    } cases[] = {
        {"far left of the diamond's lowest vertex", dx, dy, -5, 0, false},
        {"far left of the diamond's side vertex", dx, dy, -5, 1, false},
        {"diamond centre", dx, dy, 0, 1, true},
        {"left of the diamond's top vertex", dx, dy, -5, 2, false},
        {"near a vertex", dx, dy, 0.00005, 2.00005, true},
        {"left of the square's bottom side", sx, sy, -5, 0, false},
        {"on the square's bottom side", sx, sy, 5, 0, true},
        {"on the square's top side", sx, sy, 5, 10, false},
        {"inside the square at a vertex height", sx, sy, 5, 0.5, true},
        {"right of the square", sx, sy, 11, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsideMeasuringPolygon(c.xs, c.ys, 4, c.x, c.y, true), c.inside) << c.name;
}

// Memoised vertex tests with the bounding box against every test as written:
// random models, polygons with vertices on survey points (shared heights,
// vertices on the rays) and polygons anywhere.
TEST_F(AreasVolumes, MemoisedInsideTestsMatchThePlainRule) {
    std::mt19937 rng(5);
    int withTriangles = 0;
    for (int run = 0; run < 12; ++run) {
        ResetAll();
        UnitaDefaults(UnitaMCorrente);
        VediSup[0] = 1, VediSup[1] = run % 2;
        nowindow[kDataWindow] = 0;
        Intorno = 30;
        std::uniform_real_distribution<double> u(0, 100);
        // Half the points on a 10 m lattice, half 2.5 m off it.
        std::vector<int> cells(121);
        for (int c = 0; c < 121; ++c) cells[c] = c;
        std::shuffle(cells.begin(), cells.end(), rng);
        for (int i = 0; i < 150; ++i) {
            // The first 75 shuffled cells are used twice, once on the lattice and once shifted by
            // 2.5 to 4.5 m, so no two points coincide.
            const int c = cells[i % 75];
            const double off = i < 75 ? 0.0 : 2.5 + u(rng) / 50;
            AddPoint(c % 11 * 10.0 + off, c / 11 * 10.0 + off, float(u(rng) / 10), float(u(rng) / 10));
        }
        Triangulate(TriangulationPath::kIndexed);
        const int nv = 3 + run;
        RisCalc.numVertici = nv;
        for (int k = 1; k <= nv; ++k) {
            const int32_t p = 1 + rng() % numpunti;
            xspezz[k] = run % 3 == 0 ? u(rng) : punto[p]->x;
            yspezz[k] = run % 3 == 0 ? u(rng) : punto[p]->y;
        }
        double regs[2][20];
        std::vector<std::string> text[2];
        for (auto path : {AreaPath::kPlainRule, AreaPath::kIndexed}) {
            const test_state::ScopedSwitch usePath(gAreaPath, path);
            ShellRecorder().Reset();
            CalcoloArea();
            const int i = path == AreaPath::kIndexed;
            std::memcpy(regs[i], RisCalc.registro, sizeof regs[i]);
            text[i] = ShellRecorder().dataText;
        }
        // A NaN never equals itself, so registers that are NaN under the plain rule are passed
        // over; one that turns NaN only under the indexed path still fails.
        for (int r = 3; r < 20; ++r)
            if (!std::isnan(regs[0][r])) {
                EXPECT_EQ(regs[0][r], regs[1][r]) << run << " register " << r;
            }
        EXPECT_EQ(text[0], text[1]) << run;
        withTriangles += regs[1][18] > 0;
    }
    // At least half of the twelve runs must leave register 18 positive, otherwise agreement could
    // rest on empty results.
    EXPECT_GE(withTriangles, 6);
}

TEST_F(AreasVolumes, FaiAreaWithoutVerticesBeepsAndCopiaSezioneTakesTheSection) {
    RisCalc.registro[kRegFirstElevation] = 4, RisCalc.registro[kRegLastElevation] = 7, RisCalc.numVertici = 3;
    FaiArea();
    EXPECT_EQ(RisCalc.registro[kRegFirstElevation], 0);
    EXPECT_EQ(RisCalc.registro[kRegLastElevation], 0);
    // The tool beeps with the plan closed, then the area command for no vertex.
    EXPECT_EQ(platform::headless::System().beeps, (std::vector<int16_t>{30, 30}));
    // Sections are numbered from 1 but stored from 0, so section 2 is Puntosez[1], whose points in
    // turn start at entry 1.
    SezCorrente = 2;
    NumVerticiSez(Puntosez[1]) = 3;
    Puntosez[1][1] = {1, 2}, Puntosez[1][2] = {3, 4}, Puntosez[1][3] = {5, 7};
    CopiaSezione();
    EXPECT_EQ(RisCalc.numVertici, 3);
    EXPECT_DOUBLE_EQ(xspezz[3], 5);
    EXPECT_DOUBLE_EQ(yspezz[2], 4);
}

}  // namespace
