// Model edits and point deletion on small models, every table checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_alerts.h"
#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "terrain/point_deletion.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

std::vector<int16_t>& Beeps() { return platform::headless::System().beeps; }

// The edge joining a and b (0-based), -1 when none.
int32_t Find(int32_t a, int32_t b) {
    for (int32_t e = 0; e < numsegm; ++e)
        if ((Segm[e].a == a && Segm[e].b == b) || (Segm[e].a == b && Segm[e].b == a)) return e;
    return -1;
}
std::multiset<int32_t> Apexes(int32_t a, int32_t b) {
    const int32_t e = Find(a, b);
    if (e < 0) return {-1};
    return {Segm[e].sin, Segm[e].des};
}
std::set<std::array<int32_t, 3>> TriangleSet() {
    std::set<std::array<int32_t, 3>> s;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        std::array<int32_t, 3> v = {Triangolo[t].v[0], Triangolo[t].v[1], Triangolo[t].v[2]};
        std::sort(v.begin(), v.end());
        s.insert(v);
    }
    return s;
}

// The square 1 (0,0), 2 (10,0), 3 (10,10), 4 (0,10) with its diagonal 1-3;
// surface 1 rises with x + y.
void Square() {
    AddPoint(0, 0, 0, 1);
    AddPoint(10, 0, 10, 1);
    AddPoint(10, 10, 20, 1);
    AddPoint(0, 10, 10, 1);
    BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
}

class EditsReading : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Intorno = 50;
        orientcorrente = 0;
        puntoSel = SelezioneT();
        platform::headless::Alerts().Reset();
        VediSup[0] = 1, VediSup[1] = 0;
    }
};

// ---- Kind of an edge ----

TEST_F(EditsReading, MovingEdgesBetweenTheBlocksKeepsEveryRecord) {
    Square();
    const std::vector<SegmentoT> before = Edges();
    // Edge 4 to the end of the fixed block: 1, 4, 2, 3, 5 with one fixed.
    segmfissi = 1;
    ASSERT_TRUE(TrasformaInLineaFissaNum(4));
    EXPECT_EQ(segmfissi, 2);
    const int order1[] = {0, 3, 1, 2, 4};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(std::memcmp(&Segm[k], &before[order1[k]], sizeof(SegmentoT)), 0) << k;
    // The selected fixed line 1 to the end of the table: 4, 2, 3, 5, 1.
    puntoSel.selected = 1;
    puntoSel.kind = 2;
    puntoSel.index = 1;
    TrasformaInLineaTriangolazione();
    EXPECT_EQ(segmfissi, 1);
    EXPECT_EQ(puntoSel.selected, 0);
    const int order2[] = {3, 1, 2, 4, 0};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(std::memcmp(&Segm[k], &before[order2[k]], sizeof(SegmentoT)), 0) << k;
    EXPECT_EQ(NumTriangoli, 2);
}

// ---- Deleting an edge ----

TEST_F(EditsReading, DeletingTheDiagonalOpensBothTrianglesOfEitherKind) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed diagonal" : "triangulation diagonal");
        ResetAll();
        Intorno = 50;
        AddPoint(0, 0);
        AddPoint(10, 0);
        AddPoint(10, 10);
        AddPoint(0, 10);
        if (fixed)
            BuildModel({{1, 3}, {1, 2}, {2, 3}, {3, 4}, {4, 1}}, 1);
        else
            BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
        ASSERT_EQ(NumTriangoli, 2);
        puntoSel.selected = 1;
        CancellaLinea(Find(1, 3) + 1);
        EXPECT_EQ(numsegm, 4);
        EXPECT_EQ(segmfissi, 0);
        EXPECT_EQ(NumTriangoli, 0);
        EXPECT_EQ(puntoSel.selected, 0);
        for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 1}}) EXPECT_EQ(Apexes(a, b), (std::multiset<int32_t>{0, 0}));
    }
}

// ---- Inserting points ----

TEST_F(EditsReading, PointInATriangleGivesThreeSpokesAndThreeTriangles) {
    AddPoint(0, 0, 0, 0);
    AddPoint(10, 0, 10, 0);
    AddPoint(0, 10, 10, 0);
    BuildModel({{1, 2}, {2, 3}, {3, 1}});
    ASSERT_EQ(NumTriangoli, 1);
    const int32_t V[3] = {Triangolo[0].v[0], Triangolo[0].v[1], Triangolo[0].v[2]};
    const int32_t p = AddPoint(2, 3, 5, 0);
    Ins_P_inTria(p);
    ASSERT_EQ(numsegm, 6);
    // Each side's inner apex (the opposite vertex) is now p; outside stays 0.
    for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 1}}) EXPECT_EQ(Apexes(a, b), (std::multiset<int32_t>{0, p}));
    // The spokes p->V1, p->V2, p->V3 in this order, their apexes on the
    // side where they lie.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("spoke " + std::to_string(i));
        const SegmentoT& s = Segm[3 + i];
        EXPECT_EQ(s.a, p);
        EXPECT_EQ(s.b, V[i]);
        const int32_t u = V[(i + 1) % 3], w = V[(i + 2) % 3];
        EXPECT_EQ(s.des, Destra(p, V[i], u) ? u : w);
        EXPECT_EQ(s.sin, Destra(p, V[i], u) ? w : u);
    }
    ASSERT_EQ(NumTriangoli, 3);
    const int32_t want[3][3] = {{V[0], V[1], p}, {V[1], V[2], p}, {V[2], V[0], p}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Triangolo[t].v[k], want[t][k]) << t << " " << k;
    // Centroid of the first part recomputed.
    EXPECT_NEAR(Triangolo[0].xc, (punto[V[0]]->x + punto[V[1]]->x + 2) / 3, 1e-9);
    EXPECT_EQ(PlanarityFault(), "");
}

// A full table is said with a beep, as the program does wherever a table fills.
TEST_F(EditsReading, PointInsertionWithTooFewEdgeSlotsChangesNothingAndBeeps) {
    AddPoint(0, 0);
    AddPoint(10, 0);
    AddPoint(0, 10);
    BuildModel({{1, 2}, {2, 3}, {3, 1}});
    const int32_t p = AddPoint(2, 3);
    maxsegm = numsegm + 3;  // numsegm must be below maxsegm - 3
    const auto edges = Edges();
    const auto triangles = Triangles();
    Beeps().clear();
    Ins_P_inTria(p);
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_TRUE(SameTriangles(Triangles(), triangles));
    EXPECT_EQ(Beeps(), std::vector<int16_t>{40});
}

TEST_F(EditsReading, PointOnTheDiagonalTakesItsElevationsAndItsEdgesInOrder) {
    Square();
    const SegmentoT diagonal = Segm[Find(1, 3)];
    const int32_t p = AddPoint(4, 4, 0, 0);
    ASSERT_TRUE(InserisciInLinea(p));
    EXPECT_FLOAT_EQ(punto[p]->z[0], 8);  // 0 to 20 along 1-3
    EXPECT_FLOAT_EQ(punto[p]->z[1], 1);
    EXPECT_EQ(Find(1, 3), -1);
    // A-p, B-p, p-R, p-L appended in this order.
    ASSERT_EQ(numsegm, 8);
    EXPECT_EQ(std::minmax(Segm[4].a, Segm[4].b), std::minmax(diagonal.a, p));
    EXPECT_EQ(std::minmax(Segm[5].a, Segm[5].b), std::minmax(diagonal.b, p));
    EXPECT_EQ(std::minmax(Segm[6].a, Segm[6].b), std::minmax(diagonal.des, p));
    EXPECT_EQ(std::minmax(Segm[7].a, Segm[7].b), std::minmax(diagonal.sin, p));
    EXPECT_EQ(segmfissi, 0);
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {1, 4, 5}}));
    EXPECT_EQ(PlanarityFault(), "");
    // Off every edge: false, nothing changed.
    const auto edges = Edges();
    const int32_t q = AddPoint(7, 1);
    EXPECT_FALSE(InserisciInLinea(q));
    EXPECT_TRUE(SameEdges(Edges(), edges));
}

// ---- Fixed lines with their crossings ----

// A break line drawn along an existing triangulation edge makes that edge fixed.
TEST_F(EditsReading, FixedLineAlongAnExistingEdgeMakesItFixed) {
    Square();
    const auto triangles = TriangleSet();
    const int32_t edges = numsegm;
    IntersSegmFissi(1, 3);
    EXPECT_EQ(numsegm, edges);
    ASSERT_EQ(segmfissi, 1);
    EXPECT_EQ(std::minmax(Segm[0].a, Segm[0].b), std::minmax(1, 3));
    EXPECT_EQ(TriangleSet(), triangles);
}

TEST_F(EditsReading, FixedLineBetweenTheOtherCornersFlipsTheDiagonal) {
    Square();
    IntersSegmFissi(2, 4);
    EXPECT_EQ(numpunti, 4);
    EXPECT_EQ(Find(1, 3), -1);
    ASSERT_EQ(segmfissi, 1);
    EXPECT_EQ(std::minmax(Segm[0].a, Segm[0].b), std::minmax(2, 4));
    EXPECT_EQ(numsegm, 5);
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{1, 2, 4}, {2, 3, 4}}));
}

TEST_F(EditsReading, FixedLineAcrossTheModelIsSplitAtANewPointWithItsElevations) {
    // 5 (-5, 5) to 6 (15, 5): the boundary edges 2-3 and 4-1 come first in
    // the table and are split at 7 (10, 5) and 8 (0, 5); the diagonal 1-3
    // then bounds the quadrilateral 1, 8, 3, 7 whose other diagonal is the
    // rest of the line itself, so it is flipped away and no third point is
    // made. Surface 1 along the crossed edges (x + y), surface 2 along 5-6.
    Square();
    AddPoint(-5, 5, 0, 3);
    AddPoint(15, 5, 0, 7);
    IntersSegmFissi(5, 6);
    EXPECT_EQ(PlanarityFault(), "");
    // The new points on the line, with surface 1 along the crossed edge and
    // surface 2 along 5-6.
    ASSERT_EQ(numpunti, 8);
    EXPECT_EQ(Find(1, 3), -1);
    EXPECT_DOUBLE_EQ(punto[7]->x, 10);
    EXPECT_DOUBLE_EQ(punto[8]->x, 0);
    for (int32_t q = 7; q <= 8; ++q) {
        SCOPED_TRACE("point " + std::to_string(q));
        const puntotNew& X = *punto[q];
        EXPECT_NEAR(X.y, 5, 1e-9);
        EXPECT_NEAR(X.z[0], X.x + 5, 1e-5);
        EXPECT_NEAR(X.z[1], 3 + 4 * (X.x + 5) / 20, 1e-5);
    }
    // Only the pieces of 5-6 are fixed: 5-8, 8-7, 7-6.
    EXPECT_EQ(segmfissi, 3);
    for (int32_t e = 0; e < segmfissi; ++e) {
        EXPECT_NEAR(punto[Segm[e].a]->y, 5, 1e-9);
        EXPECT_NEAR(punto[Segm[e].b]->y, 5, 1e-9);
    }
}

// ---- Cutting along the cut-and-fill polygon ----

TEST_F(EditsReading, CutFromCornerToCornerSplitsTheDiagonalAndJoinsThePolygon) {
    // The side 2 -> 4 crosses the diagonal 1-3 (apexes 2 and 4) at (5, 5):
    // new point 5 with surface 1 along 1-3 (10), joined to 1, 3, 2 and 4;
    // the polygon then runs 2, 5, 4, 3. The sides 4 -> 3 and 3 -> 2 are edges.
    Square();
    PuntiPolc = 3;
    PolMuoviZ[0] = 2;
    PolMuoviZ[1] = 4;
    PolMuoviZ[2] = 3;
    xpolc[1] = 10, ypolc[1] = 0;
    xpolc[2] = 0, ypolc[2] = 10;
    xpolc[3] = 10, ypolc[3] = 10;
    TagliaTerreno();
    ASSERT_EQ(numpunti, 5);
    EXPECT_DOUBLE_EQ(punto[5]->x, 5);
    EXPECT_DOUBLE_EQ(punto[5]->y, 5);
    EXPECT_FLOAT_EQ(punto[5]->z[0], 10);
    EXPECT_FLOAT_EQ(punto[5]->z[1], 1);
    EXPECT_EQ(Find(1, 3), -1);
    for (int32_t q : {1, 2, 3, 4}) EXPECT_GE(Find(5, q), 0) << q;
    EXPECT_EQ(numsegm, 8);
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {1, 4, 5}}));
    ASSERT_EQ(PuntiPolc, 4);
    const int32_t ring[] = {2, 5, 4, 3, 2};
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(PolMuoviZ[k], ring[k]) << k;
    const double xs[] = {0, 10, 5, 0, 10}, ys[] = {0, 0, 5, 10, 10};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_DOUBLE_EQ(xpolc[k], xs[k]) << k;
        EXPECT_DOUBLE_EQ(ypolc[k], ys[k]) << k;
    }
    EXPECT_EQ(PlanarityFault(), "");
}

// ---- Point deletion ----

TEST_F(EditsReading, DeletingACornerOfThePyramidRenumbersEveryReference) {
    AddPoint(0, 0);
    AddPoint(10, 0);
    AddPoint(10, 10);
    AddPoint(0, 10);
    AddPoint(5, 5, 3, 0);
    BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 5}});
    ASSERT_EQ(NumTriangoli, 4);
    ViewServiceCalls().clear();
    CancellaPunto(1);
    // Its edges went last to first, through the plan's line deletion.
    std::vector<std::string> deleted;
    for (const std::string& c : ViewServiceCalls())
        if (c.rfind("CancFissa", 0) == 0) deleted.push_back(c);
    EXPECT_EQ(deleted, (std::vector<std::string>{"CancFissa 5", "CancFissa 4", "CancFissa 1"}));
    EXPECT_EQ(numpunti, 4);
    EXPECT_DOUBLE_EQ(punto[1]->x, 10);  // old point 2
    EXPECT_DOUBLE_EQ(punto[4]->x, 5);   // old apex 5
    ASSERT_EQ(numsegm, 5);
    // Old 2-3, 3-4, 2-5, 3-5, 4-5, renumbered; apexes naming 1 cleared.
    EXPECT_EQ(Apexes(1, 2), (std::multiset<int32_t>{0, 4}));
    EXPECT_EQ(Apexes(2, 3), (std::multiset<int32_t>{0, 4}));
    EXPECT_EQ(Apexes(1, 4), (std::multiset<int32_t>{0, 2}));
    EXPECT_EQ(Apexes(2, 4), (std::multiset<int32_t>{1, 3}));
    EXPECT_EQ(Apexes(3, 4), (std::multiset<int32_t>{0, 2}));
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{1, 2, 4}, {2, 3, 4}}));
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(EditsReading, DuplicatesOnATableOfLayouts) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<double> keptX;  // x of the points left, in order
    };
    const std::vector<Case> cases = {
        {"0.04 in x and y", {{0, 0}, {0.04, 0.04}}, {0}},
        {"0.05 in x", {{0, 0}, {0.05, 0}}, {0, 0.05}},
        {"0.0499 in y", {{0, 0}, {0, 0.0499}}, {0}},
        {"chain: the middle goes, the far end stays", {{0, 0}, {0.04, 0}, {0.08, 0}}, {0, 0.08}},
        {"three on one place", {{1, 1}, {1, 1}, {1.01, 1}}, {1}},
        {"later duplicate of an earlier point", {{0, 0}, {5, 5}, {0.01, 0.01}, {5, 5.02}}, {0, 5}},
    };
    for (const Case& c : cases)
        for (DuplicatePath path : {DuplicatePath::kPlainRule, DuplicatePath::kIndexed}) {
            SCOPED_TRACE(std::string(c.name) + (path == DuplicatePath::kIndexed ? " indexed" : " plain"));
            ResetAll();
            platform::headless::Alerts().Reset();
            for (auto [x, y] : c.points) AddPoint(x, y);
            const test_state::ScopedSwitch usePath(gDuplicatePath, path);
            EliminaPuntiDoppi();
            ASSERT_EQ(numpunti, int32_t(c.keptX.size()));
            for (int32_t i = 1; i <= numpunti; ++i) EXPECT_DOUBLE_EQ(punto[i]->x, c.keptX[i - 1]);
            const auto& shown = platform::headless::Alerts().shown;
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].id, 155);
            EXPECT_EQ(shown[0].params[0], std::to_string(c.points.size() - c.keptX.size()));
        }
}

}  // namespace
