#include "terrain/triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "tests/support/survey_fixture.h"
#include "platform/text_encoding.h"
#include "terrain/geometry.h"

namespace {

using namespace survey_fixture;

std::vector<std::array<int32_t, 3>> TriangleVertices() {
    std::vector<std::array<int32_t, 3>> out;
    for (int32_t t = 0; t < NumTriangoli; ++t)
        out.push_back({Triangolo[t].v[0], Triangolo[t].v[1], Triangolo[t].v[2]});
    return out;
}

class Triangulation : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
};

TEST_F(Triangulation, FourPointSquareGivesTwoTrianglesOnTheDiagonalInBothOrientations) {
    for (uint8_t orient : {0, 1})
        for (auto path : {TriangulationPath::kPlainRule, TriangulationPath::kIndexed}) {
            ResetAll();
            orientcorrente = orient;
            Intorno = 20;
            AddPoint(0, 0), AddPoint(10, 0), AddPoint(10, 10), AddPoint(0, 10);
            Triangulate(path);
            ASSERT_EQ(NumTriangoli, 2) << int(orient);
            for (auto& t : TriangleVertices()) {
                EXPECT_TRUE(std::count(t.begin(), t.end(), 1) == 1 && std::count(t.begin(), t.end(), 3) == 1)
                    << int(orient);
            }
            EXPECT_EQ(PlanarityFault(), "");
            if (orient == 0) {
                EXPECT_EQ(TriangleVertices(), (std::vector<std::array<int32_t, 3>>{{2, 1, 3}, {3, 1, 4}}));
            }
        }
}

}  // namespace

namespace {

struct SurveyCase {
    const char* name;
    int points;
    bool grid;        // a lattice: ties and collinear points on purpose
    double intorno;
    int fixedLines;   // long break lines across the survey
    double origin;    // added to x and y (UTM-like coordinates)
};

// Random or gridded survey of a 100 m square with some long fixed lines.
void MakeSurvey(const SurveyCase& c, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    if (c.grid) {
        const int side = static_cast<int>(std::sqrt(double(c.points)));
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) cells.push_back({i, j});
        std::shuffle(cells.begin(), cells.end(), rng);
        for (auto [i, j] : cells)
            AddPoint(c.origin + i * 2.5, c.origin + j * 2.5, float(u(rng) / 10), float(u(rng) / 10));
    } else {
        for (int i = 0; i < c.points; ++i) AddPoint(c.origin + u(rng), c.origin + u(rng), float(u(rng) / 10));
    }
    for (int k = 0; k < c.fixedLines; ++k) {
        const int32_t a = 1 + static_cast<int32_t>(rng() % numpunti);
        int32_t b = 1 + static_cast<int32_t>(rng() % numpunti);
        if (a == b) b = a % numpunti + 1;
        bool crosses = false;
        for (int32_t e = 0; e < numsegm; ++e)
            if (Segm[e].a == a || Segm[e].b == a || Segm[e].a == b || Segm[e].b == b ||
                Intersezione(a, b, Segm[e].a, Segm[e].b))
                crosses = true;
        if (!crosses && !JoinBlockedByPoint(a, b)) AddFixed(a, b);
    }
}

// Triangulates with the plain rule, then with the index from the same fixed
// lines, its fans in turn and drafted on threads; the models must be the
// same, field for field.
void ExpectIndexedMatchesPlainRule(const std::string& what) {
    const auto fixedEdges = Edges();
    Triangulate(TriangulationPath::kPlainRule);
    const auto plainEdges = Edges();
    const auto plainTriangles = Triangles();
    for (int32_t threads : {1, 3}) {
        const test_state::ScopedSwitch fans(gFanThreads, threads);
        numsegm = segmfissi;
        std::copy(fixedEdges.begin(), fixedEdges.end(), Segm);
        NumTriangoli = 0;
        Triangulate(TriangulationPath::kIndexed);
        EXPECT_TRUE(SameEdges(plainEdges, Edges()))
            << what << ", " << threads << " threads: " << plainEdges.size() << " vs " << numsegm;
        EXPECT_TRUE(SameTriangles(plainTriangles, Triangles()))
            << what << ", " << threads << " threads: " << plainTriangles.size() << " vs " << NumTriangoli;
    }
}

const SurveyCase kCases[] = {
    {"random, default neighbourhood", 150, false, 1000, 0, 0},
    {"random, local neighbourhood", 300, false, 12, 0, 0},
    {"random, long break lines, local", 300, false, 10, 4, 0},
    {"random, long break lines, default", 150, false, 1000, 4, 0},
    {"lattice, default neighbourhood", 144, true, 1000, 0, 0},
    {"lattice, local neighbourhood", 400, true, 6, 2, 0},
    {"lattice at UTM coordinates", 144, true, 1000, 2, 5000000.3},
    {"random at UTM coordinates, local", 300, false, 15, 3, 4999000.7},
};

TEST_F(Triangulation, IndexedPathGivesThePlainRulesModelFieldForField) {
    for (const auto& c : kCases)
        for (uint8_t orient : {0, 1})
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                ResetAll();
                orientcorrente = orient;
                Intorno = c.intorno;
                MakeSurvey(c, seed);
                ExpectIndexedMatchesPlainRule(std::string(c.name) + " orientation " + std::to_string(orient) +
                                              " seed " + std::to_string(seed));
            }
}

// Surveys large enough that the index's searches reach past the cells around
// a point, fall back to the full search, and meet the grid's outer cells;
// some are clustered, so that dense and sparse cells sit side by side.
TEST_F(Triangulation, IndexedPathMatchesThePlainRuleOnLargerAndClusteredSurveys) {
    struct Large {
        const char* name;
        int points;
        bool grid;
        bool clustered;
        double intorno;
        int fixedLines;
    } cases[] = {
        {"random, local", 1500, false, false, 6, 3},
        {"random, default neighbourhood", 400, false, false, 1000, 2},
        {"clustered, local", 1200, false, true, 8, 0},
        {"clustered, default neighbourhood", 400, false, true, 1000, 2},
        {"lattice, local", 900, true, false, 7, 2},
    };
    for (const auto& c : cases)
        for (uint8_t orient : {0, 1}) {
            ResetAll();
            orientcorrente = orient;
            Intorno = c.intorno;
            if (c.clustered) {
                std::mt19937 rng(31 + orient);
                std::uniform_real_distribution<double> u(0.0, 100.0), near(-4.0, 4.0);
                for (int i = 0; i < c.points; ++i) {
                    if (i % 2) AddPoint(u(rng), u(rng), float(u(rng) / 10));
                    else AddPoint(70 + near(rng), 30 + near(rng), float(u(rng) / 10));
                }
            } else {
                MakeSurvey(SurveyCase{c.name, c.points, c.grid, c.intorno, c.fixedLines, 0}, 5 + orient);
            }
            ExpectIndexedMatchesPlainRule(std::string(c.name) + " orientation " + std::to_string(orient));
            EXPECT_EQ(PlanarityFault(), "") << c.name;
        }
}

TEST_F(Triangulation, ModelsArePlanarOnRandomAndGriddedSurveys) {
    for (const auto& c : kCases)
        for (uint8_t orient : {0, 1})
            for (uint32_t seed = 10; seed <= 14; ++seed) {
                ResetAll();
                orientcorrente = orient;
                Intorno = c.intorno;
                MakeSurvey(c, seed);
                const int32_t fixed = segmfissi;
                std::vector<SegmentoT> fixedEdges(Segm, Segm + fixed);
                Triangulate(TriangulationPath::kIndexed);
                SCOPED_TRACE(std::string(c.name) + " orientation " + std::to_string(orient) + " seed " +
                             std::to_string(seed));
                EXPECT_EQ(PlanarityFault(), "");
                // Fixed lines stay, in place, whatever their length.
                ASSERT_EQ(segmfissi, fixed);
                for (int32_t i = 0; i < fixed; ++i) {
                    EXPECT_EQ(std::minmax(Segm[i].a, Segm[i].b), std::minmax(fixedEdges[i].a, fixedEdges[i].b));
                }
                EXPECT_EQ(EulerDefect(), 0);
            }
}

}  // namespace

namespace {

int CrossingsOf(int32_t a, int32_t b) {
    int n = 0;
    for (int32_t e = 0; e < numsegm; ++e)
        if (SegmentsCross(*punto[a], *punto[b], *punto[Segm[e].a], *punto[Segm[e].b])) ++n;
    return n;
}

TEST_F(Triangulation, ALongFixedLineIsNeverCrossedWithASmallNeighbourhood) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 200.0);
    const int32_t a = AddPoint(0, 100), b = AddPoint(200, 101);
    for (int i = 0; i < 600; ++i) AddPoint(u(rng), u(rng) / 2 + 50);
    AddFixed(a, b);
    Intorno = 10;
    Triangulate(TriangulationPath::kIndexed);
    EXPECT_EQ(CrossingsOf(a, b), 0);
    EXPECT_GT(NumTriangoli, 500);
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(Triangulation, RestartKeepsTheFixedLinesAndClearsTheirApexes) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(5, 8), AddPoint(5, -8);
    AddFixed(1, 2);
    Intorno = 50;
    Triangulate(TriangulationPath::kIndexed);
    ASSERT_EQ(NumTriangoli, 2);
    EXPECT_NE(Segm[0].sin, 0);
    EXPECT_NE(Segm[0].des, 0);
    // Cut back to the fixed lines alone: none of their apexes survive.
    RettCalcolo = {100, 100, 100.1, 100.1};
    PartiDaCapo = 1;
    CalcoloParz = 1;
    Triangoli();
    EXPECT_EQ(numsegm, 1);
    EXPECT_EQ(std::min(Segm[0].a, Segm[0].b), 1);  // the fans may have reversed it
    EXPECT_EQ(std::max(Segm[0].a, Segm[0].b), 2);
    EXPECT_EQ(Segm[0].sin, 0);
    EXPECT_EQ(Segm[0].des, 0);
    EXPECT_EQ(NumTriangoli, 0);
}

TEST_F(Triangulation, InitialisingKeepsOnlyWhatFixedLinesBound) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(5, 8), AddPoint(20, 20);
    Intorno = 50;
    InizializzaTria();
    EXPECT_EQ(numsegm, 0);
    EXPECT_EQ(NumTriangoli, 0);
    EXPECT_EQ(PrimaTriangolazione, 0);
    // Three fixed lines closing a triangle: the check lists it.
    AddFixed(1, 2), AddFixed(2, 3), AddFixed(3, 1);
    InizializzaTria();
    EXPECT_EQ(numsegm, 3);
    EXPECT_EQ(NumTriangoli, 1);
}

TEST_F(Triangulation, NeighbourhoodBoundsWhatIsJoined) {
    // 10 m spacing: Intorno 9 joins nothing, 10 joins the lattice.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) AddPoint(i * 10.0, j * 10.0 + i * 0.01);
    Intorno = 9;
    Triangulate(TriangulationPath::kIndexed);
    EXPECT_EQ(numsegm, 0);
    EXPECT_EQ(NumTriangoli, 0);
    Intorno = 10.5;
    Triangulate(TriangulationPath::kIndexed);
    EXPECT_EQ(NumTriangoli, 18);
    for (int32_t e = 0; e < numsegm; ++e) {
        EXPECT_LE(std::fabs(punto[Segm[e].a]->x - punto[Segm[e].b]->x), 10.5);
        EXPECT_LE(std::fabs(punto[Segm[e].a]->y - punto[Segm[e].b]->y), 10.5);
    }
}

TEST_F(Triangulation, ACollinearTripleMakesNoTriangle) {
    AddPoint(0, 0), AddPoint(5, 5), AddPoint(10, 10);
    Intorno = 100;
    Triangulate(TriangulationPath::kPlainRule);
    EXPECT_EQ(NumTriangoli, 0);
    // And no join runs through the middle point.
    for (int32_t e = 0; e < numsegm; ++e) EXPECT_FALSE(std::min(Segm[e].a, Segm[e].b) == 1 && std::max(Segm[e].a, Segm[e].b) == 3);
}

TEST_F(Triangulation, SlopeAndClassDoNotDependOnVertexOrder) {
    AddPoint(0, 0, 0), AddPoint(10, 0, 1), AddPoint(0, 10, 2);
    NumTriangoli = 2;
    Triangolo[0] = {};
    Triangolo[1] = {};
    Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 3;
    Triangolo[1].v[0] = 1, Triangolo[1].v[1] = 3, Triangolo[1].v[2] = 2;
    CalcPend(0);
    CalcPend(1);
    EXPECT_EQ(+Triangolo[0].pend[0], +Triangolo[1].pend[0]);
    EXPECT_EQ(+Triangolo[0].classe[1], +Triangolo[1].classe[1]);
    EXPECT_NEAR(+Triangolo[0].pend[0], std::atan(std::sqrt(5.0) / 10.0), 1e-6);
    EXPECT_EQ(Triangolo[0].facing[0], 1);
}

TEST_F(Triangulation, SlopeClassesRunFromZeroToSix) {
    struct Case {
        const char* name;
        float z2, z3;
        int16_t cls;
    } cases[] = {
        {"horizontal", 0, 0, 0},
        {"gentle, first class", 1, 0, 0},         // 5.7 degrees, limits 10, 20, ...
        {"between 20 and 30 degrees", 4.5f, 0, 2},
        {"above the sixth limit", 200, 0, 6},     // 87 degrees, sixth limit 60
    };
    AddPoint(0, 0, 0), AddPoint(10, 0, 0), AddPoint(0, 10, 0);
    for (const auto& c : cases) {
        punto[2]->z[0] = c.z2;
        punto[3]->z[0] = c.z3;
        NumTriangoli = 0;
        AggiungiTriangolo(1, 2, 3);
        EXPECT_EQ(+Triangolo[0].classe[1], c.cls) << c.name;
    }
    EXPECT_EQ(+Triangolo[0].classe[2], 0);  // surface 2 flat
}

TEST_F(Triangulation, AbortLeavesTheTriangleListAsItWas) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 50.0);
    for (int i = 0; i < 200; ++i) AddPoint(u(rng), u(rng));
    Intorno = 1000;
    Triangulate(TriangulationPath::kIndexed);
    const auto before = Triangles();
    ASSERT_GT(before.size(), 300u);
    for (int poll : {1, 5, 40}) {
        // Every poll looks at the queue; the abort key is the poll-th event.
        auto& sys = platform::headless::System();
        sys.tickStep = 11;
        auto& ev = platform::headless::Events();
        ev.Reset();
        for (int k = 1; k < poll; ++k) ev.Push(platform::EventRecord{platform::mouseDown, 0, 0, {}, 0});
        ev.PushKey('.', platform::cmdKey);
        View3DRecorder().Reset();
        Triangulate(TriangulationPath::kIndexed);
        EXPECT_EQ(ev.polls, poll);
        EXPECT_TRUE(SameTriangles(before, Triangles())) << poll;
        EXPECT_EQ(View3DRecorder().ricreaModello, 0);
        sys.tickStep = 1;
    }
    // The check aborted still rebuilds the 3D scene, once.
    View3DRecorder().Reset();
    platform::headless::System().tickStep = 11;
    platform::headless::Events().PushKey(':', platform::cmdKey);
    ControTria();
    EXPECT_EQ(View3DRecorder().ricreaModello, 1);
    platform::headless::System().tickStep = 1;
}

TEST_F(Triangulation, AFullEdgeTableStopsTheFanWithoutStrayApexes) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 50.0);
    for (int i = 0; i < 60; ++i) AddPoint(u(rng), u(rng));
    Intorno = 1000;
    for (int32_t cap : {5, 17, 40, 101}) {
        maxsegm = cap;
        Triangulate(TriangulationPath::kIndexed);
        const auto inTurn = Edges();
        {
            // Drafts that would pass the room are run again on the tables.
            const test_state::ScopedSwitch fans(gFanThreads, 4);
            Triangulate(TriangulationPath::kIndexed);
        }
        EXPECT_TRUE(SameEdges(inTurn, Edges())) << cap;
        EXPECT_LE(numsegm, cap);
        for (int32_t e = 0; e < numsegm; ++e) {
            EXPECT_TRUE(Segm[e].sin >= 0 && Segm[e].sin <= numpunti);
            EXPECT_TRUE(Segm[e].des >= 0 && Segm[e].des <= numpunti);
        }
        EXPECT_EQ(PlanarityFault(Holes::kAllowed), "") << cap;
        EXPECT_EQ(EulerDefect(), 0) << cap;
    }
    maxsegm = 3 * MaxPunti + 10;
}

TEST_F(Triangulation, StatusTextsAndUndoAroundTheRun) {
    nowindow[kPlanWindow] = 0;
    StrOperCorr = "Ready";
    platform::headless::System().ticks = 100;  // the first status is drawn once 10 ticks have passed
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(5, 8);
    Intorno = 50;
    Triangulate(TriangulationPath::kIndexed);
    EXPECT_EQ(platform::ToUtf8(StrOperCorr), "Ready");
    const auto& texts = ShellRecorder().statusTexts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Triangulating point 1"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Checking the triangulation"), texts.end());
    EXPECT_EQ(indexUndo, 1);
    // Undo brings back the model before the run: no edges.
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(numsegm, 0);
    EXPECT_EQ(NumTriangoli, 0);
}

}  // namespace

namespace {

TEST_F(Triangulation, OnlyPointsInTheCalculationAreaAreJoined) {
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) AddPoint(i * 10.0 + j * 0.1, j * 10.0);
    Intorno = 1000;
    auto joinedOutside = [](auto inside) {
        for (int32_t e = 0; e < numsegm; ++e)
            if (!inside(*punto[Segm[e].a]) || !inside(*punto[Segm[e].b])) return true;
        return false;
    };
    // The rectangle, strictly inside.
    RettCalcolo = {-1, -1, 25.5, 30.5};
    PartiDaCapo = 1;
    CalcoloParz = 1;
    Triangoli();
    EXPECT_GT(NumTriangoli, 0);
    EXPECT_FALSE(joinedOutside([](const puntotNew& p) { return p.x < 25.5 && p.y < 30.5; }));
    // A triangular polygon; the flag is cleared afterwards.
    xpolc[1] = -5, ypolc[1] = -5;
    xpolc[2] = 60, ypolc[2] = -5;
    xpolc[3] = -5, ypolc[3] = 60;
    PuntiPolc = 3;
    TriangPol = 1;
    Triangoli();
    EXPECT_EQ(TriangPol, 0);
    EXPECT_GT(NumTriangoli, 0);
    EXPECT_FALSE(joinedOutside([](const puntotNew& p) { return p.x + p.y < 55; }));
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(Triangulation, ThePollHandlesSuspendResumeAndDropsOtherEvents) {
    auto& sys = platform::headless::System();
    auto& ev = platform::headless::Events();
    sys.tickStep = 11;
    ev.Push(platform::EventRecord{platform::osEvt, 0x01000000u, 0, {}, 0});  // suspend
    ev.PushKey('.', 0);                                              // no Command: dropped
    ev.Push(platform::EventRecord{platform::osEvt, 0x01000001u, 0, {}, 0});  // resume
    EXPECT_FALSE(checkuscita());
    EXPECT_EQ(gInBackground, 1);
    EXPECT_FALSE(checkuscita());
    EXPECT_FALSE(checkuscita());
    EXPECT_EQ(gInBackground, 0);
    EXPECT_FALSE(checkuscita());  // nothing waiting
    // Within 10 ticks of the last poll the queue is not looked at.
    sys.tickStep = 1;
    ev.PushKey('.', platform::cmdKey);
    EXPECT_FALSE(checkuscita());
    EXPECT_EQ(ev.queue.size(), 1u);
    sys.tickStep = 11;
    EXPECT_TRUE(checkuscita());
    sys.tickStep = 1;
}

TEST_F(Triangulation, OptionHeldAtTheCheckRebuildsTheListFromScratch) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(5, 8);
    Intorno = 50;
    Triangulate(TriangulationPath::kIndexed);
    ASSERT_EQ(NumTriangoli, 1);
    const auto before = Triangles();
    myevent.modifiers = platform::optionKey;
    ControTria();
    myevent.modifiers = 0;
    EXPECT_TRUE(SameTriangles(before, Triangles()));
}

TEST_F(Triangulation, TheAxonometricOrderIsAStableSortOnTheDepthKey) {
    AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10), AddPoint(10, 10), AddPoint(20, 0), AddPoint(20, 10);
    AggiungiTriangolo(1, 2, 3);  // centroid (3.33, 3.33)
    AggiungiTriangolo(2, 4, 3);  // (6.67, 6.67)
    AggiungiTriangolo(2, 5, 6);  // (16.67, 3.33)
    Rotyy = 1, Rotyx = 0;        // key: x of the centroid (orientation 0)
    OrdinaTria();
    EXPECT_EQ(Triangolo[0].v[1], 5);
    EXPECT_EQ(Triangolo[1].v[1], 4);
    EXPECT_EQ(Triangolo[2].v[1], 2);
    // Equal keys keep their order; orientation 1 exchanges the centroid terms.
    Rotyy = 0, Rotyx = 0;
    const auto same = TriangleVertices();
    OrdinaTria();
    EXPECT_EQ(same, TriangleVertices());
    orientcorrente = 1;
    Rotyy = 1;
    OrdinaTria();
    EXPECT_DOUBLE_EQ(+Triangolo[0].lavoro, 20.0 / 3.0);
    Rotyy = 1, Rotyx = 0;
    orientcorrente = 0;
}

}  // namespace

namespace {

// Adding to an existing model in a calculation area: fans start from existing
// edges, which the start search reverses as the plain scan does.
TEST_F(Triangulation, IndexedPathMatchesThePlainRuleWhenAddingInAnArea) {
    for (uint8_t orient : {0, 1})
        for (uint32_t seed = 21; seed <= 24; ++seed) {
            ResetAll();
            orientcorrente = orient;
            Intorno = seed % 2 ? 1000 : 15;
            MakeSurvey({"", 200, seed % 3 == 0, Intorno, 2, 0}, seed);
            // A first model over the western half only.
            RettCalcolo = {-1, -1, 101, 50};
            PartiDaCapo = 1;
            CalcoloParz = 1;
            Triangoli();
            const auto start = Edges();
            const int32_t fixed = segmfissi;
            std::vector<std::vector<SegmentoT>> results;
            std::vector<std::vector<TriangoloT>> lists;
            for (auto [path, threads] : {std::pair{TriangulationPath::kPlainRule, 1}, {TriangulationPath::kIndexed, 1},
                                         {TriangulationPath::kIndexed, 4}}) {
                std::copy(start.begin(), start.end(), Segm);
                numsegm = static_cast<int32_t>(start.size());
                segmfissi = fixed;
                const test_state::ScopedSwitch usePath(gTriangulationPath, path);
                const test_state::ScopedSwitch fans(gFanThreads, threads);
                RettCalcolo = {20, 20, 80, 90};
                PartiDaCapo = 0;
                CalcoloParz = 1;
                Triangoli();
                results.push_back(Edges());
                lists.push_back(Triangles());
            }
            for (size_t k : {1u, 2u}) {
                EXPECT_TRUE(SameEdges(results[0], results[k])) << int(orient) << " " << seed << " " << k;
                EXPECT_TRUE(SameTriangles(lists[0], lists[k])) << int(orient) << " " << seed << " " << k;
            }
            EXPECT_EQ(PlanarityFault(), "") << int(orient) << " " << seed;
        }
}

}  // namespace

namespace {

// Mixed random surveys: sizes, lattices, break lines, neighbourhoods,
// orientations and survey coordinates drawn at random. Seed 131 once found a
// join parallel to the y axis on a column boundary that the edge grid missed.
TEST_F(Triangulation, MixedRandomSurveysAgreeAndStayPlanar) {
    for (uint32_t seed = 100; seed < 180; ++seed) {
        std::mt19937 r(seed);
        SurveyCase c{"", 60 + int(r() % 200), (r() % 3) == 0, 0, int(r() % 5), (r() % 2) ? 5000000.3 : 0.0};
        const double neighbourhoods[] = {3, 6, 12, 30, 1000};
        c.intorno = neighbourhoods[r() % 5];
        ResetAll();
        orientcorrente = r() % 2;
        Intorno = c.intorno;
        MakeSurvey(c, seed);
        ExpectIndexedMatchesPlainRule("seed " + std::to_string(seed));
        EXPECT_EQ(PlanarityFault(), "") << seed;
        EXPECT_EQ(EulerDefect(), 0) << seed;
    }
}

}  // namespace

namespace {

// Surveys with close points: after each point, now and then a second shot
// within +-spread of it (spread 0: the same x and y).
void MakeCloseShots(uint32_t seed, int points, double spread) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0), d(-spread, spread);
    for (int i = 0; i < points; ++i) {
        const double x = u(gen), y = u(gen);
        AddPoint(x, y);
        if (gen() % 4 == 0) {
            const double dx = d(gen), dy = d(gen);
            AddPoint(x + dx, y + dy);
        }
    }
}

// Every apex closes a triangle on its own side whose other two edges exist
// and hold the third vertex on the same side: "" or the first fault.
std::string ApexFault() {
    auto edge = [](int32_t v, int32_t w) -> const SegmentoT* {
        for (int32_t e = 0; e < numsegm; ++e)
            if ((Segm[e].a == v && Segm[e].b == w) || (Segm[e].a == w && Segm[e].b == v)) return &Segm[e];
        return nullptr;
    };
    auto holds = [](const SegmentoT& s, int32_t apex, int32_t side) {
        return (Destra(s.a, s.b, side) ? s.des : s.sin) == apex;
    };
    for (int32_t e = 0; e < numsegm; ++e)
        for (int side = 0; side < 2; ++side) {
            const SegmentoT& s = Segm[e];
            const int32_t c = side ? s.des : s.sin;
            if (c == 0) continue;
            const SegmentoT *ac = edge(s.a, c), *bc = edge(s.b, c);
            if ((side ? !Destra(s.a, s.b, c) : !Destra(s.b, s.a, c)) || !ac || !bc || !holds(*ac, s.b, s.b) ||
                !holds(*bc, s.a, s.a))
                return "edge " + std::to_string(e) + " apex " + std::to_string(c);
        }
    return "";
}

// Two near shots of one stake (seed 9) once made a fan give a side that
// already had an apex a second one: a lost triangle, or two on one side.
TEST_F(Triangulation, NearDuplicatePointsKeepOneApexPerSide) {
    for (auto path : {TriangulationPath::kPlainRule, TriangulationPath::kIndexed}) {
        ResetAll();
        Intorno = 30;
        MakeCloseShots(9, 27, 0.06);
        Triangulate(path);
        EXPECT_EQ(ApexFault(), "");
        EXPECT_EQ(PlanarityFault(), "");
        EXPECT_EQ(EulerDefect(), 0);
    }
}

// Close shots at random, 2 to 6 cm apart (edges shorter than vic among
// them), small and default neighbourhoods: planar, and the two paths agree.
TEST_F(Triangulation, NearDuplicatePointsStayPlanarAndBothPathsAgree) {
    for (double spread : {0.06, 0.02})
        for (uint32_t seed = 1; seed <= 40; ++seed)
            for (uint8_t orient : {0, 1})
                for (double neighbourhood : {30.0, 0.3}) {
                    ResetAll();
                    orientcorrente = orient;
                    Intorno = neighbourhood;
                    MakeCloseShots(seed, neighbourhood > 1 ? 27 : 80, spread);
                    const std::string what = "spread " + std::to_string(spread) + " seed " + std::to_string(seed) +
                                             " orientation " + std::to_string(orient) + " Intorno " +
                                             std::to_string(neighbourhood);
                    ExpectIndexedMatchesPlainRule(what);
                    EXPECT_EQ(ApexFault(), "") << what;
                    EXPECT_EQ(PlanarityFault(), "") << what;
                    EXPECT_EQ(EulerDefect(), 0) << what;
                }
}

// Exact duplicates (the same x and y): the later shot is left out, and the
// model is the one of the survey without it, edge for edge.
TEST_F(Triangulation, ExactDuplicatesAreLeftOutOfTheModel) {
    for (uint32_t seed = 1; seed <= 30; ++seed)
        for (uint8_t orient : {0, 1})
            for (double neighbourhood : {30.0, 0.3}) {
                const std::string what = "seed " + std::to_string(seed) + " orientation " + std::to_string(orient) +
                                         " Intorno " + std::to_string(neighbourhood);
                auto setUp = [&] {
                    ResetAll();
                    orientcorrente = orient;
                    Intorno = neighbourhood;
                    MakeCloseShots(seed, neighbourhood > 1 ? 27 : 80, 0.0);
                };
                setUp();
                ExpectIndexedMatchesPlainRule(what);
                const auto withTwins = Edges();
                const auto trianglesWithTwins = Triangles();
                // The same survey without the twins; renumbered ends must match.
                std::vector<int32_t> renumber(numpunti + 1, 0);
                int32_t kept = 0;
                for (int32_t i = 1; i <= numpunti; ++i) {
                    bool twin = false;
                    for (int32_t j = 1; j < i && !twin; ++j)
                        twin = punto[j]->x == punto[i]->x && punto[j]->y == punto[i]->y;
                    if (!twin) renumber[i] = ++kept;
                }
                for (const SegmentoT& s : withTwins) {
                    ASSERT_NE(renumber[s.a], 0) << what;
                    ASSERT_NE(renumber[s.b], 0) << what;
                }
                for (const TriangoloT& t : trianglesWithTwins) {
                    const puntotNew &A = *punto[t.v[0]], &B = *punto[t.v[1]], &C = *punto[t.v[2]];
                    EXPECT_NE((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x), 0.0) << what;
                }
                EXPECT_EQ(ApexFault(), "") << what;
                EXPECT_EQ(EulerDefect(), 0) << what;
                for (int32_t i = 1; i <= numpunti; ++i)
                    if (renumber[i]) *punto[renumber[i]] = *punto[i];
                numpunti = kept;
                numsegm = segmfissi = 0;
                Triangulate(TriangulationPath::kIndexed);
                ASSERT_EQ(numsegm, static_cast<int32_t>(withTwins.size())) << what;
                for (int32_t e = 0; e < numsegm; ++e) {
                    const SegmentoT& s = withTwins[e];
                    auto n = [&](int32_t v) { return v ? renumber[v] : 0; };
                    EXPECT_EQ(Segm[e].a, n(s.a)) << what;
                    EXPECT_EQ(Segm[e].b, n(s.b)) << what;
                    EXPECT_EQ(Segm[e].sin, n(s.sin)) << what;
                    EXPECT_EQ(Segm[e].des, n(s.des)) << what;
                }
                EXPECT_EQ(NumTriangoli, static_cast<int32_t>(trianglesWithTwins.size())) << what;
                EXPECT_EQ(PlanarityFault(), "") << what;
            }
}

}  // namespace

namespace {

// Fans drafted side by side on threads and taken over in point order give
// the model of the fans run in turn, byte for byte. The surveys are large
// enough for many rounds: numbered at random, where most drafts stand, and
// row by row, where most meet an earlier point's changes and are run again.
TEST_F(Triangulation, DraftedFansGiveTheModelOfTheFansInTurn) {
    struct Case {
        const char* name;
        int points;
        bool rows;
        double intorno;
        int fixedLines;
    };
    const Case cases[] = {
        {"random, default neighbourhood", 4000, false, 1000, 0},
        {"random, local, break lines", 6000, false, 5, 6},
        {"lattice row by row, local", 3600, true, 6, 0},
        {"lattice row by row, default, break lines", 2500, true, 1000, 3},
    };
    for (const Case& c : cases) {
        ResetAll(c.points + 10);
        Intorno = c.intorno;
        if (c.rows) {
            std::mt19937 rng(8);
            std::uniform_real_distribution<double> z(0.0, 10.0);
            const int side = static_cast<int>(std::sqrt(double(c.points)));
            for (int i = 0; i < side; ++i)
                for (int j = 0; j < side; ++j) AddPoint(j * 2.0, i * 1.5, float(z(rng)));
            for (int k = 0; k < c.fixedLines; ++k) AddFixed(1 + k * side + 2, (k + 2) * side - 3);
        } else {
            MakeSurvey(SurveyCase{c.name, c.points, false, c.intorno, c.fixedLines, 0}, 77);
        }
        const auto fixed = Edges();
        std::vector<std::vector<SegmentoT>> edges;
        std::vector<std::vector<TriangoloT>> lists;
        std::vector<int32_t> work;
        for (int32_t threads : {1, 2, 6}) {
            const test_state::ScopedSwitch fans(gFanThreads, threads);
            numsegm = segmfissi;
            std::copy(fixed.begin(), fixed.end(), Segm);
            NumTriangoli = 0;
            Triangulate(TriangulationPath::kIndexed);
            edges.push_back(Edges());
            lists.push_back(Triangles());
            work.push_back(NumSegmInt);
        }
        ASSERT_GT(lists[0].size(), size_t(c.points)) << c.name;
        for (size_t k : {1u, 2u}) {
            EXPECT_TRUE(SameEdges(edges[0], edges[k])) << c.name << ", run " << k;
            EXPECT_TRUE(SameTriangles(lists[0], lists[k])) << c.name << ", run " << k;
            EXPECT_EQ(work[0], work[k]) << c.name << ", run " << k;
        }
    }
}

}  // namespace

namespace {

// The triangle list made on threads is the list made edge by edge: every
// triangle at its first side, with the left apex before the right, also
// with a list too small for them all.
TEST_F(Triangulation, TheListMadeOnThreadsIsTheListMadeEdgeByEdge) {
    for (uint32_t seed : {3u, 4u}) {
        ResetAll();
        Intorno = seed == 3 ? 1000 : 8;
        MakeSurvey(SurveyCase{"", 1500, false, Intorno, 3, 0}, seed);
        Triangulate(TriangulationPath::kIndexed);
        for (int32_t room : {MaxTriangoli, 1000, 1}) {
            const test_state::ScopedSwitch small(MaxTriangoli, room);
            CreaTriangoli();
            const auto byEdge = Triangles();
            const test_state::ScopedSwitch onThreads(gListOnThreadsFrom, 0);
            CreaTriangoli();
            EXPECT_TRUE(SameTriangles(byEdge, Triangles())) << seed << " " << room;
            EXPECT_EQ(NumTriangoli, std::min(room, int32_t(byEdge.size()))) << seed << " " << room;
        }
    }
}

}  // namespace
