/*
 * Scripted clicks and keys drive ScegliMarker, and the tests then check where the chosen marker
 * went. With nothing selected it becomes MarkerCorrente; with points selected it goes to those
 * points as one undo level and MarkerCorrente stays as it was. The answers must be queued before
 * the call, because the dialog consumes them while it runs. Points, selection and undo list are
 * shared globals that the fixture and the tests set up beforehand.
 */
#include "params/marker_choice.h"

#include "settings_fixture.h"
#include "terrain/undo.h"
#include "tests/support/survey_fixture.h"

namespace {

class MarkerChoiceTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        MarkerCorrente = 4;
        for (int i = 0; i < 4; ++i) punto[survey_fixture::AddPoint(i, i)]->marker = 4;
    }
    static std::vector<int16_t> Markers() {
        std::vector<int16_t> m;
        // punto counts from 1, so numpunti itself is included and m[0] belongs to point 1.
        for (int32_t i = 1; i <= numpunti; ++i) m.push_back(punto[i]->marker);
        return m;
    }
};

TEST_F(MarkerChoiceTest, NothingSelectedSetsTheCurrentMarker) {
    Script().Click(5);
    ScegliMarker();
    EXPECT_EQ(MarkerCorrente, 5);
    EXPECT_EQ(Markers(), (std::vector<int16_t>{4, 4, 4, 4}));
    EXPECT_EQ(indexUndo, 0);
    EXPECT_EQ(LastDialog().id, 2005);
    EXPECT_EQ(LastDialog().Value(5), 1);
    EXPECT_EQ(LastDialog().Value(4), 0);
    // The next point made is a circle.
    EXPECT_EQ(punto[survey_fixture::AddPoint(9, 9)]->marker, 5);
}

TEST_F(MarkerChoiceTest, SelectedPointsTakeTheMarkerWithOneUndoLevel) {
    for (int32_t i : {1, 2, 4}) punto[i]->selected = 1;
    // With several set, index names no point: the selected flags decide, so points 1, 2 and 4
    // change and point 3 keeps 4.
    puntoSel = {.selected = 1, .several = 1, .kind = 0, .index = 0};
    Script().Click(2);
    ScegliMarker();
    EXPECT_EQ(Markers(), (std::vector<int16_t>{2, 2, 4, 2}));
    EXPECT_EQ(MarkerCorrente, 4);
    EXPECT_EQ(indexUndo, 1);
    EXPECT_TRUE(GetUndo());
    EXPECT_EQ(Markers(), (std::vector<int16_t>{4, 4, 4, 4}));
}

TEST_F(MarkerChoiceTest, OnePointAStalePointAndOtherSelections) {
    struct Case {
        const char* name;
        SelezioneT sel;
        std::vector<int16_t> markers;
        int16_t undoLevels;
    } cases[] = {
        {"one point", {.selected = 1, .several = 0, .kind = 0, .index = 3}, {4, 4, 6, 4}, 1},
        {"stale point", {.selected = 1, .several = 0, .kind = 0, .index = 12}, {4, 4, 4, 4}, 0},
        {"a line", {.selected = 1, .several = 0, .kind = 2, .index = 1}, {4, 4, 4, 4}, 0},
    };
    // Index 12 lies past the four points, so that case must neither write to the table nor open an
    // undo level.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Levels left by the previous case would add to indexUndo and spoil the count.
        DisposeUndo();
        for (int32_t i = 1; i <= 4; ++i) punto[i]->marker = 4;
        puntoSel = c.sel;
        Script().Click(6);
        ScegliMarker();
        EXPECT_EQ(Markers(), c.markers);
        EXPECT_EQ(indexUndo, c.undoLevels);
        EXPECT_EQ(MarkerCorrente, 4);
    }
}

TEST_F(MarkerChoiceTest, CloseReturnAndEscapeChangeNothing) {
    for (int32_t i = 1; i <= 4; ++i) punto[i]->selected = 1;
    puntoSel = {.selected = 1, .several = 1, .kind = 0, .index = 0};
    // The zero entry is no key: it stands for a click on item 7.
    for (char key : {'\0', '\r', '\x03', '\x1b'}) {
        SCOPED_TRACE(int(key));
        if (key)
            Script().Key(key);
        else
            Script().Click(7);
        ScegliMarker();
        EXPECT_TRUE(Script().script.empty());
        EXPECT_EQ(Markers(), (std::vector<int16_t>{4, 4, 4, 4}));
        EXPECT_EQ(indexUndo, 0);
        EXPECT_EQ(LastDialog().defaultItem, 0);
    }
}

}  // namespace
