/*
 * Checks what CancellaSelezione removes for each kind of selection, and how the survey tables are
 * renumbered afterwards. The fixture builds ten points and four fixed lines, and a test then marks
 * a selection in puntoSel, queues an answer for the alert if points are to go, and makes the call.
 * Results are read from the global counts and tables, the recorded undo snapshots and the alerts.
 * Deleting points asks first; lines and graphic elements go without a question.
 */
#include "foundation/foundation_resources.h"
#include "shell/delete_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_alerts.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
#include "terrain/point_deletion.h"
#include "tests/support/survey_fixture.h"
#include "terrain/graphic_elements.h"

namespace {

using namespace survey_fixture;

// One element selected: kind, 1-based index.
SelezioneT Sel(uint8_t kind, int32_t index) {
    SelezioneT s;
    s.selected = 1;
    s.kind = kind;
    s.index = index;
    return s;
}

class DeleteSelection : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        SetShellHost(nullptr);
        ShellRecorder().Reset();
        puntoSel = SelezioneT();
        undos.clear();
        nowindow[kPlanWindow] = 0;
        platform::headless::Alerts().Reset();
        Hooks().SetUndo = [this](int16_t kind) { undos.push_back(kind); };
        // Point n lies at x = 10 * (n - 1), so a point can be recognised by its x after
        // renumbering: 90 is the original point 10.
        for (int i = 0; i < 10; ++i) AddPoint(i * 10.0, (i % 3) * 7.0, float(i));
        // Fixed lines 1-2, 2-3, 3-4, then point 10 joined to 9.
        AddFixed(1, 2), AddFixed(2, 3), AddFixed(3, 4), AddFixed(9, 10);
        // The element table needs room before a test can write to its slots; a count of 0 leaves
        // it empty.
        ASSERT_TRUE(AllocateGraphicElements(100));
        IndElemGraf = 0;
    }
    void TearDown() override {
        ClearGraphicElements();
        ResetHooks();
        ResetShellGlobals();
    }
    // Several points are marked on the points themselves; puntoSel only says that there is a
    // selection and that it has more than one.
    static void SelectPoints(std::initializer_list<int32_t> points) {
        for (int32_t i : points) punto[i]->selected = 1;
        puntoSel.selected = 1;
        puntoSel.several = 1;
    }
    static platform::headless::HeadlessAlerts& alerts() { return platform::headless::Alerts(); }
    std::vector<int16_t> undos;
};

// Point 5 ends no line, so deleting it leaves all 4 lines. Cancelling keeps both the point and the
// selection and takes no undo snapshot. Section kinds change nothing here and stay selected.
TEST_F(DeleteSelection, ByKind) {
    struct Case {
        const char* name;
        SelezioneT sel;
        int answer;  // 0: no alert expected
        int32_t points, lines;
        bool undo, cleared;
    };
    const Case cases[] = {
        {"one point, confirmed", Sel(0, 5), 2, 9, 4, true, true},
        {"one point, cancelled", Sel(0, 5), 1, 10, 4, false, false},
        {"a line", Sel(2, 2), 0, 10, 3, true, true},
        {"a section vertex", Sel(1, 2), 0, 10, 4, false, false},
        {"a whole section", Sel(4, 1), 0, 10, 4, false, false},
        {"nothing", SelezioneT(), 0, 10, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh survey, so the deletion in one row does not change the
        // counts of the next.
        SetUp();
        puntoSel = c.sel;
        if (c.answer) alerts().answers.push_back(int16_t(c.answer));
        CancellaSelezione();
        EXPECT_EQ(alerts().Ids(), c.answer ? std::vector<int16_t>{kAlertAskDelete} : std::vector<int16_t>{});
        EXPECT_EQ(numpunti, c.points);
        EXPECT_EQ(numsegm, c.lines);
        EXPECT_EQ(undos.size(), c.undo ? 1u : 0u);
        EXPECT_EQ(puntoSel.selected == 0, c.cleared);
        TearDown();
    }
}

TEST_F(DeleteSelection, SeveralPointsRenumberTheRest) {
    SelectPoints({3, 7, 9});
    alerts().answers.push_back(kAnswerDelete);
    CancellaSelezione();
    EXPECT_EQ(numpunti, 7);
    const double x7 = punto[7]->x;  // packed record: read by value
    EXPECT_EQ(x7, 90.0);            // point 10 is now 7
    EXPECT_EQ(numsegm, 1);         // only 1-2 had no deleted end
    EXPECT_EQ(puntoSel.selected, 0);
    EXPECT_EQ(puntoSel.several, 0);
    EXPECT_EQ(aggdati, 1);
    EXPECT_EQ(undos, (std::vector<int16_t>{1}));
}

// Deletes the same points twice, one at a time and then as one selection, and requires the same
// tables from both.
TEST_F(DeleteSelection, SeveralPointsGiveTheTablesOfOneDeletionAtATime) {
    // A random triangulated survey and a random choice of its points.
    auto build = [](unsigned seed) {
        // The generator is seeded on each call, so building again with the same seed gives the
        // same survey and the same choice of points.
        std::mt19937 rng(seed);
        ResetAll();
        for (int i = 0; i < 60; ++i) AddPoint(double(rng() % 1000), double(rng() % 1000), float(rng() % 50));
        Triangulate(TriangulationPath::kIndexed);
        std::vector<int32_t> chosen;
        for (int32_t i = 1; i <= numpunti; ++i)
            if (rng() % 4 == 0) chosen.push_back(i);
        return chosen;
    };
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<int32_t> chosen = build(seed);
        // Highest number first, because a deletion moves down the numbers above it. Taking 3
        // before 7 would leave 7 pointing at the former point 8.
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) CancellaPunto(*it);
        const std::vector<uint8_t> oneByOne = AllTables();
        build(seed);
        for (int32_t i : chosen) punto[i]->selected = 1;
        puntoSel.selected = puntoSel.several = 1;
        alerts().answers.push_back(kAnswerDelete);
        CancellaSelezione();
        EXPECT_EQ(AllTables(), oneByOne);
    }
}

// The lines after the deleted one move up, so number 2 names another line at once. The first call
// must therefore clear the selection, or a second one would delete that line as well.
TEST_F(DeleteSelection, ASecondBackspaceAfterALineDeletesNothing) {
    puntoSel = Sel(2, 2);
    CancellaSelezione();
    EXPECT_EQ(numsegm, 3);
    CancellaSelezione();
    EXPECT_EQ(numsegm, 3);
    EXPECT_EQ(undos.size(), 1u);
}

// Selection number 2 is slot 1, the picture. Its handle must be released with it, and the element
// in slot 2 moves down, which its campo10 of 102 shows.
TEST_F(DeleteSelection, AGraphicElementFreesItsPictureAndTheNextTakesItsNumber) {
    const uint32_t picture = NewPictureHandle({1, 2, 3});
    for (int i = 0; i < 3; ++i) {
        ElemGrafT& e = *ArrElemGraf[i];
        e = ElemGrafT{};
        e.tipo = i == 1 ? kElemPict : kElemTesto;
        e.campo10 = int16_t(100 + i);
    }
    ArrElemGraf[1]->pict.pict = picture;
    IndElemGraf = 3;
    puntoSel = Sel(3, 2);
    CancellaSelezione();
    EXPECT_EQ(IndElemGraf, 2);
    EXPECT_EQ(ArrElemGraf[1]->campo10, 102);
    EXPECT_EQ(PictureBytes(picture), nullptr);
    EXPECT_EQ(puntoSel.selected, 0);
    // Unlike points and lines, a graphic element is removed without a snapshot.
    EXPECT_TRUE(undos.empty());
    EXPECT_TRUE(alerts().shown.empty());
    EXPECT_NE(std::find(ShellRecorder().invalidated.begin(), ShellRecorder().invalidated.end(), kPlanWindow),
              ShellRecorder().invalidated.end());
}

}  // namespace
