/*
 * Tests the window shell: first the rectangles and scales it computes for a given port, then keys
 * and clicks, then zooming and the opening and closing of windows. The layout tests compare
 * returned numbers directly. The others run on ShellTest, put counting or recording lambdas into
 * Hooks(), and read menu changes back with LastChange. Views, scales and switches are globals, so
 * what a test does not set comes from the start-up reset.
 */
#include "shell/shell_resources.h"
#include "shell/windows.h"

#include "shell/event_dispatch.h"
#include "terrain/view_state.h"
#include <cmath>

#include "tests/shell/shell_fixture.h"
#include "views/graphic_picking.h"

namespace {

bool SameRect(const Rect& a, int top, int left, int bottom, int right) {
    return a.top == top && a.left == left && a.bottom == bottom && a.right == right;
}

TEST(WindowLayout, ScrollBarsFollowTheTable) {
    const Rect port{0, 0, 400, 600};
    struct Case {
        int16_t window;
        Rect v, h;  // top, left, bottom, right
    } cases[] = {
        {1, {63, 585, 386, 601}, {385, 280, 401, 586}},
        {2, {63, 585, 386, 601}, {385, 64, 401, 586}},
        {3, {63, 585, 386, 601}, {385, 128, 401, 586}},
        {4, {-1, 585, 386, 601}, {385, 100, 401, 586}},
    };
    // For the 400 by 600 port both bars are measured from its far edges: the vertical one starts
    // at 600 - 15 = 585, ends at 601, one past the port, and stops at 400 - 14 = 386. Only the
    // horizontal bar's left end and window 4's vertical top differ between the windows.
    for (const Case& c : cases) {
        ScrollBarRects r = ScrollBarLayout(c.window, port);
        EXPECT_TRUE(SameRect(r.vertical, c.v.top, c.v.left, c.v.bottom, c.v.right)) << c.window;
        EXPECT_TRUE(SameRect(r.horizontal, c.h.top, c.h.left, c.h.bottom, c.h.right)) << c.window;
    }
}

TEST(WindowLayout, DrawingAreaAndGrowLimits) {
    LarghIcone = 36;
    const Rect port{0, 0, 400, 600};
    // The far edges lose 15 for the scroll bars, 400 to 385 and 600 to 585. Window 1 also gives up
    // LarghIcone on the left, window 4 does not, and window 5 keeps its far edges but starts 30
    // down.
    EXPECT_TRUE(SameRect(ViewRectFor(1, port), 0, 36, 385, 585));
    EXPECT_TRUE(SameRect(ViewRectFor(4, port), 0, 0, 385, 585));
    EXPECT_TRUE(SameRect(ViewRectFor(5, port), 30, 0, 400, 600));
    int w = 5, h = 5;
    ClampWindowSize(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

TEST(WindowLayout, ZoomToARectangleIsCappedAndGuarded) {
    const Rect view{0, 36, 415, 615};  // 579 x 415, less 15: 564 x 400
    // The smaller ratio wins so that the whole rectangle fits: 564 / 282 = 2 against 400 / 40 =
    // 10. Next, 400 / 100 = 4 beats 564. The third would reach 10 * 400 and is held at 60; the
    // last has no height, so the scale stays 3.
    EXPECT_DOUBLE_EQ(ZoomToRectScale(1.0, view, Rect{0, 0, 40, 282}), 2.0);
    EXPECT_DOUBLE_EQ(ZoomToRectScale(1.0, view, Rect{0, 0, 100, 1}), 4.0);
    EXPECT_DOUBLE_EQ(ZoomToRectScale(10.0, view, Rect{0, 0, 1, 1}), 60.0);
    EXPECT_DOUBLE_EQ(ZoomToRectScale(3.0, view, Rect{5, 5, 5, 40}), 3.0);
}

class Keys : public ShellTest {};

TEST_F(Keys, SectionWindowLettersChooseSections) {
    HandleKeyDown('c', 0, kSectionWindow);
    EXPECT_EQ(SezCorrente, 3);
    HandleKeyDown('T', 0, kSectionWindow);
    EXPECT_EQ(SezCorrente, 20);
    HandleKeyDown('u', 0, kSectionWindow);
    EXPECT_EQ(SezCorrente, 20);
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
}

TEST_F(Keys, OneKeyCommandsToggleAndRedraw) {
    uint8_t points = 1, numbers = 0, texts = 0;
    // Switches() holds the addresses of these locals, which are valid only until the test returns;
    // the reset before the next test puts the old pointers back.
    Switches().okpunti = &points;
    Switches().okgrafnum = &numbers;
    Switches().okTestiPunti = &texts;
    HandleKeyDown('n', 0, kPlanWindow);
    EXPECT_EQ(numbers, 1);
    EXPECT_EQ(texts, 1);
    HandleKeyDown('P', 0, kPlanWindow);
    EXPECT_EQ(points, 0);
    // okTestiPunti follows the other two: it came on with the numbers while points were shown, and
    // goes off once the points do.
    EXPECT_EQ(texts, 0);
    EXPECT_EQ(ShellRecorder().invalidated, (std::vector<int16_t>{1, 1}));
    // A key with no command still redraws; Backspace does not.
    HandleKeyDown('j', 0, kPlanWindow);
    EXPECT_EQ(ShellRecorder().invalidated.size(), 3u);
    HandleKeyDown(8, 0, kPlanWindow);
    EXPECT_EQ(ShellRecorder().invalidated.size(), 3u);
    blockedGraphic = 1;
    HandleKeyDown('q', 0, kPlanWindow);
    EXPECT_EQ(blockedGraphic, 0);
    EXPECT_EQ(LastChange(4, 5), "uncheck");
}

TEST_F(Keys, ArrowsTurnTheAxonometricViewAndCtrlGoesToTheMenus) {
    std::vector<std::pair<double, double>> turns;
    Hooks().TurnAxonometric = [&](double r, double c) { turns.push_back({r, c}); };
    HandleKeyDown(28, 0, kPlanWindow);
    HandleKeyDown(31, platform::optionKey, kPlanWindow);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_DOUBLE_EQ(turns[0].first, -M_PI / 6);
    EXPECT_DOUBLE_EQ(turns[1].second, 0.5);
    // Ctrl+Q quits, even with the 3D window in front.
    HandleKeyDown('q', platform::cmdKey, k3DWindow);
    EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertSaveBeforeQuitting});
}

TEST_F(Keys, BackgroundClickOnlyBringsTheWindowForward) {
    int picks = 0;
    Hooks().CercaSelezione = [&](int16_t, int16_t, int16_t, const platform::EventRecord&) { ++picks; };
    myviewrect[kPlanWindow] = Rect{0, 36, 400, 600};
    // The second argument is the window in front. The plan lies behind here, so the click picks
    // nothing.
    ContentClick(kPlanWindow, kDataWindow, 100, 100);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(LastChange(4, 1), "on");
    ContentClick(kPlanWindow, kPlanWindow, 100, 100);
    EXPECT_EQ(picks, 1);
    ContentClick(kPlanWindow, kPlanWindow, 10, 200);  // the tool column is not the drawing
    EXPECT_EQ(picks, 1);
    // The data window: its text picks, the page line below it pops the pages up.
    int pages = 0;
    Hooks().Do_DatiCorr = [&] { ++pages; };
    myviewrect[kDataWindow] = Rect{0, 0, 300, 400};
    ContentClick(kDataWindow, kDataWindow, 50, 100);
    // Height 305 is below the text's bottom edge at 300, so this click reaches Do_DatiCorr and not
    // the pick.
    ContentClick(kDataWindow, kDataWindow, 50, 305);
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(pages, 1);
}

}  // namespace

namespace {

class ZoomWindow : public ShellTest {};

TEST_F(ZoomWindow, ZoomsThePlanToTheDraggedRectangle) {
    struct Front : ShellHost {
        int16_t FrontWindow() override { return kPlanWindow; }
    } front;
    SetShellHost(&front);
    LarghIcone = 36;
    myviewrect[kPlanWindow] = Rect{0, 36, 415, 615};
    scalavid[0] = 1.0;
    pagecorner[0] = Point{0, 0};
    Hooks().SelRect2 = [](Rect& r) {
        r = Rect{10, 136, 50, 418};  // 282 x 40
        return true;
    };
    zoomfinestra();
    // front is a local, so the host is taken away before it goes out of scope.
    SetShellHost(nullptr);
    EXPECT_DOUBLE_EQ(scalavid[0], 2.0);
    // The corner moves by the rectangle's offset within the view: 136 - 36 = 100 across and 10 - 0
    // = 10 down.
    EXPECT_EQ(pagecorner[0].h, 100);
    EXPECT_EQ(pagecorner[0].v, 10);
    EXPECT_DOUBLE_EQ(intcerca, 2.0);
    EXPECT_DOUBLE_EQ(LungTesto, 10.0);
    EXPECT_DOUBLE_EQ(AltezTesto, 3.0);
}

TEST_F(ZoomWindow, CancelledOrNoViewInFrontChangesNothing) {
    scalavid[0] = 1.5;
    Hooks().SelRect2 = [](Rect&) { return false; };
    zoomfinestra();
    EXPECT_DOUBLE_EQ(scalavid[0], 1.5);
    EXPECT_EQ(CercaWindow(nullptr), -1);
}

}  // namespace

namespace {

class WindowLife : public ShellTest {};

TEST_F(WindowLife, ANewDocumentEmptiesTheModelAndSetsTheMenus) {
    numpunti = 12;
    numsegm = 30;
    SezCorrente = 7;
    ColorCorrente = 5;
    int resets = 0;
    // This hook only counts, so the point and edge counts must reach zero without its help.
    Hooks().ResetDocumentModel = [&] { ++resets; };
    WindowCreated(kWindPlan, kPlanWindow, Rect{0, 0, 600, 800});
    EXPECT_EQ(numpunti, 0);
    EXPECT_EQ(numsegm, 0);
    EXPECT_EQ(SezCorrente, 7);
    EXPECT_EQ(ColorCorrente, 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(platform::ToUtf8(nomed), "Untitled");
    EXPECT_TRUE(SameRect(myviewrect[kPlanWindow], 0, 36, 585, 785));
    const std::pair<const char*, std::pair<int16_t, int16_t>> expected[] = {
        {"off", {2, 1}}, {"on", {2, 3}}, {"on", {5, 0}}, {"off", {5, 2}}, {"off", {6, 0}},
        {"on", {4, 16}}, {"off", {3, 1}}, {"off", {3, 2}}, {"on", {3, 7}}};
    for (const auto& [state, item] : expected)
        EXPECT_EQ(LastChange(item.first, item.second), state) << item.first << "/" << item.second;
}

TEST_F(WindowLife, The3DWindowBringsAndTakesItsExportItems) {
    WindowCreated(kWind3D, k3DWindow, Rect{0, 0, 305, 350});
    EXPECT_EQ(LastChange(41, 9), "on");
    EXPECT_EQ(LastChange(42, 6), "on");
    EXPECT_EQ(LastChange(4, 1), "off");  // drawing tools are for the plan
    // Only the 30 at the top is lost here: with no scroll bars taken off, the view reaches the
    // port's edges at 305 and 350.
    EXPECT_TRUE(SameRect(myviewrect[k3DWindow], 30, 0, 305, 350));
    CloseDocWindow(k3DWindow);
    EXPECT_EQ(nowindow[k3DWindow], 1);
    EXPECT_EQ(LastChange(41, 10), "off");
    EXPECT_EQ(LastChange(42, 6), "off");
    // The plan closes with the document, not as a window of its own.
    CloseDocWindow(kPlanWindow);
    EXPECT_EQ(nowindow[kPlanWindow], 0);
}

}  // namespace
