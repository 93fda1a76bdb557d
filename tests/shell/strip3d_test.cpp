/*
 * Checks the row of buttons above the 3D window's drawing area. Creating the window fills
 * palette3DControl, closing it empties the entries, and Kelvo3DPaletteControl turns a click into a
 * call of the Strip3DAction hook. That table is a global, so the fixture clears it before and
 * after each test. The tag numbers are covered too: those of the buttons and of the view must lead
 * to texts that no different tag uses.
 */
#include "shell/shell_resources.h"
#include "shell/strip3d.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/icons.h"
#include "platform/resources.h"
#include "shell/icon_strip.h"
#include "shell/tool_column.h"
#include "shell/windows.h"
#include "tests/shell/shell_fixture.h"

namespace {

class Strip3DTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ForgetPallette3DControl();
    }
    void TearDown() override {
        ForgetPallette3DControl();
        ShellTest::TearDown();
    }
    // Rect lists top, left, bottom, right, so this window is 305 high and 350 wide.
    static void Open3D() { WindowCreated(kWind3D, k3DWindow, Rect{0, 0, 305, 350}); }
};

Rect ButtonRect(int16_t i) {
    const Point p = Strip3DButton(i).topLeft;
    return Rect{p.v, p.h, int16_t(p.v + kStrip3DButtonSize), int16_t(p.h + kStrip3DButtonSize)};
}

TEST_F(Strip3DTest, OpeningThe3DWindowMakesTheTenButtonsWithTheirTags) {
    Open3D();
    // Entry 0 is unused. 152 sits in fifth place, out of sequence, so the number cannot be worked
    // out from the position.
    const int16_t cntl[kStrip3DButtons + 1] = {0, 143, 144, 145, 146, 152, 147, 148, 149, 150, 151};
    for (int16_t i = 1; i <= kStrip3DButtons; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(palette3DControl.cntl[i], cntl[i]);
        // Tags go up by two, from 57 to 75, because a tag takes two neighbouring texts.
        EXPECT_EQ(palette3DControl.tag[i], 2 * i + 55);
        EXPECT_EQ(palette3DControl.value[i], 0);
        platform::Bitmap icon;
        EXPECT_TRUE(platform::GetIcon(cntl[i], icon));
        // Inside the strip above the drawing area, clear of the next button.
        const Rect r = ButtonRect(i);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, myviewrect[k3DWindow].top);
        if (i < kStrip3DButtons) {
            EXPECT_LE(r.right, ButtonRect(int16_t(i + 1)).left);
        }
    }
    EXPECT_LE(ButtonRect(kStrip3DButtons).right, 350);
    EXPECT_EQ(palette3DControl.cntl[0], 0);
    EXPECT_EQ(myviewrect[k3DWindow].top, 30);
}

TEST_F(Strip3DTest, ClosingThe3DWindowTakesTheButtonsAway) {
    Open3D();
    CloseDocWindow(k3DWindow);
    for (int16_t i = 1; i <= kStrip3DButtons; ++i) EXPECT_EQ(palette3DControl.cntl[i], 0);
    EXPECT_FALSE(Kelvo3DPaletteControl(1));
    Open3D();
    CloseAllWindows();
    EXPECT_FALSE(Kelvo3DPaletteControl(1));
}

TEST_F(Strip3DTest, AClickRunsTheButtonsActionPressed) {
    Open3D();
    std::vector<int16_t> ran, valueDuring;
    Hooks().Strip3DAction = [&](int16_t i) {
        ran.push_back(i);
        // The value is back at 0 once the click has been handled, so the pressed state has to be
        // caught inside the hook.
        valueDuring.push_back(palette3DControl.value[i]);
    };
    for (int16_t i : {1, 5, 10}) EXPECT_TRUE(Kelvo3DPaletteControl(i));
    EXPECT_EQ(ran, (std::vector<int16_t>{1, 5, 10}));
    EXPECT_EQ(valueDuring, (std::vector<int16_t>{1, 1, 1}));
    for (int16_t i = 1; i <= kStrip3DButtons; ++i) EXPECT_EQ(palette3DControl.value[i], 0);
    for (int16_t i : {0, 11, -1}) EXPECT_FALSE(Kelvo3DPaletteControl(i));
    EXPECT_EQ(ran.size(), 3u);
    Hooks().Strip3DAction = nullptr;  // navigation not there: the click does nothing
    EXPECT_TRUE(Kelvo3DPaletteControl(2));
}

TEST_F(Strip3DTest, TheViewsOwnTagCoversTheDrawingAreaOnly) {
    EXPECT_EQ(View3DTagItemAt(Point{100, 100}), 0);  // window closed
    Open3D();
    EXPECT_EQ(View3DTagItemAt(Point{100, 100}), kView3DTagItem);
    EXPECT_EQ(View3DTagItemAt(Point{30, 0}), kView3DTagItem);
    EXPECT_EQ(View3DTagItemAt(Point{29, 100}), 0);  // the strip: the buttons' own tags
    // The bottom and right edges lie outside, as 305 and 350 are the first coordinates past the
    // area; the top edge, 30, belongs to it.
    EXPECT_EQ(View3DTagItemAt(Point{305, 100}), 0);
    EXPECT_EQ(View3DTagItemAt(Point{100, 350}), 0);
}

// Every tag of the column, the strips, the 3D buttons and the 3D view names
// texts of its own.
TEST_F(Strip3DTest, TagTextsAreThereAndNotShared) {
    std::vector<int16_t> items;
    for (int16_t t = 1; t <= kToolCount; ++t) items.push_back(Tool(t).tagShort);
    for (int16_t w : {kPlanWindow, kSectionWindow, kAxonWindow}) {
        for (int16_t k = 0; k < BottomCells(w); ++k) items.push_back(StripTagItem(w, {StripPart::Bottom, k}));
        for (int16_t k = 0; k < 4; ++k) items.push_back(StripTagItem(w, {StripPart::Side, k}));
    }
    for (int16_t i = 1; i <= kStrip3DButtons; ++i) items.push_back(Strip3DTagItem(i));
    items.push_back(kView3DTagItem);
    std::set<int16_t> texts;
    // An item that turns up in several places is kept once, so sharing a whole tag is allowed.
    std::set<int16_t> distinct(items.begin(), items.end());
    for (int16_t item : distinct) {
        SCOPED_TRACE(item);
        EXPECT_GT(platform::GetIndString(132, item).Lengthp(), 0);
        EXPECT_GT(platform::GetIndString(132, int16_t(item + 1)).Lengthp(), 0);
        // Item 57 claims texts 57 and 58. A different tag at 58 would find its first text taken,
        // and insert would report false.
        EXPECT_TRUE(texts.insert(item).second && texts.insert(int16_t(item + 1)).second);
    }
}

}  // namespace
