/*
 * Checks the dialog that picks an entry by letter or from a list. Each case queues its clicks and
 * typing in the headless dialog service before D_SCELTA_OPE is called, because the call returns
 * only once the dialog has closed. The result, the chosen number, the beeps and the logged text
 * selections then show how the entry was judged.
 */
#include "shell/letter_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_system.h"
#include "tests/shell/shell_fixture.h"

namespace {

using platform::headless::Dialogs;

class LetterDialog : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Dialogs().Reset();
        platform::headless::System().beeps.clear();
    }
    void TearDown() override {
        Dialogs().Reset();
        ShellTest::TearDown();
    }
};

TEST_F(LetterDialog, Scripts) {
    using Dialogs_ = platform::headless::HeadlessDialogs;
    struct Case {
        const char* name;
        int16_t current;
        void (*script)(Dialogs_&);
        bool result;
        int16_t chosen;
        int beeps;
        std::vector<std::string> selections;
    };
    // Item 6 is the letter field, 7 the list, 1 OK and 2 Cancel. A refused entry beeps, selects
    // the bad text and keeps the dialog open, so those scripts need a final Cancel. Letters count
    // from A as 1: U is 21, over the limit of 20, while K is 11 and passes although the count is
    // 5. Rows count from 0, so row 4 gives 5.
    const Case cases[] = {
        {"lower-case c and OK", 1, [](Dialogs_& d) { d.Type(6, "c"), d.Click(1); }, true, 3, 0, {}},
        {"U is beyond T", 1, [](Dialogs_& d) { d.Type(6, "U"), d.Click(1), d.Click(2); }, false, 0, 1,
         {"select 6 0 100"}},
        {"two letters: the second selected", 1, [](Dialogs_& d) { d.Type(6, "AB"), d.Click(1), d.Click(2); },
         false, 0, 1, {"select 6 1 2"}},
        {"empty field", 1, [](Dialogs_& d) { d.Type(6, ""), d.Click(1), d.Click(2); }, false, 0, 1,
         {"select 6 0 100"}},
        {"double click on row 5", 1, [](Dialogs_& d) { d.DoubleClickRow(7, 4); }, true, 5, 0, {}},
        {"a click copies, OK confirms", 2, [](Dialogs_& d) { d.ClickRow(7, 3), d.Click(1); }, true, 4, 0, {}},
        {"cancel", 3, [](Dialogs_& d) { d.Click(2); }, false, 0, 0, {}},
        {"K is accepted whatever the count", 1, [](Dialogs_& d) { d.Type(6, "K"), d.Click(1); }, true, 11, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().Reset();
        platform::headless::System().beeps.clear();
        c.script(Dialogs());
        // Starts at -1, so the 0 expected after a cancel proves that the call wrote it.
        int16_t chosen = -1;
        EXPECT_EQ(D_SCELTA_OPE(PStr255("Section"), 5, 20, c.current, chosen), c.result);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(int(platform::headless::System().beeps.size()), c.beeps);
        ASSERT_EQ(Dialogs().shown.size(), 1u);
        EXPECT_EQ(Dialogs().shown[0].Logged("select"), c.selections);
        EXPECT_TRUE(Dialogs().shown[0].closed);
    }
}

TEST_F(LetterDialog, PresetsTheCurrentLetter) {
    Dialogs().Click(2);
    int16_t chosen;
    // A current value of 0 means no choice yet: the field falls back to A, but no row is selected.
    D_SCELTA_OPE(PStr255("Section"), 20, 20, 0, chosen);
    EXPECT_EQ(Dialogs().shown[0].Text(6), "A");
    EXPECT_EQ(Dialogs().shown[0].selectedRow.at(7), -1);
    EXPECT_EQ(Dialogs().shown[0].rows.at(7).size(), 20u);
    // Clears the first dialog, so that shown[0] below is the second one.
    Dialogs().Reset();
    Dialogs().Click(2);
    D_SCELTA_OPE(PStr255("Section"), 20, 20, 4, chosen);
    EXPECT_EQ(Dialogs().shown[0].Text(6), "D");
    // Entry 4 is the letter D and, counting from 0, row 3.
    EXPECT_EQ(Dialogs().shown[0].selectedRow.at(7), 3);
}

}  // namespace
