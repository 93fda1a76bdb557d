/*
 * Checks the strip of small cells along the bottom and right edges of the view windows, from hit
 * testing and drawing to running a command. Most tests script a pointer drag, pass the same press
 * to Do_Kelvo, and look at its result code, the recorded zooms and the globals that the command
 * changed. The scripted release decides whether a command runs, so the drag has to be set before
 * the call.
 */
#include "shell/icon_strip.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "params/colour_table.h"
#include "platform/drawing.h"
#include "platform/headless/headless_tracking.h"
#include "platform/icons.h"
#include "platform/resources.h"
#include "shell/shell_hooks.h"
#include "shell/tool_column.h"
#include "tests/shell/shell_fixture.h"
#include "views/free_texts.h"
#include "views/selection.h"

namespace {

using platform::Point16;

class IconStripTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (int16_t k = 1; k <= 3; ++k) {
            nowindow[k] = 0;
            // The plan's drawing area starts LarghIcone further right, leaving room for the tool
            // column. The area ends at 400 down and 585 across, which is where the bottom and side
            // cells begin.
            myviewrect[k] = Rect{0, int16_t(k == kPlanWindow ? LarghIcone : 0), 400, 585};
            // All three windows draw into the one port, so its pixels show whichever was drawn
            // last.
            ShellRecorder().ports[k] = &port;
        }
        platform::headless::Tracking().Reset();
        Hooks().FaiZoom = [this](int16_t z) { zooms.push_back(z); };
    }
    void TearDown() override {
        platform::headless::Tracking().Reset();
        ShellTest::TearDown();
    }
    // A press at p released at each later point in turn (the last one up).
    static void Script(std::initializer_list<Point16> drag) { platform::headless::Tracking().ScriptDrag(drag); }

    platform::RasterPort port{600, 416};
    std::vector<int16_t> zooms;
};

TEST_F(IconStripTest, HitTableOfTheCells) {
    struct Case {
        const char* name;
        int16_t window;
        int16_t h, v;
        StripCell cell;
    };
    // Bottom cells are 16 wide, so the index is h / 16: 127 gives 7, the plan's last cell, and 128
    // would give 8 and so hits nothing. The section window stops at cell 3, which makes 63 a hit
    // and 64 a miss. Side cells divide v in the same way: 63 gives 3.
    const Case cases[] = {
        {"bottom 0 top-left", 1, 0, 401, {StripPart::Bottom, 0}},
        {"bottom 0 bottom-right", 1, 15, 415, {StripPart::Bottom, 0}},
        {"bottom 1 first column", 1, 16, 405, {StripPart::Bottom, 1}},
        {"bottom 7", 1, 127, 405, {StripPart::Bottom, 7}},
        {"right of bottom 7: the status line", 1, 128, 405, {}},
        {"the line above the row", 1, 5, 400, {}},
        {"section window has 4 bottom cells", 2, 64, 405, {}},
        {"section window bottom 3", 2, 63, 405, {StripPart::Bottom, 3}},
        {"axonometric bottom 6", 3, 100, 405, {StripPart::Bottom, 6}},
        {"side 0", 1, 586, 0, {StripPart::Side, 0}},
        {"side 3 last pixel", 1, 600, 63, {StripPart::Side, 3}},
        {"below the side cells", 1, 590, 64, {}},
        {"left of the side cells", 1, 585, 10, {}},
        {"grip", 1, 20, 5, {StripPart::Grip, 0}},
        {"grip's bottom edge", 1, 20, 10, {}},
        {"no grip in the section window", 2, 20, 5, {}},
        {"drawing area", 1, 200, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table lists h before v, but Point takes v first.
        EXPECT_EQ(StripCellAt(c.window, Point{c.v, c.h}), c.cell);
    }
}

TEST_F(IconStripTest, EveryIconExistsAndNoTwoAreEqual) {
    const int16_t strip[] = {34, 35, 36, 37, 38, 81, 82, 60, 70, 71, 72, 73, 40, 41, 42};
    std::vector<platform::Bitmap> seen;
    auto check = [&](int16_t id, int size) {
        SCOPED_TRACE(id);
        platform::Bitmap b;
        ASSERT_TRUE(platform::GetIcon(id, b));
        // A size of 0 skips the measurements, as for icon 131, whose size is not fixed here.
        if (size) {
            EXPECT_EQ(b.Width(), size);
            EXPECT_EQ(b.Height(), size);
        }
        // Each new icon is compared with all earlier ones, so that an id pointing at the wrong
        // picture shows up as a duplicate.
        for (const auto& other : seen) EXPECT_FALSE(other == b);
        seen.push_back(b);
    };
    for (int16_t id : strip) check(id, 16);
    for (int16_t t = 1; t <= kToolCount; ++t) check(Tool(t).icon, 24);
    check(131, 0);
    platform::Bitmap none;
    EXPECT_FALSE(platform::GetIcon(9999, none));
}

TEST_F(IconStripTest, DrawingPutsInkInEveryCellAndTheCurrentColour) {
    ColoriPresenti = 3;
    ArrColori[1].colore = RGBColor{0xFFFF, 0, 0xFFFF};
    ArrColori[2].colore = RGBColor{0, 0xFFFF, 0};
    // Colour numbers start at 1 and the array at 0, so colour 2 is ArrColori[1], magenta.
    ColorCorrente = 2;
    DrawIconStrip(kPlanWindow);
    const platform::Bitmap& px = port.Pixels();
    // True when the cell holds a dark pixel. The mask drops the alpha byte; the light grey ground,
    // 0xDDDDDD, lies above the limit and does not count as ink.
    auto inked = [&](const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((px.At(x, y) & 0xFFFFFF) < 0x808080) return true;
        return false;
    };
    for (int16_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(inked(BottomCell(kPlanWindow, k)));
    }
    for (int16_t k = 0; k < 3; ++k) EXPECT_TRUE(inked(SideCell(kPlanWindow, k)));
    const Rect colour = SideCell(kPlanWindow, 3);
    // The centre is sampled to stay clear of the cell's frame. The 16-bit channels come out as
    // 8-bit ones: 0xFFFF, 0, 0xFFFF becomes FF00FF with full alpha in front.
    EXPECT_EQ(px.At((colour.left + colour.right) / 2, (colour.top + colour.bottom) / 2), 0xFFFF00FFu);
    EXPECT_EQ(px.At(10, 200), 0xFFDDDDDDu);  // the column is GrigioChiaro
    // The colour number is clamped to the table in use.
    ColorCorrente = 250;
    // With three colours in use, 250 is clamped to 3, which is ArrColori[2], green.
    DrawIconStrip(kPlanWindow);
    EXPECT_EQ(px.At((colour.left + colour.right) / 2, (colour.top + colour.bottom) / 2), 0xFF00FF00u);
}

TEST_F(IconStripTest, AReleaseOverAnotherCellRunsNothing) {
    const Rect sheet = BottomCell(kPlanWindow, 0);
    // A rectangle's right edge is not part of it, so sheet.right is already the first pixel of
    // cell 1.
    Script({Point16{sheet.top, sheet.left}, Point16{sheet.top, int16_t(sheet.right)}});  // released on cell 1
    EXPECT_EQ(Do_Kelvo(kPlanWindow, Point{sheet.top, sheet.left}, 0), 0);
    EXPECT_TRUE(zooms.empty());
    Script({Point16{sheet.top, sheet.left}, Point16{sheet.top, int16_t(sheet.right + 5)},
            Point16{sheet.top, int16_t(sheet.right - 1)}});  // left and came back
    // Only the place of the release counts: the pointer left the cell and came back to its last
    // pixel, so the command runs.
    EXPECT_EQ(Do_Kelvo(kPlanWindow, Point{sheet.top, sheet.left}, 0), 13);
    EXPECT_EQ(zooms, (std::vector<int16_t>{2}));
}

TEST_F(IconStripTest, CellsRunTheirCommands) {
    struct Case {
        const char* name;
        int16_t window;
        StripCell cell;
        int16_t result;
        std::vector<int16_t> zooms;
    };
    // The last column lists the calls to FaiZoom. Fitting the survey makes two calls with 8 for
    // one press, and redraw makes none.
    const Case cases[] = {
        {"whole sheet", 1, {StripPart::Bottom, 0}, 13, {2}},
        {"1:1", 1, {StripPart::Bottom, 2}, 11, {1}},
        {"fit the survey twice", 1, {StripPart::Bottom, 4}, 12, {8, 8}},
        {"zoom in", 1, {StripPart::Bottom, 5}, 16, {9}},
        {"zoom out", 1, {StripPart::Bottom, 6}, 16, {10}},
        {"redraw", 2, {StripPart::Bottom, 3}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by the fixture and would otherwise carry over from one case to the
        // next.
        zooms.clear();
        const Rect r = CellRect(c.window, c.cell);
        // Three pixels in from the corner; with a single point, press and release fall on the same
        // spot.
        Script({Point16{int16_t(r.top + 3), int16_t(r.left + 3)}});
        EXPECT_EQ(Do_Kelvo(c.window, Point{int16_t(r.top + 3), int16_t(r.left + 3)}, 0), c.result);
        EXPECT_EQ(zooms, c.zooms);
    }
}

TEST_F(IconStripTest, TheTextCellTogglesTextPlacementAndAToolEndsIt) {
    // The real TextCommand is hooked up, so the cell changes the actual placement state and not a
    // stub's.
    Hooks().TextCommand = TextCommand;
    Hooks().OperazCorrGraf = [] { return int16_t(OperazCorrGraf); };
    OperazCorrGraf = 0;
    const Rect r = BottomCell(kPlanWindow, 7);
    Script({Point16{int16_t(r.top + 3), int16_t(r.left + 3)}});
    EXPECT_EQ(Do_Kelvo(kPlanWindow, Point{int16_t(r.top + 3), int16_t(r.left + 3)}, 0), 15);
    EXPECT_EQ(OperazCorrGraf, 1);
    // A cell that is switched on uses its plain icon number plus 10000: 60 becomes 10060, as 41
    // becomes 10041 for the second surface.
    EXPECT_EQ(CellIcon(kPlanWindow, {StripPart::Bottom, 7}), 10060);
    EXPECT_EQ(LastChange(4, 7), "check");
    Hooks().SelRettCalc = [](int16_t) {};
    // Picking a tool must leave text placement, or the next click in the plan would be claimed by
    // both; the menu tick goes with it.
    RunTool(4, 0);
    EXPECT_EQ(OperazCorrGraf, 0);
    EXPECT_EQ(LastChange(4, 7), "uncheck");
}

TEST_F(IconStripTest, SurfaceTogglesKeepOneSurfaceShown) {
    // Only the first surface is shown, so pressing its cell would leave none.
    VediSup[0] = 1, VediSup[1] = 0;
    const Rect s1 = SideCell(kPlanWindow, 0), s2 = SideCell(kPlanWindow, 1);
    Script({Point16{int16_t(s1.top + 2), int16_t(s1.left + 2)}});
    Do_Kelvo(kPlanWindow, Point{int16_t(s1.top + 2), int16_t(s1.left + 2)}, 0);
    EXPECT_EQ(VediSup[0], 1);  // the last surface shown stays
    Script({Point16{int16_t(s2.top + 2), int16_t(s2.left + 2)}});
    // Turning a second surface on is allowed at once, and both cell icon and menu tick follow.
    EXPECT_EQ(Do_Kelvo(kPlanWindow, Point{int16_t(s2.top + 2), int16_t(s2.left + 2)}, 0), 15);
    EXPECT_EQ(VediSup[1], 1);
    EXPECT_EQ(CellIcon(kPlanWindow, {StripPart::Side, 1}), 10041);
    EXPECT_EQ(LastChange(4, 22), "check");
}

TEST_F(IconStripTest, TheColourCellPopsTheColourMenu) {
    ColoriPresenti = 5;
    // The recorder answers the pop-up menu with item 4, so this press needs no scripted drag.
    ShellRecorder().popUpAnswer = 4;
    const Rect c = SideCell(kPlanWindow, 3);
    EXPECT_EQ(Do_Kelvo(kPlanWindow, Point{int16_t(c.top + 2), int16_t(c.left + 2)}, 0), 17);
    EXPECT_EQ(ShellRecorder().popUps, (std::vector<int16_t>{44}));
    EXPECT_EQ(ColorCorrente, 4);
}

TEST_F(IconStripTest, TheColourCellRecoloursTheSelection) {
    ColoriPresenti = 5;
    int16_t given = 0;
    // Records the colour passed on, which starts at 0 so that a missing call is noticed.
    Hooks().CambiaColoreSelezionati = [&given](int16_t c) { given = c; };
    Hooks().HasSelection = [] { return true; };
    ShellRecorder().popUpAnswer = 3;
    const Rect c = SideCell(kPlanWindow, 3);
    EXPECT_EQ(Do_Kelvo(kPlanWindow, Point{int16_t(c.top + 2), int16_t(c.left + 2)}, 0), 17);
    EXPECT_EQ(given, 3);
    // With something selected the choice goes to the selection only; the current colour for new
    // work stays as it was.
    EXPECT_EQ(ColorCorrente, 1);
}

TEST_F(IconStripTest, UnbuiltCommandsAreGreyedAndRunNothing) {
    // The 3D view and the zoom rectangle are not in the program's hooks here.
    EXPECT_FALSE(CellEnabled(kPlanWindow, {StripPart::Side, 2}));
    EXPECT_FALSE(CellEnabled(kPlanWindow, {StripPart::Bottom, 1}));
    const Rect r = SideCell(kPlanWindow, 2);
    EXPECT_EQ(Do_Kelvo(kPlanWindow, Point{int16_t(r.top + 2), int16_t(r.left + 2)}, 0), 0);
    // The refusal comes before any tracking starts, so a greyed cell does not even follow the
    // pointer.
    EXPECT_EQ(platform::headless::Tracking().sessionsBegun, 0);
}

}  // namespace
