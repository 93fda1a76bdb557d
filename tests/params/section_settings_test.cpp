/*
 * Checks the settings of the section sheet: scale, exaggeration, reference height, resolution and
 * the two switches. The function paramsezioni has two paths. With inizio set it loads the file, or
 * the defaults, without a dialog; otherwise it plays the queued script. Both paths leave their
 * results in globals such as scaladis[1] and RisolSez, and the tests compare these, the bytes of
 * the saved file and the recorded window redraws.
 */
#include "foundation/foundation_resources.h"
#include "params/params_resources.h"
#include "params/section_dialog_items.h"
#include "params/section_settings.h"

#include "../support/survey_fixture.h"
#include "settings_fixture.h"
#include "terrain/profiles.h"
#include "terrain/view_state.h"

namespace {

// The base SetUp has to run first, since it resets the state that the lines after it fill in.
// Sheet 1 is sheet 0 turned, and the section window starts closed.
class SectionSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        SectionSettingsDefaults();
        largfoglio[0] = 21;
        altfoglio[0] = 29.7;
        largfoglio[1] = 29.7;
        altfoglio[1] = 21;
        nowindow[kSectionWindow] = 1;
    }
    // Builds the expected file independently of the code under test: 2 bytes for the traces, four
    // doubles and 1 byte for the slopes, 35 bytes in all.
    static std::vector<unsigned char> FileOf(int traces, double scale, double exaggeration, double zref,
                                             double resolution, int slopes) {
        std::vector<unsigned char> b;
        PutI16(b, traces);
        PutF64(b, scale);
        PutF64(b, exaggeration);
        PutF64(b, zref);
        PutF64(b, resolution);
        b.push_back(uint8_t(slopes));
        return b;
    }
    static void StartUp() {
        // The flag is what selects the silent path. It goes back to 0 at once, because a later
        // call in the same test is meant to open the dialog.
        inizio = 1;
        paramsezioni();
        inizio = 0;
    }
};

TEST_F(SectionSettingsTest, DefaultsWithoutAFileAndTheSheetAtOneToOne) {
    // Values unlike the defaults, so that the checks below prove that the start-up wrote them.
    scaladis[1] = 5;
    RisolSez = 3;
    OKPendSez = 0;
    StartUp();
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(scaladis[1], 2000);
    EXPECT_EQ(ScalaSezAlt, 10);
    EXPECT_EQ(Zrifsez, 0);
    EXPECT_EQ(RisolSez, 0.2);
    EXPECT_EQ(oklineasez, 1);
    EXPECT_EQ(OKPendSez, 1);
    EXPECT_FALSE(platform::FileExists(PathOf("SezParC3")));
    // Paper distances at 1:1: 2834.6456 points per metre.
    const std::vector<int16_t> layout(grsez, grsez + 12);
    EXPECT_EQ(layout, (std::vector<int16_t>{57, 210, 3, 54, 105, 156, 269, 340, 411, 28, 43, 9}));
    // Screen points per metre of ground: Puntiml per metre of paper divided by the scale of 2000.
    EXPECT_DOUBLE_EQ(scalavid[1], Puntiml / 2000);
    // 0.297 m times 2834.6456 is 841.9, rounded to 842; likewise 0.21 m gives 595.3 and so 595.
    EXPECT_EQ(largpunti[1], 842);  // the plan's sheet turned: its height, 29.7 cm
    EXPECT_EQ(altpunti[1], 595);
    EXPECT_EQ(larggriglia[1], 842);
    EXPECT_EQ(altgriglia[1], 595);
    EXPECT_EQ(origtop[1], 0);
    EXPECT_EQ(origleft[1], 0);
}

// Saves, wipes the values in memory and starts up again, so the second half depends on the file
// alone.
TEST_F(SectionSettingsTest, SaveWritesTheLayoutAndARestartReadsItBack) {
    Script().Type(kSectionScale, "500");
    Script().Type(kSectionExaggeration, "5");
    Script().Type(kSectionReference, "100.5");
    Script().Type(kSectionResolution, "0.5");
    Script().Click(kSectionTraces);  // traces off
    Script().Click(kSectionRunningAreas);  // areas
    Script().Click(kSectionSave);   // Save
    paramsezioni();
    EXPECT_TRUE(AlertIds().empty());
    std::vector<std::string> names;
    // Listing the folder shows the exact spelling of the saved name and that no other file was
    // left beside it.
    for (auto& e : std::filesystem::directory_iterator(platform::ParameterFolder(false)))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"sezparC3"});
    EXPECT_EQ(ReadFile("sezparC3"), FileOf(0, 500, 5, 100.5, 0.5, 0));
    EXPECT_EQ(ReadFile("sezparC3").size(), 35u);
    EXPECT_EQ(OKPendSez, 0);
    EXPECT_EQ(oklineasez, 0);

    // Brings the scale back to 2000 and the switches to 1; finding 500 and 0 afterwards means that
    // they were read.
    SectionSettingsDefaults();
    StartUp();
    EXPECT_EQ(scaladis[1], 500);
    EXPECT_EQ(Zrifsez, 100.5);
    EXPECT_EQ(OKPendSez, 0);
    EXPECT_EQ(oklineasez, 0);

    // Slopes chosen, saved, and shown again after a restart.
    Script().Click(kSectionSlopes);
    Script().Click(kSectionSave);
    paramsezioni();
    // The opposite of what was saved, for the same reason.
    OKPendSez = 0;
    StartUp();
    EXPECT_EQ(OKPendSez, 1);
    Script().Click(kItemCancel);
    paramsezioni();
    EXPECT_EQ(LastDialog().Value(kSectionSlopes), 1);
    EXPECT_EQ(LastDialog().Value(kSectionRunningAreas), 0);
}

// A complete file with bad values is repaired field by field and without an alert, while a file
// that is too short is reported and not used.
TEST_F(SectionSettingsTest, DamagedValuesOfTheFileGetTheirDefaults) {
    // The NaN needs care in the loader: it is neither below a lower limit nor above an upper one,
    // so a test for "outside the range" alone would accept it.
    WriteFile("SEZPARC3", FileOf(5, 0, -3, std::nan(""), -1, 7));
    StartUp();
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_EQ(oklineasez, 1);
    EXPECT_EQ(scaladis[1], 2000);  // a zero scale would divide the sheet
    EXPECT_EQ(ScalaSezAlt, 10);
    EXPECT_EQ(Zrifsez, 0);
    EXPECT_EQ(RisolSez, 0.2);
    EXPECT_EQ(OKPendSez, 1);

    auto bytes = FileOf(1, 100, 2, 3, 4, 0);
    // One byte less than the full 35. The scale of 100 is readable in it and still must not be
    // taken over.
    bytes.pop_back();
    WriteFile("SEZPARC3", bytes);
    StartUp();
    // The alert also shows that the name in capitals was found, although saving spells it
    // sezparC3.
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(scaladis[1], 2000);
}

// One text typed into one field. The value stored is in metres for the lengths and is not looked
// at when the text is refused; alert is then the one expected.
struct TypedCase {
    const char* name;
    int16_t lengthType;
    int16_t item;
    const char* text;
    bool accepted;
    double stored;
    int16_t alert;
};

class SectionTyped : public SectionSettingsTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(SectionTyped, TypedValue) {
    const TypedCase& c = GetParam();
    // The unit has to be set before the dialog runs, as the text is converted with it.
    UnitaMCorrente.lunghezza = {FattoreLunghezza(c.lengthType), c.lengthType, 3};
    Script().Type(c.item, c.text);
    Script().Click(kItemOk);
    if (!c.accepted) Script().Click(kItemCancel);  // Cancel, enabled after the refusal
    // Finds the global that belongs to the item, so that one test body serves all four fields.
    double* setting = c.item == kSectionScale ? &scaladis[1] : c.item == kSectionExaggeration ? &ScalaSezAlt : c.item == kSectionReference ? &Zrifsez
                                                                                              : &RisolSez;
    // Taken before the dialog opens. A refused OK must leave all four values as they were, and
    // comparing their bytes shows even the smallest change.
    const double before[4] = {scaladis[1], ScalaSezAlt, Zrifsez, RisolSez};
    paramsezioni();
    EXPECT_TRUE(LastDialog().closed);
    if (c.accepted) {
        EXPECT_TRUE(AlertIds().empty());
        EXPECT_NEAR(*setting, c.stored, 1e-12);
    } else {
        EXPECT_EQ(AlertIds(), std::vector<int16_t>{c.alert});
        // The script layer logs a click that the dialog did not take. None for item 2 means that
        // Cancel was available after the refusal.
        EXPECT_TRUE(LastDialog().Logged("ignored click 2").empty());
        const double after[4] = {scaladis[1], ScalaSezAlt, Zrifsez, RisolSez};
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);  // the fields before it too
    }
}

// Length type 3 is metres, 6 feet and 2 centimetres: 1 foot is stored as 0.304806096 and 50
// centimetres as 0.5. Zero is refused for the scale and the exaggeration but accepted for the
// resolution.
INSTANTIATE_TEST_SUITE_P(
    Values, SectionTyped,
    ::testing::Values(TypedCase{"ScaleAtTheBottom", 3, kSectionScale, "0.1", true, 0.1, 0},
                      TypedCase{"ScaleTooSmall", 3, kSectionScale, "0.05", false, 0, kAlertNumberTooSmall},
                      TypedCase{"ZeroScale", 3, kSectionScale, "0", false, 0, kAlertNumberTooSmall},
                      TypedCase{"NegativeScale", 3, kSectionScale, "-100", false, 0, kAlertNumberTooSmall},
                      TypedCase{"ZeroExaggeration", 3, kSectionExaggeration, "0", false, 0, kAlertNumberTooSmall},
                      TypedCase{"ReferenceTooHigh", 3, kSectionReference, "5001", false, 0, kAlertNumberTooLarge},
                      TypedCase{"ZeroResolution", 3, kSectionResolution, "0", true, 0, 0},
                      TypedCase{"NegativeResolution", 3, kSectionResolution, "-0.1", false, 0, kAlertNumberTooSmall},
                      TypedCase{"ResolutionInFeet", 6, kSectionResolution, "1", true, 0.304806096, 0},
                      TypedCase{"ResolutionInCentimetres", 2, kSectionResolution, "50", true, 0.5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Lengths are set to 3 decimals and elevations to 1. The resolution is converted as a length, from
// 0.3048 metres to 1 foot, but shown as "1.0" and not "1.000". The scale keeps its own two
// decimals whatever the units say.
TEST_F(SectionSettingsTest, TheResolutionIsShownWithTheElevationDecimals) {
    UnitaMCorrente.lunghezza = {FattoreLunghezza(6), 6, 3};
    UnitaMCorrente.quota = {1, 3, 1};
    RisolSez = 0.304806096;
    Zrifsez = 12.34;
    Script().Click(kItemCancel);
    paramsezioni();
    EXPECT_EQ(LastDialog().Text(kSectionResolution), "1.0");
    EXPECT_EQ(LastDialog().Text(kSectionReference), "12.3");
    EXPECT_EQ(LastDialog().Text(kSectionScale), "2000.00");
}

// Applying writes the settings at once, so the later Cancel closes the dialog and has nothing to
// undo. It writes no file; that is left to the save button.
TEST_F(SectionSettingsTest, ApplyKeepsTheDialogOpenAndRedrawsEveryWindow) {
    Script().Type(kSectionScale, "250");
    Script().Click(kSectionApply);
    Script().Click(kItemCancel);
    paramsezioni();
    EXPECT_EQ(scaladis[1], 250);  // applied; Cancel does not take it back
    EXPECT_EQ(grsez[11], 9);      // the sheet back at 1:1 at its new scale
    EXPECT_EQ(LastDialog().Logged("hit 2").size(), 1u);
    // Only the plan window is open.
    EXPECT_EQ(ShellRecorder().invalidated, std::vector<int16_t>{kPlanWindow});
    EXPECT_FALSE(platform::FileExists(PathOf("SezParC3")));
}

// The edge runs along x = 0 from y = 0 to 10 and the section along y = 5 from x = -5. They meet at
// (0, 5), which is 5 from the start of the section.
TEST_F(SectionSettingsTest, LeavingRecomputesTheProfileWhenTheSectionWindowIsOpen) {
    survey_fixture::ResetAll(100);
    SettingsTest::SetUp();
    survey_fixture::AddPoint(0, 0, 1, 1);
    survey_fixture::AddPoint(0, 10, 1, 1);
    // The edge is entered by hand with no triangle on either side, which is enough for a profile
    // to cross it.
    Segm[numsegm++] = SegmentoT{1, 2, 0, 0};
    SezioneT& s = Puntosez[0];
    NumVerticiSez(s) = 2;
    s[1] = {-5, 5};
    s[2] = {5, 5};
    SezCorrente = 1;
    // PolSez points just past the last profile point, so setting it to the start of the table
    // means an empty profile.
    PolSez = PuntaPolSez;
    Script().Click(kItemCancel);  // Cancel, window closed: no profile
    paramsezioni();
    EXPECT_EQ(PolSez, PuntaPolSez);
    nowindow[kSectionWindow] = 0;
    // Drops the redraws of the first run, so that the check at the end concerns the second one.
    ShellRecorder().invalidated.clear();
    Script().Click(kItemCancel);
    paramsezioni();
    ASSERT_EQ(PolSez - PuntaPolSez, 1);
    EXPECT_FLOAT_EQ(PuntaPolSez[0].dist, 5);
    // The sheet is drawn again with the new profile.
    ASSERT_FALSE(ShellRecorder().invalidated.empty());
    EXPECT_EQ(ShellRecorder().invalidated.back(), kSectionWindow);
}

}  // namespace
