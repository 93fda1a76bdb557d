/*
 * Drives the free-text commands from scripted dialogs and checks the elements, beeps and menu
 * marks they leave behind. Typing and clicks are queued before the call that opens the dialog,
 * because that call runs the dialog to its end before it returns. New texts go to the end of
 * ArrElemGraf with IndElemGraf as the count, while edits and style changes follow the selection in
 * puntoSel. Without a selection the style menus change the current style in gTxStyle and gFontID
 * instead. These are globals, so the fixture resets the recorders and the table around each test.
 */
#include "views/free_texts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/drawing_glyphs.h"
#include "platform/files.h"
#include "platform/font_table.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_system.h"
#include "terrain/shell_services.h"
#include "tests/views/view_fixture.h"
#include "terrain/graphic_elements.h"
#include "views/selection.h"

namespace {

using namespace view_fixture;
using platform::headless::Dialogs;

// Byte 0 holds the length and the characters start at byte 1, so the string is built from an
// explicit count. The bytes are not converted: expected values with accents must be written in Mac
// Roman.
std::string TextOf(const ElemGrafT& e) {
    return std::string(reinterpret_cast<const char*>(e.testo.testo + 1), e.testo.testo[0]);
}

// Returns a reference to the live list, which SetUp empties, so a test sees the beeps since its
// own start.
std::vector<int16_t>& Beeps() { return platform::headless::System().beeps; }

class FreeTextTest : public ViewTest {
protected:
    // The table gets five slots, a number FullTableBeepsAndAddsNothing depends on. The font
    // numbering is saved before the three test families replace it, so that TearDown can put it
    // back for later tests.
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(AllocateGraphicElements(5));
        Dialogs().Reset();
        platform::headless::System().Reset();
        ShellRecorder().Reset();
        numbering_ = platform::FontNumbering();
        platform::SetFontNumbering({"Sans", "Serif", "Monospace"});
        ColorCorrente = 1;
    }
    void TearDown() override {
        ClearGraphicElements();
        platform::SetFontNumbering(numbering_);
        ViewTest::TearDown();
    }
    // A free text appended through the dialog, then selected.
    ElemGrafT& PlaceSelected(const std::string& text) {
        // In the text dialog, item 4 is the text field, 1 accepts, 2 cancels and 5 restores the
        // starting text.
        Dialogs().Type(4, text);
        Dialogs().Click(1);
        // A first argument of 0 adds a text at the given position; 1 edits the selected text, if
        // there is one.
        PoniTesti(0, 3.5, 7.25);
        puntoSel.selected = 1;
        puntoSel.kind = 3;
        // The selection counts elements from 1 and the array from 0, hence the index minus one in
        // the return below.
        puntoSel.index = IndElemGraf;
        return *ArrElemGraf[IndElemGraf - 1];
    }
    // Looks only in the dialog shown last, so at least one must have been shown since the last
    // Reset.
    bool Logged(const std::string& entry) const {
        const auto log = Dialogs().shown.back().log;
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    std::vector<std::string> numbering_;
};

TEST_F(FreeTextTest, NewTextTakesTheCurrentStyleAndColour) {
    gTxStyle.face = platform::kBold;
    gTxStyle.size = 14;
    gFontID = platform::kFirstFamilyNumber + 1;
    ColorCorrente = 3;
    Dialogs().Type(4, "Well 3");
    Dialogs().Click(1);
    PoniTesti(0, 3.5, 7.25);
    ASSERT_EQ(Dialogs().shown.size(), 1u);
    EXPECT_EQ(Dialogs().shown[0].id, 131);
    EXPECT_EQ(Dialogs().shown[0].params[0], "Text to place on the plan:");
    ASSERT_EQ(IndElemGraf, 1);
    const ElemGrafT& e = *ArrElemGraf[0];
    EXPECT_EQ(e.tipo, kElemTesto);
    EXPECT_EQ(TextOf(e), "Well 3");
    // Unary plus hands the macro a plain value instead of a reference to the field. Both 3.5 and
    // 7.25 are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(+e.testo.x, 3.5);
    EXPECT_EQ(+e.testo.y, 7.25);
    EXPECT_EQ(e.testo.stile, platform::kBold);
    EXPECT_EQ(e.testo.size, 14);
    EXPECT_EQ(e.testo.altezza, 14);
    EXPECT_EQ(e.testo.font, platform::kFirstFamilyNumber + 1);
    EXPECT_EQ(e.testo.colore, 3);
    platform::TextState at{e.testo.font, 14, platform::kBold, platform::kSrcOr};
    // The width must equal a fresh measurement in the stored font, size and face; 6 is the length
    // of "Well 3", and the measured characters start after the length byte.
    EXPECT_EQ(e.testo.larghezza, platform::TextWidth(at, e.testo.testo + 1, 6));
    EXPECT_NE(std::find(ShellRecorder().invalidated.begin(), ShellRecorder().invalidated.end(),
                        kPlanWindow), ShellRecorder().invalidated.end());
}

TEST_F(FreeTextTest, FortyCharactersAreTakenFortyOneRefused) {
    const std::string forty(40, 'a');
    // Both attempts are queued for one PoniTesti call: the 41 characters are refused and the
    // dialog stays open, then the 40 are accepted.
    Dialogs().Type(4, forty + "b");
    Dialogs().Click(1);
    Dialogs().Type(4, forty);
    Dialogs().Click(1);
    PoniTesti(0, 0, 0);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
    // The refusal selects from position 40 onwards, which is the part that does not fit.
    EXPECT_TRUE(Logged("select 4 40 100"));
    ASSERT_EQ(IndElemGraf, 1);
    EXPECT_EQ(TextOf(*ArrElemGraf[0]), forty);
}

TEST_F(FreeTextTest, AccentsCountAsOneCharacterAndMissingOnesBecomeQuestionMarks) {
    // In UTF-8 this is 41 bytes but 40 characters, so it passes only if the limit is applied after
    // conversion to one byte per character.
    Dialogs().Type(4, std::string(39, 'a') + "ä");
    Dialogs().Click(1);
    PoniTesti(0, 0, 0);
    ASSERT_EQ(IndElemGraf, 1);
    EXPECT_EQ(ArrElemGraf[0]->testo.testo[0], 40);
    EXPECT_EQ(ArrElemGraf[0]->testo.testo[40], 0x8A);  // ä in Mac Roman
    Dialogs().Type(4, "€ → ok");
    Dialogs().Click(1);
    PoniTesti(0, 0, 0);
    EXPECT_EQ(TextOf(*ArrElemGraf[1]), "\xDB ? ok");  // € is in Mac Roman, → is not
}

// Cancel must leave the table empty. In the second half the script types over the text, reverts
// and then accepts, so accepting stores the original text again.
TEST_F(FreeTextTest, CancelAddsNothingRevertRestoresTheText) {
    Dialogs().Click(2);
    PoniTesti(0, 0, 0);
    EXPECT_EQ(IndElemGraf, 0);

    ElemGrafT& e = PlaceSelected("Old name");
    Dialogs().Reset();
    Dialogs().Type(4, "Typed over");
    Dialogs().Click(5);
    Dialogs().Click(1);
    PoniTesti(1, 0, 0);
    EXPECT_EQ(Dialogs().shown[0].params[0], "Change the text:");
    EXPECT_EQ(Dialogs().shown[0].Text(4), "Old name");
    EXPECT_EQ(IndElemGraf, 1);
    EXPECT_EQ(TextOf(e), "Old name");
}

TEST_F(FreeTextTest, EditingTheSelectedTextMeasuresItAgain) {
    ElemGrafT& e = PlaceSelected("ab");
    // Copied before the edit, because e refers to the table slot that PoniTesti changes in place.
    const int16_t before = e.testo.larghezza;
    Dialogs().Reset();
    EXPECT_EQ(Dialogs().shown.size(), 0u);
    Dialogs().Type(4, "a much longer text");
    Dialogs().Click(1);
    PoniTesti(1, 0, 0);
    EXPECT_EQ(Dialogs().shown[0].Text(4), "a much longer text");
    EXPECT_EQ(IndElemGraf, 1);
    EXPECT_EQ(TextOf(e), "a much longer text");
    EXPECT_GT(e.testo.larghezza, before);
    EXPECT_EQ(+e.testo.x, 3.5);  // stays in place
}

// Element 1 is a selected picture, so the edit request has no text to work on and appends element
// 2. CambiaTesti is then aimed at the picture directly and beeps; the single beep in the list also
// shows that the fallback to a new text was silent.
TEST_F(FreeTextTest, EditOnAPictureOrWithNothingSelectedMakesANewText) {
    ArrElemGraf[0]->tipo = kElemPict;
    IndElemGraf = 1;
    puntoSel.selected = 1;
    puntoSel.kind = 3;
    puntoSel.index = 1;
    Dialogs().Type(4, "new");
    Dialogs().Click(1);
    PoniTesti(1, 2, 2);
    ASSERT_EQ(IndElemGraf, 2);
    EXPECT_TRUE(Logged("select 4 0 0"));  // started empty
    EXPECT_EQ(TextOf(*ArrElemGraf[1]), "new");
    unsigned char bytes[41] = {1, 'x'};
    CambiaTesti(bytes, 1);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
}

TEST_F(FreeTextTest, TextCommandTogglesPlacementOrEditsTheSelectedText) {
    // With no text selected, each call flips the placement mode between 0 and 1 and moves the
    // check mark of item 7 in menu 4 with it. Once a text is selected, the same command opens the
    // edit dialog and leaves the mode at 0.
    OperazCorrGraf = 0;
    TextCommand();
    EXPECT_EQ(OperazCorrGraf, 1);
    TextCommand();
    EXPECT_EQ(OperazCorrGraf, 0);
    const auto& changes = ShellRecorder().menuChanges;
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[changes.size() - 2], "4/7 check");
    EXPECT_EQ(changes.back(), "4/7 uncheck");
    ElemGrafT& e = PlaceSelected("t");
    Dialogs().Reset();
    Dialogs().Type(4, "u");
    Dialogs().Click(1);
    TextCommand();
    EXPECT_EQ(OperazCorrGraf, 0);
    EXPECT_EQ(TextOf(e), "u");
}

TEST_F(FreeTextTest, PlacementClickOpensTheDialogAtSheetCentimetres) {
    // A sheet origin other than zero shows that the click is stored relative to the sheet.
    xfoglio[0] = 100;
    yfoglio[0] = 40;
    OperazCorrGraf = 1;
    Dialogs().Type(4, "here");
    Dialogs().Click(1);
    eventpoint = Point{200, 150};
    CercaSelezione(kPlanWindow, platform::EventRecord{platform::mouseDown, 0, 10, {}, 0});
    ASSERT_EQ(IndElemGraf, 1);
    const puntotBase P = PlanPosition(eventpoint);
    // The expected value is rounded through float, as the stored coordinate is, so that exact
    // equality can hold.
    EXPECT_EQ(+ArrElemGraf[0]->testo.x, double(float((P.x - 100) * CentoDivScalaDis)));
    EXPECT_EQ(+ArrElemGraf[0]->testo.y, double(float((P.y - 40) * CentoDivScalaDis)));
    EXPECT_EQ(OperazCorrGraf, 1);  // the mode stays for the next text
}

// The style menus without a selection: (menu, item) -> face, size, marks.
TEST_F(FreeTextTest, StyleMenusSetTheCurrentStyleWithCheckMarks) {
    SetUpTextMenus();
    EXPECT_EQ(gTxStyle.face, 0);
    EXPECT_EQ(gTxStyle.size, 9);
    const int16_t first = platform::FontNumberOf(FontMenuFamilies()[0]);
    EXPECT_EQ(gFontID, first);
    ShellRecorder().Reset();
    // The cases run in order and each starts from the state the previous one left. Item 3 toggles
    // bold (1) and item 6 toggles 8, so the face goes 0, 1, 9, 8, and item 1 clears it to 0. A
    // style choice rewrites all six marks, while a size choice only unchecks the old item and
    // checks the new one.
    struct Case {
        int16_t menu, item;
        uint8_t face;
        int16_t size;
        std::vector<std::string> marks;
    } cases[] = {
        {kStyleMenu, 3, 1, 9, {"102/1 uncheck", "102/3 check", "102/4 uncheck", "102/5 uncheck", "102/6 uncheck", "102/7 uncheck"}},
        {kStyleMenu, 6, 9, 9, {"102/1 uncheck", "102/3 check", "102/4 uncheck", "102/5 uncheck", "102/6 check", "102/7 uncheck"}},
        {kStyleMenu, 3, 8, 9, {"102/1 uncheck", "102/3 uncheck", "102/4 uncheck", "102/5 uncheck", "102/6 check", "102/7 uncheck"}},
        {kStyleMenu, 1, 0, 9, {"102/1 check", "102/3 uncheck", "102/4 uncheck", "102/5 uncheck", "102/6 uncheck", "102/7 uncheck"}},
        {kStyleMenu, 2, 0, 9, {"102/1 check", "102/3 uncheck", "102/4 uncheck", "102/5 uncheck", "102/6 uncheck", "102/7 uncheck"}},
        {kSizeMenu, 7, 0, 24, {"101/2 uncheck", "101/7 check"}},
        {kSizeMenu, 1, 0, 7, {"101/7 uncheck", "101/1 check"}},
        {kSizeMenu, 8, 0, 7, {"101/1 uncheck", "101/8 check"}},  // the separator: no size, the mark moves
    };
    for (const Case& c : cases) {
        ShellRecorder().menuChanges.clear();
        if (c.menu == kStyleMenu) CheckStile(c.item); else CheckDimFMac(c.item);
        EXPECT_EQ(gTxStyle.face, c.face) << c.menu << "/" << c.item;
        EXPECT_EQ(gTxStyle.size, c.size) << c.menu << "/" << c.item;
        EXPECT_EQ(ShellRecorder().menuChanges, c.marks) << c.menu << "/" << c.item;
    }
    ShellRecorder().menuChanges.clear();
    // Menu items count from 1, so item 3 is family 2 of the list. An item beyond the list must
    // leave the remembered item alone.
    CheckFontMac(3);
    EXPECT_EQ(gFontID, platform::FontNumberOf(FontMenuFamilies()[2]));
    EXPECT_EQ(TheOldFontIt, 3);
    EXPECT_EQ(ShellRecorder().menuChanges, (std::vector<std::string>{"100/1 uncheck", "100/3 check"}));
    CheckFontMac(99);  // no such item
    EXPECT_EQ(TheOldFontIt, 3);
}

TEST_F(FreeTextTest, OtherSizeAsksAndCancelKeepsSizeAndMark) {
    SetUpTextMenus();
    ShellRecorder().Reset();
    // Cancelling must leave three things in step: the size, gFontSize and the remembered menu
    // item, which is 2 for size 9.
    Dialogs().Click(2);
    CheckDimFMac(kOtherSizeItem);
    EXPECT_EQ(Dialogs().shown[0].id, 2029);
    EXPECT_EQ(Dialogs().shown[0].params[0], "100");
    EXPECT_EQ(Dialogs().shown[0].Text(4), "9");
    EXPECT_EQ(gTxStyle.size, 9);
    EXPECT_EQ(gFontSize, 9);
    EXPECT_EQ(TheOldDimFIt, 2);
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());
    Dialogs().Reset();
    // The limit passed to the dialog is 100, so 101 is refused and the same dialog goes on to take
    // 36.
    Dialogs().Type(4, "101");
    Dialogs().Click(1);
    Dialogs().Type(4, "36");
    Dialogs().Click(1);
    CheckDimFMac(kOtherSizeItem);
    EXPECT_EQ(gTxStyle.size, 36);
    EXPECT_EQ(TheOldDimFIt, kOtherSizeItem);
    EXPECT_EQ(ShellRecorder().menuChanges, (std::vector<std::string>{"101/2 uncheck", "101/9 check"}));
}

// With a text selected the menus act on that element alone: its width is measured again, while the
// current style and the check marks stay as they were.
TEST_F(FreeTextTest, StyleMenusChangeTheSelectedTextAndKeepTheirMarks) {
    SetUpTextMenus();
    ElemGrafT& e = PlaceSelected("Bench mark");
    const int16_t plainWidth = e.testo.larghezza;
    ShellRecorder().Reset();
    CheckStile(3);
    EXPECT_EQ(e.testo.stile, platform::kBold);
    EXPECT_GT(e.testo.larghezza, plainWidth);
    CheckStile(3);  // bold twice: plain again
    EXPECT_EQ(e.testo.stile, 0);
    EXPECT_EQ(e.testo.larghezza, plainWidth);
    CheckDimFMac(7);
    EXPECT_EQ(e.testo.size, 24);
    EXPECT_EQ(e.testo.altezza, 24);
    // Clears the dialog left by PlaceSelected, so that shown[0] is the size dialog.
    Dialogs().Reset();
    Dialogs().Click(2);
    CheckDimFMac(kOtherSizeItem);
    EXPECT_EQ(Dialogs().shown[0].Text(4), "24");  // the text's own size
    EXPECT_EQ(e.testo.size, 24);
    CheckFontMac(2);
    EXPECT_EQ(e.testo.font, platform::FontNumberOf(FontMenuFamilies()[1]));
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());
    EXPECT_EQ(gTxStyle.face, 0);
    EXPECT_EQ(gTxStyle.size, 9);
    EXPECT_TRUE(Beeps().empty());
}

TEST_F(FreeTextTest, StyleMenusBeepOnASelectedPicture) {
    SetUpTextMenus();
    ElemGrafT& p = *ArrElemGraf[0];
    p.tipo = kElemPict;
    IndElemGraf = 1;
    puntoSel.selected = 1;
    puntoSel.kind = 3;
    puntoSel.index = 1;
    const ElemGrafT before = p;
    // Each of the four calls beeps once, and the "other size" item does so without opening its
    // dialog.
    CheckStile(3);
    CheckDimFMac(4);
    CheckDimFMac(kOtherSizeItem);
    CheckFontMac(1);
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{30, 30, 30, 30}));
    EXPECT_TRUE(Dialogs().shown.empty());
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
}

TEST_F(FreeTextTest, FullTableBeepsAndAddsNothing) {
    // Five texts fill the table without a beep, so the limit is not reached early; the sixth is
    // refused.
    for (int i = 0; i < 5; ++i) {
        Dialogs().Type(4, "t");
        Dialogs().Click(1);
        PoniTesti(0, 0, 0);
    }
    EXPECT_EQ(IndElemGraf, 5);
    EXPECT_TRUE(Beeps().empty());
    Dialogs().Type(4, "one more");
    Dialogs().Click(1);
    PoniTesti(0, 0, 0);
    EXPECT_EQ(IndElemGraf, 5);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
}

}  // namespace

namespace {

// Kept outside the test so that the list can change between calls while the installed function
// stays the same.
std::vector<std::string> gFakeFamilies;
std::vector<std::string> FakeFamilies() { return gFakeFamilies; }

TEST_F(FreeTextTest, FontNumbersAreKeptWithTheSettings) {
    const std::string folder = platform::MakePrivateTempFolder();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string oldValue = old ? old : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    platform::ParameterFolder(true);
    platform::SetInstalledFontsService(FakeFamilies);
    gFakeFamilies = {"Default Sans", "Alpha", "Beta"};
    SetUpTextMenus();
    const int16_t beta = platform::FontNumberOf("Beta");
    EXPECT_EQ(gFontID, platform::FontNumberOf("Default Sans"));
    EXPECT_EQ(platform::GetMenuItemText(kFontMenu, 3), PStr255("Beta"));
    gFakeFamilies = {"Default Sans", "Aardvark", "Beta"};  // Alpha removed, Aardvark new
    SetUpTextMenus();
    EXPECT_EQ(platform::FontNumberOf("Beta"), beta);
    // The first three families hold offsets 0 to 2. Alpha's number is not given out again after
    // its removal, so Aardvark gets offset 3 although it stands second in the menu.
    EXPECT_EQ(platform::FontNumberOf("Aardvark"), platform::kFirstFamilyNumber + 3);
    EXPECT_EQ(FontMenuFamilies(), gFakeFamilies);
    // Three items, not six: the second setup replaces the menu's contents.
    EXPECT_EQ(platform::CountMenuItems(kFontMenu), 3);
    platform::SetInstalledFontsService(nullptr);
    oldValue.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
    // Called again after the variable is restored, just as it was after the change; the folder is
    // deleted last.
    platform::ParameterFolder(false);
    platform::RemoveFolder(folder);
}

}  // namespace
