/*
 * Checks the profile that CalcSez cuts along a section through a model of points and edges. A test
 * fills the global tables, sets the resolution and the reference elevation, calls CalcSez, and
 * reads the records between PuntaPolSez and PolSez, together with the areas and the empty flag.
 * These outputs are overwritten by the next call, so a test that compares two calls must copy them
 * in between. Small models have hand-computed answers, and random ones compare the indexed path
 * with the plain rule byte for byte.
 */
#include "terrain/profiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <random>
#include <vector>

#include "../support/survey_fixture.h"
#include "params/section_settings.h"

namespace {

using survey_fixture::AddPoint;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(40000);
        // Records closer together than RisolSez are merged and areas are measured from Zrifsez, so
        // the expected values below depend on both.
        RisolSez = 0.2;
        Zrifsez = 0;
    }

    // Appends an edge with no triangle on either side: the hand-built models have no triangles, so
    // their profiles must come from edges and points. The ends are point numbers from 1.
    static void Edge(int32_t a, int32_t b) { Segm[numsegm++] = SegmentoT{a, b, 0, 0}; }
    // Sections and their vertices are numbered from 1: section n is entry n - 1, while its first
    // vertex is in slot 1.
    static void Section(int16_t n, std::vector<std::pair<double, double>> v) {
        SezioneT& s = Puntosez[n - 1];
        NumVerticiSez(s) = int16_t(v.size());
        for (size_t i = 0; i < v.size(); ++i) s[i + 1] = PuntoSezT{v[i].first, v[i].second};
    }
    // PolSez points just past the last record, so an empty profile gives an empty vector.
    static std::vector<PuntoProfiloT> Records() { return {PuntaPolSez, PolSez}; }

    // The square 0..10 with its diagonal 1-3; surface 1 rises to the north
    // side (10 to 20), surface 2 falls (20 to 10).
    static void Square(bool diagonalFixed) {
        AddPoint(0, 0, 10, 20);
        AddPoint(10, 0, 10, 20);
        AddPoint(10, 10, 20, 10);
        AddPoint(0, 10, 20, 10);
        // Fixed lines stand at the head of the edge table, counted by segmfissi. The diagonal
        // therefore comes first when fixed and last when not.
        if (diagonalFixed) {
            Edge(1, 3);
            segmfissi = 1;
        }
        Edge(1, 2);
        Edge(2, 3);
        Edge(3, 4);
        Edge(4, 1);
        if (!diagonalFixed) Edge(1, 3);
    }
};

struct Expected {
    float dist, z1, z2, area1, area2, slope1, slope2;
};

// The ASSERT on the size leaves this helper but not the test that called it; it keeps the loop
// from reading past the end of got.
void ExpectRecords(const std::vector<PuntoProfiloT>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_NEAR(got[i].dist, want[i].dist, 1e-4);
        EXPECT_NEAR(got[i].z[0], want[i].z1, 1e-4);
        EXPECT_NEAR(got[i].z[1], want[i].z2, 1e-4);
        EXPECT_NEAR(got[i].area[0], want[i].area1, 1e-3);
        EXPECT_NEAR(got[i].area[1], want[i].area2, 1e-3);
        EXPECT_NEAR(got[i].pend[0], want[i].slope1, 1e-3);
        EXPECT_NEAR(got[i].pend[1], want[i].slope2, 1e-3);
    }
}

TEST_F(ProfileTest, LegAcrossTheSquareGivesHandComputedElevationsAreasAndSlopes) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "diagonal a fixed line" : "diagonal a triangulation edge");
        survey_fixture::ResetAll(100);
        Square(fixed);
        // A reference of 12 lies between the elevations, so the areas mix signs. Surface 1 stands
        // at -2, 3 and 8 from it: 5 * (-2 + 3) / 2 = 2.5, then 5 * (3 + 8) / 2 = 27.5 more makes
        // 30. The slope is a percentage: 5 up over 5 along is 100.
        Zrifsez = 12;
        Section(1, {{5, -5}, {5, 15}});
        CalcSez(1);
        // Crossings at 5 (south side), 10 (diagonal), 15 (north side).
        ExpectRecords(Records(), {{5, 10, 20, 0, 0, 0, 0},
                                  {10, 15, 15, 2.5f, 27.5f, 100, -100},
                                  {15, 20, 10, 30, 30, 100, -100}});
        // NumRecSez is the index of the last record, not the count: three records give 2.
        EXPECT_EQ(NumRecSez, 2);
        EXPECT_EQ(ProfiloVuoto, 0);
        EXPECT_DOUBLE_EQ(AreaSez[0], 30);
        EXPECT_DOUBLE_EQ(AreaSez[1], 30);
    }
}

TEST_F(ProfileTest, AreasArePositiveAboveTheReferenceAndNegativeBelow) {
    Square(false);
    Section(1, {{5, -5}, {5, 15}});
    // Areas run on from record to record: surface 1 gives 62.5 at the diagonal and 150 at the
    // north side.
    Zrifsez = 0;
    CalcSez(1);
    EXPECT_GT(Records()[1].area[0], 0);
    EXPECT_GT(Records()[2].area[0], Records()[1].area[0]);
    Zrifsez = 100;
    CalcSez(1);
    EXPECT_LT(Records()[1].area[0], 0);
    EXPECT_LT(Records()[2].area[0], Records()[1].area[0]);
    // The elevations 10, 15 and 20 are 90, 85 and 80 below the reference, which gives -437.5 -
    // 412.5 = -850.
    EXPECT_DOUBLE_EQ(AreaSez[0], 5 * (-90 - 85) / 2.0 + 5 * (-85 - 80) / 2.0);
}

TEST_F(ProfileTest, EndsOnSurveyPointsGiveRecordsAtZeroAndAtTheLength) {
    Square(false);
    Section(1, {{0.01, -0.02}, {10.03, 9.99}});  // within 0.05 of points 1 and 3
    CalcSez(1);
    auto r = Records();
    // The exact count is left open, since edges meeting near the corners can add crossings beside
    // the end records.
    ASSERT_GE(r.size(), 2u);
    EXPECT_FLOAT_EQ(r.front().dist, 0);
    EXPECT_FLOAT_EQ(r.front().z[0], 10);
    EXPECT_FLOAT_EQ(r.front().z[1], 20);
    const double length = std::sqrt(10.02 * 10.02 + 10.01 * 10.01);
    EXPECT_NEAR(r.back().dist, length, 0.1);  // the crossing near point 3 came first
    EXPECT_FLOAT_EQ(r.back().z[0], 20);

    // Exactly through the corners: the corner crossings and the end points
    // share their distances, the earlier record wins.
    Section(1, {{0, 0}, {10, 10}});
    CalcSez(1);
    // The diagonal lies along the leg, so just the two ends remain. A mean elevation of 15 over a
    // length of 14.14 gives an area of about 212.1, and a rise of 10 gives a slope of about 70.7
    // percent.
    ExpectRecords(Records(), {{0, 10, 20, 0, 0, 0, 0},
                              {float(std::sqrt(200.0)), 20, 10, float(15 * std::sqrt(200.0)),
                               float(15 * std::sqrt(200.0)), float(10 / std::sqrt(200.0) * 100),
                               float(-10 / std::sqrt(200.0) * 100)}});
}

TEST_F(ProfileTest, BentSectionRunsStraightOverAVertexOnNoPoint) {
    Square(false);
    Section(1, {{5, -5}, {5, 5}, {15, 5}});
    CalcSez(1);
    // Leg 1: the south side at 5, then the diagonal at (5, 5), distance 10.
    // Leg 2 from (5, 5): the diagonal again at 10 (dropped), the east side at 15.
    auto r = Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(r[0].dist, 5);
    EXPECT_FLOAT_EQ(r[1].dist, 10);
    EXPECT_FLOAT_EQ(r[2].dist, 15);
    EXPECT_FLOAT_EQ(r[2].z[0], 15);  // (10, 5) on the east side
}

TEST_F(ProfileTest, DegenerateLegs) {
    Square(false);
    // A repeated vertex is a leg of zero length: no crossing, no distance.
    Section(1, {{5, -5}, {5, -5}, {5, 15}});
    CalcSez(1);
    ASSERT_EQ(Records().size(), 3u);
    EXPECT_FLOAT_EQ(Records()[0].dist, 5);
    EXPECT_FLOAT_EQ(Records()[2].dist, 15);
    // Along the south side: the side itself is parallel, its ends and the
    // diagonal's lie on the leg's line outside the leg.
    Section(1, {{2, 0}, {8, 0}});
    CalcSez(1);
    // The ends, at x = 2 and x = 8, are on no survey point either, so they add no records and the
    // profile is empty.
    EXPECT_EQ(ProfiloVuoto, 1);
}

TEST_F(ProfileTest, NoRecordBehindTheLegsStartFromAnEndOnItsLine) {
    // Point 1 lies exactly on the leg's line, 2 m behind its start; the two
    // edges from it touch the line there.
    AddPoint(0, 5, 7, 7);
    // Edge 2-3 crosses the leg at x = 5, halfway between elevations 0 and 10, hence distance 3 and
    // elevation 5. A record from point 1 would show as distance -2 and elevation 7.
    AddPoint(5, 0, 0, 0);
    AddPoint(5, 10, 10, 10);
    Edge(1, 2);
    Edge(2, 3);
    Edge(1, 3);
    Section(1, {{2, 5}, {8, 5}});
    for (auto path : {ProfilePath::kPlainRule, ProfilePath::kIndexed}) {
        const test_state::ScopedSwitch usePath(gProfilePath, path);
        CalcSez(1);
        auto r = Records();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_FLOAT_EQ(r[0].dist, 3);
        EXPECT_FLOAT_EQ(r[0].z[0], 5);
    }
}

TEST_F(ProfileTest, CrossingsCloserThanTheResolution) {
    AddPoint(5, 0, 1, 1);
    AddPoint(5, 10, 1, 1);
    AddPoint(5.1, 0, 2, 2);
    AddPoint(5.1, 10, 2, 2);
    Edge(3, 4);  // x = 5.1 comes first in the table
    Edge(1, 2);
    Section(1, {{0, 5}, {10, 5}});
    CalcSez(1);
    // The two crossings are 0.1 apart, under the resolution of 0.2. The edge that is earlier in
    // the table wins, not the one nearer the start, so 5.1 stays and 5 is dropped.
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_NEAR(Records()[0].dist, 5.1, 1e-5);
    EXPECT_FLOAT_EQ(Records()[0].z[0], 2);

    RisolSez = 0;  // every record kept, in distance order
    CalcSez(1);
    ASSERT_EQ(Records().size(), 2u);
    EXPECT_FLOAT_EQ(Records()[0].dist, 5);
    EXPECT_NEAR(Records()[1].dist, 5.1, 1e-5);

    Edge(1, 2);  // the same crossing twice: kept twice with no resolution
    CalcSez(1);
    ASSERT_EQ(Records().size(), 3u);
    EXPECT_EQ(Records()[0].dist, Records()[1].dist);
    EXPECT_EQ(Records()[1].pend[0], 0);  // no division by a zero run
}

TEST_F(ProfileTest, EmptyProfilesAreMarkedAndShowNothingOfThePreviousOne) {
    Square(false);
    Section(1, {{5, -5}, {5, 15}});
    Section(2, {{20, 20}, {30, 30}});  // outside the model
    // Section 4 is left as ResetAll made it and serves as the case without vertices.
    Section(3, {{5, 5}});              // one vertex
    struct Case {
        const char* name;
        int16_t section;
    } cases[] = {{"leg outside the model", 2}, {"fewer than two vertices", 3}, {"no vertices", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the buffer with three records before the empty case, so that anything left behind
        // would be seen.
        CalcSez(1);
        ASSERT_EQ(NumRecSez, 2);
        CalcSez(c.section);
        EXPECT_EQ(ProfiloVuoto, 1);
        EXPECT_EQ(PolSez, PuntaPolSez);
        // 0 is also the index of a lone first record, so ProfiloVuoto is what marks the profile as
        // empty.
        EXPECT_EQ(NumRecSez, 0);
        EXPECT_EQ(AreaSez[0], 0);
        const PuntoProfiloT zero{};
        // The first record must be cleared as well, for code that reads it without looking at the
        // count.
        EXPECT_EQ(std::memcmp(PuntaPolSez, &zero, sizeof zero), 0);
    }
}

TEST_F(ProfileTest, AFullBufferDropsFurtherRecords) {
    // One hundred more crossings than the buffer holds. Edge i stands at x = i with elevation i,
    // and the spacing of 1 is above the resolution, so none are merged.
    const int32_t n = kMaxRecSez + 100;
    for (int32_t i = 0; i < n; ++i) {
        AddPoint(i, -1, float(i), 0);
        AddPoint(i, 1, float(i), 0);
        Edge(2 * i + 1, 2 * i + 2);
    }
    Section(1, {{-0.5, 0}, {n + 0.5, 0}});
    for (auto path : {ProfilePath::kPlainRule, ProfilePath::kIndexed}) {
        const test_state::ScopedSwitch usePath(gProfilePath, path);
        CalcSez(1);
        EXPECT_EQ(NumRecSez, kMaxRecSez - 1);
        EXPECT_EQ(PolSez, PuntafineSez);
        // The edges are in distance order, so the records kept are the first kMaxRecSez, and the
        // last of them has elevation kMaxRecSez - 1.
        EXPECT_FLOAT_EQ(PolSez[-1].z[0], float(kMaxRecSez - 1));
    }
}

TEST_F(ProfileTest, TheIndexedPathReproducesThePlainRule) {
    std::mt19937 rng(7);
    int crossed = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        survey_fixture::ResetAll(3000);
        // The rounds cycle through keeping all records, the usual 0.2, and 1.5, which is wider
        // than the grid spacing and merges many crossings.
        RisolSez = round % 3 == 0 ? 0.0 : round % 3 == 1 ? 0.2 : 1.5;
        Zrifsez = 3;
        // Integer grid coordinates give exact collinearity; others lie
        // between the grid lines. No two points share a cell.
        std::uniform_int_distribution<int> cell(0, 40);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3), z(0, 20);
        // Shuffling the 1681 cell numbers and taking them from the front gives distinct cells; the
        // largest round needs 640. Cell 100 is x = 18, y = 2.
        std::vector<int> cells(41 * 41);
        for (size_t k = 0; k < cells.size(); ++k) cells[k] = int(k);
        std::shuffle(cells.begin(), cells.end(), rng);
        const int points = 200 + round * 40;
        for (int i = 0; i < points; ++i) {
            double x = cells[size_t(i)] % 41, y = cells[size_t(i)] / 41;
            // Odd points move to between 0.2 and 0.8 inside their cell, while even ones stay on
            // whole coordinates.
            if (i % 2) {
                x += 0.5 + jitter(rng);
                y += 0.5 + jitter(rng);
            }
            AddPoint(x, y, float(z(rng)), float(z(rng)));
        }
        survey_fixture::Triangulate(TriangulationPath::kIndexed);
        ASSERT_GT(numsegm, 0);
        for (int16_t s = 1; s <= 3; ++s) {
            // Sections 1 and 2 get 2 to 6 vertices; section 3 gets 30, so that many legs add to
            // one profile.
            const int vertices = s == 3 ? 30 : 2 + int(rng() % 5);
            std::vector<std::pair<double, double>> v;
            for (int k = 0; k < vertices; ++k) {
                if (k % 3 == 0) {  // on a survey point
                    const puntotNew& p = *punto[1 + rng() % numpunti];
                    // The unary plus yields a temporary value, so no reference is bound to the
                    // record's own member.
                    v.push_back({+p.x, +p.y});
                } else {
                    v.push_back({double(cell(rng)), double(cell(rng)) + (k % 2 ? 0.0 : jitter(rng))});
                }
            }
            Section(s, v);
            {
                // The switch ends with this block, so the second CalcSez below runs on the default
                // path.
                const test_state::ScopedSwitch usePath(gProfilePath, ProfilePath::kPlainRule);
                CalcSez(s);
            }
            // Copied before the second call, which writes to the same buffer and the same AreaSez.
            const std::vector<PuntoProfiloT> plain = Records();
            const double area[2] = {AreaSez[0], AreaSez[1]};
            const int16_t num = NumRecSez;
            CalcSez(s);
            const std::vector<PuntoProfiloT> indexed = Records();
            ASSERT_EQ(plain.size(), indexed.size()) << "section " << s;
            // The comparison is bit for bit: the indexed path must do the same arithmetic in the
            // same order, not merely come close. The ASSERT on the sizes keeps memcmp within both
            // vectors.
            EXPECT_EQ(std::memcmp(plain.data(), indexed.data(), plain.size() * sizeof(PuntoProfiloT)), 0);
            EXPECT_EQ(num, NumRecSez);
            EXPECT_EQ(std::memcmp(area, AreaSez, sizeof area), 0);
            crossed += plain.size() > 3;
        }
    }
    // Of the 36 sections more than 30 must have over three records, or the comparison would rest
    // on nearly empty profiles.
    EXPECT_GT(crossed, 30);
}

TEST_F(ProfileTest, TheTriangulationAndTheEntryDialogsReachTheProfileThroughTheirHook) {
    // Callers reach CalcSez through this pointer, which must already be set: the fixture does not
    // set it itself.
    EXPECT_EQ(CalcSezHook, &CalcSez);
}

TEST_F(ProfileTest, TheProfileChangesNoSurveyPoint) {
    Square(false);
    std::vector<puntotNew> before(puntoBlock + 1, puntoBlock + numpunti + 1);
    Section(1, {{5, -5}, {5, 15}});
    CalcSez(1);
    EXPECT_EQ(std::memcmp(before.data(), puntoBlock + 1, before.size() * sizeof(puntotNew)), 0);
    // The scratch record has a number above MaxPunti, outside the survey points compared above, so
    // CalcSez may overwrite it.
    EXPECT_EQ(puntoScratch2, punto[MaxPunti + 1]);
    EXPECT_EQ(+puntoScratch2->x, 5);  // the leg's end went into the second scratch record
}

}  // namespace
