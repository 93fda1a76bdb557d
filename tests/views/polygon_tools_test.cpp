/*
 * Tests the tools that take a polygon, a rectangle or a measured area from mouse input on the
 * plan. A test queues presses, moves, releases and keys in headless::Tracking(), then calls the
 * tool, which consumes them and leaves its result in globals such as PuntiPolc, CalcoloParz and
 * RisCalc. Those globals outlive a call, so the fixtures and loops clear what the next check
 * depends on. The area fixture builds on the polygon one and adds second elevations and a contour
 * to snap to.
 */
#include "terrain/terrain_resources.h"
#include "views/polygon_tools.h"

#include "platform/text_encoding.h"
#include "terrain/areas_volumes.h"
#include "terrain/triangulation.h"
#include "tests/views/pick_fixture.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;
using pick_fixture::PixelOf;

// A to D are the corners of a box from (180, 30) to (270, 170), 20 m clear of the outermost
// points, so the polygon and rectangle tests enclose all three points and expect exactly one
// triangle.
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
    // xpolc and ypolc are filled from index 1, so click i is compared with entry i + 1. The count
    // is asserted first to keep the loop within the stored vertices; a failure there leaves this
    // helper but not the calling test.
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
    // To close, a press must be both near the last one and soon after it: 2 px and 5 ticks close,
    // 3 px at the same 5 ticks adds a vertex. In the last case A3 at 1200 is on the spot but 100
    // ticks late, so A3 is stored twice, and the press at 1210 closes.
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
        // Held as a function so that the events are queued after the loop's Reset, which would
        // otherwise discard them.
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
    // The bound is inclusive, giving kMaxVerticiPol + 1 clicks. Alternating between C and A, 100
    // ticks apart, keeps neighbours from counting as a double click, so it is the extra click that
    // ends the input.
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
    // Xor drawing undoes itself when repeated, so an even total fits bands drawn and erased in
    // pairs. The check for more than 0 rejects a run that drew none.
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
    // picture is local to this test, so the shell must not keep a pointer to it.
    ShellRecorder().ports[kPlanWindow] = &port;
}

TEST_F(PolygonToolTest, WithThePlanClosedOnlyABeep) {
    nowindow[kPlanWindow] = 1;
    Click(A, 1000), Click(B, 1100), Click(B, 1105);
    PuntiPolc = 5;
    DisPolCalc(1);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
    EXPECT_EQ(PuntiPolc, 5);
    // No tracking session began: the tool gave up before reading the queued clicks.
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
    // A box with swapped edges could still agree in all four runs, so the order of the edges is
    // checked too.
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

namespace {

// The fixture's points: 1 (250, 50) z 10, 2 (250, 100) z 11, 3 (200, 150)
// z 12; a contour of surface 1 at 105 through (170, 20), (175, 30), (180, 40).
class AreaToolTest : public PolygonToolTest {
protected:
    void SetUp() override {
        PolygonToolTest::SetUp();
        okisoipse = 1;
        // With z1 of 10, 11 and 12, the difference z1 - z2 is 9 at all three points, a value that
        // neither surface has by itself.
        for (int i = 1; i <= 3; ++i) punto[i]->z[1] = float(i);  // z2 1, 2, 3
        P1 = PixelOf(250, 50), P2 = PixelOf(250, 100), P3 = PixelOf(200, 150);
        Contour = PixelOf(175, 30);
        Empty = PixelOf(230, 75);  // 20 m from any point, inside the view
        RisCalc.numVertici = 0;
        RisCalc.registro[kRegFirstElevation] = RisCalc.registro[kRegLastElevation] = 0;
    }
    // The clicks must be queued before this call. Clearing the vertex count and both registers
    // first means that a value found afterwards comes from this run.
    static void Run() {
        RisCalc.numVertici = 0;
        RisCalc.registro[kRegFirstElevation] = RisCalc.registro[kRegLastElevation] = 0;
        DisArea();
    }
    Point P1, P2, P3, Contour, Empty;
};

TEST_F(AreaToolTest, RegistersTakeTheElevationOfTheSurfacesShown) {
    struct Case {
        uint8_t s1, s2;
        double first, last;  // at point 1, then point 3
    };
    // Both surfaces together give z1 - z2, so 10 - 1 and 12 - 3 make 9 at both ends. One surface
    // gives its own elevation, 10 and 12 or 1 and 3, and with neither shown the registers are 0.
    const Case cases[] = {{1, 1, 9, 9}, {1, 0, 10, 12}, {0, 1, 1, 3}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.s1) + std::to_string(c.s2));
        VediSup[0] = c.s1, VediSup[1] = c.s2;
        headless::Tracking().Reset();
        Click(P1, 1000), Click(P2, 1100), Click(P3, 1200), Click(P3, 1205);
        Run();
        EXPECT_EQ(RisCalc.numVertici, 3);
        EXPECT_DOUBLE_EQ(RisCalc.registro[kRegFirstElevation], c.first);
        EXPECT_DOUBLE_EQ(RisCalc.registro[kRegLastElevation], c.last);
        EXPECT_DOUBLE_EQ(xspezz[3], 200);
        EXPECT_DOUBLE_EQ(yspezz[3], 150);
    }
}

TEST_F(AreaToolTest, ContourSnapsTakeTheLevelAndOptionVerticesAreFree) {
    VediSup[0] = 1, VediSup[1] = 1;
    // Point 1 (z1 - z2 = 9), then the contour: its level on surface 1, no
    // elevation left over from the point for surface 2.
    Click(P1, 1000), Click(Contour, 1100), Click(Contour, 1105);
    Run();
    EXPECT_EQ(RisCalc.numVertici, 2);
    EXPECT_DOUBLE_EQ(RisCalc.registro[kRegFirstElevation], 9);
    EXPECT_DOUBLE_EQ(RisCalc.registro[kRegLastElevation], 105);
    EXPECT_DOUBLE_EQ(xspezz[2], 175);
    // Option: anywhere, register 9 stays 0 and a free later vertex zeroes 10.
    headless::Tracking().Reset();
    Click(Empty, 1000, optionKey), Click(P2, 1100), Click(Empty, 1200, optionKey),
        Click(Empty, 1205, optionKey);
    Run();
    EXPECT_EQ(RisCalc.numVertici, 3);
    EXPECT_DOUBLE_EQ(RisCalc.registro[kRegFirstElevation], 0);
    // P2 was snapped in between, with 11 - 2 = 9 to offer, so this 0 shows that the free vertex
    // after it cleared the register.
    EXPECT_DOUBLE_EQ(RisCalc.registro[kRegLastElevation], 0);
    EXPECT_TRUE(Beeps().empty());
}

TEST_F(AreaToolTest, MissedClicksBeepAndCancelsKeepTheVertices) {
    VediSup[0] = 1, VediSup[1] = 0;
    // A miss beeps and is ignored; a second press within 2 px ends the input.
    Click(P1, 1000), Click(P2, 1100), Click(Empty, 1200),
        Click(Point{Empty.v, int16_t(Empty.h + 1)}, 1205);
    // The missed press at 1200 still counts as the first half of a double click: the press 5 ticks
    // later and 1 px away ends the input although no vertex was stored there.
    Run();
    EXPECT_EQ(RisCalc.numVertici, 2);
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{30, 30}));  // the miss, the ending press
    EXPECT_DOUBLE_EQ(RisCalc.registro[kRegLastElevation], 11);
    // Z after three vertices: three vertices, no beep.
    headless::Tracking().Reset();
    headless::System().Reset();
    Click(P1, 1000), Click(P2, 1100), Click(P3, 1200);
    // Here Z ends the input and keeps what was clicked; in DisPolCalc the same key beeps and
    // nothing is triangulated.
    headless::Tracking().Key('Z', 0, 1300);
    Run();
    EXPECT_EQ(RisCalc.numVertici, 3);
    EXPECT_TRUE(Beeps().empty());
}

TEST_F(AreaToolTest, TheAreaCommandMeasuresTheDrawnRectangle) {
    // Free vertices of a rectangle of about 10 x 20 m away from the points.
    const Point q[4] = {PixelOf(205, 60), PixelOf(205, 80), PixelOf(215, 80), PixelOf(215, 60)};
    // Without the option key these clicks, away from the points, would be misses.
    Click(q[0], 1000, optionKey), Click(q[1], 1100, optionKey), Click(q[2], 1200, optionKey),
        Click(q[3], 1300, optionKey), Click(q[3], 1305, optionKey);
    FaiArea();
    ASSERT_EQ(RisCalc.numVertici, 4);
    CalcoloArea();
    // Clicks fall on whole pixels, so the expected area comes from converting the clicked pixels
    // back, not from the nominal 10 x 20 = 200.
    const puntotBase p0 = PlanPosition(q[0]), p2 = PlanPosition(q[2]);
    const double dx = std::fabs(p2.x - p0.x), dy = std::fabs(p2.y - p0.y);
    EXPECT_NEAR(dx, 10, 0.5);
    EXPECT_NEAR(RisCalc.registro[kRegArea], dx * dy, 1e-6);
}

}  // namespace
