/*
 * Checks contour tracing from a triangulated model to stored lines and labels, including full
 * tables, a comparison of two tracing paths and the local retracing of a live edit. Tests set the
 * interval, the major step and the shown surfaces in globals, triangulate points and call isoipse,
 * which fills the line records, counts and labels that LineOf, Levels, Buffer and Segments read
 * back. A new tracing overwrites the last, so results to be compared are copied first. A live edit
 * starts from a finished tracing: Begin, an Update after every move, then End once the points are
 * back.
 */
#include "terrain/contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <random>

#include "params/units.h"
#include "platform/headless/headless_alerts.h"
#include "platform/text_encoding.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

class Contours : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll(2000);
        Intorno = 1000;
        Equidist = 1;
        NumIsoPrinc = 5;
        ZrifGlob = 0;
        VediSup[0] = 1;
        VediSup[1] = 0;
    }
    void Triangle(float z1, float z2, float z3) {
        AddPoint(0, 0, z1), AddPoint(10, 0, z2), AddPoint(0, 10, z3);
        Triangulate(TriangulationPath::kIndexed);
    }
    // A ring of eight low points around a high centre.
    void Pyramid(float low, float high) {
        AddPoint(0, 0, high);
        // The centre is point 1; the ring has radius 10 at steps of 45 degrees, 0.785398 radians.
        for (int k = 0; k < 8; ++k) AddPoint(10 * std::cos(k * 0.785398), 10 * std::sin(k * 0.785398), low);
        Triangulate(TriangulationPath::kIndexed);
    }
    // Takes the surface number from 1, as LineOf does, whereas Buffer below takes an index from 0.
    static std::vector<float> Levels(int16_t s = 1) {
        std::vector<float> out;
        for (int32_t k = 1; k <= NumCurve[s - 1]; ++k) out.push_back(LineOf(s, k).header->quota);
        return out;
    }
    static std::vector<uint8_t> Buffer(int s) {
        return {PuntaInizPol[s], PuntaInizPol[s] + NumReCPol[s] * SizeRecPol};
    }
};

TEST_F(Contours, LevelsLieJustBelowTheMultiples) {
    // The level 2.9999 lies under the lowest point and 5.9999 over the highest, which leaves
    // 3.9999 and 4.9999.
    Triangle(3.0f, 4.5f, 5.5f);
    isoipse();
    ASSERT_EQ(Levels().size(), 2u);
    EXPECT_EQ(Levels()[0], 3.9999f);
    EXPECT_NEAR(Levels()[1], 4.9999f, 1e-5);
    // Below zero the first level tried lists nothing.
    ResetAll(20);
    VediSup[0] = 1;
    Equidist = 1;
    Triangle(-3.5f, -3.2f, -2.5f);
    isoipse();
    // -4.0001 lists no edge and makes no line; the next level is the first line.
    ASSERT_EQ(Levels().size(), 1u);
    // The offset of 0.0001 goes downwards below zero too, giving -3.0001 and not -2.9999.
    EXPECT_NEAR(Levels()[0], -3.0001f, 1e-5);
}

// Neighbouring floats near 812 are about 0.00006 apart, so rounding can swallow an offset of
// 0.0001. The table pins the outcome for three intervals: the level stays under the point, falls
// on it or ends above it.
TEST_F(Contours, APointAtAMultipleAgainstTheFloatLevel) {
    struct Case {
        const char* name;
        double interval;
        float low, at;
        int relation;  // -1 the point lies below the level, 0 on it, 1 above it
    } cases[] = {
        {"3 m, interval 1", 1.0, 2.0f, 3.0f, 1},
        {"812.25 m, interval 0.25", 0.25, 812.0f, 812.25f, 0},
        {"250.5 m, interval 0.1", 0.1, 250.0f, 250.5f, -1},
    };
    for (const auto& c : cases) {
        ResetAll(20);
        VediSup[0] = 1;
        Equidist = c.interval;
        // The third vertex stands 0.04 higher, so a level that ends on the point or just above it
        // still crosses the triangle.
        Triangle(c.low, c.at, c.at + 0.04f);
        isoipse();
        float nearest = 0;
        for (float l : Levels())
            if (std::fabs(l - c.at) < std::fabs(nearest - c.at)) nearest = l;
        const int relation = c.at > nearest ? 1 : (c.at == nearest ? 0 : -1);
        EXPECT_EQ(relation, c.relation) << c.name;
    }
}

TEST_F(Contours, ASingleTriangleGivesOneOpenLineOfTwoVertices) {
    // The level 0.9999 lies 0.4999 of the way up both edges that meet at (10, 0), so both
    // crossings have x = 4.999.
    Triangle(0.5f, 1.5f, 0.5f);
    isoipse();
    ASSERT_EQ(NumCurve[0], 1);
    const ContourLine l = LineOf(1, 1);
    EXPECT_EQ(l.header->numvert, 2);
    // A line takes one header record and one for each vertex, 1 + 2 = 3.
    EXPECT_EQ(NumReCPol[0], 3);
    // Both crossings lie halfway up their edges.
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(l.vertices[k].x, 4.999, 0.0001);
}

TEST_F(Contours, ARingGivesAClosedLineEndingOnItsFirstVertex) {
    Pyramid(0.0f, 10.0f);
    isoipse();
    // Levels 0.9999 to 9.9999 cross the eight spokes only: closed rings of
    // nine vertices, the last one the first.
    ASSERT_EQ(NumCurve[0], 10);
    for (int32_t k = 1; k <= NumCurve[0]; ++k) {
        const ContourLine l = LineOf(1, k);
        ASSERT_EQ(l.header->numvert, 9);
        EXPECT_EQ(std::memcmp(&l.vertices[0], &l.vertices[8], sizeof(PuntoIsoT)), 0);
    }
}

TEST_F(Contours, MajorLinesAndTheirLabels) {
    AddPoint(0, 0, -6), AddPoint(10, 0, 6), AddPoint(0, 10, -6), AddPoint(10, 10, 6);
    Triangulate(TriangulationPath::kIndexed);
    isoipse();
    ASSERT_EQ(NumCurve[0], 12);  // -6.0001 .. 4.9999, one open line each
    for (int32_t k = 1; k <= NumCurve[0]; ++k) {
        const float level = LineOf(1, k).header->quota;
        const std::string label = platform::ToUtf8(ScrittaIso[0][k - 1].testo);
        // With five intervals to a major line these are -5.0001, -0.0001 and 4.9999; the label
        // gives the multiple, such as 5, not the level itself.
        if (std::fabs(std::fabs(level) - 5.0f) < 0.01f || std::fabs(level) < 0.01f) {
            EXPECT_EQ(LineOf(1, k).header->spessore, 2) << level;
            EXPECT_EQ(label, level > 1 ? "5" : (level < -1 ? "-5" : "0"));
        } else {
            EXPECT_EQ(LineOf(1, k).header->spessore, 1) << level;
            EXPECT_EQ(label, "") << level;
        }
        EXPECT_EQ(+ScrittaIso[0][k - 1].dx, 1.0f);
    }
}

TEST_F(Contours, HiddenSurfacesTraceNoLinesAndLabelsCanBeKept) {
    Pyramid(0.0f, 10.0f);
    VediSup[1] = 0;
    isoipse();
    EXPECT_EQ(NumCurve[1], 0);
    EXPECT_GT(NumCurve[0], 0);
    std::vector<uint8_t> labels(reinterpret_cast<uint8_t*>(ScrittaIso[0]),
                                reinterpret_cast<uint8_t*>(ScrittaIso[0]) + sizeof(TestoPolT) * kMaxCurve);
    // A mark that recalculated labels would lose, since fresh labels get dx = 1.
    ScrittaIso[0][0].dx = 7.0f;
    labels.assign(reinterpret_cast<uint8_t*>(ScrittaIso[0]),
                  reinterpret_cast<uint8_t*>(ScrittaIso[0]) + sizeof(TestoPolT) * kMaxCurve);
    // With this at 0, tracing must leave the whole label table as it is, here over two passes.
    RicalcTestiIso = 0;
    isoipse();
    isoipse();
    EXPECT_EQ(std::memcmp(labels.data(), ScrittaIso[0], labels.size()), 0);
    VediSup[0] = 0;
    isoipse();
    EXPECT_EQ(NumCurve[0], 0);
}

// Points 1 and 2 lie on the level 812.25, between a lower point and a higher one. An edge joining
// them has no height difference to interpolate over, so the line must pass exactly through its end
// b.
TEST_F(Contours, AnEdgeLyingOnTheLevelGivesItsVertexAtItsSecondEnd) {
    Equidist = 0.25;
    AddPoint(0, 0, 812.25f), AddPoint(10, 0, 812.25f), AddPoint(5, -10, 812.0f), AddPoint(5, 10, 812.5f);
    Triangulate(TriangulationPath::kIndexed);
    isoipse();
    ASSERT_GE(NumCurve[0], 1);
    ASSERT_EQ(LineOf(1, 1).header->quota, 812.25f);
    for (int32_t e = 0; e < numsegm; ++e) {
        const SegmentoT& g = Segm[e];
        if (punto[g.a]->z[0] != 812.25f || punto[g.b]->z[0] != 812.25f) continue;
        bool atB = false;
        const ContourLine l = LineOf(1, 1);
        for (int k = 0; k < l.header->numvert; ++k)
            atB = atB || (l.vertices[k].x == punto[g.b]->x && l.vertices[k].y == punto[g.b]->y);
        EXPECT_TRUE(atB);
    }
}

TEST_F(Contours, IntervalsOutsideTheDialogRangeNeverLoopOrDivideByZero) {
    Triangle(100.0f, 101.0f, 102.0f);
    // A zero, negative or NaN interval cannot climb through the range, and 1e-9 is lost when added
    // to a float near 100; isoipse must still end, with no more lines than the table holds.
    for (double e : {0.0, -1.0, std::nan(""), 1e-9, 1e300}) {
        Equidist = e;
        isoipse();
        EXPECT_LE(NumCurve[0], kMaxCurve) << e;
    }
    Equidist = 0.0;
    isoipse();
    EXPECT_EQ(NumCurve[0], 0);
    Equidist = 1;
    NumIsoPrinc = 0;  // no major step: every line minor
    UnitaMCorrente.quota.fattore = 0;
    isoipse();
    ASSERT_GT(NumCurve[0], 0);
    EXPECT_EQ(LineOf(1, 1).header->spessore, 1);
    UnitaDefaults(UnitaMCorrente);
}

TEST_F(Contours, ALineOfMoreThan32767VerticesGoesOnAsAFurtherLine) {
    ResetAll(40000, 40000);
    VediSup[0] = 1;
    Equidist = 1;
    // A strip of 17,000 columns: the level 0.4999 crosses 33,999 edges.
    const int columns = 17000;
    for (int i = 0; i < columns; ++i) {
        AddPoint(i, 0, 0.0f);
        AddPoint(i, 1, 1.0f);
    }
    for (int i = 0; i < columns; ++i) {
        // Point a is the low one of column i and b the high one, so a + 2 and b + 2 are their
        // neighbours in the next column. Placing the sides by hand fixes the diagonals and so the
        // count: the 17,000 uprights and 16,999 diagonals are crossed, the level sides are not.
        const int32_t a = 2 * i + 1, b = a + 1;
        Segm[numsegm++] = SegmentoT{a, b, 0, 0};
        if (i + 1 < columns) {
            Segm[numsegm++] = SegmentoT{a, a + 2, 0, 0};
            Segm[numsegm++] = SegmentoT{b, b + 2, 0, 0};
            Segm[numsegm++] = SegmentoT{a, b + 2, 0, 0};
        }
    }
    ControTria();
    ASSERT_EQ(NumTriangoli, 2 * (columns - 1));
    isoipse();
    ASSERT_EQ(NumCurve[0], 2);
    const ContourLine first = LineOf(1, 1), second = LineOf(1, 2);
    EXPECT_EQ(first.header->numvert, kMaxVerticiCurva);
    // The extra 1 is the joint vertex, stored in both lines: 33,999 crossings make 34,000 stored
    // vertices.
    EXPECT_EQ(second.header->numvert, 2 * columns - 1 - kMaxVerticiCurva + 1);
    // The second line starts where the first ends.
    EXPECT_EQ(std::memcmp(&first.vertices[kMaxVerticiCurva - 1], &second.vertices[0], sizeof(PuntoIsoT)), 0);
    EXPECT_EQ(first.header->quota, second.header->quota);
}

TEST_F(Contours, AFullBufferSaysHowManyLinesWereTraced) {
    ResetAll(2000, 100);
    VediSup[0] = 1;
    VediSup[1] = 0;
    Equidist = 1;
    Pyramid(0.0f, 60.0f);  // 60 rings of 9 records need far more than 100
    platform::headless::Alerts().Reset();
    isoipse();
    const auto& shown = platform::headless::Alerts().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 3042);
    EXPECT_EQ(shown[0].params[0], std::to_string(NumCurve[0]));
    EXPECT_EQ(shown[0].params[1], "1");

    // With room for 20,000 records the 60 lines, a header and nine vertices each, take 600 and no
    // alert appears.
    ResetAll(2000, 20000);
    Equidist = 1;
    Pyramid(0.0f, 60.0f);
    platform::headless::Alerts().Reset();
    isoipse();
    EXPECT_EQ(NumCurve[0], 60);
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
}

// The 18,000 lines of a surface cannot be raised: the alert then offers only
// a larger interval.
TEST_F(Contours, AFullLineTableOffersOnlyALargerInterval) {
    // 18,000 lines of 10 records need 180,000, so with 400,000 the line table fills before the
    // record buffer.
    ResetAll(2000, 400000);
    VediSup[0] = 1;
    VediSup[1] = 0;
    Equidist = 0.0025;
    Pyramid(0.0f, 60.0f);  // 24,000 levels
    platform::headless::Alerts().Reset();
    isoipse();
    EXPECT_EQ(NumCurve[0], kMaxCurve);
    const auto& shown = platform::headless::Alerts().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 3043);
    EXPECT_EQ(shown[0].params[0], std::to_string(kMaxCurve));
}

TEST_F(Contours, IndexedTracingGivesThePlainRulesBuffers) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        ResetAll(2000);
        VediSup[0] = VediSup[1] = 1;
        Intorno = seed % 2 ? 1000 : 9;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.0, 100.0);
        for (int i = 0; i < 400; ++i) {
            const double x = u(rng), y = u(rng);
            // Whole elevations from 0 to 10 on surface 2 give many equal neighbours and many
            // points at multiples of the interval, delicate cases for an exact comparison.
            AddPoint(x, y, float(10 * std::sin(x / 9) + y / 10), float(std::round(u(rng) / 10)));
        }
        Triangulate(TriangulationPath::kIndexed);
        Equidist = 0.5;
        {
            // The switch ends with this block, so the second isoipse runs on the path in force
            // before it.
            const test_state::ScopedSwitch usePath(gContourPath, ContourPath::kPlainRule);
            isoipse();
        }
        const auto plain0 = Buffer(0), plain1 = Buffer(1);
        const int16_t n0 = NumCurve[0], n1 = NumCurve[1];
        isoipse();
        EXPECT_EQ(NumCurve[0], n0) << seed;
        EXPECT_EQ(NumCurve[1], n1) << seed;
        EXPECT_TRUE(Buffer(0) == plain0) << seed;
        EXPECT_TRUE(Buffer(1) == plain1) << seed;
    }
}

}  // namespace

namespace {

TEST_F(Contours, LabelsAreWrittenInTheElevationUnit) {
    UnitaMCorrente.quota.fattore = 0.304806096;  // feet
    UnitaMCorrente.quota.tipo = 6;
    // Ten feet are 3.048 m, so between 1 and 7 m the lines fall near 3.048 and 6.096 and are
    // labelled 10 and 20.
    Equidist = 10 * 0.304806096;  // 10 ft
    NumIsoPrinc = 1;
    AddPoint(0, 0, 1), AddPoint(10, 0, 7), AddPoint(0, 10, 1);
    Triangulate(TriangulationPath::kIndexed);
    isoipse();
    ASSERT_EQ(NumCurve[0], 2);
    EXPECT_EQ(platform::ToUtf8(ScrittaIso[0][0].testo), "10");
    EXPECT_EQ(platform::ToUtf8(ScrittaIso[0][1].testo), "20");
    EXPECT_EQ(LineOf(1, 2).header->spessore, 2);
    UnitaDefaults(UnitaMCorrente);
}

}  // namespace

// ---- The contours of a live edit ----

namespace {

// A contour segment as bits: its level and its two ends, the lower first.
using Segment = std::tuple<uint32_t, std::pair<uint64_t, uint64_t>, std::pair<uint64_t, uint64_t>>;

// Bit patterns allow no tolerance and tell 0.0 from -0.0, and they give the pairs a fixed order
// for sorting.
std::pair<uint64_t, uint64_t> Bits(const PuntoIsoT& v) {
    const double x = v.x, y = v.y;
    std::pair<uint64_t, uint64_t> b;
    std::memcpy(&b.first, &x, 8);
    std::memcpy(&b.second, &y, 8);
    return b;
}

// Every segment of the lines of surface s, sorted: the lines drawn,
// whatever their numbers and directions.
std::vector<Segment> Segments(int16_t s) {
    std::vector<Segment> out;
    for (int32_t k = 1; k <= NumCurve[s - 1]; ++k) {
        const ContourLine line = LineOf(s, k);
        uint32_t level;
        const float q = line.header->quota;
        std::memcpy(&level, &q, 4);
        for (int i = 1; i < line.header->numvert; ++i) {
            auto a = Bits(line.vertices[i - 1]), b = Bits(line.vertices[i]);
            // The order follows the bits, not the coordinates; it only has to be the same for a
            // segment walked either way.
            if (b < a) std::swap(a, b);
            out.emplace_back(level, a, b);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The counts, the used records, the labels and the range of both surfaces.
std::vector<uint8_t> ContourTables() {
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    for (int s = 0; s < 2; ++s) {
        put(&NumCurve[s], sizeof NumCurve[s]);
        put(&NumReCPol[s], sizeof NumReCPol[s]);
        put(PuntaInizPol[s], size_t(NumReCPol[s]) * SizeRecPol);
        for (int32_t k = 0; k < NumCurve[s]; ++k) {  // a label's text, not the bytes after it
            const TestoPolT& t = ScrittaIso[s][k];
            const std::string text = platform::ToUtf8(PStr255(t.testo));
            out.insert(out.end(), text.begin(), text.end());
            // A zero closes each label, so that 1 followed by 0 differs from 10 followed by an
            // empty label.
            out.push_back(0);
            put(&t.dx, sizeof t.dx);
            put(&t.dy, sizeof t.dy);
        }
        put(&MinZ[s], sizeof MinZ[s]);
        put(&MaxZ[s], sizeof MaxZ[s]);
        for (int32_t k = 1; k <= NumCurve[s]; ++k) {
            // Stored as an offset from the start of the buffer, so the comparison does not depend
            // on its address.
            const ptrdiff_t at = Pol[s][k] - PuntaInizPol[s];
            put(&at, sizeof at);
        }
    }
    return out;
}

TEST_F(Contours, ALiveEditDrawsTheFullTracingsLinesAndEndsAsItBegan) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        ResetAll(2000);
        VediSup[0] = 1;
        VediSup[1] = seed % 3 != 0;
        Intorno = seed % 2 ? 1000 : 9;
        Equidist = seed % 4 == 0 ? 2 : 0.5;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.0, 100.0);
        for (int i = 0; i < 300; ++i) {
            const double x = u(rng), y = u(rng);
            AddPoint(x, y, float(10 * std::sin(x / 9) + y / 10), float(u(rng) / 7));
        }
        Triangulate(TriangulationPath::kIndexed);
        isoipse();
        ASSERT_GT(NumCurve[0], 0);
        const auto before = ContourTables();
        // Moving points that hold neither end of an elevation range, kept
        // inside it, so that a full tracing walks the same levels.
        std::vector<char> extreme(size_t(numpunti) + 1, 0);
        for (int s = 0; s < 2; ++s) {
            int32_t lo = 1, hi = 1;
            for (int32_t i = 1; i <= numpunti; ++i) {
                if (punto[i]->z[s] < punto[lo]->z[s]) lo = i;
                if (punto[i]->z[s] > punto[hi]->z[s]) hi = i;
            }
            extreme[size_t(lo)] = extreme[size_t(hi)] = 1;
        }
        std::uniform_int_distribution<int32_t> pick(1, numpunti);
        std::vector<int32_t> moved;
        while (moved.size() < 6) {
            const int32_t p = pick(rng);
            if (!extreme[size_t(p)] && std::find(moved.begin(), moved.end(), p) == moved.end()) moved.push_back(p);
        }
        std::sort(moved.begin(), moved.end());
        std::vector<puntotNew> saved;
        for (int32_t p : moved) saved.push_back(*punto[p]);
        auto restore = [&] {
            for (size_t k = 0; k < moved.size(); ++k) *punto[moved[k]] = saved[k];
        };
        struct Move {
            double dx, dy;
            float dz[2];
        };
        std::vector<Move> moves;
        std::normal_distribution<double> step(0, 4);
        for (int m = 0; m < 5; ++m)
            moves.push_back({step(rng), step(rng), {float(step(rng)), float(step(rng))}});
        auto apply = [&](const Move& m) {
            // Each move counts from the saved positions, not from the last move, so any position
            // can be repeated later for the full tracing.
            restore();
            for (int32_t p : moved) {
                punto[p]->x += m.dx;
                punto[p]->y += m.dy;
                // Staying 0.01 inside the range keeps both its ends with the points that were left
                // unmoved.
                for (int s = 0; s < 2; ++s)
                    punto[p]->z[s] = std::clamp(float(punto[p]->z[s] + m.dz[s]), float(MinZ[s] + 0.01),
                                                float(MaxZ[s] - 0.01));
            }
        };
        // The drag: every position traced in the moved triangles only.
        std::vector<std::vector<Segment>> shown[2];
        LocalContours live;
        // Begin needs the finished tracing above and receives the moved points sorted, without
        // repeats.
        ASSERT_TRUE(live.Begin(moved));
        for (const Move& m : moves) {
            apply(m);
            // Update works from the moved points, so it must come after apply; the segments are
            // copied because the next Update changes the lines.
            live.Update();
            for (int16_t s = 1; s <= 2; ++s) shown[s - 1].push_back(Segments(s));
        }
        // The points go back first, and End must then leave counts, records, labels and range
        // exactly as they were.
        restore();
        live.End();
        EXPECT_EQ(ContourTables(), before);
        // Each position traced in full.
        for (size_t m = 0; m < moves.size(); ++m) {
            apply(moves[m]);
            // Run only after End, because a full tracing rewrites the tables that the live edit
            // works on.
            isoipse();
            for (int16_t s = 1; s <= 2; ++s) {
                if (!VediSup[s - 1]) continue;
                EXPECT_FALSE(shown[s - 1][m].empty());
                // Lines traced locally may be numbered or directed differently, so only their
                // sorted segments are compared.
                EXPECT_TRUE(Segments(s) == shown[s - 1][m]) << "move " << m << " surface " << s;
            }
        }
        restore();
        isoipse();
        EXPECT_EQ(ContourTables(), before);
    }
}

TEST_F(Contours, ALiveEditWithoutContoursChangesNothing) {
    Pyramid(0, 10);
    const auto before = ContourTables();
    LocalContours live;
    // No isoipse has run on this model, so Begin refuses; Update and End may still be called and
    // must alter nothing.
    EXPECT_FALSE(live.Begin({1}));
    live.Update();
    live.End();
    EXPECT_EQ(ContourTables(), before);
}

}  // namespace
