/*
 * Tests rubber-band selection on the plan: a drag becomes a pixel rectangle, then a box in plan
 * coordinates in RettCalcolo, then a set of marked points summed up in puntoSel. SelRect3 starts
 * from a press already made, SelRect2 waits for the press itself, and SelezionaRettangolo goes
 * from the drag to the selection. The drag is scripted in headless::Tracking() before the call.
 */
#include "views/rect_selection.h"

#include "terrain/triangulation.h"
#include "tests/views/pick_fixture.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;
using pick_fixture::PixelOf;

class RubberBand : public PickTest {
protected:
    // A press at a, dragged to b and released there.
    void Drag(Point a, Point b, uint16_t modifiers = 0) {
        auto& t = headless::Tracking();
        t.Reset();
        // Point and Point16 put v before h. The halfway point gives the drag an intermediate
        // position before its end.
        t.ScriptDrag({Point16{a.v, a.h}, Point16{int16_t((a.v + b.v) / 2), int16_t((a.h + b.h) / 2)},
                      Point16{b.v, b.h}},
                     modifiers);
        SelezionaRettangolo(a);
    }
};

TEST_F(RubberBand, FourDirectionsGiveOneRectangle) {
    const Point tl{100, 100}, br{200, 300};
    const Point tr{100, 300}, bl{200, 100};
    std::vector<RettCalcoloT> got;
    for (auto [a, b] : {std::pair{tl, br}, {br, tl}, {tr, bl}, {bl, tr}}) {
        DeselezionaTutto();
        Drag(a, b);
        got.push_back(RettCalcolo);
    }
    for (const RettCalcoloT& r : got) {
        EXPECT_DOUBLE_EQ(r.xmin, got[0].xmin);
        EXPECT_DOUBLE_EQ(r.ymin, got[0].ymin);
        EXPECT_DOUBLE_EQ(r.xmax, got[0].xmax);
        EXPECT_DOUBLE_EQ(r.ymax, got[0].ymax);
    }
    EXPECT_LT(got[0].xmin, got[0].xmax);
    EXPECT_LT(got[0].ymin, got[0].ymax);
    EXPECT_EQ(CalcoloParz, 1);
    EXPECT_EQ(TriangPol, 0);
}

TEST_F(RubberBand, PointsStrictlyInsideAreSelected) {
    // box lists xmin, ymin, xmax, ymax around point 1 at (250, 50). A border that passes through
    // the point, xmin 250 or ymax 50, leaves it out.
    struct Case {
        const char* name;
        RettCalcoloT box;
        bool selected;
    } cases[] = {
        {"inside", {249, 49, 251, 51}, true},
        {"on the lower x border", {250, 49, 251, 51}, false},
        {"on the upper y border", {249, 49, 251, 50}, false},
        {"outside", {251, 49, 260, 51}, false},
    };
    for (const Case& c : cases) {
        DeselezionaTutto();
        puntoSel = SelezioneT{};
        headless::System().Reset();
        // Set directly, because a drag rounded to pixels could not be relied on to put a border
        // exactly on the point.
        RettCalcolo = c.box;
        SelezionaPunti();
        EXPECT_EQ(bool(punto[1]->selected), c.selected) << c.name;
        EXPECT_EQ(puntoSel.selected, c.selected) << c.name;
        EXPECT_EQ(headless::System().beeps, c.selected ? std::vector<int16_t>{} : std::vector<int16_t>{100})
            << c.name;
    }
}

TEST_F(RubberBand, ShiftAddsToTheSelectionAndHiddenPointsOnlyStoreTheRectangle) {
    // Around points 1 and 2; the index is the highest marked.
    const Point a = PixelOf(255, 45), b = PixelOf(245, 105);
    Drag(a, b);
    EXPECT_EQ(puntoSel.count, 2);
    EXPECT_EQ(puntoSel.several, 1);
    EXPECT_EQ(puntoSel.index, 2);
    // A shift-drag that adds nothing to one point keeps it as the index.
    DeselezionaTutto();
    MarkPoint(1);
    // Written by hand to agree with MarkPoint(1). The drag that follows meets no point, but one is
    // still selected, so no beep is expected.
    puntoSel = SelezioneT{.selected = 1, .count = 1, .index = 1};
    headless::System().Reset();
    Drag(Point{10, 500}, Point{20, 520}, shiftKey);
    EXPECT_EQ(puntoSel.index, 1);
    EXPECT_EQ(puntoSel.several, 0);
    EXPECT_TRUE(headless::System().beeps.empty());
    EXPECT_TRUE(SelectionInvariantHolds());
    // Points hidden: nothing selected, no beep, the rectangle stored.
    okpunti = 0;
    CalcoloParz = 0;
    DeselezionaTutto();
    puntoSel = SelezioneT{};
    Drag(a, b);
    EXPECT_EQ(puntoSel.selected, 0);
    EXPECT_TRUE(headless::System().beeps.empty());
    // The box is stored but CalcoloParz stays 0, whereas the drags with points shown end with it
    // at 1.
    EXPECT_EQ(CalcoloParz, 0);
    EXPECT_NEAR(RettCalcolo.xmax, 255, 0.5);
}

TEST_F(RubberBand, EveryBandDrawnIsErasedButTheLast) {
    const Bitmap before = port.Pixels();
    auto& t = headless::Tracking();
    t.ScriptDrag({{50, 50}, {60, 70}, {60, 70}, {90, 120}, {95, 160}});
    Rect r;
    Point start{50, 50};
    ASSERT_TRUE(SelRect3(kPlanWindow, r, start));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 95);
    EXPECT_FALSE(port.Pixels() == before);  // the last rectangle stays
    // Xor is its own inverse: drawing the final rectangle once more must restore the pixels saved
    // before the drag. An earlier band left behind would still show as a difference.
    PenMode(kPatXor);
    PenPat(kGrayPat);
    FrameRect(r);
    PenNormal();
    EXPECT_TRUE(port.Pixels() == before);
    EXPECT_EQ(GetPenState().pnMode, kPatCopy);
}

TEST_F(RubberBand, TheWaitForThePressCancelsOnZAndIgnoresOtherKeys) {
    auto& t = headless::Tracking();
    struct Case {
        char key;
        uint16_t modifiers;
        bool cancels;
    } cases[] = {{'Z', 0, true}, {'z', cmdKey, true}, {'z', 0, false}, {'q', cmdKey, false}};
    for (const Case& c : cases) {
        t.Reset();
        // With the button up, SelRect2 has to wait, so it meets the key before the press.
        t.mouse.down = false;
        t.Key(c.key, c.modifiers);
        t.Press(40, 30);
        t.Move(80, 60);
        t.Release(80, 60);
        Rect r{};
        // Taken anew for each case, as a completed drag can leave its last rectangle on the port.
        const Bitmap before = port.Pixels();
        EXPECT_EQ(SelRect2(kPlanWindow, r), !c.cancels) << c.key;
        if (c.cancels) {
            EXPECT_TRUE(port.Pixels() == before);
        } else {
            EXPECT_EQ(r.left, 40);
            EXPECT_EQ(r.bottom, 60);
        }
    }
}

TEST_F(RubberBand, ADragPastTheLeftEdgeScrollsAndTheBoxCoversWhatCameIn) {
    // The view starts scrolled by 200 px, which leaves room to scroll back to the left.
    pagecorner[0] = Point{0, 200};
    ShellRecorder().scrollValue[kPlanWindow][0] = 200;
    PicturePort recorder(Rect{0, 0, 400, 600});
    ShellRecorder().ports[kPlanWindow] = &recorder;
    auto& t = headless::Tracking();
    t.ScriptDrag({{100, 300}, {150, -10}});
    Rect r;
    Point start{100, 300};
    SelRect3(kPlanWindow, r, start);
    EXPECT_EQ(ShellRecorder().scrollValue[kPlanWindow][0], 150);  // scrolled 50 pixels left
    EXPECT_EQ(r.right, 350);  // the anchor moved with the content
    // The end of the drag shifts by the same 50 px, -10 + 50 = 40, so the box keeps the full 310
    // px of the drag.
    EXPECT_EQ(r.left, 40);
    ShellRecorder().ports[kPlanWindow] = &port;
}

}  // namespace
