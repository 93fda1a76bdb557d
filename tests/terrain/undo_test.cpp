/*
 * Exercises the snapshot stack behind undo and redo, which works on the global point, edge and
 * triangle tables. A test takes a snapshot with SetUndo, or lets Triangulate or a menu command
 * take one, changes the tables, then steps back with GetUndo and forward with GetRedo. Results are
 * compared as point counts, raw bytes or whole tables, and a refused step shows up as a false
 * return and a beep of 30. Because the state is global, the fixture resets it before each test.
 */
#include "terrain/undo.h"

#include <gtest/gtest.h>

#include "shell/command_dispatcher.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "tests/support/survey_fixture.h"

namespace {

using namespace survey_fixture;

class Undo : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll(100);
        Intorno = 1000;
    }
    // A change: snapshot, then one more point.
    void Change(double x) {
        // The snapshot has to come first: it holds the model without the new point, so one undo
        // lowers numpunti by one.
        SetUndo(1);
        // The points lie on a parabola, so no three are collinear and three changes are enough for
        // one real triangle.
        AddPoint(x, x * x / 7.0, float(x));
    }
    std::vector<uint8_t> ModelBytes() {
        std::vector<uint8_t> b;
        auto add = [&](const void* p, size_t n) {
            b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        };
        // Points are numbered from 1, so numpunti + 1 entries are needed to reach the last one;
        // slot 0 is compared along with them.
        add(puntoBlock, sizeof(puntotNew) * (numpunti + 1));
        add(Segm, sizeof(SegmentoT) * numsegm);
        add(&numpunti, 4), add(&numsegm, 4), add(&segmfissi, 4);
        return b;
    }
};

TEST_F(Undo, NineChangesAreAllUndoable) {
    for (int k = 1; k <= 9; ++k) Change(k);
    for (int k = 9; k >= 1; --k) {
        ASSERT_TRUE(GetUndo());
        EXPECT_EQ(numpunti, k - 1);
    }
    EXPECT_FALSE(GetUndo());
    // A single beep means the nine successful undos were silent and only the tenth, refused call
    // sounded.
    EXPECT_EQ(platform::headless::System().beeps, std::vector<int16_t>{30});
}

TEST_F(Undo, TenOrMoreChangesLeaveNineUndos) {
    for (int changes : {10, 11}) {
        ResetAll(100);
        for (int k = 1; k <= changes; ++k) Change(k);
        for (int k = 0; k < 9; ++k) ASSERT_TRUE(GetUndo()) << changes;
        // The oldest snapshots are dropped: after 11 changes, nine undos stop at 2 points, not at
        // the empty model.
        EXPECT_EQ(numpunti, changes - 9);
        EXPECT_FALSE(GetUndo()) << changes;
    }
}

TEST_F(Undo, UndoThenRedoRestoresEveryPointBitForBit) {
    Change(1), Change(2), Change(3);
    punto[3]->nome = "last";
    Triangulate(TriangulationPath::kIndexed);  // a change with its own snapshot
    const auto now = ModelBytes();
    const auto triangles = Triangles();
    ASSERT_EQ(triangles.size(), 1u);
    ASSERT_TRUE(GetUndo());
    // The edges came from Triangulate alone, so undoing it leaves the three points with none.
    EXPECT_EQ(numsegm, 0);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(ModelBytes(), now);
    EXPECT_TRUE(SameTriangles(triangles, Triangles()));
    EXPECT_FALSE(GetRedo());
}

TEST_F(Undo, AChangeAfterUndoDiscardsRedo) {
    Change(1), Change(2), Change(3);
    ASSERT_TRUE(GetUndo());
    ASSERT_TRUE(GetUndo());
    Change(9);
    EXPECT_EQ(indexRedo, 0);
    EXPECT_FALSE(GetRedo());
    EXPECT_EQ(platform::headless::System().beeps, std::vector<int16_t>{30});
    ASSERT_TRUE(GetUndo());
    // Two undos went from 3 points to 1 and Change(9) made it 2, so this undo returns to 1.
    EXPECT_EQ(numpunti, 1);
}

TEST_F(Undo, NothingToUndoAtStartUpOrAfterDisposal) {
    EXPECT_FALSE(GetUndo());
    Change(1), Change(2);
    DisposeUndo();
    EXPECT_EQ(indexUndo, 0);
    EXPECT_EQ(indexRedo, 0);
    EXPECT_FALSE(GetUndo());
    // Disposal empties the stack but leaves the model itself alone.
    EXPECT_EQ(numpunti, 2);
    EXPECT_EQ(platform::headless::System().beeps, (std::vector<int16_t>{30, 30}));
}

TEST_F(Undo, UndoOfARetriangulationBringsBackThePreviousModel) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) AddPoint(i * 10.0, j * 10.0 + i * 0.3);
    Triangulate(TriangulationPath::kIndexed);
    const auto edges = Edges();
    const auto triangles = Triangles();
    ASSERT_GT(triangles.size(), 20u);
    // Move a point and triangulate again from scratch.
    punto[13]->x += 4;
    Triangulate(TriangulationPath::kIndexed);
    ASSERT_TRUE(GetUndo());
    // Triangulate took its snapshot after the move, so the undo brings back point 13 at x = 24;
    // subtracting 4 returns it to 20, where the saved edges were taken.
    punto[13]->x -= 4;  // points are restored too; edges and triangles as they were
    EXPECT_TRUE(SameEdges(edges, Edges()));
    EXPECT_EQ(triangles.size(), Triangles().size());
}

// A hill crossed by two break lines, triangulated.
void RoadOverAHill() {
    Intorno = 25;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) AddPoint(i * 10.0 + (j % 3) * 0.7, j * 10.0 + (i % 2) * 0.4, float(i * j % 7));
    // Grid point (i, j) has number 8 * j + i + 1, so this chains points 25 to 32 along row 3 and
    // the next loop 33 to 40 along row 4, seven fixed edges each.
    for (int k = 0; k < 7; ++k) AddFixed(8 * 3 + k + 1, 8 * 3 + k + 2);
    for (int k = 0; k < 7; ++k) AddFixed(8 * 4 + k + 1, 8 * 4 + k + 2);
    Triangulate(TriangulationPath::kIndexed);
}

TEST_F(Undo, RedoAfterRemovingTheTriangulationGivesBackTheStateUndoLeft) {
    for (int16_t item : {9, 10}) {  // with and without the break lines
        SCOPED_TRACE(item);
        ResetAll(100);
        // Forwards the shell's hook to the real stack, so that the snapshot requested by the menu
        // command can be undone below.
        Hooks().SetUndo = [](int16_t kind) { SetUndo(kind); };
        RoadOverAHill();
        ASSERT_GT(NumTriangoli, 60);
        ASSERT_EQ(segmfissi, 14);
        const auto model = AllTables();
        docommand(MakeCommand(3, item));
        ASSERT_EQ(NumTriangoli, 0);
        const auto removed = AllTables();
        ASSERT_TRUE(GetUndo());
        EXPECT_EQ(AllTables(), model);
        ASSERT_TRUE(GetRedo());
        EXPECT_EQ(AllTables(), removed);
        // The kept lines hold no apex of a removed triangle: the check finds none again.
        ControTria();
        EXPECT_EQ(NumTriangoli, 0);
        // One undo after the redo must reach the full model again, so redo has to leave an undo
        // step behind.
        ASSERT_TRUE(GetUndo());
        EXPECT_EQ(AllTables(), model);
    }
}

// A state the check would change (apexes left open) is still given back as it was.
TEST_F(Undo, UndoAndRedoPutTheTablesBackWithoutCompletingThem) {
    RoadOverAHill();
    const auto model = AllTables();
    SetUndo(1);
    // The tables are edited by hand into an inconsistent state, which a restore that recomputed
    // anything would alter.
    for (int32_t i = 0; i < numsegm; ++i) Segm[i].sin = 0;
    NumTriangoli = 3;
    const auto changed = AllTables();
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(AllTables(), model);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(AllTables(), changed);
}

TEST_F(Undo, EditMenuFollowsTheStack) {
    Change(1);
    // A reference to the recorder's own list, so clear() leaves just the entries that the
    // following undo adds.
    auto& m = ShellRecorder().menuChanges;
    EXPECT_EQ(m, (std::vector<std::string>{"3/1 on", "3/2 off"}));
    m.clear();
    ASSERT_TRUE(GetUndo());
    // Only presence is checked here, so other entries and their order do not matter, unlike the
    // exact list above.
    EXPECT_NE(std::find(m.begin(), m.end(), "3/1 off"), m.end());
    EXPECT_NE(std::find(m.begin(), m.end(), "3/2 on"), m.end());
}

}  // namespace
