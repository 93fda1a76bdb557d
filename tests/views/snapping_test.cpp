#include "views/snapping.h"

#include <random>

#include "tests/support/startup_state.h"
#include "tests/views/pick_fixture.h"

namespace {

using pick_fixture::AddContourLine;
using pick_fixture::PickTest;

puntotBase At(double x, double y) {
    puntotBase p;
    p.x = x, p.y = y;
    p.z[0] = p.z[1] = 0;
    return p;
}

class Snapping : public PickTest {};

TEST_F(Snapping, ThePointRuleIsAStrictSquareAndTheLowestNumberWins) {
    intcerca = 0.5;  // exact in binary, so that "exactly intcerca away" is
    survey_fixture::AddPoint(250, 50.25);  // 4, within reach of 1 as well
    struct Case {
        const char* name;
        double x, y;
        int32_t number;
    } cases[] = {
        {"on point 1", 250, 50, 1},
        {"between 1 and 4: the lower", 250, 50.1, 1},
        {"only 4", 250, 50.65, 4},
        {"exactly intcerca in x", 250.5, 50, 0},
        {"exactly intcerca in y from 4", 250, 50.75, 0},
    };
    for (const Case& c : cases) {
        int32_t n = -1;
        EXPECT_EQ(AttaccaPunto(At(c.x, c.y), n), c.number != 0) << c.name;
        EXPECT_EQ(n, c.number) << c.name;
    }
    okpunti = 0;
    int32_t n = -1;
    EXPECT_FALSE(AttaccaPunto(At(250, 50), n));
    EXPECT_EQ(n, 0);
    okpunti = 1;
    // A zoom changes the reach with it.
    scalavid[0] *= 4;
    DerivePlanQuantities();
    EXPECT_FALSE(AttaccaPunto(At(250, 50.65), n));  // point 4 out of reach now
}

TEST_F(Snapping, AContourSnapTakesTheLastVertexOfTheFirstLineAndItsLevel) {
    AddContourLine(1, 110, {{300, 300}, {300.2, 300.2}, {300.4, 300.1}});
    AddContourLine(1, 115, {{300.1, 300}, {300.3, 300}});
    AddContourLine(2, 90, {{300, 300}, {300.1, 300.1}});
    okpunti = 0;
    puntotBase p = At(300.1, 300.1);
    p.z[1] = 7;
    ASSERT_TRUE(AttaccaPunto2(p));
    EXPECT_EQ(p.x, 300.4);  // line 2 of surface 1 (the first with a vertex near), its last vertex near
    EXPECT_EQ(p.z[0], 110.0f);
    EXPECT_EQ(p.z[1], 7.0f);  // the other surface's elevation as it was
    // Surface 1 hidden: surface 2 only.
    VediSup[0] = 0;
    VediSup[1] = 1;
    p = At(300.1, 300.1);
    ASSERT_TRUE(AttaccaPunto2(p));
    EXPECT_EQ(p.z[1], 90.0f);
    EXPECT_EQ(p.z[0], 0.0f);
    // A point comes first and gives its whole core.
    okpunti = 1;
    p = At(250, 50);
    ASSERT_TRUE(AttaccaPunto2(p));
    EXPECT_EQ(p.z[0], 10.0f);
}

// The indexes against the plain scans, on random surveys and contour sets.
TEST_F(Snapping, TheIndexesGiveThePlainScansAnswers) {
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        survey_fixture::ResetAll(6000, 60000);
        view_fixture::ResetViews();
        view_fixture::SetSwitches(1);
        VediSup[0] = VediSup[1] = 1;
        std::uniform_real_distribution<double> u(0, 200);
        const int n = 200 + round * 700;
        for (int i = 0; i < n; ++i) {
            // Clusters and duplicates now and then, so that hits tie.
            const double x = round % 2 ? std::floor(u(rng)) : u(rng), y = u(rng) * (round == 5 ? 0.01 : 1);
            survey_fixture::AddPoint(x + 5e6 * (round == 4), y);
        }
        for (int i = 0; i + 1 < n; i += 3) Segm[numsegm++] = SegmentoT{i + 1, i + 2, 0, 0};
        segmfissi = numsegm / 2;
        for (int16_t s = 1; s <= 2; ++s)
            for (int k = 0; k < 40; ++k) {
                const double x = u(rng), y = u(rng);
                AddContourLine(s, float(k), {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x + u(rng) / 20, y}});
            }
        TablesChanged();
        for (double scale : {0.5, 4.0, 40.0}) {
            scalavid[0] = scale;
            DerivePlanQuantities();
            for (int q = 0; q < 400; ++q) {
                const puntotBase P = At(u(rng) + 5e6 * (round == 4), u(rng) * (round == 5 ? 0.01 : 1));
                int32_t point, edge, l1, l2;
                {
                    test_state::ScopedSwitch plain(gPickPath, PickPath::kPlainRule);
                    point = PickFirstPoint(P.x, P.y, intcerca), edge = PickFirstEdge(P);
                    l1 = PickFirstContourLine(1, P.x, P.y, intcerca);
                    l2 = PickFirstContourLine(2, P.x, P.y, intcerca);
                }
                ASSERT_EQ(PickFirstPoint(P.x, P.y, intcerca), point) << round << " " << q;
                ASSERT_EQ(PickFirstEdge(P), edge) << round << " " << q;
                ASSERT_EQ(PickFirstContourLine(1, P.x, P.y, intcerca), l1);
                ASSERT_EQ(PickFirstContourLine(2, P.x, P.y, intcerca), l2);
            }
        }
        // A point moved: the index follows the change of the tables.
        punto[1]->x += 1000;
        TablesChanged();
        int32_t hit = 0;
        AttaccaPunto(At(punto[1]->x, punto[1]->y), hit);
        EXPECT_EQ(hit, 1);
    }
}

}  // namespace
