/*
 * Runs the editing commands on small hand-made or random terrain models and compares the tables
 * they leave with the expected ones. The state is global: points numbered from 1, an edge table
 * whose first segmfissi records are the fixed lines, a triangle list, the selection, and recorders
 * of beeps, alerts and status texts. Typically a test resets this state, adds points, joins them
 * with BuildModel or Triangulate, and only then calls the command, which changes the tables in
 * place. Triangles show both in the list and in the edges' apexes sin and des, so several tests
 * look at both.
 */
#include "terrain/model_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <map>
#include <set>
#include <utility>

#include "params/drawing_settings.h"
#include "platform/headless/headless_alerts.h"
#include "terrain/geometry.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

std::vector<int16_t>& Beeps() { return platform::headless::System().beeps; }

// Takes the records from up to but not including to. Each pair is stored smaller number first, so
// the direction of an edge doesn't matter. A pair joined twice shows only once here; EdgeFault is
// the check that catches that.
std::set<std::pair<int32_t, int32_t>> EdgeSet(int32_t from, int32_t to) {
    std::set<std::pair<int32_t, int32_t>> s;
    for (int32_t e = from; e < to; ++e) s.insert(std::minmax(Segm[e].a, Segm[e].b));
    return s;
}
// Depends on the fixed lines filling the first segmfissi records of the edge table.
std::set<std::pair<int32_t, int32_t>> FixedLines() { return EdgeSet(0, segmfissi); }

std::set<std::array<int32_t, 3>> TriangleSet() {
    std::set<std::array<int32_t, 3>> s;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        // Sorting the corners makes (3, 1, 2) and (1, 2, 3) the same triangle, so neither the
        // starting corner nor the place in the list counts. Tests that care about the order
        // compare Triangles() instead.
        std::array<int32_t, 3> v = {Triangolo[t].v[0], Triangolo[t].v[1], Triangolo[t].v[2]};
        std::sort(v.begin(), v.end());
        s.insert(v);
    }
    return s;
}

// No self-loop, no edge of (near) zero length, no pair joined twice.
std::string EdgeFault() {
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t e = 0; e < numsegm; ++e) {
        const SegmentoT& s = Segm[e];
        if (s.a == s.b) return "edge " + std::to_string(e) + " joins a point to itself";
        if (std::fabs(punto[s.a]->x - punto[s.b]->x) < vic && std::fabs(punto[s.a]->y - punto[s.b]->y) < vic)
            return "edge " + std::to_string(e) + " shorter than vic";
        // The insertion reports false when the pair is already in the set; with the smaller number
        // first, 2-5 and 5-2 are the same join.
        if (!seen.insert(std::minmax(s.a, s.b)).second) return "pair joined twice at edge " + std::to_string(e);
    }
    return "";
}

// Every fixed line lies along the segment a-b (within vic of its line).
bool FixedLinesAlong(int32_t a, int32_t b) {
    const double ax = punto[a]->x, ay = punto[a]->y, dx = punto[b]->x - ax, dy = punto[b]->y - ay;
    const double len = std::hypot(dx, dy);
    for (int32_t e = 0; e < segmfissi; ++e)
        for (int32_t q : {Segm[e].a, Segm[e].b}) {
            // The cross product divided by the length gives the distance of q from the endless
            // line through a and b. For a (0, 0), b (10, 0) and q (4, 0.03) it is |10 * 0.03 - 0 *
            // 4| / 10 = 0.03. A point beyond a or b passes too, and a and b must be distinct
            // because len divides.
            const double d = std::fabs(dx * (punto[q]->y - ay) - dy * (punto[q]->x - ax)) / len;
            // A point that differs from a crossing by just under vic in both x and y lies up to
            // about 1.41 vic away from it, which this limit still lets through.
            if (d > vic * 1.5) return false;
        }
    return true;
}

class ModelEdit : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // Set after the reset, so that 50 holds whatever value the reset leaves.
        Intorno = 50;
        puntoSel = SelezioneT();
        platform::headless::Alerts().Reset();
    }
};

// ---- Kind of an edge ----

TEST_F(ModelEdit, KindOfTheSelectedLineMovesItAndKeepsEdgesAndApexes) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(10, 10), AddPoint(0, 10), AddPoint(5, 15);
    Triangulate(TriangulationPath::kIndexed);
    const auto before = Edges();
    ASSERT_GE(numsegm, 5);
    // The selection counts lines from 1, so index 3 is the record Segm[2]. Kind 2 stands for a
    // line; the test of the alerts shows kind 0 being refused.
    puntoSel.selected = 1, puntoSel.kind = 2, puntoSel.index = 3;
    const SegmentoT chosen = Segm[2];
    const int16_t undos = indexUndo;
    TrasformaInLineaFissa();
    EXPECT_EQ(segmfissi, 1);
    // The selection follows its line: from place 3 the record went to the front of the table,
    // which is the end of a fixed block that was empty before.
    EXPECT_EQ(puntoSel.index, 1);
    EXPECT_EQ(std::memcmp(&Segm[0], &chosen, sizeof chosen), 0);
    EXPECT_EQ(indexUndo, undos + 1);
    // Made fixed again: beep 30, nothing changes.
    TrasformaInLineaFissa();
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
    TrasformaInLineaTriangolazione();
    EXPECT_EQ(segmfissi, 0);
    EXPECT_EQ(puntoSel.selected, 0);
    // Going back to triangulation puts the record at the end of the table, not at its old place,
    // and the selection is dropped.
    EXPECT_EQ(std::memcmp(&Segm[numsegm - 1], &chosen, sizeof chosen), 0);
    std::set<std::pair<int32_t, int32_t>> pairs;
    for (auto& e : before) pairs.insert(std::minmax(e.a, e.b));
    // The two moves have changed the order of the table, so the joins are compared as a set and
    // the apexes are then looked up pair by pair.
    EXPECT_EQ(EdgeSet(0, numsegm), pairs);
    for (const SegmentoT& e : before) {
        int32_t n = 0;
        uint8_t fw = 0;
        ASSERT_TRUE(attaccati2(e.a, e.b, n, fw));
        // attaccati2 gives the edge number counted from 1, hence n - 1. sin and des belong to the
        // direction a to b, so they are compared as stored and not as an unordered pair.
        EXPECT_EQ(Segm[n - 1].sin, e.sin);
        EXPECT_EQ(Segm[n - 1].des, e.des);
    }
}

TEST_F(ModelEdit, KindCommandsWithoutASelectedLineShowTheirAlerts) {
    TrasformaInLineaFissa();
    TrasformaInLineaTriangolazione();
    // Something is selected now, but of kind 0, so the command answers as if no line were selected
    // and shows 145 a second time.
    puntoSel.selected = 1, puntoSel.kind = 0, puntoSel.index = 1;
    TrasformaInLineaFissa();
    const auto& shown = platform::headless::Alerts().shown;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].id, 145);
    EXPECT_EQ(shown[1].id, 146);
    EXPECT_EQ(shown[2].id, 145);
    // A refused command stores no undo step.
    EXPECT_EQ(indexUndo, 0);
}

TEST_F(ModelEdit, AllFixedThenAllTriangulationChangesOnlyTheFixedCount) {
    // Four columns by three rows, the odd columns raised by 0.5. The cells become parallelograms
    // instead of squares, so their two diagonals differ in length.
    for (int i = 0; i < 12; ++i) AddPoint(i % 4 * 10.0, i / 4 * 10.0 + (i % 2) * 0.5);
    Triangulate(TriangulationPath::kIndexed);
    const auto edges = Edges();
    const auto triangles = Triangles();
    const int16_t undos = indexUndo;
    TutteLineeFisse();
    EXPECT_EQ(segmfissi, numsegm);
    TutteLineeTriangolazione();
    EXPECT_EQ(segmfissi, 0);
    // The order is compared as well: making every line fixed or none fixed moves no record, it
    // only sets segmfissi to numsegm or to 0. Each command stores one undo step.
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_TRUE(SameTriangles(Triangles(), triangles));
    EXPECT_EQ(indexUndo, undos + 2);
}

TEST_F(ModelEdit, MovingAnEdgeIntoTheFixedBlockNeedsAFreeSlot) {
    ResetAll(10);
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10);
    while (numsegm < maxsegm) Segm[numsegm++] = SegmentoT{1, 2, 0, 0};
    // The move is refused when no edge slot is free, even though the number of edges would stay
    // the same.
    EXPECT_FALSE(TrasformaInLineaFissaNum(3));
    EXPECT_EQ(segmfissi, 0);
    AggSegmenti(2, 3);
    AggSegmFissi(2, 3);
    // Three refusals but two beeps: the move into the fixed block reports only through its return
    // value, while the two commands that add an edge beep.
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{40, 40}));
    EXPECT_EQ(numsegm, maxsegm);
}

TEST_F(ModelEdit, FullTriangleListSaysSo) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10);
    // Two sides only, so there is no triangle yet; the edge 3-1 added further down closes it.
    BuildModel({{1, 2}, {2, 3}});
    // The list is full of copies of a listed triangle.
    for (NumTriangoli = 0; NumTriangoli < MaxTriangoli; ++NumTriangoli)
        Triangolo[NumTriangoli] = TriangoloT{{1, 2, 3}, 0, 0, 0, {1, 1}, {0, 0, 0}, {0, 0}};
    AggSegmenti(3, 1);
    // The closing edge still goes into the table and gets its apex, although the triangle itself
    // finds no room in the list. That gives the first beep.
    EXPECT_NE(Segm[2].sin + Segm[2].des, 0);  // the triangle is in the apexes
    // The point (2, 2) lies in the listed triangle 1-2-3. Splitting turns one triangle into three
    // and so needs two more places, which gives the second beep.
    Ins_P_inTria(AddPoint(2, 2));
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{40, 40}));
    EXPECT_EQ(NumTriangoli, MaxTriangoli);
}

// ---- Deleting an edge ----

TEST_F(ModelEdit, DeletingAnEdgeBetweenTwoTrianglesClearsTheFourApexes) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(10, 10), AddPoint(0, 10);
    BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}}, 1);
    ASSERT_EQ(NumTriangoli, 2);
    puntoSel.selected = 1;
    // Edges are numbered from 1 here, so 5 is the diagonal 1-3, the side shared by both triangles.
    // It lies after the fixed block, and segmfissi therefore stays 1.
    CancellaLinea(5);
    EXPECT_EQ(NumTriangoli, 0);
    EXPECT_EQ(numsegm, 4);
    EXPECT_EQ(segmfissi, 1);
    EXPECT_EQ(puntoSel.selected, 0);
    // Apexes are point numbers or 0, so the sum is 0 only when both are cleared.
    for (int32_t e = 0; e < 4; ++e) EXPECT_EQ(Segm[e].sin + Segm[e].des, 0) << e;
    // Deleting the fixed line lowers the fixed count.
    CancellaLinea(1);
    EXPECT_EQ(segmfissi, 0);
    // The records after the deleted one move down a place, so 2-3 now comes first.
    EXPECT_EQ(Segm[0].a, 2);
}

TEST_F(ModelEdit, DeletingAnEdgeKeepsTheOrderOfTheOtherTriangles) {
    for (int i = 0; i < 9; ++i) AddPoint(i % 3 * 10.0 + (i / 3) * 0.3, i / 3 * 10.0);
    Triangulate(TriangulationPath::kIndexed);
    const auto triangles = Triangles();
    // Copied before the deletion, since another edge takes over this slot afterwards.
    const SegmentoT e = Segm[numsegm / 2];
    CancellaLinea(numsegm / 2 + 1);
    std::vector<TriangoloT> expected;
    for (const TriangoloT& t : triangles) {
        // A triangle goes when it has both ends of the deleted edge among its corners. The others
        // must remain in their old order, which is why the expected list is filtered and not
        // sorted.
        const auto has = [&](int32_t p) { return t.v[0] == p || t.v[1] == p || t.v[2] == p; };
        if (!(has(e.a) && has(e.b))) expected.push_back(t);
    }
    EXPECT_TRUE(SameTriangles(Triangles(), expected));
}

// ---- Inserting points ----

TEST_F(ModelEdit, PointInsideATriangleSplitsItInThree) {
    AddPoint(0, 0, 0), AddPoint(10, 0, 10), AddPoint(0, 10, 20);
    BuildModel({{1, 2}, {2, 3}, {3, 1}});
    ASSERT_EQ(NumTriangoli, 1);
    const int32_t p = AddPoint(3, 3);
    int32_t t = 0;
    ASSERT_TRUE(PuntoInTria(*punto[p], t));
    // The plane through the corners is z = x + 2y, which gives 3 + 6 = 9 at (3, 3). The elevation
    // is taken before the split, while triangle t is still the whole one.
    calcolaZ(p, t);
    EXPECT_FLOAT_EQ(punto[p]->z[0], 9.0f);
    Ins_P_inTria(p);
    EXPECT_EQ(numsegm, 6);
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{1, 2, 4}, {2, 3, 4}, {1, 3, 4}}));
    EXPECT_EQ(Triangolo[0].v[2], p);  // triangle t became (V1, V2, p)
    // The sides of the old triangle stay in the table, and p replaces the opposite corner as their
    // inner apex.
    for (int32_t e = 0; e < 3; ++e) EXPECT_TRUE(Segm[e].sin == p || Segm[e].des == p) << e;
    for (int32_t e = 3; e < 6; ++e) {
        EXPECT_EQ(Segm[e].a, p);
        // The spokes run from p outwards, so des must name the corner to the right of that
        // direction and sin one that is not. An exchange of the two would leave the set of
        // triangles right and still be wrong.
        EXPECT_TRUE(Destra(Segm[e].a, Segm[e].b, Segm[e].des));
        EXPECT_FALSE(Destra(Segm[e].a, Segm[e].b, Segm[e].sin));
    }
    EXPECT_EQ(PlanarityFault(), "");
    // The check finds the same model.
    const auto edges = Edges();
    ControTria();
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_EQ(TriangleSet().size(), 3u);
}

TEST_F(ModelEdit, PointInsertionNeedsFourFreeEdgeSlotsAndATriangle) {
    ResetAll(10);
    Intorno = 50;
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10);
    BuildModel({{1, 2}, {2, 3}, {3, 1}});
    const int32_t outside = AddPoint(20, 20);
    // A point in no triangle is passed over in silence; a beep is kept for a full table.
    Ins_P_inTria(outside);
    EXPECT_EQ(numsegm, 3);
    EXPECT_TRUE(Beeps().empty());
    const int32_t p = AddPoint(2, 2);
    while (numsegm < maxsegm - 3) Segm[numsegm++] = SegmentoT{outside, 1, 0, 0};
    // Exactly three slots are free now. The split adds just three spokes, yet it is refused,
    // because numsegm must be below maxsegm - 3. The refusal leaves edges and triangles as they
    // were and beeps once.
    const auto edges = Edges();
    Ins_P_inTria(p);
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_EQ(NumTriangoli, 1);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{40});
}

TEST_F(ModelEdit, PointOnAFixedLineSplitsItIntoFixedPiecesAndTriangulationSpokes) {
    AddPoint(0, 0, 0, 100), AddPoint(0, 10, 10, 110), AddPoint(-5, 5, 50), AddPoint(5, 5, 50);
    BuildModel({{1, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}}, 1);
    ASSERT_EQ(NumTriangoli, 2);
    const int32_t p = AddPoint(0, 4);
    EXPECT_TRUE(InserisciInLinea(p));
    // The point lies 4/10 of the way along 1-2, so surface 1 becomes 0 + 0.4 * 10 = 4 and surface
    // 2 becomes 100 + 0.4 * 10 = 104. The 50 at the side points plays no part.
    EXPECT_FLOAT_EQ(punto[p]->z[0], 4.0f);
    EXPECT_FLOAT_EQ(punto[p]->z[1], 104.0f);
    // Both halves inherit the fixed kind, the spokes to 3 and 4 do not. One edge goes and four
    // come, so 5 edges become 8.
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{{1, 5}, {2, 5}}));
    EXPECT_EQ(numsegm, 8);
    EXPECT_EQ(TriangleSet().size(), 4u);
    EXPECT_EQ(PlanarityFault(), "");
    EXPECT_EQ(EdgeFault(), "");
    // A point on no edge changes nothing.
    const auto edges = Edges();
    // (-1, 2) lies inside the triangle 1-2-3 and on none of its sides, so the answer is false.
    EXPECT_FALSE(InserisciInLinea(AddPoint(-1, 2)));
    EXPECT_TRUE(SameEdges(Edges(), edges));
}

TEST_F(ModelEdit, PointOnATriangulationEdgeGivesTriangulationEdges) {
    AddPoint(0, 0), AddPoint(0, 10), AddPoint(-5, 5), AddPoint(5, 5);
    BuildModel({{1, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}});
    EXPECT_TRUE(InserisciInLinea(AddPoint(0, 6)));
    // The same split on an edge that is not fixed must leave the fixed block empty.
    EXPECT_EQ(segmfissi, 0);
    EXPECT_EQ(TriangleSet().size(), 4u);
    EXPECT_EQ(PlanarityFault(), "");
}

// ---- Inserting fixed lines ----

TEST_F(ModelEdit, RisolviIntersSovTakesTheShownSurfaceAlongTheEdge) {
    AddPoint(-5, 5, 0, 0), AddPoint(5, 5, 10, 10);     // the new line
    AddPoint(0, 0, 100, 100), AddPoint(0, 10, 200, 200);  // the crossed edge
    puntotNew X;
    VediSup[0] = 1;
    // The lines cross halfway along both, at (0, 5). With VediSup[0] set, surface 1 comes from the
    // crossed edge, (100 + 200) / 2 = 150, and surface 2 from the new line, (0 + 10) / 2 = 5.
    RisolviIntersSov(1, 2, 3, 4, X);
    EXPECT_DOUBLE_EQ(X.x, 0.0);
    EXPECT_DOUBLE_EQ(X.y, 5.0);
    EXPECT_FLOAT_EQ(X.z[0], 150.0f);
    EXPECT_FLOAT_EQ(X.z[1], 5.0f);
    EXPECT_EQ(X.nome.Lengthp(), 0);
    EXPECT_EQ(X.selected, 0);
    // Clearing the same flag exchanges the roles: surface 2 now follows the crossed edge and
    // surface 1 the new line.
    VediSup[0] = 0;
    RisolviIntersSov(1, 2, 3, 4, X);
    EXPECT_FLOAT_EQ(X.z[1], 150.0f);
    EXPECT_FLOAT_EQ(X.z[0], 5.0f);
}

TEST_F(ModelEdit, FixedLineAcrossAConvexQuadrilateralFlipsItsDiagonal) {
    AddPoint(-5, 5), AddPoint(0, 0), AddPoint(0, 10), AddPoint(5, 5);
    BuildModel({{2, 3}, {1, 2}, {1, 3}, {2, 4}, {3, 4}});
    // The crossed edge 2-3 is the diagonal of the convex quadrilateral 1-2-4-3. It can be replaced
    // by the other diagonal, which is the line itself, so no point is added.
    IntersSegmFissi(1, 4);
    EXPECT_EQ(numpunti, 4);
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{{1, 4}}));
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{1, 2, 4}, {1, 3, 4}}));
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(ModelEdit, FixedLineAcrossANonConvexQuadrilateralSplitsItWithoutStrayFixedLines) {
    const int32_t L = AddPoint(-5, 5), f = AddPoint(0, 0), g = AddPoint(0, 10);
    const int32_t R = AddPoint(2, 14), B = AddPoint(6, 5);
    // The edge f-g has the apexes L and R. The join L-R passes x = 0 at about y = 11.4, above g at
    // 10, so f-g cannot be flipped and must be split. The new point X is then joined to R, and
    // f-R, lying between X and B, can be flipped onto the rest of the line.
    BuildModel({{f, g}, {L, f}, {L, g}, {f, R}, {g, R}, {R, B}, {f, B}});
    ASSERT_EQ(NumTriangoli, 3);
    IntersSegmFissi(L, B);
    ASSERT_EQ(numpunti, 6);
    const int32_t X = 6;
    EXPECT_DOUBLE_EQ(punto[X]->x, 0.0);
    EXPECT_DOUBLE_EQ(punto[X]->y, 5.0);
    // Only the two pieces of the line drawn are fixed.
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{std::minmax(L, X), std::minmax(X, B)}));
    EXPECT_EQ(PlanarityFault(), "");
    EXPECT_EQ(EdgeFault(), "");
    EXPECT_TRUE(Beeps().empty());
}

TEST_F(ModelEdit, CrossedFixedLinesKeepTheirFixedPieces) {
    const int32_t L = AddPoint(-5, 5), f = AddPoint(0, 0), g = AddPoint(0, 10), R = AddPoint(5, 5);
    BuildModel({{f, g}, {L, f}, {L, g}, {f, R}, {g, R}}, 1);
    IntersSegmFissi(L, R);
    ASSERT_EQ(numpunti, 5);
    // Here the quadrilateral is convex, but f-g is fixed and a flip would lose it. It is split at
    // the new point 5 instead, and the pieces of both lines are fixed.
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{{f, 5}, {g, 5}, {L, 5}, {R, 5}}));
    EXPECT_EQ(TriangleSet().size(), 4u);
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(ModelEdit, CrossingNearAnEndOfTheCrossedEdgeReusesTheEndWithoutASelfLoop) {
    // The boundary edge f-g is crossed 0.03 m from f.
    const int32_t f = AddPoint(0, 0), g = AddPoint(0, 10), a = AddPoint(-5, 0.03);
    const int32_t b = AddPoint(5, 0.03);
    BuildModel({{f, g}, {f, a}, {g, a}});
    IntersSegmFissi(a, b);
    EXPECT_EQ(numpunti, 4);
    EXPECT_EQ(EdgeFault(), "");
    // The crossing at (0, 0.03) is nearer than vic to f, so the line bends through f. The existing
    // edge f-a becomes fixed and f-b is new. Splitting f-g there would have given a piece from f
    // to itself.
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{{f, a}, {f, b}}));
    // b is joined to f only, so nothing closes a second triangle.
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{f, g, a}}));
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(ModelEdit, CrossingNearAThirdPointReusesThatPoint) {
    const int32_t f = AddPoint(0, 0), g = AddPoint(0, 10), a = AddPoint(-5, 5);
    const int32_t q = AddPoint(0.03, 5.02), b = AddPoint(5, 5);
    BuildModel({{f, g}, {f, a}, {g, a}});
    IntersSegmFissi(a, b);
    EXPECT_EQ(numpunti, 5);
    // The crossing at (0, 5) differs from q by 0.03 in x and 0.02 in y, so q serves as the
    // crossing point even though it is not an end of f-g and had no edges.
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{{a, q}, {q, b}}));
    EXPECT_EQ(EdgeFault(), "");
    EXPECT_EQ(PlanarityFault(), "");
}

// A line between two points of a model with a bay runs outside it and closes
// the bay off: the bay gets its triangles rather than staying a hole.
TEST_F(ModelEdit, FixedLineAcrossABayFillsTheBay) {
    const int32_t A = AddPoint(0, 0), B = AddPoint(10, 0), C = AddPoint(10, 10);
    const int32_t D = AddPoint(6, 5), F = AddPoint(4, 5), E = AddPoint(0, 10);
    BuildModel({{A, B}, {B, D}, {D, A}, {A, F}, {F, D}, {A, E}, {E, F}, {B, C}, {C, D}});
    ASSERT_EQ(NumTriangoli, 4);
    // The line along y = 10 crosses no edge. With E-F, F-D and D-C it encloses a quadrilateral,
    // which takes two triangles: 4 become 6. The edge that divides it is not a fixed line.
    IntersSegmFissi(E, C);
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{std::minmax(E, C)}));
    EXPECT_EQ(NumTriangoli, 6);
    EXPECT_EQ(PlanarityFault(), "");
    EXPECT_EQ(EdgeFault(), "");
    EXPECT_TRUE(Beeps().empty());
}

// Flipping the crossed diagonal would put g on the new one (a flat triangle
// that later closes no triangle beside it): the line runs through g instead.
TEST_F(ModelEdit, NoFlipOntoADiagonalThroughAPoint) {
    const int32_t L = AddPoint(-5, 5), f = AddPoint(0, 0), g = AddPoint(0, 5.00001), R = AddPoint(5, 5);
    BuildModel({{f, g}, {L, f}, {L, g}, {f, R}, {g, R}});
    IntersSegmFissi(L, R);
    EXPECT_EQ(numpunti, 4);
    // g lies only 0.00001 from the join L-R. The line is therefore made of the existing edges L-g
    // and g-R, which change their kind, while the triangles stay the same.
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{std::minmax(L, g), std::minmax(g, R)}));
    EXPECT_EQ(TriangleSet(), (std::set<std::array<int32_t, 3>>{{L, f, g}, {f, g, R}}));
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(ModelEdit, AnExistingTriangulationEdgeBecomesTheFixedLine) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10);
    BuildModel({{1, 2}, {2, 3}, {3, 1}});
    // Given against the direction of the stored edge 2-3, which must be found all the same; no
    // second record for the pair is added.
    IntersSegmFissi(3, 2);
    EXPECT_EQ(FixedLines(), (std::set<std::pair<int32_t, int32_t>>{{2, 3}}));
    EXPECT_EQ(numsegm, 3);
    IntersSegmFissi(2, 3);  // already fixed: nothing
    EXPECT_EQ(segmfissi, 1);
}

TEST_F(ModelEdit, FullPointTableLeavesTheCrossingUnresolvedAndTheLineOut) {
    ResetAll(10);
    // Six loose points far from the model, with the four below, fill the table of ten. The fixed
    // line f-g has to be split, and there is no place for the point that needs.
    for (int i = 0; i < 6; ++i) AddPoint(100 + i, 100);
    const int32_t L = AddPoint(-5, 5), f = AddPoint(0, 0), g = AddPoint(0, 10), R = AddPoint(5, 5);
    BuildModel({{f, g}, {L, f}, {L, g}, {f, R}, {g, R}}, 1);
    const auto edges = Edges();
    IntersSegmFissi(L, R);
    EXPECT_EQ(numpunti, 10);
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{40, 40}));
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(ModelEdit, NearlyFullEdgeTableLeavesSplitsUndoneAndSaysSo) {
    ResetAll(10);
    Intorno = 50;
    const int32_t L = AddPoint(-5, 5), f = AddPoint(0, 0), g = AddPoint(0, 10), R = AddPoint(5, 5);
    const int32_t p = AddPoint(0, 3);
    BuildModel({{f, g}, {L, f}, {L, g}, {f, R}, {g, R}}, 1);
    const int32_t far = AddPoint(50, 50);
    while (numsegm < maxsegm - 2) Segm[numsegm++] = SegmentoT{far, L, 0, 0};
    // Two slots are free, but splitting an edge between two triangles removes one record and
    // writes four, so it needs three more.
    const auto edges = Edges();
    IntersSegmFissi(L, R);  // must split the fixed line f-g
    EXPECT_TRUE(SameEdges(Edges(), edges));
    // No crossing point is left behind when the split cannot be done.
    EXPECT_EQ(numpunti, 6);
    // True says that the point lies on an edge, not that the edge was split: with the table nearly
    // full the edges stay as they were and a beep tells the user.
    EXPECT_TRUE(InserisciInLinea(p));
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{40, 40, 40}));
}

TEST_F(ModelEdit, ContoursAreTracedOnceForAWholeLine) {
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) AddPoint(i * 10.0 + (j % 2) * 0.7, j * 10.0, float(i + j));
    const int32_t a = AddPoint(-1, 21), b = AddPoint(46, 23);
    Triangulate(TriangulationPath::kIndexed);
    Equidist = 1;
    isoipse();
    ASSERT_GT(NumCurve[0], 0);
    okisoipse = 1;
    // Emptied after the first tracing, so that only what the new line causes is counted. okisoipse
    // is switched on just before, and the edit then traces the contours anew.
    ShellRecorder().Reset();
    IntersSegmFissi(a, b);
    ASSERT_GE(segmfissi, 2);  // two pieces or more, each traced as written
    const auto& status = ShellRecorder().statusTexts;
    // The line is stored in at least two pieces; tracing after each piece would show this text
    // more than once.
    EXPECT_EQ(std::count(status.begin(), status.end(), "Tracing contour lines"), 1);
    // The same lines as tracing the final model afresh.
    const int16_t lines = NumCurve[0];
    isoipse();
    EXPECT_EQ(NumCurve[0], lines);
}

// Random models: a fixed line across the whole model keeps it planar, and
// only its pieces are fixed lines.
TEST_F(ModelEdit, FixedLinesAcrossRandomModelsKeepThemPlanar) {
    // A fixed seed gives the same series of models at each run of the test.
    std::mt19937 rng(7);
    for (int run = 0; run < 12; ++run) {
        ResetAll();
        Intorno = 40;
        std::uniform_real_distribution<double> u(0, 100);
        const int n = 60 + run * 15;
        for (int i = 0; i < n; ++i) AddPoint(u(rng), u(rng), float(u(rng)), float(u(rng)));
        // The ends lie at x = -1 and 101, outside the range 0 to 100 of the other points, so the
        // line passes through the whole model.
        const int32_t a = AddPoint(-1, u(rng)), b = AddPoint(101, u(rng));
        Triangulate(TriangulationPath::kIndexed);
        ASSERT_EQ(PlanarityFault(), "") << run;
        const int32_t before = numpunti;
        IntersSegmFissi(a, b);
        EXPECT_EQ(PlanarityFault(), "") << run;
        EXPECT_EQ(EdgeFault(), "") << run;
        EXPECT_TRUE(Beeps().empty()) << run;
        EXPECT_TRUE(FixedLinesAlong(a, b)) << run;
        // The pieces chain from a to b through the crossing points.
        // (a crossing near an existing point runs through that point).
        std::map<int32_t, int> degree;
        for (int32_t e = 0; e < segmfissi; ++e) ++degree[Segm[e].a], ++degree[Segm[e].b];
        // Each new crossing point adds a piece: none gives at least one piece, three give at least
        // four. There can be more, because the line may also pass through points that were there
        // before.
        EXPECT_GE(segmfissi, numpunti - before + 1) << run;
        // A chain has one point more than it has pieces. Three pieces touch four points, with the
        // counts 1, 2, 2, 1: the ends a and b once, the points between them twice.
        EXPECT_EQ(int32_t(degree.size()), segmfissi + 1) << run;
        for (auto [q, d] : degree) EXPECT_EQ(d, q == a || q == b ? 1 : 2) << run;
        // A second line across the first keeps the model planar too.
        const int32_t c = AddPoint(u(rng), -1), d = AddPoint(u(rng), 101);
        // The two new points have to be taken into the model before the second line is drawn
        // between them.
        Triangulate(TriangulationPath::kIndexed);
        IntersSegmFissi(c, d);
        EXPECT_EQ(PlanarityFault(), "") << run;
        EXPECT_EQ(EdgeFault(), "") << run;
    }
}

// ---- Cutting ----

void SetPolygon(std::initializer_list<int32_t> points) {
    // Fills the polygon in its two numberings: the point numbers start at index 0, the coordinates
    // at index 1. For 1, 2, 3, 4 the numbers go to places 0 to 3 and the coordinates to 1 to 4.
    PuntiPolc = 0;
    for (int32_t p : points) {
        PolMuoviZ[PuntiPolc] = p;
        ++PuntiPolc;
        xpolc[PuntiPolc] = punto[p]->x;
        ypolc[PuntiPolc] = punto[p]->y;
    }
    // The ring is closed by repeating the first point after the last one. PuntiPolc doesn't count
    // this extra entry, and loops over the sides read it as the end of the last side.
    PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
}

TEST_F(ModelEdit, CuttingAlongExistingEdgesChangesNothing) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(10, 10), AddPoint(0, 10), AddPoint(5, 5);
    Triangulate(TriangulationPath::kIndexed);
    const auto edges = Edges();
    const auto triangles = Triangles();
    SetPolygon({1, 2, 3, 4});
    ShellRecorder().Reset();
    TagliaTerreno();
    EXPECT_TRUE(SameEdges(Edges(), edges));
    EXPECT_TRUE(SameTriangles(Triangles(), triangles));
    EXPECT_EQ(PuntiPolc, 4);
    const auto& status = ShellRecorder().statusTexts;
    // Guards the fixed indexes below. Four sides advance the text by 25% each, so the fourth side
    // shows 75%; the empty text at the end clears the status.
    ASSERT_GE(status.size(), 5u);
    EXPECT_EQ(status[1], "Cutting the model 0%");
    EXPECT_EQ(status[4], "Cutting the model 75%");
    EXPECT_EQ(status.back(), "");
    EXPECT_EQ(numpunti, 5);
}

TEST_F(ModelEdit, CuttingPolygonSplitsTheTrianglesItCrosses) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) AddPoint(i * 10.0 + (j % 2) * 0.7, j * 10.0 + (i % 2) * 0.4, float(i + j));
    Triangulate(TriangulationPath::kIndexed);
    ASSERT_EQ(PlanarityFault(), "");
    // Points are numbered 5i + j + 1, so these are (10.7, 10.4), (10.7, 30.4) and (30.7, 30.4).
    const int32_t a = 7, b = 9, c = 19;  // three inner points
    SetPolygon({a, b, c});
    const int32_t before = numpunti;
    TagliaTerreno();
    EXPECT_GT(numpunti, before);
    // Every point the cut adds must also become a corner of the polygon, so both counts grow
    // alike.
    EXPECT_EQ(PuntiPolc, 3 + numpunti - before);
    EXPECT_EQ(PolMuoviZ[PuntiPolc], PolMuoviZ[0]);
    // Every side of the polygon is now an edge of the model.
    for (int32_t k = 0; k < PuntiPolc; ++k) {
        int32_t n = 0;
        uint8_t fw = 0;
        EXPECT_TRUE(attaccati2(PolMuoviZ[k], PolMuoviZ[k + 1], n, fw)) << k;
        // The coordinates are kept in step with the point numbers, one index ahead of them.
        EXPECT_DOUBLE_EQ(xpolc[k + 1], punto[PolMuoviZ[k]]->x);
    }
    EXPECT_EQ(PlanarityFault(), "");
    EXPECT_EQ(EdgeFault(), "");
    // New points carry elevations of the plane they were cut from.
    for (int32_t p = before + 1; p <= numpunti; ++p) {
        // The heights are i + j, which is 0 only at point 1, so a new point whose elevation had
        // not been worked out would show up as 0.
        const float z = punto[p]->z[0];
        EXPECT_GT(z, 0.0f);
    }
}

TEST_F(ModelEdit, CuttingThroughAVertexAddsNoDuplicatePoint) {
    // A regular grid: the side from (0,0) to (20,20) runs through (10,10).
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) AddPoint(i * 10.0, j * 10.0);
    const int32_t extra = AddPoint(20, 10.5);
    (void)extra;
    Triangulate(TriangulationPath::kIndexed);
    // Points 1, 9 and 3 are (0, 0), (20, 20) and (20, 0). The other sides also pass through points
    // of the grid: 9 to 3 through (20, 10) and 3 to 1 through (10, 0).
    SetPolygon({1, 9, 3});
    TagliaTerreno();
    EXPECT_EQ(EdgeFault(), "");
    EXPECT_EQ(PlanarityFault(), "");
    for (int32_t p = 1; p <= numpunti; ++p)
        for (int32_t q = p + 1; q <= numpunti; ++q)
            EXPECT_FALSE(std::fabs(punto[p]->x - punto[q]->x) < vic && std::fabs(punto[p]->y - punto[q]->y) < vic)
                << p << " " << q;
    // Point 5 is (10, 10). The polygon must contain that very point rather than a new one in the
    // same place.
    EXPECT_TRUE(std::find(PolMuoviZ, PolMuoviZ + PuntiPolc, 5) != PolMuoviZ + PuntiPolc);
}

}  // namespace

namespace {

using namespace survey_fixture;

// The plain rule: every crossed edge deleted with CancellaLinea, from the
// last to the first.
void PlainCancellaIntersecati(int32_t a, int32_t b) {
    // Going backwards matters: a deletion moves the later records down, and those have been tested
    // already, so the ones still to come keep their numbers.
    for (int32_t k = numsegm - 1; k >= 0; --k)
        if (Intersezione(a, b, Segm[k].a, Segm[k].b)) CancellaLinea(k + 1);
}

TEST_F(ModelEdit, CrossedEdgesGoInOnePassAsOneAtATimeOnRandomModels) {
    std::mt19937 rng(11);
    int64_t deleted = 0;
    for (int run = 0; run < 20; ++run) {
        ResetAll();
        Intorno = 40;
        std::uniform_real_distribution<double> u(0, 100);
        const int n = 40 + run * 10;
        for (int i = 0; i < n; ++i) AddPoint(u(rng), u(rng), float(u(rng)));
        Triangulate(TriangulationPath::kIndexed);
        // A few fixed lines too, so that crossed fixed lines go as well.
        for (int k = 0; k < 3; ++k) {
            std::uniform_int_distribution<int32_t> pick(1, numpunti);
            IntersSegmFissi(pick(rng), pick(rng));
        }
        const std::vector<uint8_t> start = AllTables();
        const std::vector<SegmentoT> edges = Edges();
        const std::vector<TriangoloT> triangles = Triangles();
        const int32_t fixed = segmfissi;
        std::uniform_int_distribution<int32_t> pick(1, numpunti);
        for (int line = 0; line < 5; ++line) {
            const int32_t a = pick(rng), b = pick(rng);
            // Set before both ways of deleting, so that whether the selection is dropped can be
            // compared as well.
            puntoSel.selected = 1;
            PlainCancellaIntersecati(a, b);
            const std::vector<uint8_t> plain = AllTables();
            // Counted so that the final check can tell that the random lines really crossed many
            // edges; otherwise both ways could agree by doing nothing.
            deleted += int64_t(edges.size()) - numsegm;
            const uint8_t plainSelected = puntoSel.selected;
            // The tables back as they were.
            std::copy(edges.begin(), edges.end(), Segm);
            std::copy(triangles.begin(), triangles.end(), Triangolo);
            numsegm = int32_t(edges.size());
            NumTriangoli = int32_t(triangles.size());
            segmfissi = fixed;
            // Only edges, triangles and their counts are written back, and this confirms that
            // nothing else had changed. Without it the second way might start from a different
            // model.
            ASSERT_EQ(AllTables(), start);
            puntoSel.selected = 1;
            CancellaIntersecati(a, b);
            EXPECT_EQ(AllTables(), plain) << run << " " << line;
            EXPECT_EQ(puntoSel.selected, plainSelected) << run << " " << line;
            // Deleting the crossed edges opens the triangles beside them, so holes are expected
            // here.
            EXPECT_EQ(PlanarityFault(Holes::kAllowed), "") << run;
            // Restored again, so that each of the five lines meets the same model.
            std::copy(edges.begin(), edges.end(), Segm);
            std::copy(triangles.begin(), triangles.end(), Triangolo);
            numsegm = int32_t(edges.size());
            NumTriangoli = int32_t(triangles.size());
            segmfissi = fixed;
        }
    }
    EXPECT_GT(deleted, 1000);
}

}  // namespace

namespace {

using namespace survey_fixture;

// Random edits of the kinds the plan's tools make, each followed by the
// planarity check: new points in the model, break lines with the edges they
// cross deleted, and undo of the whole run back to the first tables.
TEST_F(ModelEdit, RandomEditSequencesKeepRandomModelsPlanar) {
    std::mt19937 rng(21);
    for (int run = 0; run < 8; ++run) {
        ResetAll();
        Intorno = 40;
        std::uniform_real_distribution<double> u(0, 100);
        for (int i = 0; i < 60 + 10 * run; ++i) AddPoint(u(rng), u(rng), float(u(rng)));
        Triangulate(TriangulationPath::kIndexed);
        const std::vector<uint8_t> start = AllTables();
        // Stored once, before the first step, so a single undo has to bring back the tables from
        // before the whole run.
        SetUndo(1);
        for (int step = 0; step < 25; ++step) {
            // Steps 2, 5, 8 and so on up to 23 draw a break line, 8 of the 25; the other 17 insert
            // a point.
            if (step % 3 == 2) {
                std::uniform_int_distribution<int32_t> pick(1, numpunti);
                const int32_t a = pick(rng), b = pick(rng);
                // A line from a point to itself or through a third point is skipped. Nothing has
                // changed at that moment, so the checks below can be left out too.
                if (a == b || JoinBlockedByPoint(a, b)) continue;
                // The crossed edges go first, so that the piece added next has no edge in its way.
                // The faces this opens may stay open, hence the check that allows holes.
                CancellaIntersecati(a, b);
                FixedLinePiece(a, b);
            } else {
                puntotNew p;
                InitNewPoint(p, u(rng), u(rng), 0, 0);
                int32_t n = 0;
                InsertModelPoint(p, n);
            }
            ASSERT_EQ(PlanarityFault(Holes::kAllowed), "") << run << " " << step;
            ASSERT_EQ(EulerDefect(), 0) << run << " " << step;
        }
        // Kept before the undo, which overwrites the tables; the redo is compared with it.
        const std::vector<uint8_t> end = AllTables();
        ASSERT_TRUE(GetUndo());
        EXPECT_EQ(AllTables(), start) << run;
        ASSERT_TRUE(GetRedo());
        EXPECT_EQ(AllTables(), end) << run;
    }
}

}  // namespace
