/*
 * Drives the section tools with scripted mouse and key events and checks what they leave in
 * Puntosez. A test fills a section through Set, queues its events in headless::Tracking(), calls
 * the tool and reads the vertices back through Vertices or ExpectVertices. The events must be
 * queued before the call, because FaiSezione and MuoviVertSez take them from the queue while they
 * run. The tests also cover which sides and vertices a position hits, the band drawn during input,
 * and the profile buffer, which is shared by the sections and so must end up holding the current
 * one.
 */
#include "views/section_tools.h"

#include <cstring>
#include <vector>

#include "platform/text_encoding.h"
#include "terrain/areas_volumes.h"
#include "terrain/profiles.h"
#include "terrain/triangulation.h"
#include "tests/views/pick_fixture.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;
using pick_fixture::PixelOf;

struct XY {
    double x, y;
};

// Sections over the picking fixture's three points, 1 (250, 50) z 10,
// 2 (250, 100) z 11 and 3 (200, 150) z 12, at 1:1000 (about 2.83 px a metre).
class SectionToolTest : public PickTest {
protected:
    // The fixed tick count and the closed section window give the tests a known start; a test that
    // needs the window open clears its nowindow flag itself. The tolerance is read after
    // PickTest::SetUp, so it is the one in force for the fixture's plan.
    void SetUp() override {
        PickTest::SetUp();
        headless::System().Reset();
        headless::System().ticks = 1000;
        nowindow[kSectionWindow] = 1;
        SezCorrente = 1;
        t = intcerca;
    }
    // Sections are numbered from 1 but Puntosez from 0, while vertices fill slots 1 to n of their
    // section. Section 2 with three vertices is therefore Puntosez[1], slots 1 to 3, with its
    // count set to 3.
    static void Set(int16_t s, const std::vector<XY>& vertices) {
        SezioneT& sez = Puntosez[s - 1];
        for (size_t i = 0; i < vertices.size(); ++i) sez[i + 1] = PuntoSezT{vertices[i].x, vertices[i].y};
        NumVerticiSez(sez) = int16_t(vertices.size());
    }
    static std::vector<XY> Vertices(int16_t s) {
        SezioneT& sez = Puntosez[s - 1];
        std::vector<XY> out;
        for (int i = 1; i <= NumVerticiSez(sez); ++i) out.push_back({sez[i].x, sez[i].y});
        return out;
    }
    // The size assertion leaves this helper when it fails, so the loop cannot index past the
    // shorter list. The calling test still goes on.
    static void ExpectVertices(int16_t s, const std::vector<XY>& expected) {
        const std::vector<XY> got = Vertices(s);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
        }
    }
    // Press and release share one place and one time, so the gap between two taps is simply the
    // difference of their ticks; that gap decides whether they form a double click. Point holds v
    // first, whereas Press and Release take h first.
    static void Tap(Point p, uint32_t when, uint16_t modifiers = 0) {
        headless::Tracking().Press(p.h, p.v, modifiers, when);
        headless::Tracking().Release(p.h, p.v, when);
    }
    // Starts from a converted pixel so that the remaining fields of the position hold real values,
    // then overwrites x and y exactly, without rounding to a pixel.
    static puntotBase World(double x, double y) {
        puntotBase p = PlanPosition(Point{0, 0});
        p.x = x, p.y = y;
        return p;
    }
    // A pixel is about 0.35 m wide here, so a vertex placed freely lands on the pixel's own
    // position and not on the metres given to PixelOf. Expected values for free vertices must come
    // from this conversion.
    static XY WorldOf(Point pixel) {
        const puntotBase p = PlanPosition(pixel);
        return {p.x, p.y};
    }
    static std::vector<int16_t> Beeps() { return headless::System().beeps; }
    // Presses vertex (x, y) with the modifiers and drags it to pixel to.
    static void PressVertex(int16_t s, int16_t v, uint16_t modifiers, Point to) {
        // The vertex's place is read before the call, since the edit may move or remove it. The
        // vertex itself is passed by number, so several vertices may share one place.
        const XY at = Vertices(s)[v - 1];
        const Point from = PixelOf(at.x, at.y);
        headless::Tracking().ScriptDrag({{from.v, from.h}, {int16_t((from.v + to.v) / 2), int16_t((from.h + to.h) / 2)},
                                         {to.v, to.h}},
                                        modifiers);
        MuoviVertSez(EventRecord{mouseDown, 0, 1000, Point16{from.v, from.h}, modifiers}, s, v);
    }
    // Picking tolerance in plan units, copied from intcerca. The hit cases are written as
    // multiples of it, so they hold for whatever value the fixture gives.
    double t = 0;
};

TEST_F(SectionToolTest, ASectionIsDrawnOfSnappedAndFreeVertices) {
    PicturePort picture(Rect{0, 0, 400, 600});
    ShellRecorder().ports[kPlanWindow] = &picture;
    SetPort(&picture);
    // Old vertices that differ from the new ones in place, so that any left over would show in the
    // comparison below.
    Set(2, {{1, 1}, {2, 2}, {3, 3}});
    SezCorrente = 2;
    const Point free = PixelOf(230, 75);  // 20 m from any point
    Tap(PixelOf(250, 50), 1000);
    Tap(free, 1100, optionKey);
    // A move between two clicks makes the band follow the pointer, which gives the line count
    // below something to find.
    headless::Tracking().Move(100, 100, 1150);
    Tap(PixelOf(200, 150), 1200);
    Tap(PixelOf(200, 150), 1205);  // double click: the end
    RisCalc.registro[9] = 0;
    FaiSezione(2);
    const XY f = WorldOf(free);
    ExpectVertices(2, {{250, 50}, f, {200, 150}});
    EXPECT_TRUE(Beeps().empty());
    EXPECT_DOUBLE_EQ(RisCalc.registro[9], 10);  // the first snapped point's z1
    // The status line showed the section's letter, then came back.
    const std::vector<std::string>& status = ShellRecorder().statusTexts;
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status.front().back(), 'B');
    EXPECT_EQ(status.back(), "");
    // The band in green XOR, erased in pairs; the two sides drawn for good.
    int xorLines = 0, sides = 0;
    const Picture& p = picture.Recorded();
    for (const Picture::Item* i : view_fixture::ItemsOf(p, Picture::Op::Line)) {
        const Picture::State& s = p.StateOf(*i);
        const bool green = view_fixture::SameColour(s.fore, StdColorRGB(kGreenColor));
        if (s.pnMode == kPatXor && green && s.pnPat == kBlackPat) ++xorLines;
        if (s.pnMode == kPatOr && green) ++sides;
    }
    EXPECT_GT(xorLines, 0);
    // Drawing a line twice in XOR restores the pixels, so an odd count would mean that a piece of
    // the band stayed on the plan.
    EXPECT_EQ(xorLines % 2, 0);
    EXPECT_EQ(sides, 2);
    // The recording port is local to this test, so the fixture's port must be put back before it
    // goes out of scope.
    ShellRecorder().ports[kPlanWindow] = &port;
    SetPort(&port);
}

TEST_F(SectionToolTest, TheOldSectionGoesAtOnceAndAMissBeeps) {
    // The section starts with 40 vertices, so a count of 0 after the cancel shows that the old
    // ones are dropped when input begins and are not restored.
    std::vector<XY> forty;
    for (int i = 0; i < 40; ++i) forty.push_back({100.0 + i, 100});
    // Section C cancelled at once is empty.
    Set(3, forty);
    headless::Tracking().Key('Z', 0, 1000);
    FaiSezione(3);
    EXPECT_EQ(NumVerticiSez(Puntosez[2]), 0);
    // A click on nothing beeps and is ignored; a click outside ends the input.
    headless::Tracking().Reset();
    Tap(PixelOf(250, 100), 1000);
    Tap(PixelOf(230, 75), 1100);
    Tap(Point{100, 590}, 1200, optionKey);
    Tap(Point{100, 700}, 1300);  // outside the view: the plan scrolls under the band first
    // Converted before the call, because the scroll caused by the last click changes which
    // position lies under this pixel.
    const XY edge = WorldOf(Point{100, 590});
    FaiSezione(3);
    ExpectVertices(3, {{250, 100}, edge});
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{30}));
    // With the plan closed: a beep and nothing else.
    headless::System().Reset();
    nowindow[kPlanWindow] = 1;
    FaiSezione(3);
    // The two vertices of the previous input are still there: with the plan closed the tool
    // returns before it clears the section.
    EXPECT_EQ(NumVerticiSez(Puntosez[2]), 2);
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{30}));
}

// The loop makes kMaxVerticiSez + 1 clicks, and the last of them only ends the input. Clicks
// alternate between two places and lie 100 ticks apart, so none can be taken as the double click
// that also ends it.
TEST_F(SectionToolTest, TheVertexPastTheFullSectionEndsTheInputUnstored) {
    for (int i = 0; i <= kMaxVerticiSez; ++i)
        Tap(i % 2 ? PixelOf(220, 60) : PixelOf(230, 80), 1000 + 100 * uint32_t(i), optionKey);
    Tap(PixelOf(240, 70), 200000, optionKey);  // after the end: never read
    FaiSezione(1);
    EXPECT_EQ(NumVerticiSez(Puntosez[0]), kMaxVerticiSez);
    EXPECT_TRUE(Beeps().empty());
    EXPECT_FALSE(headless::Tracking().script.empty());
}

// The three points make one triangle, and the section runs through it: the side from (260, 80) to
// (210, 100) enters at (250, 84) and leaves near (228.75, 92.5). ProfiloVuoto is set to 1
// beforehand, so the 0 at the end must come from the call. The third tap, 5 ticks after the
// second, ends the input and adds no vertex.
TEST_F(SectionToolTest, TheSectionWindowGetsTheNewProfile) {
    Triangoli();
    ASSERT_EQ(NumTriangoli, 1);
    nowindow[kSectionWindow] = 0;
    ProfiloVuoto = 1;
    Tap(PixelOf(260, 80), 1000, optionKey);
    Tap(PixelOf(210, 100), 1100, optionKey);
    Tap(PixelOf(210, 100), 1105, optionKey);
    FaiSezione(1);
    ASSERT_EQ(NumVerticiSez(Puntosez[0]), 2);
    EXPECT_EQ(ProfiloVuoto, 0);  // the buffer holds the new section's records
}

// The zone that hits is not symmetric. For the side from (100, 100) to (140, 100), half a
// tolerance up in y hits and half down misses; along the line, half a tolerance beyond B hits and
// half before A misses. Keep these differences when changing the test for a side.
TEST_F(SectionToolTest, SidesHitOnlyThroughTheCrossAroundThePress) {
    Set(1, {{100, 100}, {140, 100}});  // along x
    Set(2, {{300, 300}, {340, 340}});  // diagonal
    struct Case {
        const char* name;
        double x, y;
        int16_t section;
    };
    const Case cases[] = {
        {"a little on the positive side in y", 120, 100 + 0.5 * t, 1},
        {"a little on the negative side in y", 120, 100 - 0.5 * t, 0},
        {"0.5 t before A on the line", 100 - 0.5 * t, 100, 0},
        {"0.5 t beyond B on the line", 140 + 0.5 * t, 100, 1},
        {"1.5 t beyond B", 140 + 1.5 * t, 100, 0},
        {"1.5 t off the side", 120, 100 + 1.5 * t, 0},
        {"near the diagonal", 320 + 0.5 * t, 320, 2},
        {"off the diagonal", 320 + 2 * t, 320, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that a miss must write 0 to pass.
        int16_t s = -1;
        EXPECT_EQ(AttaccaSezione(World(c.x, c.y), s), c.section != 0);
        EXPECT_EQ(s, c.section);
        EXPECT_EQ(SellLatoSez(World(c.x, c.y), 1, 1), c.section == 1);
    }
    // Side n joins vertices n and n + 1, so a section of two vertices has side 1 only.
    EXPECT_FALSE(SellLatoSez(World(120, 100), 1, 2));  // no side 2
    // With oklineasez at 0 a position that hit section 1 in the first case no longer hits.
    oklineasez = 0;
    int16_t s = -1;
    EXPECT_FALSE(AttaccaSezione(World(120, 100 + 0.5 * t), s));
    EXPECT_EQ(s, 0);
}

// The tolerance applies to x and y separately: 0.99 t off in both hits, though the straight
// distance is about 1.4 t. Sections 1 and 2 share the vertex (100, 100), which shows that the
// lower section number wins.
TEST_F(SectionToolTest, VerticesHitWithinTheToleranceStrictly) {
    Set(1, {{100, 100}, {140, 100}});
    Set(2, {{100, 100}, {60, 60}});
    struct Case {
        double x, y;
        int16_t section, vertex;
    };
    const Case cases[] = {
        {100 + 0.99 * t, 100 - 0.99 * t, 1, 1},  // the first section wins
        {140, 100, 1, 2},
        {61, 59, 2, 2},
        {100 + 1.01 * t, 100, 0, 0},
        {120, 100, 0, 0},
    };
    for (const Case& c : cases) {
        int16_t s = -1, v = -1;
        EXPECT_EQ(AttaccaSez(World(c.x, c.y), s, v), c.section != 0) << c.x << " " << c.y;
        EXPECT_EQ(s, c.section);
        EXPECT_EQ(v, c.vertex);
    }
    oklineasez = 0;
    int16_t s = -1, v = -1;
    EXPECT_FALSE(AttaccaSez(World(140, 100), s, v));
    EXPECT_EQ(s, 0);
}

// Command inserts the dragged vertex in front of the pressed one, so pressing vertex 3 gives v1,
// v2, m, v3 and nothing can be appended after the last vertex this way. The release point lies
// away from the fixture's points, so m is the pixel's own position.
TEST_F(SectionToolTest, ModifiersInsertDeleteOrDragTheVertex) {
    const XY v1{150, 100}, v2{150, 140}, v3{190, 140};
    const Point to = PixelOf(170, 60);
    const XY m = WorldOf(to);
    struct Case {
        uint16_t modifiers;
        int16_t vertex;
        std::vector<XY> expected;
    };
    const Case cases[] = {
        {0, 1, {m, v2, v3}},
        {0, 2, {v1, m, v3}},
        {0, 3, {v1, v2, m}},
        {cmdKey, 1, {m, v1, v2, v3}},
        {cmdKey, 2, {v1, m, v2, v3}},
        {cmdKey, 3, {v1, v2, m, v3}},
        {optionKey, 1, {v2, v3}},
        {optionKey, 2, {v1, v3}},
        {optionKey, 3, {v1, v2}},
        {uint16_t(cmdKey | optionKey), 3, {v1, v2, m, v3}},  // Command first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.modifiers) + " on " + std::to_string(c.vertex));
        // Drops whatever events the previous case left unread, so that they cannot steer this one.
        headless::Tracking().Reset();
        Set(1, {v1, v2, v3});
        PressVertex(1, c.vertex, c.modifiers, to);
        ExpectVertices(1, c.expected);
        EXPECT_EQ(GetPenState().pnMode, kPatCopy);
    }
    // A lone vertex is dragged; deleting it does nothing.
    headless::Tracking().Reset();
    Set(1, {v1});
    PressVertex(1, 1, optionKey, to);
    ExpectVertices(1, {v1});
    PressVertex(1, 1, 0, to);
    ExpectVertices(1, {m});
    // A full section takes no copy: Command only drags.
    headless::Tracking().Reset();
    std::vector<XY> full(kMaxVerticiSez, XY{150, 100});
    // Only vertex 2 differs from the rest, which makes slot 2 the one to check after the drag.
    full[1] = v2;
    Set(1, full);
    PressVertex(1, 2, cmdKey, to);
    EXPECT_EQ(NumVerticiSez(Puntosez[0]), kMaxVerticiSez);
    EXPECT_DOUBLE_EQ(Puntosez[0][2].x, m.x);
}

// The release is 0.5 m from point 2 (0.4 in x, 0.3 in y) and the vertex takes the point's exact
// coordinates, which the pixel alone could not give to within 1e-9.
TEST_F(SectionToolTest, AReleaseNearAPointLandsOnIt) {
    Set(1, {{150, 100}, {150, 140}});
    const Point near = PixelOf(250.4, 100.3);
    PressVertex(1, 2, 0, near);
    ExpectVertices(1, {{150, 100}, {250, 100}});
}

// Section A edited on the plan while the sheet shows section B: the profile
// buffer holds B's profile afterwards, not A's.
TEST_F(SectionToolTest, AnEditRecomputesTheProfileOfTheCurrentSection) {
    Triangoli();
    ASSERT_EQ(NumTriangoli, 1);
    Set(1, {{260, 80}, {210, 100}});
    Set(2, {{240, 40}, {240, 140}});
    SezCorrente = 2;
    PressVertex(1, 1, 0, PixelOf(262, 90));
    const int16_t records = NumRecSez;
    // The buffer is copied before CalcSez overwrites it. Its last record sits at index NumRecSez,
    // hence the one extra element.
    std::vector<PuntoProfiloT> after(PuntaPolSez, PuntaPolSez + records + 1);
    CalcSez(2);
    ASSERT_EQ(NumRecSez, records);
    EXPECT_EQ(std::memcmp(after.data(), PuntaPolSez, after.size() * sizeof(PuntoProfiloT)), 0);
    // A control: section A's profile ends at another distance, so the comparison above could not
    // have passed with A's records in the buffer.
    CalcSez(1);
    EXPECT_NE(PuntaPolSez[NumRecSez].dist, after.back().dist);
    EXPECT_FALSE(ShellRecorder().invalidated.empty());
}

// Through the plan's picking: a click on a side selects the section and
// makes it current; a press on its vertex then drags the vertex.
TEST_F(SectionToolTest, ThePlanPicksASideThenDragsItsVertex) {
    Set(3, {{270, 60}, {270, 100}});
    Click(PixelOf(270 + 0.7 * t, 80));
    EXPECT_EQ(puntoSel.kind, 4);
    EXPECT_EQ(puntoSel.index, 3);
    EXPECT_EQ(SezCorrente, 3);
    const Point vertex = PixelOf(270, 100), to = PixelOf(280, 110);
    headless::Tracking().ScriptDrag({{vertex.v, vertex.h}, {to.v, to.h}});
    // Ticks 2000 and 3000 keep these clicks far apart, so none of them counts as a double click.
    Click(vertex, 0, 2000);
    ExpectVertices(3, {{270, 60}, WorldOf(to)});
    EXPECT_EQ(puntoSel.kind, 4);
    EXPECT_TRUE(puntoSel.selected);
    // Option on a vertex of the selected section deletes it.
    Click(PixelOf(270, 60), optionKey, 3000);
    ExpectVertices(3, {WorldOf(to)});
}

}  // namespace
