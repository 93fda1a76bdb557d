/*
 * Runs SpostaNodoTria, the tool that moves a corner of a triangle or puts a point onto a
 * triangle's plane, with scripted presses and drags. A run needs two gestures in order: a press
 * that picks a triangle, then a press or drag on a point. The gestures are queued first, and then
 * the tool is called and reads them. Results are judged from the survey tables, the undo index,
 * the beeps and a recorded picture. The tests show that the undo snapshot falls between the two
 * gestures: a failed pick takes none, while a failed second press leaves one.
 */
#include "views/triangle_node.h"

#include "terrain/geometry.h"
#include "terrain/triangulation.h"
#include "tests/views/edit_tools_fixture.h"

namespace {

using namespace platform;
using edit_fixture::EditToolTest;
using edit_fixture::Plane;
using survey_fixture::AllTables;

class TriangleNodeTest : public EditToolTest {
protected:
    // The picked position is read back from the pixel, since the rounding to a pixel moves it a
    // little. PuntoInTria gives the triangle's number counted from 1, so its record is at t - 1.
    void SetUp() override {
        EditToolTest::SetUp();
        Lattice();
        pick = PixelAt(206.5, 83.2);
        ASSERT_TRUE(PuntoInTria(PlanPosition(pick), t));
        for (int k = 0; k < 3; ++k) v[k] = Triangolo[t - 1].v[k];
    }
    // The triangle picked, then the vertex dragged to the pixel given.
    void DragCorner(int32_t corner, Point to, uint16_t modifiers = 0) {
        // The modifiers go with the first press only, because the option key is read when the
        // triangle is picked. The later time of the drag keeps the two gestures in order.
        Click(pick, 1000, modifiers);
        DragScript(Pixel(corner), to, 1100);
    }
    // Slopes and centroids as a full recomputation gives them.
    static bool TrianglesAsRecomputed() {
        // The recomputation overwrites the slopes and centroids in the table, so the current
        // records are copied first and compared afterwards.
        const std::vector<TriangoloT> now = survey_fixture::Triangles();
        for (int32_t k = 0; k < NumTriangoli; ++k) CalcPend(k), CalcCentroTria(k);
        return survey_fixture::SameTriangles(now, survey_fixture::Triangles());
    }
    Point pick{0, 0};
    int32_t t = 0;
    int32_t v[3] = {};
};

TEST_F(TriangleNodeTest, ADraggedCornerMovesAndTakesThePlanesElevation) {
    const int32_t c = v[0];
    const Point to{int16_t(Pixel(c).v + 4), int16_t(Pixel(c).h + 3)};
    const float z2 = punto[c]->z[1];
    const int16_t undoBefore = indexUndo;
    const auto before = AllTables();
    DragCorner(c, to);
    SpostaNodoTria();
    const auto after = AllTables();
    // Undo must give back the tables as they were before the tool, and redo those after it. The
    // checks that follow therefore look at the redone state, in which the undo index stands one
    // higher than at the start.
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(AllTables(), before);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(AllTables(), after);
    const puntotBase at = PlanPosition(to);
    // The unary plus passes a copy of the value, so the macro, which takes its arguments by
    // reference, does not bind to the field itself.
    EXPECT_DOUBLE_EQ(+punto[c]->x, +at.x);
    EXPECT_DOUBLE_EQ(+punto[c]->y, +at.y);
    EXPECT_NEAR(+punto[c]->z[0], Plane(+at.x, +at.y), 1e-3);
    EXPECT_EQ(+punto[c]->z[1], z2);  // surface 2 is not shown
    EXPECT_EQ(indexUndo - undoBefore, 1);
    EXPECT_TRUE(TrianglesAsRecomputed());
    EXPECT_EQ(Planarity(), "");
    EXPECT_TRUE(Beeps().empty());
    EXPECT_EQ(aggdati, 1);
}

TEST_F(TriangleNodeTest, WithOptionAtThePickTheCornerKeepsItsElevations) {
    const int32_t c = v[1];
    // The elevation 3.5 is put in by hand before the drag, so finding it afterwards shows that the
    // corner moved in x and y without being set to the plane.
    punto[c]->z[0] = 3.5f;
    VediSup[1] = 1;
    const Point to{int16_t(Pixel(c).v - 3), int16_t(Pixel(c).h + 2)};
    DragCorner(c, to, optionKey);
    SpostaNodoTria();
    EXPECT_DOUBLE_EQ(+punto[c]->x, PlanPosition(to).x);
    EXPECT_EQ(+punto[c]->z[0], 3.5f);
    EXPECT_EQ(+punto[c]->z[1], 50.0f);
    EXPECT_EQ(Planarity(), "");
}

TEST_F(TriangleNodeTest, AnotherPointTakesThePlaneAtItsOwnPlaceForTheShownSurfaces) {
    struct Case {
        const char* name;
        uint8_t shown1, shown2;
        bool z1Changes, z2Changes;
    };
    const Case cases[] = {
        {"surface 1", 1, 0, true, false},
        {"both", 1, 1, true, true},
        {"neither", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs fresh tables, since the run before has changed a point. Taking the
        // fixture down and setting it up again also renews the pick and the corner numbers.
        TearDown();
        SetUp();
        VediSup[0] = c.shown1;
        VediSup[1] = c.shown2;
        // The first point that is not a corner of the picked triangle will do; the triangle's
        // plane is extended beyond its sides to reach it.
        int32_t other = 0;
        for (int32_t n = 1; n <= numpunti && !other; ++n)
            if (n != v[0] && n != v[1] && n != v[2]) other = n;
        // Both elevations start at 0, away from the 50 of surface 2, so a surface that was set can
        // be told from one left alone.
        punto[other]->z[0] = 0;
        punto[other]->z[1] = 0;
        const puntotNew before = *punto[other];
        Click(pick, 1000);
        Click(Pixel(other), 1100);
        const int16_t undoBefore = indexUndo;
        SpostaNodoTria();
        EXPECT_EQ(+punto[other]->x, +before.x);
        EXPECT_EQ(+punto[other]->y, +before.y);
        if (c.z1Changes)
            EXPECT_NEAR(+punto[other]->z[0], Plane(+before.x, +before.y), 1e-3);
        else
            EXPECT_EQ(+punto[other]->z[0], 0.0f);
        if (c.z2Changes)
            EXPECT_NEAR(+punto[other]->z[1], 50, 1e-3);
        else
            EXPECT_EQ(+punto[other]->z[1], 0.0f);
        // One snapshot is counted in all three cases, even when neither surface is shown and no
        // elevation changes.
        EXPECT_EQ(indexUndo - undoBefore, 1);
    }
}

TEST_F(TriangleNodeTest, CancelsTakeNoSnapshotAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"Ctrl-z while waiting", [] { headless::Tracking().Key('z', cmdKey, 1000); }},
        {"Z", [] { headless::Tracking().Key('Z', 0, 1000); }},
        // A press on a scroll bar or the tool column picks nothing under it.
        {"a press outside the view", [this] { Click(Point{pick.v, 610}, 1000); }},
        {"a press outside every triangle", [] { Click(PixelAt(170, 200), 1000); }},
    };
    const auto before = AllTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The click on the corner queued by the case before may still be waiting, and would
        // otherwise be taken for the first press of this one.
        headless::Tracking().Reset();
        headless::System().Reset();
        const int16_t undoBefore = indexUndo;
        c.script();
        // This press would move on to the second step if the tool were still running, so it shows
        // that the cancel really ended it.
        Click(Pixel(v[0]), 1100);
        SpostaNodoTria();
        EXPECT_EQ(indexUndo, undoBefore);
        EXPECT_EQ(AllTables(), before);
        EXPECT_TRUE(Beeps().empty());
    }
}

TEST_F(TriangleNodeTest, ASecondPressOnNoPointBeepsAndKeepsTheSnapshot) {
    const auto before = AllTables();
    Click(pick, 1000);
    // The first press finds a triangle, so the snapshot is already taken when this one finds no
    // point within reach; the tables must still be unchanged.
    Click(PixelAt(209, 87), 1100);
    const int16_t undoBefore = indexUndo;
    SpostaNodoTria();
    EXPECT_EQ(Beeps(), std::vector<int16_t>{50});
    EXPECT_EQ(indexUndo - undoBefore, 1);
    EXPECT_EQ(AllTables(), before);
}

TEST_F(TriangleNodeTest, TheHighlightAndTheBandsAreDrawnAsTheToolSays) {
    PicturePort picture(Rect{0, 0, 400, 600});
    // The recording port stands in for the plan window, so what the tool draws there can be
    // examined item by item.
    ShellRecorder().ports[kPlanWindow] = &picture;
    SetPort(&picture);
    DragCorner(v[2], Point{int16_t(Pixel(v[2]).v + 2), int16_t(Pixel(v[2]).h + 2)});
    SpostaNodoTria();
    const Picture& p = picture.Recorded();
    std::vector<const Picture::Item*> paints, frames;
    for (const Picture::Item* i : view_fixture::ItemsOf(p, Picture::Op::Poly))
        (i->verb == kPaint ? paints : frames).push_back(i);
    ASSERT_EQ(paints.size(), 1u);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(p.StateOf(*paints[0]).pnMode, kPatOr);
    EXPECT_EQ(p.StateOf(*paints[0]).pnPat, kGrayPat);
    EXPECT_TRUE(view_fixture::SameColour(p.StateOf(*paints[0]).fore, StdColorRGB(kRedColor)));
    EXPECT_EQ(p.StateOf(*frames[0]).pnMode, kPatCopy);
    int xorLines = 0;
    for (const Picture::Item* i : view_fixture::ItemsOf(p, Picture::Op::Line))
        if (p.StateOf(*i).pnMode == kPatXor) ++xorLines;
    EXPECT_GT(xorLines, 0);
    // Drawing the same line twice in exclusive-or mode restores the pixels. A band at three
    // successive positions thus gives 3 * 2 * 2 = 12 lines, and a remainder would mean one was
    // left on the screen.
    EXPECT_EQ(xorLines % 4, 0);  // two sides a band, each drawn and erased
    // The pen must be back in copy mode at the end, or later drawing in this port would still
    // invert what lies under it.
    EXPECT_EQ(GetPenState().pnMode, kPatCopy);
}

}  // namespace
