#include "terrain/hole_closing.h"

#include <gtest/gtest.h>

#include "terrain/geometry.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

bool AnyPointIn(int32_t a, int32_t b, int32_t c) {
    for (int32_t v = 1; v <= numpunti; ++v)
        if (PointInClosedTriangle(a, b, c, v)) return true;
    return false;
}
void Append(int32_t a, int32_t b) { AggiungiSegm(a, b); }

// The closing on a model built by hand, then the triangle list.
HoleClosingCount CloseAndList() {
    const HoleClosingCount n = CloseHoles({AnyPointIn, Append});
    CreaTriangoli();
    return n;
}

void Survey(uint32_t seed, int points) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    for (int i = 0; i < points; ++i) AddPoint(u(rng), u(rng), float(u(rng) / 10));
}

class HoleClosing : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Intorno = 1000;
    }
    // A square of eight triangles around a kite-shaped hole 5-6-7-8, whose
    // diagonal 6-8 (30 m) is shorter than 5-7 (40 m).
    void KiteHole() {
        for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}, {30.0, 50.0},
                            {50.0, 35.0}, {70.0, 50.0}, {50.0, 65.0}})
            AddPoint(x, y);
        BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5},
                    {1, 5}, {1, 6}, {2, 6}, {2, 7}, {3, 7}, {3, 8}, {4, 8}, {4, 5}});
    }
};

// Survey 11 of 400 uniform points: the fans and the check leave one hole.
TEST_F(HoleClosing, AHoleTheRuleLeavesIsClosedAlikeOnBothPaths) {
    for (auto path : {TriangulationPath::kPlainRule, TriangulationPath::kIndexed}) {
        SCOPED_TRACE(path == TriangulationPath::kIndexed ? "indexed" : "plain");
        ResetAll();
        Intorno = 1000;
        Survey(11, 400);
        std::vector<SegmentoT> ruleEdges;
        int32_t ruleTriangles = 0;
        {
            test_state::ScopedSwitch off(gHoleClosingOn, false);
            Triangulate(path);
            ASSERT_EQ(OpenBoundedFaces(), 1);
            ruleEdges = Edges();
            ruleTriangles = NumTriangoli;
        }
        Triangulate(path);
        EXPECT_EQ(gLastHoleClosing.faces, 1);
        EXPECT_EQ(gLastHoleClosing.closed, 1);
        EXPECT_EQ(NumTriangoli, ruleTriangles + gLastHoleClosing.triangles);
        EXPECT_EQ(PlanarityFault(), "");
        EXPECT_EQ(EulerDefect(), 0);
        // The rule's edges stay where they were; the new ones follow them.
        ASSERT_EQ(size_t(numsegm), ruleEdges.size() + gLastHoleClosing.triangles - 1);
        for (size_t e = 0; e < ruleEdges.size(); ++e) {
            EXPECT_EQ(Segm[e].a, ruleEdges[e].a);
            EXPECT_EQ(Segm[e].b, ruleEdges[e].b);
        }
    }
}

TEST_F(HoleClosing, RandomSurveysKeepNoHoleAndBothPathsAgree) {
    int holes = 0;
    for (uint32_t seed : {11u, 14u, 18u, 1u, 2u, 3u}) {
        ResetAll();
        Intorno = seed > 10 ? 1000 : 9;  // a neighbourhood smaller than some gaps, too
        Survey(seed, 400);
        Triangulate(TriangulationPath::kPlainRule);
        const auto plainEdges = Edges();
        const auto plainTriangles = Triangles();
        Triangulate(TriangulationPath::kIndexed);
        holes += gLastHoleClosing.faces;
        EXPECT_TRUE(SameEdges(plainEdges, Edges())) << seed;
        EXPECT_TRUE(SameTriangles(plainTriangles, Triangles())) << seed;
        EXPECT_EQ(PlanarityFault(), "") << seed;
    }
    EXPECT_GT(holes, 10);  // the three surveys of the default neighbourhood hold one hole each
}

TEST_F(HoleClosing, TheEarWithTheShortestNewEdgeIsCutFirst) {
    KiteHole();
    ASSERT_EQ(NumTriangoli, 8);
    ASSERT_EQ(OpenBoundedFaces(), 1);
    const HoleClosingCount n = CloseAndList();
    EXPECT_EQ(n.faces, 1);
    EXPECT_EQ(n.closed, 1);
    EXPECT_EQ(n.triangles, 2);
    // Corners 5 and 7 both give 6-8; the lower apex, 5, is cut: 8 -> 6 along the hole.
    ASSERT_EQ(numsegm, 17);
    EXPECT_EQ(Segm[16].a, 8);
    EXPECT_EQ(Segm[16].b, 6);
    EXPECT_EQ(NumTriangoli, 10);
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(HoleClosing, HolesAreClosedInOrderOfTheirLowestPoint) {
    // Two kites side by side in one block: points 1-6 the frame, 7-10 and 11-14 the holes.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {200.0, 0.0}, {200.0, 100.0}, {100.0, 100.0},
                        {0.0, 100.0}, {130.0, 50.0}, {150.0, 35.0}, {170.0, 50.0}, {150.0, 65.0},
                        {30.0, 50.0}, {50.0, 35.0}, {70.0, 50.0}, {50.0, 65.0}})
        AddPoint(x, y);
    BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {2, 5},
                {11, 12}, {12, 13}, {13, 14}, {14, 11}, {1, 11}, {1, 12}, {2, 12}, {2, 13}, {5, 13}, {5, 14}, {6, 14}, {6, 11},
                {7, 8}, {8, 9}, {9, 10}, {10, 7}, {2, 7}, {2, 8}, {3, 8}, {3, 9}, {4, 9}, {4, 10}, {5, 10}, {5, 7}});
    ASSERT_EQ(OpenBoundedFaces(), 2);
    const int32_t before = numsegm;
    EXPECT_EQ(CloseAndList().closed, 2);
    ASSERT_EQ(numsegm, before + 2);
    EXPECT_EQ(std::minmax({Segm[before].a, Segm[before].b}), std::pair(8, 10));  // lowest point 7 first
    EXPECT_EQ(std::minmax({Segm[before + 1].a, Segm[before + 1].b}), std::pair(12, 14));
    EXPECT_EQ(PlanarityFault(), "");
}

TEST_F(HoleClosing, APointInsideAHoleIsNeverCovered) {
    KiteHole();
    AddPoint(45, 50);  // inside the kite, joined to nothing
    const HoleClosingCount n = CloseAndList();
    EXPECT_EQ(n.faces, 1);
    EXPECT_EQ(n.closed, 0);
    EXPECT_EQ(n.triangles, 1);  // 6-7-8 only; 5-6-8 would hold point 9
    EXPECT_EQ(PlanarityFault(Holes::kAllowed), "");
}

TEST_F(HoleClosing, TheOuterFaceStaysOpen) {
    // Two triangles with a notch between them: the boundary is concave at 4.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {50.0, 40.0}}) AddPoint(x, y);
    BuildModel({{1, 2}, {2, 4}, {4, 1}, {2, 3}, {3, 4}});
    const HoleClosingCount n = CloseAndList();
    EXPECT_EQ(n.faces, 0);
    EXPECT_EQ(numsegm, 5);
    EXPECT_EQ(NumTriangoli, 2);
}

}  // namespace
