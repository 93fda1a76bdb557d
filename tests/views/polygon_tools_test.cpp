#include "views/polygon_tools.h"

#include "platform/text_encoding.h"
#include "terrain/triangulation.h"
#include "tests/views/pick_fixture.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;
using pick_fixture::PixelOf;

class PolygonToolTest : public PickTest {
protected:
    void SetUp() override {
        PickTest::SetUp();
        headless::System().Reset();
        headless::System().ticks = 1000;
        NumTriangoli = 0;
        // Around the three points of the fixture: (250, 50), (250, 100), (200, 150).
        A = PixelOf(270, 30), B = PixelOf(270, 170), C = PixelOf(180, 170), D = PixelOf(180, 30);
    }
    Point A, B, C, D;
    // A click (press and release) at p at time t.
    static void Click(Point p, uint32_t t, uint16_t modifiers = 0) {
        headless::Tracking().Press(p.h, p.v, modifiers, t);
        headless::Tracking().Release(p.h, p.v, t);
    }
    static std::vector<int16_t> Beeps() { return headless::System().beeps; }
    static void ExpectVertices(const std::vector<Point>& clicks) {
        ASSERT_EQ(PuntiPolc, int16_t(clicks.size()));
        for (size_t i = 0; i < clicks.size(); ++i) {
            const puntotBase p = PlanPosition(clicks[i]);
            EXPECT_DOUBLE_EQ(xpolc[i + 1], p.x) << i;
            EXPECT_DOUBLE_EQ(ypolc[i + 1], p.y) << i;
        }
    }
};

TEST_F(PolygonToolTest, ClicksThenADoubleClickTriangulateInsideThePolygon) {
    Click(A, 1000), Click(B, 1100), Click(C, 1200), Click(D, 1300), Click(D, 1310);
    DisPolCalc(1);
    ExpectVertices({A, B, C, D});
    EXPECT_TRUE(Beeps().empty());
    EXPECT_EQ(PartiDaCapo, 1);
    EXPECT_EQ(CalcoloParz, 1);
    EXPECT_EQ(TriangPol, 0);  // cleared by the triangulation that ran
    EXPECT_EQ(NumTriangoli, 1);
    // The status text came back.
    EXPECT_EQ(ShellRecorder().statusTexts.back(), "");
}

TEST_F(PolygonToolTest, DoubleClickTimingAndDistanceDecideTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::pair<Point, uint32_t>> clicks;
        std::vector<Point> vertices;
    };
    const Point A3{A.v, int16_t(A.h + 3)};
    const Case cases[] = {
        // Right after the first vertex a double click adds a second vertex.
        {"double click after the first", {{A, 1000}, {A, 1005}, {B, 1100}, {B, 1105}}, {A, A, B}},
        {"3 px apart", {{A, 1000}, {B, 1100}, {C, 1200}, {Point{C.v, int16_t(C.h + 3)}, 1205},
                        {Point{C.v, int16_t(C.h + 3)}, 1210}},
         {A, B, C, Point{C.v, int16_t(C.h + 3)}}},
        {"2 px apart closes", {{A, 1000}, {B, 1100}, {Point{B.v, int16_t(B.h + 2)}, 1105}}, {A, B}},
        {"too slow to close", {{A, 1000}, {A3, 1100}, {A3, 1200}, {A3, 1210}}, {A, A3, A3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::System().Reset();
        for (auto [p, t] : c.clicks) Click(p, t);
        DisPolCalc(0);
        ExpectVertices(c.vertices);
        EXPECT_EQ(PartiDaCapo, 0);
        EXPECT_TRUE(Beeps().empty());
    }
}

TEST_F(PolygonToolTest, CancelKeysAndAClickOutsideBeepAndTriangulateNothing) {
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"Z", [this] { Click(A, 1000), Click(B, 1100), headless::Tracking().Key('Z', 0, 1150); }},
        {"Ctrl-z", [this] { Click(A, 1000), headless::Tracking().Key('z', cmdKey, 1150); }},
        {"Ctrl-z before any vertex", [] { headless::Tracking().Key('z', cmdKey, 1000); }},
        {"a click outside the view", [this] { Click(A, 1000), Click(B, 1100), Click(Point{450, 100}, 1200); }},
        {"a first click outside", [] { Click(Point{450, 100}, 1000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::System().Reset();
        NumTriangoli = 0;
        CalcoloParz = 0;
        c.script();
        DisPolCalc(1);
        EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
        EXPECT_EQ(NumTriangoli, 0);
        EXPECT_EQ(CalcoloParz, 0);
    }
}

TEST_F(PolygonToolTest, TheVertexPastTheTableBeepsAndClosesTheFullPolygon) {
    for (int i = 0; i <= kMaxVerticiPol; ++i) Click(i % 2 ? A : C, 1000 + 100 * uint32_t(i));
    DisPolCalc(1);
    EXPECT_EQ(PuntiPolc, kMaxVerticiPol);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{40});
    EXPECT_EQ(CalcoloParz, 1);
}

TEST_F(PolygonToolTest, BandsAreErasedInPairsAndSidesDrawnInGreen) {
    PicturePort picture(Rect{0, 0, 400, 600});
    ShellRecorder().ports[kPlanWindow] = &picture;
    headless::Tracking().Move(A.h, A.v, 1000);  // no press: ignored
    Click(A, 1000);
    headless::Tracking().Move(200, 200, 1050);
    headless::Tracking().Move(200, 200, 1060);  // not moved: no band
    headless::Tracking().Move(210, 220, 1070);
    Click(B, 1100), Click(C, 1200), Click(C, 1205);
    DisPolCalc(1);
    ASSERT_EQ(PuntiPolc, 3);
    int xorLines = 0, green = 0;
    const Picture& p = picture.Recorded();
    for (const Picture::Item* i : view_fixture::ItemsOf(p, Picture::Op::Line)) {
        const Picture::State& s = p.StateOf(*i);
        if (s.pnMode == kPatXor && s.pnPat == kDkGrayPat) {
            ++xorLines;
            EXPECT_EQ(s.pnSize.h, 2);
        }
        if (s.pnMode == kPatOr && view_fixture::SameColour(s.fore, StdColorRGB(kGreenColor))) ++green;
    }
    EXPECT_EQ(xorLines % 2, 0);
    EXPECT_GT(xorLines, 0);
    EXPECT_EQ(green, 2);  // n - 1 sides; no closing side
    EXPECT_EQ(GetPenState().pnMode, kPatCopy);
    ShellRecorder().ports[kPlanWindow] = &port;
}

TEST_F(PolygonToolTest, WithThePlanClosedOnlyABeep) {
    nowindow[kPlanWindow] = 1;
    Click(A, 1000), Click(B, 1100), Click(B, 1105);
    PuntiPolc = 5;
    DisPolCalc(1);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
    EXPECT_EQ(PuntiPolc, 5);
    EXPECT_EQ(headless::Tracking().sessionsBegun, 0);
}

TEST_F(PolygonToolTest, TheRectangleGivesOneBoxWhicheverWayItIsDragged) {
    ShellRecorder().frontWindow = kPlanWindow;
    std::vector<RettCalcoloT> got;
    for (auto [a, b] : {std::pair{A, C}, {C, A}, {B, D}, {D, B}}) {
        headless::Tracking().Reset();
        headless::Tracking().Press(a.h, a.v, 0, 1000);
        headless::Tracking().Move(b.h, b.v, 1010);
        headless::Tracking().Release(b.h, b.v, 1020);
        SelRettCalc(0);
        got.push_back(RettCalcolo);
        EXPECT_EQ(PartiDaCapo, 0);
        EXPECT_EQ(CalcoloParz, 1);
        EXPECT_EQ(ShellRecorder().statusTexts.back(), "");
    }
    for (const RettCalcoloT& r : got) {
        EXPECT_NEAR(r.xmin, got[0].xmin, 1e-9);
        EXPECT_NEAR(r.ymax, got[0].ymax, 1e-9);
    }
    EXPECT_LT(got[0].xmin, got[0].xmax);
    EXPECT_LT(got[0].ymin, got[0].ymax);
    EXPECT_EQ(NumTriangoli, 1);
    // Another window in front: nothing, the status text kept.
    ShellRecorder().frontWindow = kSectionWindow;
    StrOperCorr = "kept";
    headless::System().Reset();
    SelRettCalc(1);
    EXPECT_EQ(ToUtf8(StrOperCorr), "kept");
    EXPECT_TRUE(Beeps().empty());
}

}  // namespace
