/*
 * Checks the column format for point coordinates: a layout, the kind of data in each of four
 * columns, and two options. The format lives in the globals TipoForm, DatoP, ImpSupCorrente and
 * EspDivid, which FormatoXYZ(1) loads from the file and FormatoXYZ(0) edits in a dialog. As the
 * dialog runs inside the call, its clicks and pop-up answers are queued beforehand. The results
 * are then read from the globals, the file, the alerts, the menu changes and the record of the
 * dialog.
 */
#include "params/params_resources.h"
#include "params/xyz_format.h"

#include "settings_fixture.h"

namespace {

class XyzFormatTest : public SettingsTest {
protected:
    // The globals outlast a test, so each one starts again from layout 11 and kinds 1, 2, 3, 6.
    void SetUp() override {
        SettingsTest::SetUp();
        XyzFormatDefaults();
    }
    // A complete file is seven 16-bit values: layout, the four kinds, merge, fixed.
    static std::vector<unsigned char> FileOf(std::initializer_list<int> values) {
        std::vector<unsigned char> b;
        for (int v : values) PutI16(b, v);
        return b;
    }
    static std::vector<int16_t> Kinds() { return {DatoP[0], DatoP[1], DatoP[2], DatoP[3]}; }
    // Searches the whole history of menu changes, so it tells that a change happened, not that it
    // was the last one.
    static bool Logged(const std::string& change) {
        const auto& m = ShellRecorder().menuChanges;
        return std::find(m.begin(), m.end(), change) != m.end();
    }
};

TEST_F(XyzFormatTest, NoFileGivesTheDefaults) {
    // Every setting is moved off its default first, so that the checks below prove a reset.
    TipoForm = 13;
    DatoP[3] = kColNome;
    ImpSupCorrente = EspDivid = 1;
    EXPECT_EQ(FormatoXYZ(1), 1);
    EXPECT_EQ(TipoForm, 11);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{1, 2, 3, 6}));
    EXPECT_EQ(ImpSupCorrente, 0);
    EXPECT_EQ(EspDivid, 0);
    EXPECT_TRUE(AlertIds().empty());
    // Both commands are enabled because the default format has columns in use.
    EXPECT_TRUE(Logged("42/2 on"));
    EXPECT_TRUE(Logged("41/1 on"));
}

TEST_F(XyzFormatTest, FileReadAtStartUp) {
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        // The expected results follow two rules. A bad layout or kind discards the whole record:
        // layout 12 also loses its valid kinds 4, 1, 2, 3 and both flags. A flag other than 1
        // merely counts as off, and the rest is kept.
        int16_t layout;
        std::vector<int16_t> kinds;
        uint8_t merge, fixed;
    } cases[] = {
        {"as stored", FileOf({13, 5, 1, 2, 3, 1, 1}), 13, {5, 1, 2, 3}, 1, 1},
        {"a flag of 2 is off", FileOf({11, 4, 1, 2, 3, 2, 0}), 11, {4, 1, 2, 3}, 0, 0},
        {"kind 0 kept", FileOf({11, 1, 2, 0, 6, 0, 1}), 11, {1, 2, 0, 6}, 0, 1},
        {"unknown layout: defaults", FileOf({12, 4, 1, 2, 3, 1, 1}), 11, {1, 2, 3, 6}, 0, 0},
        {"unknown kind: defaults", FileOf({13, 9, 1, 2, 3, 1, 1}), 11, {1, 2, 3, 6}, 0, 0},
        {"short file: defaults", FileOf({13, 4, 1}), 11, {1, 2, 3, 6}, 0, 0},
    };
    // The globals are not reset between cases, so the order matters: the unknown layout comes
    // after kinds 1, 2, 0, 6 with the fixed option on, and has to replace both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("formparc5", c.file);  // names are matched without regard to case
        platform::headless::Alerts().Reset();
        EXPECT_EQ(FormatoXYZ(1), 1);
        EXPECT_EQ(TipoForm, c.layout);
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(ImpSupCorrente, c.merge);
        EXPECT_EQ(EspDivid, c.fixed);
    }
}

TEST_F(XyzFormatTest, DialogSavesSevenFields) {
    // Layout 13, column 4 a name (pop-up item 4 of MENU 31), both options on.
    Script().Click(13);
    Script().popUpAnswers.push_back(4);
    // Items 7 to 10 are the kinds of columns 1 to 4; this click takes the answer queued above.
    Script().Click(10);
    Script().Click(20);
    Script().Click(21);
    // Item 16 stores the format in the file and also ends the dialog with 1. OK, item 1, only
    // applies it.
    Script().Click(16);
    EXPECT_EQ(FormatoXYZ(0), 1);
    EXPECT_EQ(TipoForm, 13);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(ImpSupCorrente, 1);
    EXPECT_EQ(EspDivid, 1);
    EXPECT_EQ(ReadFile("FormParC5"), FileOf({13, 1, 2, 3, 4, 1, 1}));
    // The layout buttons carry the layout's own number as item number, 11 or 13, and exactly one
    // of these is on.
    EXPECT_EQ(LastDialog().Value(13), 1);
    EXPECT_EQ(LastDialog().Value(11), 0);
    // The pop-up shows the kind chosen.
    ASSERT_FALSE(LastDialog().drawings.at(10).empty());
    EXPECT_EQ(LastDialog().drawings.at(10).back().text, "Point name");
}

TEST_F(XyzFormatTest, SameKindTwiceIsRefused) {
    // X, X, Z, none: refused with 3013; then Y in column 2.
    Script().popUpAnswers = {1, 2};
    Script().Click(8);
    // The refused OK leaves the dialog open, which is why the script can go on to correct column
    // 2.
    Script().Click(1);
    Script().Click(8);
    Script().Click(1);
    EXPECT_EQ(FormatoXYZ(0), 1);
    EXPECT_EQ(AlertIds(), (std::vector<int16_t>{kAlertColumnsRepeated}));
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{1, 2, 3, 6}));
    EXPECT_FALSE(platform::FileExists(PathOf("FormParC5")));
}

TEST_F(XyzFormatTest, CancelAfterAClashLeavesTheFormatAsItWas) {
    // The kinds clash and the merge box is ticked; Cancel stays enabled and
    // changes nothing.
    Script().popUpAnswers = {1};
    Script().Click(8);
    Script().Click(20);  // merge into the current model
    Script().Click(1);
    Script().Click(2);
    EXPECT_EQ(FormatoXYZ(0), 0);
    EXPECT_EQ(AlertIds(), (std::vector<int16_t>{kAlertColumnsRepeated}));
    EXPECT_TRUE(LastDialog().closed);
    // A click on a disabled item is logged as ignored; an empty list shows that Cancel really took
    // effect.
    EXPECT_TRUE(LastDialog().Logged("ignored click 2").empty());
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{1, 2, 3, 6}));
    EXPECT_EQ(ImpSupCorrente, 0);
}

TEST_F(XyzFormatTest, TwoAbsentColumnsAreAccepted) {
    Script().popUpAnswers = {6};
    // Column 3 becomes 6, the kind of an absent column, which column 4 already has. Only kinds in
    // use must be unique.
    Script().Click(9);
    Script().Click(1);
    EXPECT_EQ(FormatoXYZ(0), 1);
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{1, 2, 6, 6}));
}

TEST_F(XyzFormatTest, NoColumnInUseDisablesImportAndExport) {
    Script().popUpAnswers = {6, 6, 6};
    // Column 4 is absent by default, so three changes are enough to leave no column in use.
    Script().Click(7);
    Script().Click(8);
    Script().Click(9);
    Script().Key('\r');  // a plain Return key-down is OK
    EXPECT_EQ(FormatoXYZ(0), 1);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{6, 6, 6, 6}));
    EXPECT_TRUE(Logged("42/2 off"));
    EXPECT_TRUE(Logged("41/1 off"));
}

TEST_F(XyzFormatTest, DefaultsThenCancelKeepsTheFileAndReturnsZero) {
    WriteFile("FormParC5", FileOf({13, 4, 1, 2, 3, 1, 0}));
    FormatoXYZ(1);
    TipoForm = 11;  // changed since, e.g. by the merge's own format
    Script().popUpAnswers = {6};
    Script().Click(7);
    Script().Click(15);
    Script().Click(2);
    EXPECT_EQ(FormatoXYZ(0), 0);
    // The file's 13 comes back, not the 11 that was in memory when the dialog opened: Cancel
    // returns to the format loaded from the file.
    EXPECT_EQ(TipoForm, 13);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{4, 1, 2, 3}));
    EXPECT_EQ(ImpSupCorrente, 1);
    EXPECT_EQ(LastDialog().Value(13), 1);
    EXPECT_EQ(LastDialog().Value(11), 0);
}

}  // namespace
