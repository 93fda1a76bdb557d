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
