/*
 * Runs the line tools DisSegmento, DisPoligono, ModifLinea and CancFissa on a small point lattice
 * with scripted mouse input. A test queues its presses, moves and releases first, then calls the
 * tool, which uses up the script and returns. The outcome is read from shared state: the edge
 * table Segm, whose first segmfissi entries are the fixed lines, the undo index, the recorded
 * beeps and copies of all tables. Lines drawn here leave open faces beside them, so the planarity
 * check must allow holes.
 */
#include "views/break_lines.h"

#include "terrain/model_edit.h"
#include "tests/views/edit_tools_fixture.h"

namespace {

using namespace platform;
using edit_fixture::EditToolTest;
using survey_fixture::AllTables;

class BreakLinesTest : public EditToolTest {
protected:
    void SetUp() override {
        EditToolTest::SetUp();
        Lattice();
    }
    // Planar, with the faces beside the new lines open until the next
    // triangulation; no edge overlaps another (Euler's relation holds).
    static std::string Planarity() {
        std::string fault = EditToolTest::Planarity(survey_fixture::Holes::kAllowed);
        if (fault.empty() && survey_fixture::EulerDefect() != 0) fault = "Euler defect";
        return fault;
    }
    // The fixed line a-b is among the first segmfissi edges.
    static bool Fixed(int32_t a, int32_t b) {
        // EdgeOf gives a 0-based index, or -1 when the two points share no edge. Without the test
        // for k >= 0, a missing edge would count as fixed, since -1 is less than segmfissi.
        const int32_t k = EdgeOf(a, b);
        return k >= 0 && k < segmfissi;
    }
};

// The first line goes 3 rows and 4 columns, which have no common factor, so it meets no lattice
// point on the way and stays one edge. The second passes through (4, 1) and splits in two. That
// gives three fixed edges but two snapshots: undo counts drags, not pieces.
TEST_F(BreakLinesTest, EachDraggedLineIsFixedWithItsOwnSnapshot) {
    // A diagonal across the lattice's middle crosses edges, then a short one.
    DragScript(Pixel(At(0, 0)), Pixel(At(3, 4)), 1000);
    DragScript(Pixel(At(4, 0)), Pixel(At(4, 2)), 1100);
    Click(PixelAt(170, 200), 1200);  // away from any point: beep 50, the end
    const int16_t undoBefore = indexUndo;
    DisSegmento();
    EXPECT_TRUE(Fixed(At(0, 0), At(3, 4)));
    EXPECT_EQ(segmfissi, 3);  // the second line is two pieces through the middle point
    EXPECT_TRUE(Fixed(At(4, 0), At(4, 1)));
    EXPECT_TRUE(Fixed(At(4, 1), At(4, 2)));
    EXPECT_EQ(indexUndo - undoBefore, 2);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{50});
    EXPECT_EQ(Planarity(), "");
    EXPECT_EQ(ShellRecorder().statusTexts.back(), "");
    EXPECT_EQ(GetPenState().pnMode, kPatCopy);
}

// The first drag starts and ends on one point. It must leave no edge with equal ends and take no
// snapshot, yet not end the tool, so the second drag still adds its single edge and the undo index
// rises by 1.
TEST_F(BreakLinesTest, ALineToItselfAddsNothingAndTheToolGoesOn) {
    DragScript(Pixel(At(1, 1)), Pixel(At(1, 1)), 1000);
    DragScript(Pixel(At(1, 1)), Pixel(At(2, 3)), 1100);
    const int16_t undoBefore = indexUndo;
    DisSegmento();
    EXPECT_EQ(segmfissi, 1);
    EXPECT_TRUE(Fixed(At(1, 1), At(2, 3)));
    EXPECT_EQ(indexUndo - undoBefore, 1);
    for (int32_t k = 0; k < numsegm; ++k) EXPECT_NE(Segm[k].a, Segm[k].b) << k;
    EXPECT_EQ(Planarity(), "");
}

// With the points hidden, a press exactly on a lattice point finds nothing to start from. The tool
// then ends as for a press on empty ground, before any table changes.
TEST_F(BreakLinesTest, PointsHiddenTheFirstPressBeepsAndEnds) {
    okpunti = 0;
    Changed();
    const auto before = AllTables();
    DragScript(Pixel(At(0, 0)), Pixel(At(3, 4)), 1000);
    DisSegmento();
    EXPECT_EQ(Beeps(), std::vector<int16_t>{50});
    EXPECT_EQ(AllTables(), before);
}

TEST_F(BreakLinesTest, APressOutsideTheViewEndsSilentlyAndTheBandIsErased) {
    // The image is captured before the drag, so comparing it with the port afterwards shows that
    // no pixel of the band is left behind.
    const Bitmap image = port.Pixels();
    // A drag that ends away from every point draws its band and erases it.
    headless::Tracking().Press(Pixel(At(0, 0)).h, Pixel(At(0, 0)).v, 0, 1000);
    headless::Tracking().Move(200, 100, 1010);
    headless::Tracking().Move(250, 150, 1020);
    headless::Tracking().Release(251, 151, 1030);
    DisSegmento();
    EXPECT_EQ(Beeps(), std::vector<int16_t>{50});
    EXPECT_TRUE(port.Pixels() == image);
    // The reset drops the beep recorded in the first half, so the empty list below speaks for the
    // outside press alone.
    headless::System().Reset();
    Click(Point{450, 300}, 1100);
    DisSegmento();
    EXPECT_TRUE(Beeps().empty());
}

// The newer line wins: the count stays at 1 because one fixed edge is removed as the other is
// added. Keeping both would leave two edges crossing inside the cell, and the tables would no
// longer be planar.
TEST_F(BreakLinesTest, ANewLineDeletesTheFixedLineItCrosses) {
    // The two diagonals of one cell: the second crosses the first, edge 1.
    DragScript(Pixel(At(0, 1)), Pixel(At(1, 0)), 1000);
    DisSegmento();
    ASSERT_EQ(segmfissi, 1);
    ASSERT_TRUE(Fixed(At(0, 1), At(1, 0)));
    DragScript(Pixel(At(0, 0)), Pixel(At(1, 1)), 2000);
    DisSegmento();
    EXPECT_EQ(segmfissi, 1);
    EXPECT_TRUE(Fixed(At(0, 0), At(1, 1)));
    EXPECT_EQ(EdgeOf(At(0, 1), At(1, 0)), -1);
    EXPECT_EQ(Planarity(), "");
}

// Five collinear points give four pieces. A single edge from end to end must not exist as well,
// because it would lie on top of the pieces.
TEST_F(BreakLinesTest, ALineThroughPointsIsMadeOfItsPiecesAlongTheEdges) {
    // Along row 4, through three lattice points, on triangulation edges.
    DragScript(Pixel(At(4, 0)), Pixel(At(4, 4)), 1000);
    DisSegmento();
    EXPECT_EQ(segmfissi, 4);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(Fixed(At(4, j), At(4, j + 1))) << j;
    EXPECT_EQ(EdgeOf(At(4, 0), At(4, 4)), -1);
    EXPECT_EQ(Planarity(), "");
}

// Four clicks make three lines, but the undo index rises by 1, so one GetUndo has to bring back
// the tables from before the first line. Undo and redo are compared over all tables, not just the
// fixed edges.
TEST_F(BreakLinesTest, AChainOfFourPointsTakesOneSnapshotThatUndoesAllThree) {
    const auto before = AllTables();
    Click(Pixel(At(0, 0)), 1000);
    headless::Tracking().Move(100, 100, 1050);
    Click(Pixel(At(2, 1)), 1100);
    Click(Pixel(At(4, 0)), 1200);
    Click(Pixel(At(4, 4)), 1300);
    Click(PixelAt(170, 200), 1400);  // on no point: the chain ends
    const int16_t undoBefore = indexUndo;
    DisPoligono();
    EXPECT_TRUE(Fixed(At(0, 0), At(2, 1)));
    EXPECT_TRUE(Fixed(At(2, 1), At(4, 0)));
    // Row 4 has lattice points between these ends, so the line may be stored in pieces. The check
    // accepts either the whole line or its first piece.
    EXPECT_TRUE(Fixed(At(4, 0), At(4, 4)) || Fixed(At(4, 0), At(4, 1)));
    EXPECT_EQ(indexUndo - undoBefore, 1);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{50});
    EXPECT_EQ(Planarity(), "");
    const auto after = AllTables();
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(AllTables(), before);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(AllTables(), after);
}

// The release happens over (2, 2), but the line must end at (1, 1), where the button went down. No
// further press is scripted, so the tool also has to stop by itself.
TEST_F(BreakLinesTest, AChainPressHeldDoesNotSpinOrAddLines) {
    // The second press is held while the mouse moves on: only its own press counts.
    Click(Pixel(At(0, 0)), 1000);
    headless::Tracking().Press(Pixel(At(1, 1)).h, Pixel(At(1, 1)).v, 0, 1100);
    headless::Tracking().Move(Pixel(At(2, 2)).h, Pixel(At(2, 2)).v, 1150);
    headless::Tracking().Release(Pixel(At(2, 2)).h, Pixel(At(2, 2)).v, 1160);
    DisPoligono();
    EXPECT_EQ(segmfissi, 1);
    EXPECT_TRUE(Fixed(At(0, 0), At(1, 1)));
    EXPECT_EQ(Planarity(), "");
}

TEST_F(BreakLinesTest, ModifLineaRedrawsTheLineAndDropsTheTriangulation) {
    struct Case {
        const char* name;
        bool fixedLine;
    };
    for (const Case c : {Case{"a fixed line", true}, Case{"a triangulation edge", false}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh lattice, because ModifLinea throws the triangulation away and
        // the second case selects a triangulation edge.
        TearDown();
        SetUp();
        IntersSegmFissi(At(0, 0), At(1, 1));
        IntersSegmFissi(At(3, 3), At(4, 4));
        ASSERT_EQ(segmfissi, 2);
        // Selections number edges from 1, while Segm is indexed from 0. With two fixed lines the
        // second case selects edge 5, which is Segm[4] and lies past the fixed entries.
        const int32_t edge = c.fixedLine ? 1 : segmfissi + 3;  // 1-based
        puntoSel = SelezioneT{1, 0, 0, 0, 2, edge, 0};
        headless::Tracking().Reset();
        DragScript(Pixel(At(2, 0)), Pixel(At(2, 4)), 1000);
        const int16_t undoBefore = indexUndo;
        ModifLinea();
        EXPECT_EQ(indexUndo - undoBefore, 1);
        // Only fixed edges may remain. Their sin and des must sum to 0, since the triangles they
        // could refer to are gone.
        EXPECT_EQ(numsegm, segmfissi);
        EXPECT_EQ(NumTriangoli, 0);
        for (int32_t k = 0; k < numsegm; ++k) EXPECT_EQ(Segm[k].sin + Segm[k].des, 0) << k;
        if (c.fixedLine) {
            EXPECT_EQ(Segm[0].a, At(2, 0));
            EXPECT_EQ(Segm[0].b, At(2, 4));
        } else {
            // For a triangulation edge, the redrawn line is not kept as an edge.
            EXPECT_EQ(EdgeOf(At(2, 0), At(2, 4)), -1);
        }
    }
}

// The second case drags from (4, 4) to (3, 3), the reverse of how that line was stored, so a
// doubled line must be recognised in either direction. A refusal also leaves the undo index alone,
// so no empty step is added.
TEST_F(BreakLinesTest, ModifLineaRefusesALoopAndADoubledLine) {
    IntersSegmFissi(At(0, 0), At(1, 1));
    IntersSegmFissi(At(3, 3), At(4, 4));
    Changed();
    struct Case {
        const char* name;
        int32_t a, b;
    };
    for (const Case c : {Case{"from a point to itself", At(2, 2), At(2, 2)},
                         Case{"onto the other fixed line", At(4, 4), At(3, 3)}}) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::System().Reset();
        puntoSel = SelezioneT{1, 0, 0, 0, 2, 1, 0};
        const auto before = AllTables();
        const int16_t undoBefore = indexUndo;
        DragScript(Pixel(c.a), Pixel(c.b), 1000);
        ModifLinea();
        EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
        EXPECT_EQ(AllTables(), before);
        EXPECT_EQ(indexUndo, undoBefore);
    }
}

TEST_F(BreakLinesTest, AFullTableBeepsAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"edge table", [] { maxsegm = numsegm + 1; }},
        {"triangle list", [] { MaxTriangoli = NumTriangoli + 1; }},
    };
    // The limits are saved and put back after each case. Otherwise the lowered edge limit would
    // still be in force when the triangle list is tested.
    const int32_t edges = maxsegm, triangles = MaxTriangoli;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::System().Reset();
        // The limit is set one above the current count, while the drag below needs four pieces.
        // Running out of room must leave no piece behind, so the tables are compared whole.
        c.fill();
        const auto before = AllTables();
        // Along row 4 through three points: four pieces.
        DragScript(Pixel(At(4, 0)), Pixel(At(4, 4)), 1000);
        DisSegmento();
        EXPECT_EQ(Beeps(), std::vector<int16_t>{40});
        EXPECT_EQ(AllTables(), before);
        maxsegm = edges;
        MaxTriangoli = triangles;
    }
}

// Valid edge numbers run from 1 to numsegm, so both neighbours of that range are tried, then a
// valid number with the wrong kind of selection (3 instead of 2). All must be refused with tables
// unchanged. The accepted case also clears the selection, which would otherwise point at a deleted
// edge.
TEST_F(BreakLinesTest, CancFissaChecksTheSelectionBeforeItReadsTheEdge) {
    IntersSegmFissi(At(0, 0), At(1, 1));
    const auto before = AllTables();
    struct Case {
        const char* name;
        SelezioneT sel;
    };
    const Case refused[] = {
        {"edge past the table", {1, 0, 0, 0, 2, numsegm + 1, 0}},
        {"edge 0", {1, 0, 0, 0, 2, 0, 0}},
        {"a text selected", {1, 0, 0, 0, 3, 1, 0}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        headless::System().Reset();
        puntoSel = c.sel;
        CancFissa();
        EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
        EXPECT_EQ(AllTables(), before);
    }
    puntoSel = SelezioneT{1, 0, 0, 0, 2, 1, 0};
    CancFissa();
    EXPECT_EQ(segmfissi, 0);
    EXPECT_EQ(EdgeOf(At(0, 0), At(1, 1)), -1);
    EXPECT_EQ(puntoSel.selected, 0);
}

}  // namespace
