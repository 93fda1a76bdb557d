/*
 * Checks that deleting survey points, singly or as duplicates, keeps the numbered tables
 * consistent. A test builds a model in the global tables, copies what it needs, makes the call,
 * and compares the tables with an expectation worked out from the copies. The copies must come
 * first, because the deletion changes the tables in place. Points are numbered from 1, and a 0 in
 * an edge's sin or des means no triangle on that side. Duplicate removal has two selectable paths,
 * and both are held to the same results.
 */
#include "terrain/point_deletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "platform/headless/headless_alerts.h"
#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

// Copies points 1 to numpunti, so element k of the result is point k + 1.
std::vector<puntotNew> Points() { return {puntoBlock + 1, puntoBlock + 1 + numpunti}; }

// Compares coordinates and elevations exactly, without a tolerance: two paths that keep the same
// points must leave identical values.
bool SamePoints(const std::vector<puntotNew>& a, const std::vector<puntotNew>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z[0] != b[i].z[0] || a[i].z[1] != b[i].z[1] ||
            !(a[i].nome == b[i].nome) || a[i].colore != b[i].colore || a[i].riserva1 != b[i].riserva1)
            return false;
    return true;
}

class PointDeletion : public ::testing::Test {
protected:
    // ResetAll comes first; the selection, the cut polygon and the alert log are then cleared so
    // that nothing carries over from an earlier test.
    void SetUp() override {
        ResetAll();
        Intorno = 50;
        puntoSel = SelezioneT();
        PuntiPolc = 0;
        platform::headless::Alerts().Reset();
    }
};

// A 3 x 3 grid of points (numbered row by row), triangulated, with the
// fixed line 4-6 across its middle row.
void Grid() {
    // Point number is 3 * j + i + 1, so the middle point (i = 1, j = 1) is 5, at (10.5, 10). The
    // half-unit shift makes the cells parallelograms, whose four corners do not lie on one circle.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) AddPoint(i * 10.0 + (j == 1) * 0.5, j * 10.0, float(10 * j + i));
    // The line is two edges that meet at point 5, so deleting that point takes both.
    AddFixed(4, 5);
    AddFixed(5, 6);
    Triangulate(TriangulationPath::kIndexed);
}

TEST_F(PointDeletion, DeletingTheLastUnjoinedPointOnlyLowersTheCount) {
    Grid();
    // Added after the triangulation, so point 10 has no edge or triangle, and no number lies above
    // it to be shifted.
    const int32_t last = AddPoint(100, 100);
    const auto edges = Edges();
    const auto triangles = Triangles();
    CancellaPunto(last);
    EXPECT_EQ(numpunti, 9);
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_TRUE(SameTriangles(Triangles(), triangles));
}

TEST_F(PointDeletion, DeletingAPointRenumbersEdgesTrianglesAndLeavesSectionsAlone) {
    Grid();
    // Section 1 gets coordinates that could pass for numbers: a renumbering applied to them by
    // mistake would turn 15 into 14.
    NumVerticiSez(Puntosez[0]) = 2;
    Puntosez[0][1] = {3, 4};
    Puntosez[0][2] = {15, 16};
    const auto points = Points();
    const auto edges = Edges();
    const auto triangles = Triangles();
    const int32_t fixedBefore = segmfissi;
    CancellaPunto(1);
    ASSERT_EQ(numpunti, 8);
    // The copy counts from 0, so points[1] is the old point 2, now number 1, and points[8] is the
    // old point 9, now number 8.
    EXPECT_DOUBLE_EQ(punto[1]->x, points[1].x);
    EXPECT_DOUBLE_EQ(punto[8]->y, points[8].y);
    // For apexes, 0 stays 0 and the deleted point 1 becomes 0, as its triangle is gone; higher
    // numbers drop by one, for example 5 to 4.
    auto renum = [](int32_t v) { return v <= 1 ? 0 : v - 1; };
    // Every edge not at point 1 is there, in order, renumbered.
    std::vector<SegmentoT> expected;
    for (const SegmentoT& e : edges) {
        if (e.a == 1 || e.b == 1) continue;
        expected.push_back({renum(e.a), renum(e.b), renum(e.sin), renum(e.des)});
    }
    EXPECT_TRUE(SameEdges(Edges(), expected));
    // Point 1 is an end of neither fixed line, so the count must not move.
    EXPECT_EQ(segmfissi, fixedBefore);
    std::vector<TriangoloT> expectedTriangles;
    for (TriangoloT t : triangles) {
        if (t.v[0] == 1 || t.v[1] == 1 || t.v[2] == 1) continue;
        // Triangles at point 1 were skipped above, so no corner becomes 0 here.
        for (int32_t& v : t.v) v = renum(v);
        expectedTriangles.push_back(t);
    }
    EXPECT_TRUE(SameTriangles(Triangles(), expectedTriangles));
    EXPECT_EQ(PlanarityFault(), "");
    // Sections hold plan positions, not point numbers.
    EXPECT_EQ(NumVerticiSez(Puntosez[0]), 2);
    EXPECT_DOUBLE_EQ(Puntosez[0][2].x, 15);
}

TEST_F(PointDeletion, DeletingAnInnerPointLeavesAHoleBoundedByBoundaryEdges) {
    Grid();
    int32_t away = 0, around = 0;
    std::vector<std::array<int32_t, 3>> ring;  // renumbered ends, the other apex
    for (const TriangoloT& t : Triangles()) {
        // A triangle counts as around the point if 5 is one of its corners; the others must
        // survive the deletion.
        const bool at = t.v[0] == 5 || t.v[1] == 5 || t.v[2] == 5;
        away += !at, around += at;
    }
    auto renum = [](int32_t v) { return v > 5 ? v - 1 : v; };
    // A triangle at point 5 has one side that does not touch it, and that side has 5 as an apex.
    // These sides form the ring, hence one ring entry per triangle in around.
    for (const SegmentoT& e : Edges())
        if (e.a != 5 && e.b != 5 && (e.sin == 5 || e.des == 5))
            ring.push_back({renum(e.a), renum(e.b), renum(e.sin == 5 ? e.des : e.sin)});
    CancellaPunto(5);  // the middle point, end of both fixed lines
    EXPECT_EQ(segmfissi, 0);
    EXPECT_EQ(NumTriangoli, away);
    EXPECT_EQ(int32_t(ring.size()), around);
    // Each edge around the hole keeps only its triangle away from the point.
    for (auto [a, b, other] : ring) {
        int32_t n = 0;
        uint8_t fw = 0;
        ASSERT_TRUE(attaccati2(a, b, n, fw));
        // One side must be 0, so the sum is the apex that remains, whichever side it is on. On the
        // outline other is 0 and both sides must be 0. attaccati2 gives the edge number from 1,
        // hence n - 1.
        EXPECT_EQ(Segm[n - 1].sin + Segm[n - 1].des, other) << a << "-" << b;
        EXPECT_TRUE(Segm[n - 1].sin == 0 || Segm[n - 1].des == 0) << a << "-" << b;
    }
    for (int32_t e = 0; e < numsegm; ++e)
        EXPECT_LE(std::max({Segm[e].a, Segm[e].b, Segm[e].sin, Segm[e].des}), 8) << e;
    EXPECT_EQ(PlanarityFault(Holes::kAllowed), "");
}

TEST_F(PointDeletion, ADeletionClearsTheSelectionAndRenumbersTheCutPolygon) {
    Grid();
    // The selected point is 9, not the one deleted: the selection is dropped all the same.
    puntoSel.selected = 1, puntoSel.kind = 0, puntoSel.index = 9;
    PuntiPolc = 3;
    PolMuoviZ[0] = 7, PolMuoviZ[1] = 8, PolMuoviZ[2] = 9;
    CancellaPunto(2);
    EXPECT_EQ(puntoSel.selected, 0);
    EXPECT_EQ(PuntiPolc, 3);
    EXPECT_EQ(PolMuoviZ[0], 6);
    EXPECT_EQ(PolMuoviZ[2], 8);
    // The slot after the last vertex repeats the first to close the polygon, so it must follow the
    // renumbering from 7 to 6.
    EXPECT_EQ(PolMuoviZ[3], 6);
    CancellaPunto(7);  // a vertex of the polygon: the polygon goes
    EXPECT_EQ(PuntiPolc, 0);
}

struct DuplicateCase {
    const char* name;
    std::vector<std::pair<double, double>> points;
    std::vector<int32_t> kept;  // original numbers of the points left
};

TEST_F(PointDeletion, DuplicateRemovalKeepsTheEarlierPoint) {
    // The limit is tested per axis and is strict: 0.04 in both x and y is a duplicate although the
    // distance is about 0.057, while 0.05 in x is not. In the chain B falls to A, and a removed
    // point takes no other with it, so C, 0.06 from A, stays.
    const std::vector<DuplicateCase> cases = {
        {"0.04 apart in x and y", {{0, 0}, {0.04, 0.04}}, {1}},
        {"0.05 apart in x", {{0, 0}, {0.05, 0}}, {1, 2}},
        {"three coincident", {{5, 5}, {5, 5}, {5.01, 5}}, {1}},
        {"chain: B near A, C near B only", {{0, 0}, {0.03, 0}, {0.06, 0}}, {1, 3}},
        {"later point near an earlier one", {{0, 0}, {10, 10}, {0.01, 0.02}, {10, 10.049}}, {1, 2}},
        {"none", {{0, 0}, {1, 1}, {2, 2}}, {1, 2, 3}},
        {"survey coordinates", {{5123456.78, 612345.67}, {5123456.81, 612345.70}}, {1}},
    };
    for (const DuplicateCase& c : cases)
        for (auto path : {DuplicatePath::kPlainRule, DuplicatePath::kIndexed}) {
            ResetAll();
            platform::headless::Alerts().Reset();
            const test_state::ScopedSwitch usePath(gDuplicatePath, path);
            // The elevation records the original number, as numpunti is read before the point is
            // added. It shows which points are left once the numbers have shifted.
            for (auto [x, y] : c.points) AddPoint(x, y, float(numpunti + 1));
            EliminaPuntiDoppi();
            ASSERT_EQ(numpunti, int32_t(c.kept.size())) << c.name;
            for (size_t k = 0; k < c.kept.size(); ++k)
                EXPECT_FLOAT_EQ(punto[k + 1]->z[0], float(c.kept[k])) << c.name;
            // The alert is expected even when nothing was removed; the case "none" must report
            // "0".
            const auto& shown = platform::headless::Alerts().shown;
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].id, 155);
            EXPECT_EQ(shown[0].params[0], std::to_string(c.points.size() - c.kept.size())) << c.name;
            EXPECT_EQ(indexUndo, 1);
            EXPECT_EQ(platform::headless::System().cursors,
                      (std::vector<int16_t>{platform::kClockCursor, platform::kArrowCursor}));
        }
}

// A duplicate's own edges go with it, its fixed lines included (they are not
// moved onto the point kept).
TEST_F(PointDeletion, ADuplicateLosesItsFixedLines) {
    // Point 4 is 0.02 and 0.01 from point 2, so it is the one removed. Both fixed lines end there,
    // which leaves the edge table empty.
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10), AddPoint(10.02, 0.01);
    AddFixed(1, 4);
    AddFixed(3, 4);
    EXPECT_EQ(RemoveDuplicatePoints(), 1);
    EXPECT_EQ(numpunti, 3);
    EXPECT_EQ(segmfissi, 0);
    EXPECT_EQ(numsegm, 0);
}

// The grid and the single compaction against the pair loop deleting one
// point at a time, on triangulated models with fixed lines and clusters.
TEST_F(PointDeletion, GridDuplicateRemovalMatchesThePairLoop) {
    std::mt19937 rng(11);
    for (int run = 0; run < 10; ++run) {
        std::vector<puntotNew> points;
        std::vector<SegmentoT> edges;
        std::vector<TriangoloT> triangles;
        int32_t fixed = 0, counts[2];
        std::vector<int32_t> polygon;
        for (auto path : {DuplicatePath::kPlainRule, DuplicatePath::kIndexed}) {
            ResetAll();
            Intorno = 30;
            // The seed depends on the run and not on the path, so both paths start from the same
            // model.
            std::mt19937 gen(run * 97 + 3);
            // Spread (cells of an array), dense (the smallest cells), and a
            // cluster with a far point (hashed cells).
            const double extent = run % 3 == 0 ? 60 : (run % 3 == 1 ? 2 : 1);
            // Offsets up to 0.06 straddle the 0.05 limit, so some copies are duplicates and others
            // just miss.
            std::uniform_real_distribution<double> u(0, extent), near(-0.06, 0.06);
            const int n = 40 + run * 12;
            // Spread runs: each copy follows its point. Dense runs: the copies
            // come after the model of the points and are inserted into it.
            std::vector<std::pair<double, double>> copies;
            for (int i = 0; i < n; ++i) {
                const double x = u(gen), y = u(gen);
                AddPoint(x, y, float(i));
                if (gen() % 4 != 0) continue;
                if (run % 3 == 0)
                    AddPoint(x + near(gen), y + near(gen), float(1000 + i));
                else
                    copies.push_back({x + near(gen), y + near(gen)});
            }
            if (run % 3 == 2) AddPoint(5000, 7000);
            // Fixed lines that cross no other.
            for (int k = 0; k < 5; ++k) {
                // Five attempts, not five lines: a pair is skipped if its ends coincide, a point
                // blocks the join or it crosses an existing edge.
                const int32_t a = 1 + gen() % numpunti, b = 1 + gen() % numpunti;
                bool crosses = a == b || JoinBlockedByPoint(a, b);
                for (int32_t e = 0; e < numsegm && !crosses; ++e)
                    crosses = Intersezione(a, b, Segm[e].a, Segm[e].b);
                if (!crosses) AddFixed(a, b);
            }
            Triangulate(TriangulationPath::kIndexed);
            for (auto [x, y] : copies) {
                const int32_t p = AddPoint(x, y, 2000);
                Ins_P_inTria(p);
            }
            PuntiPolc = 3;
            // The polygon sits on the last three points, where copies are likely, so a run may
            // renumber it or drop it.
            PolMuoviZ[0] = numpunti, PolMuoviZ[1] = numpunti - 1, PolMuoviZ[2] = numpunti - 2;
            PolMuoviZ[3] = PolMuoviZ[0];
            const test_state::ScopedSwitch usePath(gDuplicatePath, path);
            counts[path == DuplicatePath::kIndexed] = RemoveDuplicatePoints();
            // The plain rule runs first and its tables are saved. After the loop the globals hold
            // the indexed path's result, which is compared with them.
            if (path == DuplicatePath::kPlainRule) {
                points = Points(), edges = Edges(), triangles = Triangles(), fixed = segmfissi;
                if (PuntiPolc > 0) polygon.assign(PolMuoviZ, PolMuoviZ + PuntiPolc + 1);
            }
        }
        EXPECT_EQ(counts[0], counts[1]) << run;
        // Without a removal the comparisons below would pass and prove nothing.
        EXPECT_GT(counts[0], 0) << run;
        EXPECT_TRUE(SamePoints(Points(), points)) << run;
        EXPECT_TRUE(SameEdges(Edges(), edges)) << run;
        EXPECT_TRUE(SameTriangles(Triangles(), triangles)) << run;
        EXPECT_EQ(segmfissi, fixed) << run;
        // Skipped when both paths dropped the polygon. If just one did, the vectors differ in
        // length and the check fails.
        if (!polygon.empty() || PuntiPolc > 0) {
            EXPECT_EQ(std::vector<int32_t>(PolMuoviZ, PolMuoviZ + PuntiPolc + 1), polygon) << run;
        }
    }
}

}  // namespace
