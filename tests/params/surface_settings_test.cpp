/*
 * Checks the settings for surfaces and slope classes: limits, hatch spacings, angles, switches,
 * fill and colours. As in the section settings, inizio decides whether paramSuperfici loads the
 * file silently or plays the queued dialog. The tests compare the globals Pendtria, ColoreSup and
 * ColoreSupPend with the file's bytes. They also count how often the slope classes were computed
 * again, which depends on whether an edit field was typed in and not on how the dialog was closed.
 */
#include "foundation/foundation_resources.h"
#include "params/params_resources.h"
#include "params/surface_dialog_items.h"
#include "params/surface_settings.h"

#include "platform/resources.h"
#include "settings_fixture.h"
#include "terrain/terrain_resources.h"

namespace {

// The slope classes of the triangles were computed again (CalcPendenza shows
// its status text).
int Reclassified() {
    // Looks the text up in the resources instead of repeating it, so a change of wording does not
    // break the count.
    std::string text = platform::ToUtf8(platform::GetIndString(kStrTexts, kStrComputingSlopes));
    const auto& shown = ShellRecorder().statusTexts;
    return int(std::count(shown.begin(), shown.end(), text));
}

// Angles in Pendtria are kept in radians, so the tests convert them with radtoang, which follows
// gradcorrente.
class SurfaceSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The colours have a start-up step of their own because the settings' defaults leave them
        // alone.
        SurfaceColoursStartUp();
        SurfaceSettingsDefaults();
    }
    static void StartUp() {
        inizio = 1;
        paramSuperfici();
        inizio = 0;
    }
    static void PutColor(std::vector<unsigned char>& b, const RGBColor& c) {
        PutI16(b, c.red);
        PutI16(b, c.green);
        PutI16(b, c.blue);
    }
    // Writes the globals in the order of the file: four switches of 2 bytes (8), six classes of
    // three doubles (144), the fill (1), two surface colours of 6 bytes (12) and the class
    // colours. The offsets in the tests below rest on this layout.
    static std::vector<unsigned char> CurrentAsFile() {
        std::vector<unsigned char> b;
        for (uint8_t s : {OKPendenze, OKSpigPend, OKPendTratteggio, OKTestiPend}) PutI16(b, s);
        for (const auto& k : Pendtria) {
            PutF64(b, k.limite);
            PutF64(b, k.passo);
            PutF64(b, k.angolo);
        }
        b.push_back(RetiniPend);
        for (const auto& c : ColoreSup) PutColor(b, c);
        for (const auto& s : ColoreSupPend)
            for (const auto& c : s) PutColor(b, c);
        return b;
    }
    static bool SameColor(const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

// The default limits are 10 to 60 grads in steps of 10. The spacing shrinks as the slope grows,
// 0.3 divided by the class number, so class 3 gets 0.1.
TEST_F(SurfaceSettingsTest, DefaultsInGradsWithoutAFile) {
    gradcorrente = 0;
    OKPendenze = 0;
    // A colour that is no default, to show that a start without a file keeps the colours in force.
    ColoreSup[0] = {1, 2, 3};
    StartUp();
    EXPECT_TRUE(AlertIds().empty());
    // The start-up path does not compute the slope classes.
    EXPECT_EQ(Reclassified(), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(radtoang(double(Pendtria[i].limite)), 10.0 * (i + 1), 1e-9);
        EXPECT_NEAR(Pendtria[i].passo, 0.3 / (i + 1), 1e-15);
        EXPECT_NEAR(radtoang(double(Pendtria[i].angolo)), 50, 1e-9);
    }
    EXPECT_NEAR(Pendtria[0].limite, 9 * 3.14159265358979 / 180, 1e-12);  // 10 grads = 9 degrees
    EXPECT_EQ(RetiniPend, 0);
    EXPECT_EQ(OKPendenze, 1);
    EXPECT_TRUE(SameColor(ColoreSup[0], {1, 2, 3}));  // colours are not reset
}

TEST_F(SurfaceSettingsTest, SaveRoundTripsEveryByte) {
    gradcorrente = 1;
    Script().Type(kSurfaceFirstLimit, "12.5");
    Script().Type(kSurfaceFirstSpacing, "0.4");
    Script().Type(kSurfaceFirstAngle, "-45");
    Script().Click(kSurfaceColourFill);
    Script().Click(kSurfaceFirstSwitch + 1);
    // The picker takes its answers from this list, one for each time it opens, so the answer has
    // to be queued before the dialog runs.
    platform::headless::ColorPicker().answers = {RGBColor{100, 200, 300}};
    Script().Click(kSurfaceFirstSwatch + 2);  // surface 1, class 2
    Script().Click(kSurfaceSave);   // Save
    paramSuperfici();
    EXPECT_TRUE(AlertIds().empty());
    auto bytes = ReadFile("ParamSup5");
    EXPECT_EQ(bytes.size(), 249u);
    // The file is compared with the globals after the save, so a value that reached one but not
    // the other is noticed.
    EXPECT_EQ(bytes, CurrentAsFile());
    EXPECT_EQ(RetiniPend, 2);
    EXPECT_EQ(OKSpigPend, 0);
    EXPECT_NEAR(radtoang(double(Pendtria[0].limite)), 12.5, 1e-12);
    EXPECT_NEAR(Pendtria[0].passo, 0.4, 1e-15);
    EXPECT_TRUE(SameColor(ColoreSupPend[0][2], {100, 200, 300}));
    EXPECT_EQ(Reclassified(), 1);

    // Read back at start-up.
    SurfaceSettingsDefaults();
    SurfaceColoursStartUp();
    StartUp();
    EXPECT_EQ(CurrentAsFile(), bytes);

    // A file holding the colour fill opens the dialog with that button on.
    Script().Click(kItemCancel);
    paramSuperfici();
    EXPECT_EQ(LastDialog().Value(kSurfaceColourFill), 1);
    EXPECT_EQ(LastDialog().Value(kSurfacePatterns), 0);
}

// Bad values are replaced one at a time and the file still counts as readable.
TEST_F(SurfaceSettingsTest, DamagedFileValuesGetTheirDefaults) {
    gradcorrente = 1;
    StartUp();
    auto bytes = CurrentAsFile();
    // The first 8 bytes are the switches and the next 8 the limit of class 1, so its spacing
    // starts at 16. Clearing all 8 bytes makes it exactly 0.
    bytes[8 + 8] = 0;  // the spacing of class 1 becomes 0
    for (int i = 9; i < 16; ++i) bytes[8 + i] = 0;
    // Offset 152, right after the six classes, holds the fill.
    bytes[8 + 144] = 7;  // fill out of its group
    WriteFile("ParamSup5", bytes);
    // Neither the default nor the value in the file, so the 0 found below must have been set by
    // the load.
    RetiniPend = 1;
    StartUp();
    EXPECT_NEAR(Pendtria[0].passo, 0.3, 1e-15);
    EXPECT_EQ(RetiniPend, 0);
    Script().Click(kItemCancel);
    paramSuperfici();
    EXPECT_EQ(LastDialog().Value(kSurfacePatterns), 1);

}

// A file cut short: the surface colours are kept when they were read whole,
// the class colours only from a whole file; never a mix of old and new.
TEST_F(SurfaceSettingsTest, FileCutShortKeepsTheColoursReadWhole) {
    // Saves a whole file in memory and loads it cut at six lengths.
    StartUp();
    ColoreSup[0] = {11, 12, 13};
    ColoreSup[1] = {21, 22, 23};
    ColoreSupPend[1][3] = {31, 32, 33};
    const auto whole = CurrentAsFile();
    // 165 bytes, the end of the two surface colours.
    const size_t afterSup = 8 + 144 + 1 + 12;
    struct Case {
        size_t length;
        // The cuts fall just before the end, at 165 and 170, then at 164, 159 and 152. At 159 the
        // first surface colour is complete, yet neither is taken, since the two count as one unit.
        bool surfaceColours;
    } cases[] = {{whole.size() - 1, true}, {afterSup, true}, {afterSup + 5, true},
                 {afterSup - 1, false}, {afterSup - 6, false}, {8 + 144, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        WriteFile("ParamSup5", std::vector<unsigned char>(whole.begin(), whole.begin() + long(c.length)));
        // Marks the colours in memory, so the checks can tell a kept value from one that was read.
        ColoreSup[0] = ColoreSup[1] = {9, 9, 9};
        ColoreSupPend[1][3] = {8, 8, 8};
        // The alert list grows from case to case, so it is emptied to expect exactly one.
        platform::headless::Alerts().Reset();
        StartUp();
        EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertFileError});
        const RGBColor s0 = c.surfaceColours ? RGBColor{11, 12, 13} : RGBColor{9, 9, 9};
        const RGBColor s1 = c.surfaceColours ? RGBColor{21, 22, 23} : RGBColor{9, 9, 9};
        EXPECT_TRUE(SameColor(ColoreSup[0], s0));
        EXPECT_TRUE(SameColor(ColoreSup[1], s1));
        // Stays at the marker even when just the last byte of the file is missing.
        EXPECT_TRUE(SameColor(ColoreSupPend[1][3], {8, 8, 8}));
        // The fill and the switches go back to their defaults in all six cases, although their
        // bytes were readable.
        EXPECT_EQ(RetiniPend, 0);
        EXPECT_EQ(OKPendenze, 1);
    }
}

struct SurfaceCase {
    const char* name;
    int16_t item;
    const char* text;
    int16_t sheetType;  // length type of UnitaMCorrente
    bool accepted;
};

class SurfaceTyped : public SurfaceSettingsTest, public ::testing::WithParamInterface<SurfaceCase> {};

// After a refusal the script presses Defaults and then Cancel. That the classes stay unchanged
// shows that both the refused text and the defaults stay inside the dialog until it is confirmed.
TEST_P(SurfaceTyped, TypedValue) {
    const SurfaceCase& c = GetParam();
    gradcorrente = 1;
    SurfaceSettingsDefaults();
    UnitaMCorrente.lunghezza = {FattoreLunghezza(c.sheetType), c.sheetType, 2};
    UnitaMCorrente.fattoreFoglio = FattoreFoglio(c.sheetType);
    // Copied after the defaults were set, so it holds what the dialog starts from.
    ClassePendT before[6];
    std::copy(Pendtria, Pendtria + 6, before);
    Script().Type(c.item, c.text);
    Script().Click(kItemOk);
    if (!c.accepted) Script().Click(kSurfaceDefaults);  // Defaults, then Cancel
    if (!c.accepted) Script().Click(kItemCancel);
    paramSuperfici();
    EXPECT_EQ(AlertIds().empty(), c.accepted);
    // Typing in a field is enough to compute the classes again, so the count is 1 for accepted and
    // refused texts alike.
    EXPECT_EQ(Reclassified(), 1);
    if (!c.accepted) {
        EXPECT_EQ(std::memcmp(before, Pendtria, sizeof before), 0);
        EXPECT_EQ(LastDialog().Logged("select").size(), 1u);
    } else {
        EXPECT_NE(std::memcmp(before, Pendtria, sizeof before), 0);
    }
}

// Offset n from a first item means class n + 1, so the cases cover several rows. Limits must lie
// from 0 to 100, which refuses both -1 and 101, while the hatch angle may be negative down to
// -400.
INSTANTIATE_TEST_SUITE_P(Values, SurfaceTyped,
                         ::testing::Values(SurfaceCase{"LimitTop", kSurfaceFirstLimit + 5, "100", 3, true},
                                           SurfaceCase{"LimitTooLarge", kSurfaceFirstLimit, "101", 3, false},
                                           SurfaceCase{"LimitNegative", kSurfaceFirstLimit + 1, "-1", 3, false},
                                           SurfaceCase{"SpacingInInches", kSurfaceFirstSpacing + 2, "1", 6, true},
                                           SurfaceCase{"SpacingZero", kSurfaceFirstSpacing + 1, "0", 3, false},
                                           SurfaceCase{"SpacingTooLarge", kSurfaceFirstSpacing, "5.01", 3, false},
                                           SurfaceCase{"AngleBottom", kSurfaceFirstAngle, "-400", 3, true},
                                           SurfaceCase{"AngleBadCharacter", kSurfaceFirstAngle + 5, "4-5", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The spacing is measured on paper, so it uses the factor for the sheet and not the one for
// lengths: 2 inches are stored as 5.0801016 centimetres.
TEST_F(SurfaceSettingsTest, SpacingTypedInInchesIsKeptInCentimetres) {
    UnitaMCorrente.lunghezza = {FattoreLunghezza(5), 5, 2};
    UnitaMCorrente.fattoreFoglio = FattoreFoglio(5);
    Script().Type(kSurfaceFirstSpacing, "2");
    Script().Click(kItemOk);
    paramSuperfici();
    EXPECT_DOUBLE_EQ(double(Pendtria[0].passo), 2 * 2.5400508);
}

// One bad field stops OK and apply alike, with an alert each time. The texts stay in the dialog,
// so class 5, typed once before the first refusal, is stored by the last OK.
TEST_F(SurfaceSettingsTest, ABadClassTwoBlocksOk) {
    ClassePendT before[6];
    std::copy(Pendtria, Pendtria + 6, before);
    Script().Type(kSurfaceFirstLimit + 1, "200");  // class 2 limit
    Script().Type(kSurfaceFirstLimit + 4, "35");   // class 5, valid
    Script().Click(kItemOk);
    Script().Click(kSurfaceApply);       // apply: still refused
    Script().Type(kSurfaceFirstLimit + 1, "20");
    Script().Click(kItemOk);
    paramSuperfici();
    EXPECT_EQ(AlertIds(), (std::vector<int16_t>{kAlertNumberTooLarge, kAlertNumberTooLarge}));
    EXPECT_NEAR(radtoang(double(Pendtria[4].limite)), 35, 1e-9);
}

// An empty answer stands for a cancelled picker, so of the three clicks just the first changes a
// colour.
TEST_F(SurfaceSettingsTest, SurfaceColourSetsItsClassesAndCancelChangesNothing) {
    platform::headless::ColorPicker().answers = {RGBColor{1, 2, 3}, std::nullopt, std::nullopt};
    Script().Click(kSurfaceColour2);  // surface 2: chosen
    Script().Click(kSurfaceColour1);  // surface 1: cancelled
    Script().Click(kSurfaceFirstSwatch + 3);  // a class swatch of surface 2: cancelled
    Script().Click(kItemOk);
    // Set after queueing the script but before running it, so it is the colour the dialog starts
    // from. It proves that a cancelled choice for surface 1 leaves its classes alone.
    ColoreSupPend[0][3] = {7, 7, 7};
    paramSuperfici();
    // Choosing a colour for the surface copies it to all of its classes.
    for (const auto& c : ColoreSupPend[1]) EXPECT_TRUE(SameColor(c, {1, 2, 3}));
    EXPECT_TRUE(SameColor(ColoreSup[1], {1, 2, 3}));
    EXPECT_TRUE(SameColor(ColoreSupPend[0][3], {7, 7, 7}));
    EXPECT_TRUE(SameColor(ColoreSup[0], {10000, 25000, 55535}));
    const auto& picker = platform::headless::ColorPicker();
    EXPECT_EQ(picker.prompts[0], "Surfaces and slope classes: colour of surface 2");
    EXPECT_EQ(picker.prompts[1], "Colour of surface 1");
    EXPECT_EQ(Reclassified(), 0);  // no edit item touched
    // The swatches are painted with the working colours.
    const auto& d = LastDialog();
    ASSERT_EQ(d.drawings.at(51).size(), 2u);
    EXPECT_TRUE(SameColor(d.drawings.at(51)[0].color, {1, 2, 3}));
}

// Entry 0 has to follow class 1 when the dialog is confirmed, even if no colour was touched: it
// starts as 5 and ends as 6.
TEST_F(SurfaceSettingsTest, AfterOkClassColourZeroEqualsClassOne) {
    ColoreSupPend[0][0] = {5, 5, 5};
    ColoreSupPend[0][1] = {6, 6, 6};
    Script().Click(kItemOk);
    paramSuperfici();
    EXPECT_TRUE(SameColor(ColoreSupPend[0][0], {6, 6, 6}));
}

// The third limit stays at its default of 30 grads, so the new computation gives the same classes.
// The views are not called, because nothing was applied.
TEST_F(SurfaceSettingsTest, TypingThenCancelStillReclassifies) {
    Script().Type(kSurfaceFirstLimit + 2, "33");
    Script().Click(kItemCancel);
    paramSuperfici();
    EXPECT_EQ(Reclassified(), 1);
    EXPECT_NEAR(radtoang(double(Pendtria[2].limite)), 30, 1e-9);
    EXPECT_TRUE(ViewCalls().empty());
}

}  // namespace
