/*
 * Drives the plan window's zoom, wheel, scroll bar and autoscroll code and checks the view globals
 * it leaves behind. A case sets scale, sheet and bar values, calls one of the entry points, then
 * compares scalavid, pagecorner, the bar values and the notices recorded by the shell. Bars and
 * pagecorner are separate state: after a bar value is set, scrollbits or mycontrols has to run to
 * bring the content to it. Points are written vertical first, so Point{200, 300} is row 200,
 * column 300.
 */
#include "views/zoom_scroll.h"

#include "platform/headless/headless_system.h"
#include "terrain/model_lookup.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

class ZoomTest : public ViewTest {
protected:
    // The base set-up has to run first, as it puts the scale back to 1:1000. At 1:2000 the sheet
    // is 420 m wide and 594 m high, which the numbers in the cases rest on. DeriveSheet must
    // follow the scale change and precede the copy of the plan's scale to the third view. The
    // recorders are emptied last, so a case sees just its own notices.
    void SetUp() override {
        ViewTest::SetUp();
        scaladis[0] = scaladis[1] = scaladis[2] = 2000;
        DeriveSheet(true);
        scalavid[2] = scalavid[0];
        PlaceSheet(2);
        myviewrect[kPlanWindow] = Rect{0, 0, 400, 600};
        SetPort(&port);
        ShellRecorder().invalidated.clear();
        ShellRecorder().menuChanges.clear();
    }
    // Plan position under a window pixel at the current scale and scroll; comparing it before and
    // after a zoom shows whether the centre held still.
    puntotBase Under(int16_t window, Point c) {
        puntotBase p;
        vidToReal(window, c, p);
        return p;
    }
    RasterPort port{600, 400};
};

TEST_F(ZoomTest, FixedScalesOfTheModes) {
    const double s1 = Puntiml / 2000;
    // The rows depend on their order. Modes 3, 1, 4, 5 and 6 set a fixed multiple of s1, but 9
    // doubles and 10 halves the current scale: mode 6 leaves s1 / 4, so mode 9 gives s1 / 2 and
    // mode 10 returns to s1 / 4.
    struct Case {
        int16_t mode;
        double scale;
    } cases[] = {{3, 2 * s1}, {1, s1},     {4, 4 * s1}, {5, s1 / 2},
                 {6, s1 / 4}, {9, s1 / 2}, {10, s1 / 4}};
    for (const Case& c : cases) {
        FaiZoom(c.mode);
        EXPECT_DOUBLE_EQ(scalavid[0], c.scale) << "mode " << c.mode;
    }
    FaiZoom(1);
    EXPECT_NEAR(scalavid[0], 1.4173228, 1e-7);
    EXPECT_EQ(ShellRecorder().menuChanges.back(), "7/7 uncheck");
    EXPECT_NE(std::find(ShellRecorder().menuChanges.begin(), ShellRecorder().menuChanges.end(),
                        "7/1 check"),
              ShellRecorder().menuChanges.end());
    EXPECT_EQ(ShellRecorder().invalidated.back(), kPlanWindow);
    // 420 m at 1.4173228 pixels per metre is 595.28, which rounds to 595.
    EXPECT_EQ(larggriglia[0], int16_t(std::trunc(0.5 + 21.0 / 100 * 2000 * scalavid[0])));
}

TEST_F(ZoomTest, DoublingAndHalvingKeepTheCentre) {
    FaiZoom(4);
    pagecorner[0] = Point{300, 250};
    const Point c{200, 300};
    for (int16_t window : {1, 3}) {
        ShellRecorder().frontWindow = window;
        const double scale = scalavid[window - 1];
        const Point corner = pagecorner[window - 1];
        const puntotBase before = Under(window, c);
        FaiZoom(9);
        EXPECT_DOUBLE_EQ(scalavid[window - 1], 2 * scale);
        const puntotBase mid = Under(window, c);
        // Scroll offsets are whole pixels, so the centre may drift by up to one pixel, or 1 /
        // scale metres.
        EXPECT_NEAR(mid.x, before.x, 1 / scalavid[window - 1]);
        EXPECT_NEAR(mid.y, before.y, 1 / scalavid[window - 1]);
        FaiZoom(10);
        EXPECT_DOUBLE_EQ(scalavid[window - 1], scale);
        const puntotBase after = Under(window, c);
        EXPECT_NEAR(after.x, before.x, 1 / scale);
        EXPECT_NEAR(after.y, before.y, 1 / scale);
        EXPECT_NEAR(pagecorner[window - 1].h, corner.h, 1);
        EXPECT_NEAR(pagecorner[window - 1].v, corner.v, 1);
    }
}

TEST_F(ZoomTest, WholeSheetScrollsToTheCorner) {
    pagecorner[0] = Point{50, 70};
    FaiZoom(2);
    // The width would allow 600 / 420 = 1.43 pixels per metre, the height 400 / 594 = 0.67; the
    // smaller one lets the whole sheet fit.
    EXPECT_DOUBLE_EQ(scalavid[0], std::min(600 / 21.0 / 2000 * 100, 400 / 29.7 / 2000 * 100));
    EXPECT_EQ(pagecorner[0].h, 0);
    EXPECT_EQ(pagecorner[0].v, 0);
    EXPECT_LE(altgriglia[0], 400);
}

TEST_F(ZoomTest, FittingTheSurveyInsetsTenPixelsAndCapsAtSixty) {
    survey_fixture::AddPoint(100, 100);
    survey_fixture::AddPoint(300, 250);
    FaiZoom(8);
    // The sheet (594 x 420 m) is the box: its top-left corner 10 pixels in.
    EXPECT_EQ(pagecorner[0].h, -10);
    EXPECT_EQ(pagecorner[0].v, -10);
    // Ten pixels off both sides leave 580 by 380, and 380 / 594 = 0.64 is again the smaller ratio.
    EXPECT_NEAR(scalavid[0], std::min(580 / 420.0, 380 / 594.0) * 1, 1e-9);
    // A tiny sheet at 1:1 would need thousands of pixels per metre.
    numpunti = 0;
    survey_fixture::AddPoint(100.05, 100.05);
    survey_fixture::AddPoint(100.1, 100.12);
    scaladis[0] = 1;
    xfoglio[0] = 100, yfoglio[0] = 100;
    DeriveSheet(true);
    FaiZoom(8);
    // The 0.21 by 0.297 m sheet would fit at 380 / 0.297, about 1279 pixels per metre, so the cap
    // decides.
    EXPECT_DOUBLE_EQ(scalavid[0], 60);
}

// An imported survey thousands of kilometres from the sheet: the sheet moves
// onto it and the survey fills the view, 10 pixels in.
TEST_F(ZoomTest, FittingASurveyOffTheSheetFitsTheSheetToItFirst) {
    for (uint8_t orient : {uint8_t(0), uint8_t(1)}) {
        orientcorrente = orient;
        numpunti = 0;
        // Back to the origin, so that the second orientation also starts with the survey off the
        // sheet.
        xfoglio[0] = yfoglio[0] = 0;
        scaladis[0] = 2000;
        DeriveSheet(true);
        survey_fixture::AddPoint(5123400, 612300);
        survey_fixture::AddPoint(5123700, 612500);
        survey_fixture::AddPoint(5123550, 612420);
        ShellRecorder().menuChanges.clear();
        FaiZoom(8);
        EXPECT_LE(xfoglio[0], 5123400);
        EXPECT_GE(xfinefoglio[0], 5123700);
        EXPECT_LE(yfoglio[0], 612300);
        EXPECT_GE(yfinefoglio[0], 612500);
        EXPECT_EQ(xfoglio[1], xfoglio[0]);
        EXPECT_EQ(yfinefoglio[2], yfinefoglio[0]);
        // The survey's corners in view pixels.
        Point a{0, 0}, b{0, 0};
        WindowCorrente = 1;
        realtovid2(5123400, 612300, 0, a);
        realtovid2(5123700, 612500, 0, b);
        const int left = std::min(a.h, b.h) - pagecorner[0].h, right = std::max(a.h, b.h) - pagecorner[0].h;
        const int top = std::min(a.v, b.v) - pagecorner[0].v, bottom = std::max(a.v, b.v) - pagecorner[0].v;
        EXPECT_GE(left, 0) << int(orient);
        EXPECT_GE(top, 0) << int(orient);
        EXPECT_LE(right, 600) << int(orient);
        EXPECT_LE(bottom, 400) << int(orient);
        // The box still holds the sheet, which is about the survey's size.
        EXPECT_TRUE(right - left > 200 || bottom - top > 130) << int(orient);
        // No scale stays marked.
        EXPECT_EQ(ShellRecorder().menuChanges.back(), "7/7 uncheck");
        // The range needs at least seven recorded changes, or it would start before the list.
        EXPECT_EQ(std::count(ShellRecorder().menuChanges.end() - 7, ShellRecorder().menuChanges.end(),
                             std::string("7/1 check")),
                  0);
    }
    orientcorrente = 0;
}

TEST_F(ZoomTest, RepeatedZoomStopsBeforePixelsOverflow) {
    // Forty free doublings would multiply the scale by about 10^12; the limit keeps the sheet's
    // pixel sizes within 16 bits.
    for (int i = 0; i < 40; ++i) FaiZoom(9);
    EXPECT_DOUBLE_EQ(scalavid[0], MaxScalaVid(0));
    EXPECT_GT(larggriglia[0], 0);
    EXPECT_GT(altgriglia[0], 0);
    EXPECT_LE(altgriglia[0], 30001);
    Point far{0, 0};
    realtovid2(xfoglio[0], yfoglio[0], 0, far);
    // In this orientation x grows up the screen, so the sheet's lowest x lies at its bottom edge,
    // altgriglia pixels down.
    EXPECT_NEAR(far.v, altgriglia[0],
                altgriglia[0] * 0.0005);  // the sheet height in points is rounded
    for (int i = 0; i < 80; ++i) DoMouseWheelMoved(cmdKey, 1, -3);
    EXPECT_DOUBLE_EQ(scalavid[0], MinScalaVid(0));
    EXPECT_GT(scalavid[0], 0);
    EXPECT_GT(intcerca, 0);
    EXPECT_TRUE(std::isfinite(intcerca));
}

// An unknown mode, a window without a zoomable view and no front window at all must leave scale,
// redraw requests and menu marks alone. The two empty lists prove this because SetUp cleared them.
TEST_F(ZoomTest, NothingHappensWithoutASuitableWindow) {
    const double s = scalavid[0];
    FaiZoom(0);
    ShellRecorder().frontWindow = kDataWindow;
    FaiZoom(3);
    ShellRecorder().frontWindow = -1;
    EXPECT_FALSE(DoMouseWheelMoved(cmdKey, 1, 1));
    EXPECT_DOUBLE_EQ(scalavid[0], s);
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());
}

TEST_F(ZoomTest, WheelZoomsOrScrolls) {
    const double s = scalavid[0];
    EXPECT_TRUE(DoMouseWheelMoved(cmdKey, 1, 1));
    EXPECT_DOUBLE_EQ(scalavid[0], s * 1.2);
    DoMouseWheelMoved(cmdKey, 1, -1);
    EXPECT_NEAR(scalavid[0], s, 1e-12);
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());

    FaiZoom(4);
    SetScrollValue(1, true, 500);
    SetScrollValue(1, false, 500);
    scrollbits(1);
    // The rows accumulate from (500, 500). A plain wheel unit moves 40 pixels and a positive delta
    // lowers the bar value: 500 - 40 = 460, and 500 - 2 * 40 = 420 on axis 0. With the option key
    // a unit moves 400 pixels on either axis, hence 500 to 100 and 420 to 820.
    struct Case {
        uint16_t modifiers;
        int16_t axis;
        int32_t delta;
        int32_t h, v;
    } cases[] = {{0, 1, 1, 500, 460},
                 {0, 1, -1, 500, 500},
                 {optionKey, 1, 1, 500, 100},
                 {0, 0, 2, 420, 100},
                 {optionKey, 0, -1, 820, 100}};
    for (const Case& c : cases) {
        DoMouseWheelMoved(c.modifiers, c.axis, c.delta);
        EXPECT_EQ(GetScrollValue(1, false), c.h);
        EXPECT_EQ(GetScrollValue(1, true), c.v);
        EXPECT_EQ(pagecorner[0].h, c.h);
        EXPECT_EQ(pagecorner[0].v, c.v);
    }
}

// A step is taken when the part under the pointer is the one first pressed, kept in originalpart.
// Arrows move 15 pixels and pages a full view: 15 + 400 = 415 down, 600 across.
TEST_F(ZoomTest, ScrollBarArrowsAndPages) {
    FaiZoom(4);
    SetScrollValue(1, true, 0);
    SetScrollValue(1, false, 0);
    scrollbits(1);
    originalpart = kPartUp;
    trackscroll(1, true, kPartUp);
    EXPECT_EQ(GetScrollValue(1, true), 0);
    originalpart = kPartDown;
    trackscroll(1, true, kPartUp);  // not the part first hit
    EXPECT_EQ(GetScrollValue(1, true), 0);
    trackscroll(1, true, kPartDown);
    EXPECT_EQ(GetScrollValue(1, true), 15);
    originalpart = kPartPageDown;
    trackscroll(1, true, kPartPageDown);
    EXPECT_EQ(GetScrollValue(1, true), 415);
    trackscroll(1, false, kPartPageDown);
    EXPECT_EQ(GetScrollValue(1, false), 600);
    EXPECT_EQ(pagecorner[0].v, 415);
    EXPECT_EQ(pagecorner[0].h, 600);
}

TEST_F(ZoomTest, AClickOnTheBarStepsOrFollowsTheThumb) {
    FaiZoom(4);
    SetScrollValue(1, true, 100);
    scrollbits(1);
    // 100 less a page of 400 would be -300, so the value stops at 0.
    mycontrols(1, true, kPartPageUp);
    EXPECT_EQ(GetScrollValue(1, true), 0);  // the page step clamped at the top
    EXPECT_EQ(pagecorner[0].v, 0);
    SetScrollValue(1, true, 250);  // the thumb dragged
    mycontrols(1, true, kPartThumb);
    EXPECT_EQ(pagecorner[0].v, 250);
    EXPECT_EQ(originalpart, kPartThumb);
}

// Scrolling moves the pixels and draws only what was uncovered; the result is
// the drawing made afresh at the new offset.
TEST_F(ZoomTest, ScrolledImageEqualsAFreshDrawing) {
    SquareSurvey();
    FaiZoom(4);
    SetScrollValue(1, false, 100);
    SetScrollValue(1, true, 900);
    scrollbits(1);
    // Gives the scroll real pixels to move, so that the comparison covers the moved part as well
    // as the uncovered strips.
    drawdisplay(1);
    ScrollWindow(1, 37, -55);
    RasterPort fresh(600, 400);
    SetPort(&fresh);
    drawdisplay(1);
    EXPECT_TRUE(fresh.Pixels() == port.Pixels());
}

TEST_F(ZoomTest, AutoscrollMovesTheContentAndTheCallersPoints) {
    FaiZoom(4);
    for (int32_t start : {100, 20}) {
        SetScrollValue(1, false, start);
        SetScrollValue(1, true, 300);
        scrollbits(1);
        port.Pixels().Fill(kWhitePixel);
        port.Pixels().Set(10, 200, kBlackPixel);
        Point pt{200, -3}, anchor{150, 40}, other{10, 10};
        PenMode(kPatXor);
        Autoscroll(1, pt, anchor);
        // A call shifts by 50 pixels but not past the start of the sheet: 100 goes to 50, and 20
        // goes to 0.
        const int moved = std::min(50, start);
        EXPECT_EQ(GetScrollValue(1, false), start - moved);
        EXPECT_EQ(pt.h, -3 + moved);
        EXPECT_EQ(anchor.h, 40 + moved);
        EXPECT_EQ(anchor.v, 150);
        EXPECT_EQ(port.Pixels().At(10 + moved, 200), kBlackPixel);
        // A caller in the middle of an XOR drag goes on drawing after the scroll, so its pen mode
        // must survive.
        EXPECT_EQ(GetPenState().pnMode, kPatXor);
        // Inside the view, or 2 pixels out: nothing.
        Point inside{200, -2};
        Autoscroll2(1, inside, anchor, other);
        EXPECT_EQ(inside.h, -2);
    }
}

TEST_F(ZoomTest, SurveyExtentWithoutPointsBeeps) {
    double maxX, maxY, minX, minY, extX, extY;
    headless::System().beeps.clear();
    ContrMaxMin(maxX, maxY, minX, minY, extX, extY);
    EXPECT_EQ(extX, -1);
    EXPECT_EQ(extY, -1);
    EXPECT_EQ(headless::System().beeps, std::vector<int16_t>{30});
    survey_fixture::AddPoint(10, 20);
    survey_fixture::AddPoint(30, 60);
    ContrMaxMin(maxX, maxY, minX, minY, extX, extY);
    // The extents carry a tenth more than the survey, 20 * 1.1 = 22 and 40 * 1.1 = 44, while the
    // minimum stays at the lowest point.
    EXPECT_DOUBLE_EQ(extX, 22);
    EXPECT_DOUBLE_EQ(extY, 44);
    EXPECT_EQ(minY, 20);
}

}  // namespace
