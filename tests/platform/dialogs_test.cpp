/*
 * Checks the dialog layer in its headless form, where a queued script takes the place of the user.
 * Dialogs are built from resources by number, and each ModalStep call consumes events until one
 * yields an item number to return. What happened is kept in Dialogs().shown, which can still be
 * read after the dialog is gone. The last test covers the resource text itself, where one list may
 * be split over several blocks but no item may be given twice.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include "platform/alerts.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "tests/support/startup_state.h"

namespace {

using platform::DialogItemKind;
using platform::headless::Dialogs;

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { test_state::ResetToStartUpState(); }
    // The parameter texts are global and would otherwise show up in the static texts of later
    // dialogs.
    void TearDown() override { platform::ParamText("", "", "", ""); }
};

TEST_F(DialogsTest, ResourcesGiveItemsRectanglesAndMenus) {
    platform::DialogSpec spec;
    ASSERT_TRUE(platform::GetDialogResource(133, spec));
    const platform::DialogItemSpec* length = spec.Item(4);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->kind, DialogItemKind::PopUp);
    EXPECT_EQ(length->menu, 33);
    EXPECT_EQ(length->rect.top, 18);
    EXPECT_EQ(length->rect.right, 230);
    EXPECT_EQ(spec.Item(1)->kind, DialogItemKind::Button);
    EXPECT_EQ(spec.Item(1)->text, "OK");
    // Menu items count from 1, so in menu 33 the item number is also the length type: 6 is the
    // foot.
    EXPECT_EQ(platform::ToUtf8(platform::GetMenuItemText(33, 6)), "foot");
    EXPECT_EQ(platform::ToUtf8(platform::GetMenuItemText(35, 2)), "cu cm");
    // Unknown numbers are no error: a missing menu item gives an empty string, a missing dialog
    // false or a null pointer.
    EXPECT_EQ(platform::GetMenuItemText(36, 99).Lengthp(), 0);
    EXPECT_FALSE(platform::GetDialogResource(9999, spec));
    EXPECT_EQ(platform::GetNewDialog(9999), nullptr);
    // Every settings dialog has an OK and a Cancel button.
    for (int16_t id : {2007, 148, 128, 2013, 133}) {
        ASSERT_TRUE(platform::GetDialogResource(id, spec)) << id;
        // Items 1 and 2 have fixed roles: Return answers with 1, and a script that has run out
        // answers with 2.
        EXPECT_EQ(spec.Item(1)->kind, DialogItemKind::Button) << id;
        EXPECT_EQ(spec.Item(2)->kind, DialogItemKind::Button) << id;
    }
}

TEST_F(DialogsTest, StringListsGivenInPartsAreJoined) {
    // Item numbers count through the whole list, whichever part holds the item.
    EXPECT_EQ(platform::ToUtf8(platform::GetIndString(129, 59)), "General settings");
    EXPECT_EQ(platform::ToUtf8(platform::GetIndString(128, 1)), "Section A");
    EXPECT_EQ(platform::ToUtf8(platform::GetIndString(128, 20)), "Section T");
}

TEST_F(DialogsTest, StaticTextsTakeTheParameterTexts) {
    platform::ParamText("30000", "500000", "320000", "");
    auto d = platform::GetNewDialog(148);
    ASSERT_NE(d, nullptr);
    const auto& rec = Dialogs().shown.back();
    // The first parameter text is put into the resource's wording; the second is not used by this
    // item but stays in the record.
    EXPECT_EQ(rec.Text(3), "Graphic elements (10 to 30000)");
    EXPECT_EQ(rec.params[1], "500000");
}

// A global, because the filter is a plain function with no place for the test's own data.
bool gFilterSawMouse = false;
// Returning true means the event is dealt with and ModalStep returns the item set here; false
// leaves the event to the normal handling.
bool TestFilter(platform::Dialog& d, platform::EventRecord& e, int16_t& item) {
    if (e.what == platform::mouseDown && d.FindItem(Point{e.where.v, e.where.h}) == 4) {
        gFilterSawMouse = true;
        item = 4;
        return true;
    }
    // Updates are claimed too, with item 0. Without a filter, ModalStep passes over them and waits
    // for the next event.
    if (e.what == platform::updateEvt) {
        item = 0;
        return true;
    }
    return false;
}

TEST_F(DialogsTest, ScriptDrivesTheModalSteps) {
    auto d = platform::GetNewDialog(2007);
    ASSERT_NE(d, nullptr);
    d->SetItemText(21, PStr255("10.00"));
    d->SetValue(5, 1);
    // 255 disables the item, so the scripted click on Cancel has to be dropped.
    d->Hilite(2, 255);
    Dialogs().Type(21, "12.5");
    Dialogs().Click(2);  // disabled: ignored
    Dialogs().Click(6);
    Dialogs().Update(1);
    Dialogs().Key(13);
    // Typing counts as a hit on its field, and the text is already in place when the step returns.
    EXPECT_EQ(d->ModalStep(nullptr), 21);
    EXPECT_EQ(platform::ToUtf8(d->GetItemText(21)), "12.5");
    EXPECT_EQ(d->ModalStep(nullptr), 6);  // the disabled Cancel was skipped
    EXPECT_EQ(d->GetValue(6), 0);         // a click does not toggle by itself
    EXPECT_EQ(d->ModalStep(nullptr), 1);  // update ignored, Return is item 1
    d->SelectText(21, 0, 100);
    // The dialog is destroyed before its record is read, because closed is only expected once it
    // has gone.
    d.reset();
    const auto& rec = Dialogs().shown.back();
    EXPECT_TRUE(rec.closed);
    EXPECT_EQ(rec.Logged("ignored click").size(), 1u);
    // The range is logged as asked for, though 100 lies far beyond the four characters of the
    // text.
    EXPECT_EQ(rec.Logged("select"), std::vector<std::string>{"select 21 0 100"});
    EXPECT_EQ(rec.Value(5), 1);
}

TEST_F(DialogsTest, FilterSeesMouseDownsAndUpdates) {
    auto d = platform::GetNewDialog(133);
    gFilterSawMouse = false;
    Dialogs().Click(4);
    Dialogs().Update(3);
    Dialogs().Click(1);
    EXPECT_EQ(d->ModalStep(TestFilter), 4);
    EXPECT_TRUE(gFilterSawMouse);
    EXPECT_EQ(d->ModalStep(TestFilter), 0);  // the filter handled the update
    // The filter declines this click, since it is not on item 4, and the normal handling returns
    // item 1.
    EXPECT_EQ(d->ModalStep(TestFilter), 1);
    // Answers are used from the front, one for each call; 0 stands for a menu dismissed without a
    // choice.
    Dialogs().popUpAnswers = {0, 5};
    EXPECT_EQ(d->PopUpMenu(4, 33, 3), 0);
    EXPECT_EQ(d->PopUpMenu(4, 33, 3), 5);
    EXPECT_EQ(d->PopUpMenu(4, 33, 3), 0);  // none left: dismissed
}

TEST_F(DialogsTest, AnEmptyScriptCancels) {
    auto d = platform::GetNewDialog(148);
    // Without this rule a dialog loop whose script is too short would never end. Cancel is
    // preferred, and OK takes over once Cancel is disabled.
    EXPECT_EQ(d->ModalStep(nullptr), 2);
    d->Hilite(2, 255);
    EXPECT_EQ(d->ModalStep(nullptr), 1);
    // Both steps are counted, so a test can tell that its script was too short.
    EXPECT_EQ(Dialogs().exhausted, 2);
}

}  // namespace

// A resource given twice would be shadowed by whichever file loads first.
TEST(ResourcesTest, AnItemGivenTwiceIsFound) {
    struct Case {
        const char* text;
        // The name of the repeated resource, or empty when there is none. For string lists the
        // list and item number decide, not the text: "a" and "Calculation" clash as item 1 of list
        // 129, while the same "a" in lists 129 and 130 does not. A DLOG clashes by its number
        // alone.
        const char* duplicate;
    };
    const Case cases[] = {
        {"STR# 129\n 1 \"a\"\n 2 \"b\"\nend\nSTR# 129\n 3 \"c\"\nend\n", ""},
        {"STR# 129\n 1 \"a\"\nend\nSTR# 129\n 1 \"Calculation\"\nend\n", "STR# 129 item 1"},
        {"STR# 129\n 1 \"a\"\nend\nSTR# 130\n 1 \"a\"\nend\n", ""},
        {"DLOG 133 0 0 10 10\nend\nDLOG 133 0 0 10 10\nend\n", "DLOG 133"},
    };
    for (const auto& c : cases) {
        std::vector<platform::ResourceBlock> blocks;
        std::string error;
        ASSERT_TRUE(platform::ParseResources(c.text, blocks, error)) << error;
        EXPECT_EQ(platform::DuplicateResource(blocks), c.duplicate) << c.text;
    }
    // The program's own: the calculator's title is its own, the untitled name stays.
    EXPECT_EQ(platform::ToUtf8(platform::GetIndString(129, 1)), "Calculation");
    EXPECT_EQ(platform::ToUtf8(platform::GetIndString(129, 83)), "Untitled");
    EXPECT_EQ(platform::ToUtf8(platform::GetIndString(129, 128)), "Export the triangles as a GDL file");
    EXPECT_EQ(platform::ToUtf8(platform::GetIndString(129, 151)), "Select points");
}
