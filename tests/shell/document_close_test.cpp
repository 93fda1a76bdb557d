/*
 * Checks when closing or quitting may go ahead and what is left behind. TuttoChiuso and
 * QuitCommand run against scripted alert answers and a SaveDocument hook whose success the test
 * chooses; the results are then read from the window flags, the fine flag and the recorded menu
 * changes. One table of answers drives both commands, since they must agree on when a document may
 * go.
 */
#include "files/file_menu_items.h"
#include "shell/document_close.h"

#include "shell/shell_resources.h"
#include "tests/shell/shell_fixture.h"

namespace {

class DocumentClose : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        nowindow[kSectionWindow] = 0;
        numpunti = 5;
        saves = 0;
        saveSucceeds = true;
        Hooks().SaveDocument = [this] {
            // Counted before the result is returned, so a failed save still shows up as one
            // attempt.
            ++saves;
            EXPECT_EQ(theitem, kItemFileSave);
            return saveSucceeds;
        };
    }
    int saves = 0;
    bool saveSucceeds = true;
};

struct Answer {
    const char* name;
    int16_t button;
    bool saveSucceeds;
    bool closes;
    int saves;
};

// In the failing row the user chose to save but the save returned false, so the document must
// stay: one attempt, no close.
const Answer kAnswers[] = {
    {"don't save", kDontSave, true, true, 0},
    {"save", kSave, true, true, 1},
    {"save failing", kSave, false, false, 1},
    {"cancel", kCancelClose, true, false, 0},
};

TEST_F(DocumentClose, CloseGoesOnOnlyWhenSavedOrNotWanted) {
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.name);
        // Run by hand for each row, with TearDown at the end, because a row that closes leaves the
        // windows shut and the menus changed.
        SetUp();
        saveSucceeds = a.saveSucceeds;
        alerts().answers = {a.button};
        EXPECT_EQ(TuttoChiuso(), a.closes ? 1 : 0);
        EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertSaveBeforeClosing});
        EXPECT_EQ(alerts().shown[0].params[0], "Site");
        EXPECT_EQ(saves, a.saves);
        EXPECT_EQ(nowindow[kPlanWindow], a.closes ? 1 : 0);
        EXPECT_EQ(nowindow[kSectionWindow], a.closes ? 1 : 0);
        // A close that was called off must not have touched the menus on the way.
        if (!a.closes) {
            EXPECT_TRUE(ShellRecorder().menuChanges.empty());
        }
        TearDown();
    }
}

TEST_F(DocumentClose, QuitGoesOnOnlyWhenSavedOrNotWanted) {
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.name);
        SetUp();
        saveSucceeds = a.saveSucceeds;
        alerts().answers = {a.button};
        QuitCommand();
        EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertSaveBeforeQuitting});
        EXPECT_EQ(fine, a.closes ? 1 : 0);
        EXPECT_EQ(nowindow[kPlanWindow], a.closes ? 1 : 0);
        EXPECT_EQ(saves, a.saves);
        TearDown();
    }
}

TEST_F(DocumentClose, SaveWithoutAWriterKeepsTheDocument) {
    // A missing hook counts as a failed save, so choosing Save must not lose the document.
    Hooks().SaveDocument = nullptr;
    alerts().answers = {kSave};
    EXPECT_EQ(TuttoChiuso(), 0);
    EXPECT_EQ(nowindow[kPlanWindow], 0);
}

TEST_F(DocumentClose, EmptySurveyClosesWithoutAskingButQuitAsks) {
    numpunti = 0;
    EXPECT_EQ(TuttoChiuso(), 1);
    EXPECT_TRUE(alerts().shown.empty());
    EXPECT_EQ(platform::ToUtf8(nomed), "Untitled");

    // The close above has changed the windows and the name, so the quit half starts from a new
    // state.
    SetUp();
    numpunti = 0;
    alerts().answers = {kDontSave};
    // Quit asks even with no points, unlike Close.
    QuitCommand();
    EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertSaveBeforeQuitting});
    EXPECT_EQ(fine, 1);
}

TEST_F(DocumentClose, ClosedDocumentLeavesOnlyNewAndQuit) {
    alerts().answers = {kDontSave};
    ASSERT_EQ(TuttoChiuso(), 1);
    EXPECT_EQ(LastChange(2, 1), "on");
    for (int16_t item : {3, 4, 5, 15}) EXPECT_EQ(LastChange(2, item), "off") << item;
    for (int16_t item = 1; item <= 10; ++item) EXPECT_EQ(LastChange(41, item), "off") << item;
    EXPECT_EQ(LastChange(6, 0), "off");
    EXPECT_EQ(LastChange(42, 6), "off");
    // With no document, Close asks nothing and Quit just ends.
    EXPECT_EQ(TuttoChiuso(), 1);
    QuitCommand();
    // Still the one alert from the first close; the second close and the quit added none.
    EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertSaveBeforeClosing});
    EXPECT_EQ(fine, 1);
}

}  // namespace
