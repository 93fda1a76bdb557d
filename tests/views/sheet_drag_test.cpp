#include "views/sheet_drag.h"

#include <random>

#include "params/drawing_settings.h"
#include "tests/views/pick_fixture.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;

class SheetDrag : public PickTest {
protected:
    // A click at p with the view scrolled by corner.
    bool ClickAt(Point p, uint8_t drag = 1, Point corner = Point{-20, -20}) {
        pagecorner[0] = corner;
        headless::Tracking().Reset();
        return SpostaFoglio(EventRecord{mouseDown, 0, 10, Point16{p.v, p.h}, 0}, p, drag);
    }
};

TEST_F(SheetDrag, TheFrameIsPickedFourPixelsEitherSide) {
    // The sheet's top edge is at v = 0 of the plan, its left edge at h = 0:
    // scrolled by -20 both are in the view at 20.
    struct Case {
        int16_t inside;  // pixels inside the frame (negative: outside)
        bool picked;
    } cases[] = {{-5, false}, {-4, true}, {-3, true}, {0, true}, {3, true}, {4, false}, {5, false}};
    for (const Case& c : cases) {
        ViewServiceCalls().clear();
        EXPECT_EQ(ClickAt(Point{int16_t(20 + c.inside), 300}), c.picked) << "top " << c.inside;
        EXPECT_EQ(ClickAt(Point{200, int16_t(20 + c.inside)}), c.picked) << "left " << c.inside;
    }
    // An option-click away from the frame drags the plan out.
    ViewServiceCalls().clear();
    EXPECT_TRUE(ClickAt(Point{200, 300}, 0));
    EXPECT_EQ(ViewServiceCalls(), std::vector<std::string>{"MyDoStartDrag"});
}

TEST_F(SheetDrag, ADragMovesTheSheetAndNotTheSurvey) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(150, 300);
    for (int i = 0; i < 20; ++i) survey_fixture::AddPoint(u(rng), u(rng) - 100);
    for (uint8_t o : {0, 1}) {
        orientcorrente = o;
        xfoglio[0] = yfoglio[0] = 0;
        DeriveSheet(true);
        pagecorner[0] = Point{100, 100};
        auto screen = [](int32_t i) {
            int64_t h, v;
            WindowCorrente = 1;
            realtovid64(punto[i]->x, punto[i]->y, 0, h, v);
            return std::pair{h - pagecorner[0].h, v - pagecorner[0].v};
        };
        std::vector<std::pair<int64_t, int64_t>> before;
        for (int32_t i = 1; i <= numpunti; ++i) before.push_back(screen(i));
        ShellRecorder().invalidated.clear();
        auto& t = headless::Tracking();
        t.Reset();
        t.ScriptDrag({{2, 300}, {2, 320}, {2, 350}});
        TrascinaFoglio(Point{2, 300}, kBlackColor, 1);
        const double s = scalavid[0];
        if (o == 0) {
            EXPECT_NEAR(yfoglio[0], 50 / s, 1e-9);
            EXPECT_EQ(xfoglio[0], 0);
        } else {
            EXPECT_NEAR(xfoglio[0], 50 / s, 1e-9);
        }
        EXPECT_EQ(pagecorner[0].h, 50);
        EXPECT_EQ(ShellRecorder().scrollValue[kPlanWindow][0], 50);
        for (int32_t i = 1; i <= numpunti; ++i) {
            const auto now = screen(i);
            EXPECT_NEAR(double(now.first), double(before[i - 1].first), 1) << i;
            EXPECT_EQ(now.second, before[i - 1].second) << i;
        }
        EXPECT_FALSE(ShellRecorder().invalidated.empty());
        EXPECT_NEAR(yfinefoglio[0] - yfoglio[0], (o == 0 ? largfoglio[0] : altfoglio[0]) / 100 * scaladis[0], 1e-9);
    }
}

TEST_F(SheetDrag, TheScrollOffsetStaysWithinTheBarsRange) {
    pagecorner[0] = Point{0, 0};
    auto& t = headless::Tracking();
    t.ScriptDrag({{2, 300}, {2, 350}});
    TrascinaFoglio(Point{2, 300}, kBlackColor, 1);
    EXPECT_EQ(pagecorner[0].h, 0);  // not -50: the bar cannot show it
    EXPECT_EQ(ShellRecorder().scrollValue[kPlanWindow][0], 0);
}

TEST_F(SheetDrag, TheGridStartsStrictlyBeyondTheOriginAndPlacingMatchesTheRule) {
    struct Case {
        double origin, first;
    } cases[] = {{400, 600}, {-250, -200}, {-400, -200}, {450, 600}};
    intgriglia = 200;
    for (const Case& c : cases) {
        xfoglio[0] = c.origin;
        RipiazzaFoglio();
        EXPECT_EQ(xinigri, c.first) << c.origin;
        EXPECT_GT(numgrix, 0);
    }
    intgriglia = 0;  // a damaged document: no grid rather than a division by zero
    RipiazzaFoglio();
    EXPECT_EQ(numgrix, 0);
    intgriglia = 0.001;  // a fine grid on a large sheet is capped
    scaladis[0] = 100000;
    RipiazzaFoglio();
    EXPECT_EQ(numgrix, 32767);
    // The pixel origin: the placing of the sheet dialog, and for positive
    // coordinates the rounding rule trunc(0.5 + h + trunc(0.5 + c1 s)).
    scaladis[0] = 1000;
    intgriglia = 50;
    for (uint8_t o : {0, 1}) {
        for (double c : {1234.5678, -987.25}) {
            orientcorrente = o;
            xfoglio[0] = c;
            yfoglio[0] = c / 3;
            DeriveSheet(true);
            const int64_t top = origtop[0], left = origleft[0];
            scalavid[0] *= 1.37;  // a zoom
            RipiazzaFoglio();
            const double s = scalavid[0], c1 = o == 0 ? xfoglio[0] : yfoglio[0], c2 = o == 0 ? yfoglio[0] : xfoglio[0];
            if (c > 0) {
                EXPECT_EQ(origtop[0], int64_t(std::trunc(0.5 + altpunti[0] * s / Puntiml * scaladis[0] +
                                                          std::trunc(0.5 + c1 * s))));
                EXPECT_EQ(origleft[0], int64_t(std::trunc(0.5 + c2 * s)) - LarghIcone);
            }
            scalavid[0] /= 1.37;
            RipiazzaFoglio();
            EXPECT_EQ(origtop[0], top);
            EXPECT_EQ(origleft[0], left);
        }
    }
}

TEST_F(SheetDrag, AnOptionClickOnTheFrameFitsTheSheet) {
    ViewCalls().clear();
    EXPECT_TRUE(ClickAt(Point{20, 300}, 0));
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"FaiZoom 2"});
    EXPECT_LT(xfoglio[0], 200);  // fitted to the survey's box
}

}  // namespace
