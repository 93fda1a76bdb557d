/*
 * Checks what a mouse press on the plan picks when several things could take it, and what state it
 * leaves behind. Most tests send a press through Click or CercaSelezione, with the pointer's later
 * movement queued beforehand, and then compare puntoSel, the marks on the points and Tempo. The
 * selection lives in two places, puntoSel and the selected flag of the points, and
 * SelectionInvariantHolds checks that they agree. Where the route taken is not visible in that
 * state, it is inferred from recorded service calls, cursors and delays. Further tests cover the
 * number dialog, the status read-out, the viewing line and the rectangle helpers.
 */
#include "views/selection.h"

#include <algorithm>
#include <set>

#include "platform/alerts.h"
#include "platform/headless/headless_alerts.h"
#include "platform/text_encoding.h"
#include "terrain/triangulation.h"
#include "tests/views/pick_fixture.h"
#include "views/views_resources.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;
using pick_fixture::PixelOf;

// The routes a press can take. The selection code does not report them; Classify works them out
// from the traces of the click.
enum class Outcome { Pick, PointLabel, ContourLabel, Sheet, RubberBand, Texture, DragOut };

// Indexed by the enum's value, so the names must stay in the enumerators' order.
const char* Name(Outcome o) {
    static const char* names[] = {"pick", "point label", "contour label", "sheet", "rubber band", "texture", "drag out"};
    return names[int(o)];
}

// A starting selection. The marks and the summary must describe the same points, or the check in
// Apply fails.
struct Before {
    std::vector<int32_t> marked;
    SelezioneT sel;
};

const Before kNone{{}, {}};
const Before kOne{{2}, {.selected = 1, .count = 1, .index = 2}};
// With two points marked, several is set and index names one of them, here point 1. With a single
// point several stays 0.
const Before kTwo{{1, 2}, {.selected = 1, .several = 1, .count = 2, .index = 1}};

class Precedence : public PickTest {
protected:
    // Old marks go first, then the new ones are made, and puntoSel is overwritten last so that it
    // holds exactly the row's values. The redraw is needed because a click begins by erasing the
    // highlight: without one on the plan, that erase would draw it.
    void Apply(const Before& b) {
        DeselezionaTutto();
        for (int32_t n : b.marked) MarkPoint(n);
        puntoSel = b.sel;
        ASSERT_TRUE(SelectionInvariantHolds());
        // The plan as drawn with this selection.
        drawdisplay(kPlanWindow);
    }
    // Reads the flags of the whole table and not the list of marked points, so a mark missing from
    // that list is still seen.
    std::set<int32_t> Marked() {
        std::set<int32_t> m;
        for (int32_t i = 1; i <= numpunti; ++i)
            if (punto[i]->selected) m.insert(i);
        return m;
    }
    // The order of the checks matters only where traces overlap. Moving the sheet and moving a
    // point label both show the move cursor, so the sheet's x offset tells them apart; this works
    // because the rows drag 10 pixels sideways. A click with none of these traces counts as a
    // plain pick.
    Outcome Classify(double xfoglioBefore) {
        const auto& calls = ViewServiceCalls();
        auto called = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) != calls.end(); };
        const auto& cursors = headless::System().cursors;
        auto cursor = [&](int16_t c) { return std::find(cursors.begin(), cursors.end(), c) != cursors.end(); };
        if (called("MoveTexture")) return Outcome::Texture;
        if (called("MyDoStartDrag")) return Outcome::DragOut;
        if (!headless::System().delays.empty()) return Outcome::ContourLabel;
        if (cursor(kMoveCursor)) return xfoglio[0] != xfoglioBefore ? Outcome::Sheet : Outcome::PointLabel;
        if (cursor(kCrossCursor)) return Outcome::RubberBand;
        return Outcome::Pick;
    }
};

TEST_F(Precedence, AClickPicksByTheFixedOrder) {
    const Point p1 = PixelOf(250, 50), p2 = PixelOf(250, 100), p3 = PixelOf(200, 150);
    // The midpoint of the line from point 1 (250, 50) to point 3 (200, 150), far from both ends,
    // so that no point can take the click.
    const Point line = PixelOf(225, 100);
    const Point label3{int16_t(p3.v + 1), int16_t(p3.h + 14)};  // inside point 3's label box
    const Point isoLabel = [] {
        const Point a = PixelOf(170, 20);
        return Point{int16_t(a.v - 3), int16_t(a.h + 5)};
    }();
    const Point border{2, 300}, empty{100, 450};
    constexpr uint16_t kShift = shiftKey, kCmd = cmdKey, kOpt = optionKey;
    // One press with the selection before and after it. In the row where Shift removes one of two,
    // points 1 and 2 are marked and Shift on point 2 leaves mark 1, count 1, several 0 and index
    // 1. Removing the only point clears selected but leaves index at 2, so index means nothing
    // unless selected is set. A label or sheet drag clears the marks and the count yet leaves
    // selected and index as they were.
    struct Row {
        const char* name;
        Point at;
        uint16_t modifiers;
        Before before;
        SelezioneT after;
        std::set<int32_t> marked;
        // Expected Tempo: a click that picks a point stores its tick there, 1000 here. The other
        // routes leave the 0 set before the click, so they cannot be the first half of a double
        // click on a point.
        uint32_t tempo;
        Outcome outcome;
        // Only a plain click on an empty place beeps and drops the selection; with Shift the
        // selection stays and there is no beep.
        int beeps;
    } rows[] = {
        {"point", p1, 0, kNone, {.selected = 1, .count = 1, .index = 1}, {1}, 1000, Outcome::Pick, 0},
        {"shift adds a point", p1, kShift, kOne, {.selected = 1, .several = 1, .count = 2, .index = 2}, {1, 2}, 1000, Outcome::Pick, 0},
        {"shift removes one of two", p2, kShift, kTwo, {.selected = 1, .count = 1, .index = 1}, {1}, 1000, Outcome::Pick, 0},
        {"shift removes the only one", p2, kShift, kOne, {.index = 2}, {}, 1000, Outcome::Pick, 0},
        {"plain click on one of several", p1, 0, kTwo, {.selected = 1, .count = 1, .index = 1}, {1}, 1000, Outcome::Pick, 0},
        {"line clears the marks", line, 0, kTwo, {.selected = 1, .kind = 2, .index = 1}, {}, 0, Outcome::Pick, 0},
        {"shift line clears them too", line, kShift, kOne, {.selected = 1, .kind = 2, .index = 1}, {}, 0, Outcome::Pick, 0},
        {"point label", label3, 0, kOne, {.selected = 1, .index = 2}, {}, 0, Outcome::PointLabel, 0},
        {"contour label", isoLabel, 0, kNone, {}, {}, 0, Outcome::ContourLabel, 0},
        {"sheet border", border, 0, kOne, {.selected = 1, .index = 2}, {}, 0, Outcome::Sheet, 0},
        {"empty place", empty, 0, kOne, {.index = 2}, {}, 0, Outcome::RubberBand, 1},
        {"shift on an empty place", empty, kShift, kOne, {.selected = 1, .count = 1, .index = 2}, {2}, 0, Outcome::RubberBand, 0},
        {"command: the texture", p1, kCmd, kOne, kOne.sel, {2}, 0, Outcome::Texture, 0},
        {"option elsewhere: drag out", empty, kOpt, kNone, {}, {}, 0, Outcome::DragOut, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Apply(r.before);
        Tempo = 0;
        // Rows that drag the sheet or a label change the fixture, so the sheet's offset and the
        // label position of point 3 are put back before each row.
        xfoglio[0] = yfoglio[0] = 0;
        DeriveSheet(true);
        for (int k = 0; k < 3; ++k) pagecorner[k] = Point{100, 100};
        pagecorner[0] = Point{0, 0};
        punto[3]->pos[0] = PosDefT[0];
        punto[3]->pos[1] = PosDefT[1];
        // The traces are cleared after Apply has drawn the plan, so that Classify sees only what
        // the click itself caused.
        headless::System().Reset();
        headless::Tracking().Reset();
        ViewServiceCalls().clear();
        ShellRecorder().invalidated.clear();
        // Every press is held and dragged 10 pixels right and 5 up.
        const int16_t h = r.at.h, v = r.at.v;
        headless::Tracking().mouse = MouseState{Point16{v, h}, true, r.modifiers};
        // The first queued event repeats the press position and the second moves away from it; the
        // release then comes at the moved position.
        for (const Point16 q : {Point16{v, h}, Point16{int16_t(v - 5), int16_t(h + 10)}})
            headless::Tracking().script.push_back({nullEvent, q, r.modifiers, 0, 0});
        headless::Tracking().script.push_back({mouseUp, Point16{int16_t(v - 5), int16_t(h + 10)}, 0, 0, 0});
        const double xf = xfoglio[0];
        // CercaSelezione is given the position twice, in this global and in the event, and the two
        // must agree.
        eventpoint = r.at;
        CercaSelezione(kPlanWindow, EventRecord{mouseDown, 0, 1000, Point16{v, h}, r.modifiers});
        // Compared as text, so a failure shows the names of the routes and not bare numbers.
        EXPECT_EQ(Name(Classify(xf)), std::string(Name(r.outcome)));
        EXPECT_EQ(puntoSel.selected, r.after.selected);
        EXPECT_EQ(puntoSel.several, r.after.several);
        EXPECT_EQ(puntoSel.count, r.after.count);
        EXPECT_EQ(puntoSel.kind, r.after.kind);
        EXPECT_EQ(puntoSel.index, r.after.index);
        EXPECT_EQ(Marked(), r.marked);
        EXPECT_EQ(Tempo, r.tempo);
        EXPECT_EQ(int(headless::System().beeps.size()), r.beeps);
        EXPECT_TRUE(SelectionInvariantHolds());
    }
}

// The four services are asked on the way to point 1, and since none of them takes the click, the
// point is still picked.
TEST_F(Precedence, AStandInThatHitsNothingLetsTheClickGoOn) {
    Click(PixelOf(250, 50));
    const std::vector<std::string> stand{"AttaccaCamera", "AttaccaYon", "AttaccaMax", "AttaccaModelli"};
    auto& calls = ViewServiceCalls();
    for (const std::string& s : stand) EXPECT_NE(std::find(calls.begin(), calls.end(), s), calls.end()) << s;
    EXPECT_EQ(puntoSel.index, 1);
    // With a whole section selected a click away from its vertices deselects
    // it and goes on to the point in the same click.
    puntoSel = SelezioneT{.selected = 1, .kind = 4, .index = 2};
    DeselezionaTutto();
    Click(PixelOf(250, 100), cmdKey, 5000);  // Command goes to the section, not the texture
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MoveTexture"), 0);
    // Index 2 would fit both the section selected before and point 2, so the kind is what shows
    // that the click went on to the point.
    EXPECT_EQ(puntoSel.kind, 0);
    EXPECT_EQ(puntoSel.index, 2);
}

// The limit is strict: a gap one tick below GetDblTime() opens a dialog, and a gap equal to it
// does not. In both cases Tempo moves on to the second click, so a third click is measured from
// there.
TEST_F(Precedence, ADoubleClickIsUnderTheDoubleClickTime) {
    const Point p1 = PixelOf(250, 50);
    for (uint32_t gap : {GetDblTime() - 1, GetDblTime()}) {
        SCOPED_TRACE(gap);
        DeselezionaTutto();
        puntoSel = SelezioneT{};
        headless::Dialogs().Reset();
        Tempo = 0;
        Click(p1, 0, 1000);
        Click(p1, 0, 1000 + gap);
        const bool opened = !headless::Dialogs().shown.empty();
        EXPECT_EQ(opened, gap < GetDblTime());
        EXPECT_EQ(Tempo, 1000 + gap);
        EXPECT_TRUE(SelectionInvariantHolds());
    }
}

// The Shift click at 2000 and the plain click at 2010 form the pair. The summary's index is still
// 1 at that moment, so a dialog opened from it would show the wrong point; the plain click first
// reduces the selection to point 2.
TEST_F(Precedence, ADoubleClickOpensThePointClickedNotTheIndex) {
    Click(PixelOf(250, 50), 0, 1000);           // point 1
    Click(PixelOf(250, 100), shiftKey, 2000);   // adds point 2: index stays 1
    ASSERT_EQ(puntoSel.index, 1);
    ASSERT_EQ(puntoSel.count, 2);
    headless::Dialogs().Reset();
    Click(PixelOf(250, 100), 0, 2010);          // point 2 again, a double click
    ASSERT_FALSE(headless::Dialogs().shown.empty());
    EXPECT_EQ(puntoSel.index, 2);
    EXPECT_EQ(puntoSel.count, 1);
    EXPECT_TRUE(punto[2]->selected);
    EXPECT_FALSE(punto[1]->selected);
    EXPECT_TRUE(SelectionInvariantHolds());
}

// The click lies on point 1 and still selects nothing, because this mode takes the click before
// any picking.
TEST_F(Precedence, TextPlacementModeOpensTheTextDialogAtSheetCentimetres) {
    OperazCorrGraf = 1;
    headless::Dialogs().Reset();
    Click(PixelOf(250, 50));
    ASSERT_EQ(headless::Dialogs().shown.size(), 1u);
    EXPECT_EQ(headless::Dialogs().shown[0].id, 131);
    EXPECT_EQ(puntoSel.selected, 0);
}

TEST_F(Precedence, OtherWindowsDragTheirContentOut) {
    eventpoint = Point{50, 50};
    for (int16_t w : {kSectionWindow, kAxonWindow, kDataWindow}) {
        ViewServiceCalls().clear();
        CercaSelezione(w, EventRecord{mouseDown, 0, 10, {}, 0});
        EXPECT_EQ(ViewServiceCalls(), std::vector<std::string>{"MyDoStartDrag"}) << w;
    }
    ViewServiceCalls().clear();
    // The 3D window needs a view rectangle that contains eventpoint (50, 50). Its press goes to
    // its own handler and not to the drag-out.
    myviewrect[k3DWindow] = Rect{0, 0, 300, 300};
    CercaSelezione(k3DWindow, EventRecord{mouseDown, 0, 10, {}, 0});
    EXPECT_EQ(ViewServiceCalls(), std::vector<std::string>{"PremutoMouseSu3D"});
}

// While the list of marked points is valid, deselection clears just the points on it, so code that
// sets the flag directly and bypasses MarkPoint leaves a mark behind. TablesChanged makes the list
// unusable, and the next deselection goes through the whole table.
TEST_F(PickTest, DeselectionTouchesOnlyTheMarkedPointsWhileTheTablesStand) {
    MarkPoint(2);
    puntoSel.count = 1;
    punto[3]->selected = 1;  // marked behind the list's back
    DeselezionaTutto();
    EXPECT_FALSE(punto[2]->selected);
    EXPECT_TRUE(punto[3]->selected);  // not on the list: untouched
    TablesChanged();                  // a change of the tables: the whole table is cleared
    DeselezionaTutto();
    EXPECT_FALSE(punto[3]->selected);
    EXPECT_EQ(puntoSel.count, 0);
    EXPECT_EQ(puntoSel.several, 0);
}

// An entry outside 1 to 400000, or one that is not a number, brings an alert and the dialog asks
// again. With "0" then "400000" typed, the first gives the single alert and the second, exactly at
// the limit, is returned. Cancel returns 0, which is never a valid choice.
TEST_F(PickTest, TheNumberDialogTakesThirtyTwoBitNumbersUpToTheLargest) {
    auto& d = headless::Dialogs();
    struct Case {
        std::vector<std::string> typed;  // each followed by OK; then Cancel
        int32_t expected;
        int alerts;
    } cases[] = {
        {{"0"}, 0, 1},
        {{"400001"}, 0, 1},
        {{"12a"}, 0, 1},
        {{}, 0, 0},
        {{"0", "400000"}, 400000, 1},
        {{"123456"}, 123456, 0},
    };
    for (const Case& c : cases) {
        d.Reset();
        headless::Alerts().Reset();
        for (const std::string& t : c.typed) {
            d.Type(4, t);
            d.Click(1);
        }
        // Queued in each case: it ends the dialog when no entry was accepted, and is not needed
        // when one was.
        d.Click(2);
        EXPECT_EQ(sceglinum(400000), c.expected);
        EXPECT_EQ(int(headless::Alerts().shown.size()), c.alerts);
        ASSERT_FALSE(d.shown.empty());
        EXPECT_EQ(d.shown[0].id, kDialogChooseNumber);
        EXPECT_EQ(d.shown[0].params[0], "400000");
    }
}

TEST_F(PickTest, TheStatusReadOutIsInTheLengthUnitAndOnlyOnAMove) {
    auto& t = headless::Tracking();
    const Point p = PixelOf(250, 50);
    t.mouse.where = Point16{p.v, p.h};
    // The read-out is written only when the pointer differs from the position remembered here, so
    // zeroes force the first one.
    XVisualPrec = YVisualPrec = 0;
    ShellRecorder().statusTexts.clear();
    DrawCoordinate();
    const puntotBase w = PlanPosition(p);
    ASSERT_EQ(ShellRecorder().statusTexts.size(), 1u);
    const std::string metres = ToUtf8(ConCat2(formatreal(w.x, 11, UnitaMCorrente.lunghezza.decimali),
                                              formatreal(w.y, 13, UnitaMCorrente.lunghezza.decimali)));
    EXPECT_EQ(ShellRecorder().statusTexts[0], metres);
    DrawCoordinate();  // unmoved: nothing written
    EXPECT_EQ(ShellRecorder().statusTexts.size(), 1u);
    ScriviSempreCoord = 1;
    DrawCoordinate();
    EXPECT_EQ(ShellRecorder().statusTexts.size(), 2u);
    ScriviSempreCoord = 0;
    // Lengths are divided by the unit's size in metres, so 250 m would read 820.21. The two fields
    // are 11 and 13 characters wide, which gives the 24 checked at the end.
    UnitaMCorrente.lunghezza = UnitaT{0.3048, 6, 2};  // feet
    // A change of unit does not count as a move, so the remembered position must be disturbed for
    // the new unit to show.
    XVisualPrec = 0;
    DrawCoordinate();
    ASSERT_EQ(ShellRecorder().statusTexts.size(), 3u);
    EXPECT_EQ(ShellRecorder().statusTexts[2],
              ToUtf8(ConCat2(formatreal(w.x / 0.3048, 11, 2), formatreal(w.y / 0.3048, 13, 2))));
    EXPECT_EQ(ShellRecorder().statusTexts[2].size(), 24u);
}

// The press gives the centre and the release the eye. Two moves in between make the line be
// redrawn, so the pixel comparison also catches a line that was not erased when the next one was
// drawn. Escape (27) and 'Z' both cancel and return false.
TEST_F(PickTest, TheViewingLineGivesCentreAndEyeAndLeavesThePlanAsItWas) {
    auto& t = headless::Tracking();
    const Bitmap before = port.Pixels();
    t.mouse.down = false;
    t.Key('x');                         // another key is ignored
    t.Press(100, 200, 0, 10);
    t.Move(140, 210);
    t.Move(180, 230);
    t.Release(180, 230);
    puntotBase centre, eye;
    ASSERT_TRUE(ScegliVista(centre, eye));
    EXPECT_DOUBLE_EQ(centre.x, PlanPosition(Point{200, 100}).x);
    EXPECT_DOUBLE_EQ(eye.y, PlanPosition(Point{230, 180}).y);
    EXPECT_TRUE(port.Pixels() == before);  // every line drawn was erased
    t.Reset();
    t.Key(27);
    EXPECT_FALSE(ScegliVista(centre, eye));
    t.Reset();
    t.Key('Z');
    EXPECT_FALSE(ScegliVista(centre, eye));
}

// Position (10, 20) lies once on the lower corner and once on the upper corner of the rectangle,
// and both count as inside. For muoverect the pointer goes from (v 5, h 5) to (v 8, h 1), a shift
// of +3 in v and -4 in h, so left becomes 20 - 4 = 16 and top 10 + 3 = 13.
TEST(SelectionGeometry, SelPictIncludesTheBorderAndMuoverectMovesBothCorners) {
    puntotBase p;
    p.x = 10, p.y = 20;
    EXPECT_TRUE(SelPict(p, 10, 20, 30, 40));
    EXPECT_TRUE(SelPict(p, 0, 0, 10, 20));
    EXPECT_FALSE(SelPict(p, 10.001, 0, 30, 40));
    Point a{10, 20}, b{30, 60};
    Rect r;
    muoverect(a, b, Point{5, 5}, Point{8, 1}, r);
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 56);
    EXPECT_EQ(r.bottom, 33);
}

}  // namespace

namespace {

// The highlight erased when the click began comes back when a label ends the
// click, so that the next click's erase does not draw it instead.
TEST_F(PickTest, ALabelClickLeavesTheHighlightAsTheSelectionIs) {
    const Point p2 = PixelOf(250, 100), p3 = PixelOf(200, 150);
    Click(p2, 0, 100);
    const Bitmap highlighted = port.Pixels();
    // The release without movement leaves the label where it was, so the highlight of point 2 is
    // what the pixel comparison is left to judge.
    Click(Point{int16_t(p3.v + 1), int16_t(p3.h + 14)}, 0, 500);  // point 3's label, released at once
    EXPECT_EQ(puntoSel.selected, 1);
    EXPECT_EQ(puntoSel.index, 2);
    EXPECT_TRUE(port.Pixels() == highlighted);
}

}  // namespace
