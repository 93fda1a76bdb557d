#include "terrain/triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "tests/support/survey_fixture.h"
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
                const auto fixedEdges = Edges();
                Triangulate(TriangulationPath::kPlainRule);
                const auto plainEdges = Edges();
                const auto plainTriangles = Triangles();
                numsegm = segmfissi;
                std::copy(fixedEdges.begin(), fixedEdges.end(), Segm);
                NumTriangoli = 0;
                Triangulate(TriangulationPath::kIndexed);
                SCOPED_TRACE(std::string(c.name) + " orientation " + std::to_string(orient) + " seed " +
                             std::to_string(seed));
                EXPECT_TRUE(SameEdges(plainEdges, Edges())) << plainEdges.size() << " vs " << numsegm;
                EXPECT_TRUE(SameTriangles(plainTriangles, Triangles()))
                    << plainTriangles.size() << " vs " << NumTriangoli;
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
