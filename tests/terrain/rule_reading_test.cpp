// Small surveys whose edges, apexes, triangles and contour levels were worked
// out by hand from the written rule, run on the plain scans and on the
// indexed path alike.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/text_encoding.h"
#include "terrain/geometry.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

using Tri = std::array<int32_t, 3>;

std::vector<Tri> TriangleList() {
    std::vector<Tri> out;
    for (int32_t t = 0; t < NumTriangoli; ++t) out.push_back({Triangolo[t].v[0], Triangolo[t].v[1], Triangolo[t].v[2]});
    return out;
}

std::vector<std::array<int32_t, 4>> EdgeTable() {
    std::vector<std::array<int32_t, 4>> out;
    for (int32_t e = 0; e < numsegm; ++e) out.push_back({Segm[e].a, Segm[e].b, Segm[e].sin, Segm[e].des});
    return out;
}

// A triangulation edge set by hand, as an earlier run left it.
void PutEdge(int32_t a, int32_t b, int32_t left, int32_t right) { Segm[numsegm++] = SegmentoT{a, b, left, right}; }

class RuleReading : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
};

const TriangulationPath kPaths[] = {TriangulationPath::kPlainRule, TriangulationPath::kIndexed};

// ---- Whole runs: edges in table order with (a, b, left, right), then the list ----

struct RunCase {
    const char* name;
    uint8_t orient;
    double intorno;
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<int32_t, 2>> fixed;
    std::vector<std::array<int32_t, 4>> edges;
    std::vector<Tri> triangles;
};

TEST_F(RuleReading, WholeRunsGiveTheHandDerivedEdgesApexesAndTriangles) {
    const std::vector<RunCase> cases = {
        // 1: start 2 (tie with 4 at 10 m goes to 2); fan 1->2 takes 3 over 4
        // (equal sums), then 4. 2 starts on edge 1->2 reversed; 3 reverses 1->3
        // (right side taken) and starts on 2->3 reversed; 4 reverses 1->4, is
        // refused 4-2 (crosses 1-3), starts on 3->4 reversed. No fan closes more.
        {"square, orientation 0", 0, 20, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {},
         {{2, 1, 3, 0}, {3, 1, 4, 2}, {3, 2, 1, 0}, {4, 1, 0, 3}, {4, 3, 1, 0}},
         {{2, 1, 3}, {3, 1, 4}}},
        // 1: fan 1->2 empty. 2: reverses 1->2, fan takes 3 (tie with 4).
        // 3: reverses 1->3 (chosen at 200 m^2), reverses 2->3 (right side
        // taken), then joins 4 nearer. 4: joins 1; 3->4 never examined.
        // The check closes (3, 1, 4) from its three edges.
        {"square, orientation 1", 1, 20, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {},
         {{2, 1, 0, 3}, {3, 2, 0, 1}, {3, 1, 2, 4}, {3, 4, 1, 0}, {4, 1, 3, 0}},
         {{2, 1, 3}, {3, 1, 4}}},
        // Fan 1->2: 3 (3,-3) and 4 (-1,-3) have the same sum sqrt18 + sqrt10;
        // the lower number wins, then 4 closes the fan's second triangle.
        {"equal sums go to the lower number", 1, 20, {{0, 0}, {2, 0}, {3, -3}, {-1, -3}}, {},
         {{2, 1, 3, 0}, {3, 1, 4, 2}, {3, 2, 1, 0}, {4, 1, 0, 3}, {4, 3, 1, 0}},
         {{2, 1, 3}, {3, 1, 4}}},
        // The break line 3-4 has both ends 100 m beyond 1's and 2's squares;
        // it is still listed, so the join 1-2 across it is refused.
        {"a long fixed line is never crossed", 0, 20, {{0, 0}, {10, 0}, {5, -100}, {5, 100}}, {{3, 4}},
         {{3, 4, 0, 0}}, {}},
        // Intorno 5: 3 is 10 m from 2 in x; only 1-2 is joined, and 2's
        // start reverses it.
        {"too small a neighbourhood", 0, 5, {{0, 0}, {4, 0}, {14, 0}}, {}, {{2, 1, 0, 0}}, {}},
        // Collinear: 1-2 would run through 3; 1-3 and 2-3 are joined, no triangle.
        {"a collinear triple", 1, 20, {{0, 0}, {10, 0}, {5, 0}}, {}, {{3, 1, 0, 0}, {2, 3, 0, 0}}, {}},
    };
    for (const auto& c : cases)
        for (auto path : kPaths) {
            ResetAll();
            orientcorrente = c.orient;
            Intorno = c.intorno;
            for (auto& p : c.points) AddPoint(p[0], p[1]);
            for (auto& f : c.fixed) AddFixed(f[0], f[1]);
            Triangulate(path);
            const char* which = path == TriangulationPath::kPlainRule ? "plain" : "indexed";
            EXPECT_EQ(EdgeTable(), c.edges) << c.name << ", " << which;
            EXPECT_EQ(TriangleList(), c.triangles) << c.name << ", " << which;
        }
}

// ---- The start of a fan ----

struct Start {
    int32_t q, edge;
    uint8_t exists;
    double best;
};

// PuntoInizio over p's work lists, the best distance from 1e100.
Start StartOf(int32_t p) {
    Listaint(p);
    ListaSegmint(p);
    uint8_t exists = 9, forward = 9;
    int32_t q = -1, edge = 0, startEdge = -1;
    double best = 1e100;
    PuntoInizio(p, exists, forward, q, edge, startEdge, best);
    EXPECT_TRUE(!exists || forward == 1);
    return {q, edge, exists, best};
}

TEST_F(RuleReading, StartTakesOnlyStrictlyNearerNeighboursAndLeavesExaminedEdgesReversed) {
    orientcorrente = 1;
    Intorno = 50;
    AddPoint(0, 0), AddPoint(5, 0), AddPoint(0, 8), AddPoint(20, 0);
    PutEdge(2, 1, 3, 0);  // reversed: right apex 3, taken
    PutEdge(3, 1, 0, 2);  // reversed: right apex 0, free
    PutEdge(4, 1, 0, 0);  // farther than the best: never looked at
    const Start s = StartOf(1);
    EXPECT_EQ(s.q, 3);
    EXPECT_EQ(s.exists, 1);
    EXPECT_EQ(s.edge, 2);
    EXPECT_EQ(double(s.best), 64.0);
    EXPECT_EQ(EdgeTable(), (std::vector<std::array<int32_t, 4>>{{1, 2, 0, 3}, {1, 3, 2, 0}, {4, 1, 0, 0}}));
}

TEST_F(RuleReading, StartRefusesAJoinThroughAPointAndGoesOnToTheNextNeighbour) {
    // Triangle 1, 2, 4 already made; 1-3 runs through 2 and crosses no edge
    // (2-4 only touches it at 2, on the positive side). Refused, the start is
    // the farther edge 4->1, reversed.
    orientcorrente = 1;
    Intorno = 20;
    AddPoint(0, 0), AddPoint(5, 0), AddPoint(10, 0), AddPoint(2, -15);
    PutEdge(1, 2, 0, 4);
    PutEdge(2, 4, 0, 1);
    PutEdge(4, 1, 0, 2);
    ASSERT_FALSE(Intersezione(1, 3, 2, 4));
    const Start s = StartOf(1);
    EXPECT_EQ(s.q, 4);
    EXPECT_EQ(s.exists, 1);
    EXPECT_EQ(s.edge, 3);
    EXPECT_EQ(s.best, 229.0);
    EXPECT_EQ(EdgeTable(), (std::vector<std::array<int32_t, 4>>{{1, 2, 0, 4}, {2, 4, 0, 1}, {1, 4, 2, 0}}));
}

// ---- A fan that meets an earlier triangle ----

TEST_F(RuleReading, AFanEndsWhenItClosesOnAnExistingTriangle) {
    // Added to the triangle (1, 3, 4) of an earlier run. 1's fan from 1->2
    // takes 3; 1->3 already has a right apex, so the fan ends there instead
    // of making (1, 3, 4) again. 4's join 4-2 runs through 1 and is refused.
    for (auto path : kPaths) {
        ResetAll();
        orientcorrente = 1;
        Intorno = 20;
        AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, -10), AddPoint(-10, 0);
        PutEdge(1, 3, 0, 4);
        PutEdge(3, 4, 0, 1);
        PutEdge(4, 1, 0, 3);
        const test_state::ScopedSwitch usePath(gTriangulationPath, path);
        PartiDaCapo = 0;
        CalcoloParz = 0;
        Triangoli();
        EXPECT_EQ(EdgeTable(), (std::vector<std::array<int32_t, 4>>{
                                   {3, 1, 4, 2}, {4, 3, 1, 0}, {4, 1, 0, 3}, {2, 1, 3, 0}, {3, 2, 1, 0}}));
        EXPECT_EQ(TriangleList(), (std::vector<Tri>{{3, 1, 4}, {3, 1, 2}}));
    }
}

TEST_F(RuleReading, UndoOfARetriangulationBringsBackTheEdgesOfTheRunBefore) {
    Intorno = 20;
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(10, 10), AddPoint(0, 10);
    Triangulate(TriangulationPath::kPlainRule);
    const auto edges = EdgeTable();
    const auto triangles = TriangleList();
    Intorno = 5;  // again from scratch: nothing is joined
    Triangulate(TriangulationPath::kPlainRule);
    ASSERT_EQ(numsegm, 0);
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(EdgeTable(), edges);
    EXPECT_EQ(TriangleList(), triangles);
}

TEST_F(RuleReading, EveryEdgeWhoseBoxMeetsTheSquareIsListedClosedOrNot) {
    Intorno = 10;
    const int32_t p = AddPoint(0, 0);
    AddPoint(10, -50), AddPoint(10, 50), AddPoint(10.001, 0), AddPoint(10.001, 5), AddPoint(-3, 11);
    AddPoint(-3, 9);
    PutEdge(2, 3, 4, 5);  // closed on both sides, far ends, box touches x = 10
    PutEdge(4, 5, 0, 0);  // 1 mm beyond the square
    PutEdge(6, 7, 0, 0);  // crosses the square's top side
    ListaSegmint(p);
    EXPECT_EQ(std::vector<int32_t>(SegmInt, SegmInt + NumSegmInt), (std::vector<int32_t>{1, 3}));
}

// ---- Point in polygon: rays along the sides and through vertices ----

TEST_F(RuleReading, PolygonRaysAlongSidesAndThroughVertices) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> polygon;
        double px, py;
        bool inside;
    };
    const std::vector<std::array<double, 2>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Case> cases = {
        {"centre: 2->3 crosses", square, 5, 5, true},
        // Vertex 2 on the ray, not an extreme: 1; the edge 2->3 leaving it skipped.
        {"on the first side", square, 5, 0, true},
        // Vertex 1 counted (1), then 2->3 (2); the closing edge 4->1 not counted.
        {"on the first side's line, left of it", square, -5, 0, false},
        // Vertex 3 counted (1), 3->4 skipped, then 4->1 (2).
        {"on the third side's line, left of it", square, -5, 10, false},
        // The abscissa 10 is not greater than 10.
        {"on the right side", square, 10, 5, false},
        {"right of the square", square, 15, 5, false},
        // The top vertex is a local extreme on the ray: counted twice.
        {"ray through a peak", {{0, 0}, {5, 10}, {10, 0}}, -5, 10, false},
        {"within 1 mm of a vertex", {{0, 0}, {5, 10}, {10, 0}}, 5.0005, 10.0009, true},
    };
    for (const auto& c : cases) {
        PuntiPolc = static_cast<int16_t>(c.polygon.size());
        for (size_t k = 0; k < c.polygon.size(); ++k) xpolc[k + 1] = c.polygon[k][0], ypolc[k + 1] = c.polygon[k][1];
        puntotBase P;
        P.x = c.px;
        P.y = c.py;
        EXPECT_EQ(InternoPol(P), c.inside) << c.name;
    }
    PuntiPolc = 0;
}

// ---- The check ----

TEST_F(RuleReading, CheckClosesWhatFixedLinesBoundButNeverOverAPoint) {
    for (bool inner : {false, true})
        for (auto path : kPaths) {
            ResetAll();
            const test_state::ScopedSwitch usePath(gTriangulationPath, path);
            AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10);
            if (inner) AddPoint(2, 2);
            AddFixed(1, 2), AddFixed(2, 3), AddFixed(3, 1);
            InizializzaTria();
            if (inner) {
                EXPECT_EQ(EdgeTable(), (std::vector<std::array<int32_t, 4>>{{1, 2, 0, 0}, {2, 3, 0, 0}, {3, 1, 0, 0}}));
                EXPECT_EQ(NumTriangoli, 0);
            } else {
                // Right of 1->2 is 3 (orientation 0); 3->1 gets 2 and 2->3 gets 1 on their right.
                EXPECT_EQ(EdgeTable(), (std::vector<std::array<int32_t, 4>>{{1, 2, 0, 3}, {2, 3, 0, 1}, {3, 1, 0, 2}}));
                EXPECT_EQ(TriangleList(), (std::vector<Tri>{{1, 2, 3}}));
            }
        }
}

TEST_F(RuleReading, CheckOfOneEdgeScansFromTheLastEdgeDown) {
    // Two triangles on the left of 1->2 (crossing break lines): the scan from
    // the last edge finds 2-4 first, so the left apex is 4, not 3.
    orientcorrente = 1;
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(2, 5), AddPoint(8, 5);
    PutEdge(1, 2, 0, 0);
    PutEdge(1, 3, 0, 0);
    PutEdge(2, 3, 0, 0);
    PutEdge(1, 4, 0, 0);
    PutEdge(2, 4, 0, 0);
    ContrSegmTria(0, 1);
    EXPECT_EQ(EdgeTable(), (std::vector<std::array<int32_t, 4>>{
                               {1, 2, 4, 0}, {1, 3, 0, 0}, {2, 3, 0, 0}, {1, 4, 0, 2}, {2, 4, 1, 0}}));
    EXPECT_EQ(TriangleList(), (std::vector<Tri>{{1, 2, 4}}));
    EXPECT_EQ(int(Triangolo[0].facing[0]), 1);
    EXPECT_EQ(View3DRecorder().aggiornaFinestra, 1);
}

TEST_F(RuleReading, TheListFollowsTheEdgesLeftBeforeRightOnceEach) {
    orientcorrente = 1;
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(10, 10), AddPoint(0, 10);
    PutEdge(1, 3, 4, 2);
    PutEdge(3, 2, 0, 1);
    PutEdge(4, 3, 0, 1);
    PutEdge(1, 2, 3, 0);
    for (auto path : kPaths) {
        const test_state::ScopedSwitch usePath(gTriangulationPath, path);
        CreaTriangoli();
        EXPECT_EQ(TriangleList(), (std::vector<Tri>{{1, 3, 4}, {1, 3, 2}}));
        EXPECT_DOUBLE_EQ(double(Triangolo[0].xc), 10.0 / 3);
        EXPECT_DOUBLE_EQ(double(Triangolo[0].yc), 20.0 / 3);
        EXPECT_EQ(int(Triangolo[1].facing[1]), 1);
    }
}

// ---- Slopes ----

TEST_F(RuleReading, SlopeAndClassByHand) {
    // Default classes in degrees: limits 10, 20, ..., 60.
    struct Case {
        const char* name;
        std::array<std::array<double, 3>, 3> v;  // x, y, z1 (z2 0)
        float slope;
        int16_t cls;
    };
    const float quarter = static_cast<float>(std::atan(1.0));
    const std::vector<Case> cases = {
        {"flat", {{{0, 0, 3}, {10, 0, 3}, {0, 10, 3}}}, 0.0f, 0},
        {"z = y, counter-clockwise", {{{0, 0, 0}, {10, 0, 0}, {0, 10, 10}}}, quarter, 4},
        {"z = y, clockwise", {{{0, 0, 0}, {0, 10, 10}, {10, 0, 0}}}, quarter, 4},
        {"vertical", {{{0, 0, 0}, {10, 0, 0}, {5, 0, 10}}}, static_cast<float>(std::atan(INFINITY)), 6},
        {"steeper than 60 degrees", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 2}}}, static_cast<float>(std::atan(2.0)), 6},
    };
    for (const auto& c : cases) {
        ResetAll();
        for (auto& p : c.v) AddPoint(p[0], p[1], static_cast<float>(p[2]), 0.0f);
        NumTriangoli = 1;
        Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 3;
        Triangolo[0].facing[0] = Triangolo[0].facing[1] = 0;
        CalcPend(0);
        EXPECT_EQ(float(Triangolo[0].pend[0]), c.slope) << c.name;
        EXPECT_EQ(int16_t(Triangolo[0].classe[1]), c.cls) << c.name;
        EXPECT_EQ(float(Triangolo[0].pend[1]), 0.0f) << c.name;
        EXPECT_EQ(int16_t(Triangolo[0].classe[2]), 0) << c.name;
        EXPECT_EQ(double(Triangolo[0].lavoro), 0.0) << c.name;  // surface 2 is flat
        EXPECT_EQ(Triangolo[0].facing[0] + Triangolo[0].facing[1], 2) << c.name;
    }
}

TEST_F(RuleReading, AClassLimitEqualToTheSlopeHoldsIt) {
    AddPoint(0, 0, 0), AddPoint(10, 0, 0), AddPoint(0, 10, 10);
    NumTriangoli = 1;
    Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 3;
    const float slope = static_cast<float>(std::atan(1.0));
    for (int j = 0; j < 6; ++j) Pendtria[j].limite = 0.1 * (j + 1);
    Pendtria[3].limite = slope;  // the stored float32 slope, exactly
    Pendtria[4].limite = 2.0;
    CalcPend(0);
    EXPECT_EQ(int16_t(Triangolo[0].classe[1]), 3);
    // A limit of atan(1) in double lies just below the float32 slope: the
    // class is decided on the stored slope.
    Pendtria[3].limite = std::atan(1.0);
    CalcPend(0);
    EXPECT_EQ(int16_t(Triangolo[0].classe[1]), 4);
}

// ---- The abort poll ----

TEST_F(RuleReading, ThePollAbortsOnCommandPeriodOrColonOnly) {
    struct Case {
        int16_t what;
        char c;
        uint16_t modifiers;
        bool abort;
    };
    const Case cases[] = {
        {platform::keyDown, '.', platform::cmdKey, true},
        {platform::keyDown, ':', platform::cmdKey, true},
        {platform::keyDown, '.', platform::cmdKey | platform::shiftKey, true},
        {platform::keyDown, ',', platform::cmdKey, false},
        {platform::keyDown, '.', 0, false},
        {platform::keyDown, '.', platform::optionKey, false},
        {platform::autoKey, '.', platform::cmdKey, false},
        {platform::keyUp, '.', platform::cmdKey, false},
    };
    auto& sys = platform::headless::System();
    auto& ev = platform::headless::Events();
    for (const auto& c : cases) {
        ev.Reset();
        sys.tickStep = 100;
        ev.Push(platform::EventRecord{c.what, static_cast<uint32_t>(static_cast<unsigned char>(c.c)), 0, {}, c.modifiers});
        EXPECT_EQ(checkuscita(), c.abort) << c.c << " " << c.modifiers << " " << c.what;
        EXPECT_TRUE(ev.queue.empty());  // taken either way
    }
    sys.tickStep = 1;
}

TEST_F(RuleReading, ThePollLooksAtTheQueueOnlyAfterMoreThanTenTicks) {
    auto& sys = platform::headless::System();
    auto& ev = platform::headless::Events();
    sys.tickStep = 100;
    checkuscita();  // a poll now
    ev.Reset();
    sys.tickStep = 1;
    for (int k = 0; k < 10; ++k) EXPECT_FALSE(checkuscita());
    EXPECT_EQ(ev.polls, 0);  // 1..10 ticks later: answered at once
    checkuscita();           // 11 ticks
    EXPECT_EQ(ev.polls, 1);
    for (int k = 0; k < 110; ++k) checkuscita();
    EXPECT_EQ(ev.polls, 11);
}

// The indexed fan polls once per grid cell it opens, the plain rule before each
// neighbour: an abort stops them at different places, but each leaves a
// consistent model.
TEST_F(RuleReading, AnAbortAtTheNthPollLeavesAPlanarModelOnBothPaths) {
    for (int poll : {30, 120, 400, 1500}) {
        for (auto path : kPaths) {
            ResetAll();
            Intorno = 1000;
            for (int i = 0; i < 40; ++i) AddPoint((i * 37) % 50 + 0.1 * i, (i * 23) % 50 + 0.07 * i);
            auto& sys = platform::headless::System();
            auto& ev = platform::headless::Events();
            sys.tickStep = 11;  // every call polls
            for (int k = 1; k < poll; ++k) ev.Push(platform::EventRecord{platform::nullEvent, 0, 0, {}, 0});
            ev.PushKey('.', platform::cmdKey);
            Triangulate(path);
            sys.tickStep = 1;
            EXPECT_EQ(PlanarityFault(Holes::kAllowed), "") << poll;
        }
    }
}

// ---- Contours ----

class RuleReadingContours : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Intorno = 1000;
        ZrifGlob = 0;
        VediSup[0] = 1;
        VediSup[1] = 0;
    }
};

std::vector<float> TracedLevels() {
    std::vector<float> out;
    for (int32_t k = 1; k <= NumCurve[0]; ++k) out.push_back(float(LineOf(1, k).header->quota));
    return out;
}

// The levels as written: first one ten-thousandth of E below the next
// multiple up (one more down when negative), then float32(level + E).
std::vector<float> WrittenLevels(float first, double E, double maxZ) {
    std::vector<float> out;
    for (float l = first; maxZ > l; l = static_cast<float>(double(l) + E)) out.push_back(l);
    return out;
}

TEST_F(RuleReadingContours, LevelsStartBelowTheNextMultipleAndStepInFloat32) {
    struct Case {
        double minZ, maxZ, E;
        double first;      // by hand
        int skipped;       // levels below MinZ that list no edge
    };
    const Case cases[] = {
        {3.0, 6.5, 1.0, 3.9999, 0},      // (3 + 1) - 0.0001
        {0.3, 1.6, 0.5, 0.49995, 0},     // trunc(0.6) = 0
        {-3.5, -0.5, 1.0, -4.0001, 1},   // trunc(-3.5) = -3, one lower
        {-1.2, 0.1, 0.5, -1.50005, 1},   // trunc(-2.4) = -2
    };
    for (const auto& c : cases) {
        ResetAll();
        VediSup[0] = 1, VediSup[1] = 0, Intorno = 1000, ZrifGlob = 0;
        Equidist = c.E;
        NumIsoPrinc = 5;
        AddPoint(0, 0, float(c.minZ)), AddPoint(10, 0, float(c.minZ)), AddPoint(0, 10, float(c.maxZ));
        Triangulate(TriangulationPath::kIndexed);
        for (auto path : {ContourPath::kPlainRule, ContourPath::kIndexed}) {
            const test_state::ScopedSwitch usePath(gContourPath, path);
            isoipse();
            auto expected = WrittenLevels(static_cast<float>(c.first), c.E, float(c.maxZ));
            expected.erase(expected.begin(), expected.begin() + c.skipped);
            EXPECT_EQ(TracedLevels(), expected) << c.minZ << " " << c.E;
        }
    }
}

// The square of the first whole run (orientation 0): edges 2->1 (3, 0),
// 3->1 (4, 2), 3->2 (1, 0), 4->1 (0, 3), 4->3 (1, 0); z 0, 0, 2, 2.
// Levels 0.9999 and 1.9999 cross 3->1, 3->2, 4->1 (4->3 lies at 2, 2).
// Open line from the first boundary edge in the list, 3->2 at position 2;
// Scambia puts 4->1 in its place; cercalinea from 3->2 takes 3->1 (2 is its
// right apex), then from 3->1 takes 4->1 (3 is its right apex).
TEST_F(RuleReadingContours, TheSquareTracesOneOpenLinePerLevelInTheHandOrder) {
    for (int16_t major : {1, 5})
        for (auto path : {ContourPath::kPlainRule, ContourPath::kIndexed}) {
            ResetAll();
            VediSup[0] = 1, VediSup[1] = 0, ZrifGlob = 0;
            Intorno = 20;
            Equidist = 1;
            NumIsoPrinc = major;
            AddPoint(0, 0, 0), AddPoint(10, 0, 0), AddPoint(10, 10, 2), AddPoint(0, 10, 2);
            Triangulate(TriangulationPath::kIndexed);
            ASSERT_EQ(EdgeTable(), (std::vector<std::array<int32_t, 4>>{
                                       {2, 1, 3, 0}, {3, 1, 4, 2}, {3, 2, 1, 0}, {4, 1, 0, 3}, {4, 3, 1, 0}}));
            const test_state::ScopedSwitch usePath(gContourPath, path);
            isoipse();
            ASSERT_EQ(NumCurve[0], 2);
            for (int32_t k = 1; k <= 2; ++k) {
                const float first = static_cast<float>(0.9999);
                const float level = k == 1 ? first : static_cast<float>(double(first) + 1.0);
                const ContourLine line = LineOf(1, k);
                EXPECT_EQ(float(line.header->quota), level);
                ASSERT_EQ(int16_t(line.header->numvert), 3);
                const double t = (double(level) - 2.0) / (0.0 - 2.0);  // from the z-2 end
                const double y = 10.0 + (0.0 - 10.0) * t;
                EXPECT_EQ(double(line.vertices[0].x), 10.0);
                EXPECT_EQ(double(line.vertices[0].y), y);
                EXPECT_EQ(double(line.vertices[1].x), 10.0 + (0.0 - 10.0) * t);
                EXPECT_EQ(double(line.vertices[1].y), y);
                EXPECT_EQ(double(line.vertices[2].x), 0.0);
                EXPECT_EQ(double(line.vertices[2].y), y);
                // c = 100 (every line major) or 500 (none of these).
                EXPECT_EQ(int16_t(line.header->spessore), major == 1 ? 2 : 1);
                EXPECT_EQ(platform::ToUtf8(ScrittaIso[0][k - 1].testo), major == 1 ? (k == 1 ? "1" : "2") : "");
                EXPECT_EQ(float(ScrittaIso[0][k - 1].dx), 1.0f);
                EXPECT_EQ(float(ScrittaIso[0][k - 1].dy), 1.0f);
            }
        }
}

TEST_F(RuleReadingContours, MajorLinesCountFromTheReferenceElevation) {
    // c = 200 (E 1, every 2nd); ZrifGlob 1: the lines at 1.9999 (n = 100) are
    // minor, at 2.9999 (n = 200) major with the text 2 (d, not the level).
    Equidist = 1;
    NumIsoPrinc = 2;
    ZrifGlob = 1;
    AddPoint(0, 0, 1.5f), AddPoint(10, 0, 1.5f), AddPoint(0, 10, 3.5f);
    Triangulate(TriangulationPath::kIndexed);
    isoipse();
    ASSERT_EQ(NumCurve[0], 2);
    EXPECT_EQ(int16_t(LineOf(1, 1).header->spessore), 1);
    EXPECT_EQ(platform::ToUtf8(ScrittaIso[0][0].testo), "");
    EXPECT_EQ(int16_t(LineOf(1, 2).header->spessore), 2);
    EXPECT_EQ(platform::ToUtf8(ScrittaIso[0][1].testo), "2");
}

}  // namespace

namespace {

// A peak 5 on a ring 1 (east), 2 (north), 3 (west), 4 (south), orientation 1;
// ring edges first, then the spokes 5->1 .. 5->4. Each level crosses the four
// spokes only, all closed: one closed line from 5->1. Scambia moves 5->4 into
// position 1, so the line runs east, south, west, north and back east.
TEST_F(RuleReadingContours, AClosedRingRunsAsTheSwapOfScambiaLeadsIt) {
    orientcorrente = 1;
    Equidist = 1;
    NumIsoPrinc = 5;
    AddPoint(10, 0, 0), AddPoint(0, 10, 0), AddPoint(-10, 0, 0), AddPoint(0, -10, 0), AddPoint(0, 0, 2);
    PutEdge(1, 2, 5, 0), PutEdge(2, 3, 5, 0), PutEdge(3, 4, 5, 0), PutEdge(4, 1, 5, 0);
    PutEdge(5, 1, 2, 4), PutEdge(5, 2, 3, 1), PutEdge(5, 3, 4, 2), PutEdge(5, 4, 1, 3);
    for (auto path : {ContourPath::kPlainRule, ContourPath::kIndexed}) {
        const test_state::ScopedSwitch usePath(gContourPath, path);
        isoipse();
        ASSERT_EQ(NumCurve[0], 2);
        const float first = static_cast<float>(0.9999);
        for (int32_t k = 1; k <= 2; ++k) {
            const float level = k == 1 ? first : static_cast<float>(double(first) + 1.0);
            const double t = (double(level) - 2.0) / (0.0 - 2.0);
            const double r = 0.0 + (10.0 - 0.0) * t;  // from the peak outwards
            const ContourLine line = LineOf(1, k);
            ASSERT_EQ(int16_t(line.header->numvert), 5);
            const double expected[5][2] = {{r, 0}, {0, -r}, {-r, 0}, {0, r}, {r, 0}};
            for (int v = 0; v < 5; ++v) {
                EXPECT_EQ(double(line.vertices[v].x), expected[v][0]) << k << " " << v;
                EXPECT_EQ(double(line.vertices[v].y), expected[v][1]) << k << " " << v;
            }
        }
    }
}

}  // namespace
