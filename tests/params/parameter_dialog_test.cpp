/*
 * These tests cover what the parameter families share: loading at start-up, saving, the file
 * alerts, the event filter for movable dialogs and the helpers for radio buttons, check boxes and
 * pop-ups. A family called with inizio set reads its file or falls back to defaults without a
 * dialog; called with inizio at 0 it runs its dialog on the queued script. The helpers work on the
 * open dialog in thedialog, so a dialog must be opened before they are called.
 */
#include "foundation/foundation_resources.h"
#include "params/general_dialog_items.h"
#include "params/parameter_dialog.h"

#include <sys/xattr.h>

#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/memory_settings.h"
#include "params/params_resources.h"
#include "params/surface_settings.h"
#include "settings_fixture.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"

namespace {

class ParameterDialogTest : public SettingsTest {
protected:
    // Loads the five families in a fixed order, which the expected list of status texts relies on.
    // OpzioniUnita receives the start-up flag as an argument as well, so inizio may be cleared
    // only after it.
    static void AllFamiliesAtStartUp() {
        inizio = 1;
        ParamMemoria();
        paramgen();
        paramgraf();
        paramSuperfici();
        OpzioniUnita(inizio);
        inizio = 0;
    }
};

TEST_F(ParameterDialogTest, NoFilesAtAllGiveDefaultsWithoutAlerts) {
    AllFamiliesAtStartUp();
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_TRUE(Script().shown.empty());
    // Loading must not create the parameter folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(platform::ParameterFolder(false)));
    EXPECT_EQ(Equidist, 10);
    EXPECT_EQ(scaladis[0], 2000);
    EXPECT_EQ(MaxPunti, 500000);
    // Each family with a status text showed it and put the old one back.
    EXPECT_EQ(ShellRecorder().statusTexts,
              (std::vector<std::string>{"General settings", "", "Drawing and sheet settings", "",
                                        "Surfaces and slope classes: colour of surface 2", "", "Measuring units", ""}));
}

// The families' files, one byte short each: one end-of-file alert, then the
// defaults.
TEST_F(ParameterDialogTest, AFileOneByteShortGivesOneAlertEach) {
    // The numbers are the full file sizes; the loop writes one byte less. GMEM, for instance,
    // holds three four-byte values, so 11 of its 12 bytes are written.
    const std::pair<const char*, size_t> kFiles[] = {
        {"GeneParC5", 39}, {"ParamIso5", 74}, {"ParamSup5", 249}, {"UnitParC", 56}, {"GMEM", 12}};
    for (const auto& [name, size] : kFiles) {
        SCOPED_TRACE(name);
        // Each pass needs a fresh fixture: a short file or an alert left from the previous family
        // would break the count of one alert.
        SetUp();
        // Filled with 0x01 and not with zero, so that a value kept from the partial read cannot
        // pass for a default such as RetiniPend at 0.
        WriteFile(name, std::vector<unsigned char>(size - 1, 0x01));
        AllFamiliesAtStartUp();
        ASSERT_EQ(AlertIds(), std::vector<int16_t>{kAlertFileError});
        EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "-39 End of document: the document is damaged or incomplete");
        EXPECT_EQ(Equidist, 10);
        EXPECT_EQ(scaladis[0], 2000);
        EXPECT_EQ(RetiniPend, 0);
        EXPECT_EQ(double(UnitaMCorrente.lunghezza.fattore), 1);
        EXPECT_EQ(MaxPunti, 500000);
        EXPECT_EQ(ReadFile(name).size(), size - 1);  // nothing written
    }
}

TEST_F(ParameterDialogTest, SaveCreatesTheFileWithTypeAndCreatorReusingAnyLetterCase) {
    Script().Click(4);
    paramgen();
    std::string path = PathOf("GeneparC5");
    ASSERT_TRUE(platform::FileExists(path));
    char buf[8] = {};
    // Type and creator are checked only where the file system supports user attributes; elsewhere
    // getxattr returns -1 and the block is skipped.
    if (::getxattr(path.c_str(), "user.kelvoc.type", buf, sizeof buf) > 0) {
        EXPECT_EQ(platform::GetFileType(path), "KECP");
        ::getxattr(path.c_str(), "user.kelvoc.creator", buf, sizeof buf);
        // The attribute is four bytes without a terminator, hence the explicit length.
        EXPECT_EQ(std::string(buf, 4), "KELC");
    }
    // With the name in capitals, the next save must find this file and overwrite it. A
    // case-sensitive lookup would leave two files in the folder.
    std::filesystem::rename(path, PathOf("GENEPARC5"));
    Script().Type(21, "5");
    Script().Click(4);
    paramgen();
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(platform::ParameterFolder(false)))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"GENEPARC5"});
    // Any value other than the saved 5 will do: it shows that the reload really reads the renamed
    // file.
    Equidist = 1;
    inizio = 1;
    paramgen();
    inizio = 0;
    EXPECT_EQ(Equidist, 5);
}

TEST_F(ParameterDialogTest, FilterRedrawsTheWindowsBehind) {
    auto d = platform::GetNewDialog(kDialogMemory);
    platform::EventRecord e;
    int16_t item = -1;
    e.what = platform::keyDown;
    e.message = 3;
    // Character 3 is the Enter key. The filter handles it itself and reports item 1, while an
    // ordinary letter or a mouse click returns false and is left to the dialog.
    EXPECT_TRUE(MyMovableFilter(*d, e, item));
    EXPECT_EQ(item, 1);
    e.message = 'a';
    EXPECT_FALSE(MyMovableFilter(*d, e, item));
    e.what = platform::mouseDown;
    EXPECT_FALSE(MyMovableFilter(*d, e, item));

    e.what = platform::updateEvt;
    e.message = kPlanWindow;
    EXPECT_TRUE(MyMovableFilter(*d, e, item));
    // The update is handled, but item 0 means no item was hit, so the dialog stays open.
    EXPECT_EQ(item, 0);
    EXPECT_EQ(ShellRecorder().statusDraws, 1);
    e.message = k3DWindow;
    MyMovableFilter(*d, e, item);
    // The record accumulates: the first two calls come from the plan window, the last two from the
    // 3D window.
    EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"aggtesti", "drawdisplay 1", "aggtesti",
                                                     "UpdateVistaQD3D"}));
    // Any other window (the calculator): its display text as parameter text 0.
    RisCalc.etichetta[0] = 3;
    // etichetta is a length-prefixed string: byte 0 holds the 3 and the characters follow without
    // a terminator.
    std::memcpy(RisCalc.etichetta + 1, "1+2", 3);
    e.message = 0;
    MyMovableFilter(*d, e, item);
    EXPECT_EQ(platform::ToUtf8(platform::CurrentParamText()[0]), "1+2");
    // The label and the parameter texts are global, so they are emptied for the tests that follow.
    RisCalc.etichetta[0] = 0;
    platform::ParamText("", "", "", "");
}

// Closes its dialog when the test ends, however it ends.
struct Probe : Tparametri {
    using Tparametri::OpenDialog;
    ~Probe() { CloseDialog(); }  // before the dialog service goes away at exit
};

TEST_F(ParameterDialogTest, RadioButtonsCheckBoxesAndPopUps) {
    Probe p;
    p.poni(kItemOk, kItemCancel, kGeneralSave, kGeneralDefaults, kDialogGeneral);
    EXPECT_EQ(p.saveItem, 4);
    EXPECT_EQ(p.defaultsItem, 3);
    ASSERT_TRUE(p.OpenDialog());
    // group holds the item number of the lit button. RadioBoxItem turns that one off, lights the
    // hit item and stores its number, here 5 to 7.
    int16_t group = 5;
    thedialog->SetValue(5, 1);
    p.itemHit = 7;
    p.RadioBoxItem(group);
    EXPECT_EQ(group, 7);
    EXPECT_EQ(thedialog->GetValue(5), 0);
    EXPECT_EQ(thedialog->GetValue(7), 1);
    // The free function takes the hit item from the global noitem, not from p.itemHit.
    noitem = 6;
    RadioBoxItem(group);
    EXPECT_EQ(group, 6);
    EXPECT_EQ(thedialog->GetValue(7), 0);
    // An odd starting value: 2 must become 1 and then 0. Computing 1 - value would give -1, and a
    // logical not would give 0 at once.
    thedialog->SetValue(29, 2);
    p.itemHit = 29;
    p.CambiaCheck(0);
    EXPECT_EQ(thedialog->GetValue(29), 1);
    p.CambiaCheck(0);
    EXPECT_EQ(thedialog->GetValue(29), 0);

    int16_t choice = 3;
    // The first answer, 0, means that nothing was chosen and must leave choice at 3; the second
    // picks entry 6.
    Script().popUpAnswers = {0, 6};
    PopUp(21, 33, 1, choice);
    EXPECT_EQ(choice, 3);
    PopUp(21, 33, 1, choice);
    EXPECT_EQ(choice, 6);
    const auto& ops = Script().shown.back().drawings.at(21);
    // Must stop the test on a mismatch, since ops[4] is read next.
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[4].text, "foot");
    EXPECT_EQ(ops[4].from.h, thedialog->ItemRect(21).left + 15);
    EXPECT_EQ(ops[4].from.v, thedialog->ItemRect(21).bottom - 3);
    PopUp2(21, 17, 2, choice);  // menu 103 of the colour dialog: not among these resources
    EXPECT_EQ(choice, 6);
}

}  // namespace

namespace {

TEST_F(ParameterDialogTest, AFileThatCannotBeCreatedGivesTheFileAlert) {
    std::string folder = platform::ParameterFolder(false);
    // The parent must exist first, because ofstream creates no directories.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    { std::ofstream blocker(folder); }  // a file where the folder should be
    Script().Click(4);
    paramgen();
    EXPECT_EQ(AlertIds().size(), 1u);
    // A failed save still closes the dialog.
    EXPECT_TRUE(LastDialog().closed);
    // Left in place, the blocking file would keep later saves from creating the folder.
    std::filesystem::remove(folder);
    EXPECT_FALSE(platform::FileExists(PathOf("GeneparC5")));
}

}  // namespace
