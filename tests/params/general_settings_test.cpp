/*
 * Checks the general settings dialog and its parameter file: contour interval, neighbourhood,
 * reference elevation, major contour spacing, smoothing, angle unit and orientation. paramgen has
 * two ways of working: StartUp makes it load the file without showing a dialog, and a plain call
 * plays the input queued beforehand in Script. The settings are globals in metres that the dialog
 * converts to and from the current units. A typed value must pass its range check before it
 * reaches a setting. The angle unit and orientation follow a rule of their own, being taken over
 * only on OK, even after the file has been reloaded.
 */
#include "foundation/foundation_resources.h"
#include "params/general_dialog_items.h"
#include "params/general_settings.h"

#include "params/params_resources.h"
#include "settings_fixture.h"

namespace {

class GeneralSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        GeneralSettingsDefaults();
    }
    // Lays out the file field by field: 2 + 2 + 8 + 8 + 8 + 2 + 1 + 8 = 39 bytes. Angle unit and
    // orientation are stored as codes: the tests pair 6 and 7 with gradcorrente 1 and 2, and 8 and
    // 9 with orientcorrente 0 and 1. precise is a single byte, so the last double starts at an odd
    // offset.
    static std::vector<unsigned char> FileOf(int angle, int orient, double interval, double neigh,
                                             double zref, int major, int precise, double coeff) {
        std::vector<unsigned char> b;
        PutI16(b, angle);
        PutI16(b, orient);
        PutF64(b, interval);
        PutF64(b, neigh);
        PutF64(b, zref);
        PutI16(b, major);
        b.push_back(uint8_t(precise));
        PutF64(b, coeff);
        return b;
    }
    // inizio selects the loading path of paramgen and is cleared again so that later calls open
    // the dialog.
    static void StartUp() {
        inizio = 1;
        paramgen();
        inizio = 0;
    }
};

TEST_F(GeneralSettingsTest, DefaultsWithoutAFileAndNoAlert) {
    // Values other than the defaults are set first, so the checks prove that start-up replaces
    // them when there is no file.
    Equidist = 3;
    gradcorrente = 1;
    StartUp();
    EXPECT_TRUE(AlertIds().empty());
    // No dialog may appear during start-up, as there would be nobody to answer it.
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(gradcorrente, 0);
    EXPECT_EQ(orientcorrente, 0);
    EXPECT_EQ(Equidist, 10);
    EXPECT_EQ(Intorno, 1000);
    EXPECT_EQ(ZrifGlob, 0);
    EXPECT_EQ(NumIsoPrinc, 5);
    EXPECT_EQ(BezierPreciso, 0);
    EXPECT_EQ(coeffBezier, 0.7);
    EXPECT_FALSE(platform::FileExists(PathOf("GeneParC5")));  // nothing written
}

TEST_F(GeneralSettingsTest, SaveWritesTheLayoutByteForByte) {
    // The angle unit is set directly and not clicked, so the 7 in the file shows that Save also
    // writes choices left untouched.
    gradcorrente = 2;
    Script().Type(kGeneralInterval, "2.5");
    Script().Type(kGeneralNeighbourhood, "50");
    Script().Type(kGeneralReference, "-12.25");
    Script().Type(kGeneralMajorEvery, "4");
    Script().Type(kGeneralSmoothing, "0.5");
    Script().Click(kGeneralSecondUpwards);
    Script().Click(kGeneralNinePoints);
    Script().Click(kGeneralSave);  // Save
    paramgen();
    EXPECT_TRUE(AlertIds().empty());
    // Written under its other spelling, one file.
    auto names = std::vector<std::string>();
    // Listing the folder shows both the exact spelling on disk and that no second file was made
    // under the other one.
    for (auto& e : std::filesystem::directory_iterator(platform::ParameterFolder(false)))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"GeneparC5"});
    EXPECT_EQ(ReadFile("GeneparC5"), FileOf(7, 9, 2.5, 50, -12.25, 4, 1, 0.5));
    EXPECT_EQ(ReadFile("GeneparC5").size(), 39u);

    // Read back at start-up under the name in the other case.
    GeneralSettingsDefaults();
    // GeneralSettingsDefaults alone is not relied on for the angle unit and orientation. They are
    // zeroed by hand, so the 2 and 1 found below must come from the file.
    gradcorrente = 0;
    orientcorrente = 0;
    StartUp();
    EXPECT_EQ(gradcorrente, 2);
    EXPECT_EQ(orientcorrente, 1);
    EXPECT_EQ(Equidist, 2.5);
    EXPECT_EQ(ZrifGlob, -12.25);
    EXPECT_EQ(NumIsoPrinc, 4);
    EXPECT_EQ(BezierPreciso, 1);
}

TEST_F(GeneralSettingsTest, AShortFileGivesOneAlertThenTheDefaults) {
    auto bytes = FileOf(7, 9, 2.5, 50, 1, 4, 1, 0.5);
    // At 38 bytes the file is refused as a whole, and even the complete fields before the cut are
    // not used.
    bytes.pop_back();
    WriteFile("geneparc5", bytes);
    StartUp();
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(gradcorrente, 0);
    EXPECT_EQ(orientcorrente, 0);
    EXPECT_EQ(Equidist, 10);
    EXPECT_EQ(coeffBezier, 0.7);
}

TEST_F(GeneralSettingsTest, DamagedValuesOfTheFileGetTheirDefaults) {
    // Each field is out of range or not a finite number in its own way, among them codes that
    // match no button. Each gets its own default, and no alert is raised because the file has its
    // full length.
    WriteFile("GeneParC5", FileOf(12, 3, 0, std::nan(""), 1e300, -4, 7, 99));
    StartUp();
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_EQ(gradcorrente, 0);
    EXPECT_EQ(orientcorrente, 0);
    EXPECT_EQ(Equidist, 10);  // a zero interval would divide the contour tracer
    EXPECT_EQ(Intorno, 1000);
    EXPECT_EQ(ZrifGlob, 0);
    EXPECT_EQ(NumIsoPrinc, 5);
    EXPECT_EQ(BezierPreciso, 0);
    EXPECT_EQ(coeffBezier, 0.7);

    // A file with valid values under the same name is taken as it stands, so the fallback above is
    // not permanent.
    WriteFile("GeneParC5", FileOf(7, 8, 20, 500, 3, 10, 0, -1));
    StartUp();
    EXPECT_EQ(gradcorrente, 2);
    EXPECT_EQ(Equidist, 20);
}

// One value typed into one field. An accepted case uses stored. A refused one uses alert and
// selected, the latter being the logged selection with its item number, start and end.
struct TypedCase {
    const char* name;
    int16_t elevationType;  // of UnitaMCorrente
    int16_t item;
    const char* text;
    bool accepted;
    double stored;        // metres, when accepted
    int16_t alert;        // when refused
    const char* selected;  // when refused
};

class GeneralTyped : public GeneralSettingsTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(GeneralTyped, TypedValue) {
    const TypedCase& c = GetParam();
    UnitaMCorrente.quota = {FattoreLunghezza(c.elevationType), c.elevationType, 2};
    // The neighbourhood is a horizontal distance and is shown in the length unit, while the
    // interval and the reference follow the elevation unit.
    if (c.item == kGeneralNeighbourhood) UnitaMCorrente.lunghezza = UnitaMCorrente.quota;
    Script().Type(c.item, c.text);
    Script().Click(kItemOk);
    // A refusal leaves the dialog open, so Cancel is queued to end the call.
    if (!c.accepted) Script().Click(kItemCancel);  // Cancel, enabled after the refusal
    // The major spacing is an integer and has no double to point to. It falls through to the
    // smoothing coefficient, which is why accepted cases test NumIsoPrinc separately below.
    double* setting = c.item == kGeneralInterval        ? &Equidist
                      : c.item == kGeneralNeighbourhood ? &Intorno
                      : c.item == kGeneralReference     ? &ZrifGlob
                                                        : &coeffBezier;
    const double before = *setting;
    const int16_t majorBefore = NumIsoPrinc;
    paramgen();
    const auto& d = LastDialog();
    EXPECT_TRUE(d.closed);
    if (c.accepted) {
        EXPECT_TRUE(AlertIds().empty());
        if (c.item == kGeneralMajorEvery)
            EXPECT_EQ(NumIsoPrinc, int16_t(c.stored));
        else
            EXPECT_NEAR(*setting, c.stored, 1e-12 * std::abs(c.stored));
    } else {
        EXPECT_EQ(AlertIds(), std::vector<int16_t>{c.alert});
        EXPECT_EQ(d.Logged("select"), std::vector<std::string>{c.selected});
        EXPECT_TRUE(d.Logged("ignored click 2").empty());
        EXPECT_EQ(*setting, before);
        EXPECT_EQ(NumIsoPrinc, majorBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, GeneralTyped,
    ::testing::Values(
        TypedCase{"IntervalInMetres", 3, kGeneralInterval, "2.5", true, 2.5, 0, ""},
        TypedCase{"IntervalAtTheTop", 3, kGeneralInterval, "500", true, 500, 0, ""},
        TypedCase{"IntervalAtTheBottom", 3, kGeneralInterval, "0.1", true, 0.1, 0, ""},
        TypedCase{"IntervalWithAComma", 3, kGeneralInterval, "2,5", true, 2.5, 0, ""},
        TypedCase{"IntervalInCentimetres", 2, kGeneralInterval, "50", true, 0.5, 0, ""},
        TypedCase{"IntervalInFeet", 6, kGeneralInterval, "10", true, 3.04806096, 0, ""},
        TypedCase{"IntervalBelowTheMinimum", 3, kGeneralInterval, "0.05", false, 0, kAlertNumberTooSmall, "select 21 0 100"},
        TypedCase{"IntervalAboveTheMaximum", 3, kGeneralInterval, "500.01", false, 0, kAlertNumberTooLarge, "select 21 0 100"},
        TypedCase{"ZeroInterval", 3, kGeneralInterval, "0", false, 0, kAlertNumberTooSmall, "select 21 0 100"},
        TypedCase{"IntervalBadCharacter", 3, kGeneralInterval, "1x5", false, 0, kAlertNumberBadCharacter, "select 21 1 2"},
        TypedCase{"EmptyInterval", 3, kGeneralInterval, "", false, 0, kAlertNumberBadCharacter, "select 21 0 1"},
        TypedCase{"NeighbourhoodInFeet", 6, kGeneralNeighbourhood, "1000", true, 304.806096, 0, ""},
        TypedCase{"NeighbourhoodTooSmall", 3, kGeneralNeighbourhood, "0.5", false, 0, kAlertNumberTooSmall, "select 22 0 100"},
        TypedCase{"ReferenceNegative", 3, kGeneralReference, "-5000", true, -5000, 0, ""},
        TypedCase{"ReferenceZero", 3, kGeneralReference, "0", true, 0, 0, ""},
        TypedCase{"ReferenceInFeet", 6, kGeneralReference, "-250", true, -76.201524, 0, ""},
        TypedCase{"ReferenceTooLow", 3, kGeneralReference, "-5001", false, 0, kAlertNumberTooSmall, "select 23 0 100"},
        TypedCase{"MajorSpacingTop", 3, kGeneralMajorEvery, "5000", true, 5000, 0, ""},
        TypedCase{"MajorSpacingZero", 3, kGeneralMajorEvery, "0", false, 0, kAlertNumberTooSmall, "select 24 0 100"},
        TypedCase{"MajorSpacingFraction", 3, kGeneralMajorEvery, "2.5", false, 0, kAlertWholeNumberBadCharacter, "select 24 1 2"},
        TypedCase{"CoefficientNegative", 3, kGeneralSmoothing, "-10", true, -10, 0, ""},
        TypedCase{"CoefficientTooLarge", 3, kGeneralSmoothing, "10.5", false, 0, kAlertNumberTooLarge, "select 25 0 100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralSettingsTest, ARefusedValueNeverReachesTheSetting) {
    // Both attempts run within one paramgen call: the 0 is refused, the dialog stays open and 20
    // replaces it.
    Script().Type(kGeneralInterval, "0");
    Script().Click(kItemOk);
    Script().Type(kGeneralInterval, "20");
    Script().Click(kItemOk);
    paramgen();
    EXPECT_EQ(Equidist, 20);
    // The text stays as typed; it is not reformatted to "20.00" on acceptance.
    EXPECT_EQ(LastDialog().Text(kGeneralInterval), "20");
}

TEST_F(GeneralSettingsTest, TheDialogShowsTheSettingsInTheUnits) {
    // Elevations are shown in centimetres with one decimal, so 0.5 m reads 50.0 and 12.345 m reads
    // 1234.5. The neighbourhood keeps the length unit and stays at 1000.00.
    UnitaMCorrente.quota = {0.01, 2, 1};
    Equidist = 0.5;
    ZrifGlob = 12.345;
    gradcorrente = 1;
    BezierPreciso = 1;
    Script().Click(kItemCancel);
    paramgen();
    const auto& d = LastDialog();
    EXPECT_EQ(d.Text(kGeneralInterval), "50.0");
    EXPECT_EQ(d.Text(kGeneralNeighbourhood), "1000.00");
    EXPECT_EQ(d.Text(kGeneralReference), "1234.5");
    EXPECT_EQ(d.Text(kGeneralMajorEvery), "5");
    EXPECT_EQ(d.Text(kGeneralSmoothing), "0.70");
    EXPECT_EQ(d.Value(kGeneralDecimalDegrees), 1);
    EXPECT_EQ(d.Value(kGeneralFirstUpwards), 1);
    EXPECT_EQ(d.Value(kGeneralNinePoints), 1);
    EXPECT_EQ(d.defaultItem, kItemOk);
    // The plan is marked for redrawing even though the dialog was cancelled.
    EXPECT_EQ(ShellRecorder().invalidated, std::vector<int16_t>{kPlanWindow});
}

TEST_F(GeneralSettingsTest, AnOrientationClickZoomsOnlyAfterOk) {
    Script().Click(kGeneralSecondUpwards);
    Script().Click(kItemCancel);
    paramgen();
    EXPECT_EQ(orientcorrente, 0);
    EXPECT_TRUE(ViewCalls().empty());

    Script().Click(kGeneralFirstUpwards);  // the button already on counts too
    // Character 13 is the Return key, which confirms like OK.
    Script().Key(13);
    paramgen();
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"FaiZoom 1"});

    // The earlier call is cleared, so the single entry below belongs to this dialog alone and
    // shows that two clicks cause one zoom.
    ViewCalls().clear();
    Script().Click(kGeneralSecondUpwards);
    Script().Click(kGeneralDecimalDegrees);
    Script().Click(kItemOk);
    paramgen();
    EXPECT_EQ(orientcorrente, 1);
    EXPECT_EQ(gradcorrente, 1);
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"FaiZoom 1"});
    EXPECT_EQ(LastDialog().Value(kGeneralGrads), 0);
    EXPECT_EQ(LastDialog().Value(kGeneralDecimalDegrees), 1);
}

TEST_F(GeneralSettingsTest, DefaultsThenCancelKeepsTheReloadedValuesButNotTheUnits) {
    // Codes 6 and 9 stand for decimal degrees and the second orientation, both different from the
    // current settings, so a change in either would show.
    WriteFile("GeneParC5", FileOf(6, 9, 2, 300, 7, 3, 1, 0.25));
    Script().Type(kGeneralInterval, "0");
    Script().Click(kItemOk);  // refused
    Script().Click(kGeneralDefaults);  // Defaults reloads the file
    Script().Click(kItemCancel);
    paramgen();
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertNumberTooSmall});
    // The numbers reloaded by Defaults go straight into the settings, and Cancel does not take
    // them back.
    EXPECT_EQ(Equidist, 2);
    EXPECT_EQ(Intorno, 300);
    EXPECT_EQ(NumIsoPrinc, 3);
    EXPECT_EQ(BezierPreciso, 1);
    // The angle unit and orientation were reloaded only into the buttons. They would reach the
    // settings on OK, and this run ended with Cancel.
    EXPECT_EQ(gradcorrente, 0);
    EXPECT_EQ(orientcorrente, 0);
    const auto& d = LastDialog();
    EXPECT_EQ(d.Text(kGeneralInterval), "2.00");
    EXPECT_EQ(d.Value(kGeneralDecimalDegrees), 1);  // shown reloaded
    EXPECT_EQ(d.Value(kGeneralGrads), 0);
    EXPECT_EQ(d.Value(kGeneralSecondUpwards), 1);
    // Item 2 is Cancel, and a highlight of 0 means that it is enabled.
    EXPECT_EQ(d.Hilite(2), 0);

    // The same reload, this time confirmed by OK, does carry the angle unit and orientation over.
    Script().Click(kGeneralDefaults);
    Script().Click(kItemOk);
    paramgen();
    EXPECT_EQ(gradcorrente, 1);
    EXPECT_EQ(orientcorrente, 1);
}

}  // namespace

namespace {

TEST_F(GeneralSettingsTest, AFieldLeftAsShownKeepsItsFullPrecision) {
    // Both values have more digits than the two decimals shown. The interval is left alone and
    // must stay 0.1234 although the dialog shows 0.12, while the reference is typed over and takes
    // the new text.
    Equidist = 0.1234;
    ZrifGlob = 100.004;
    Script().Click(kGeneralDecimalDegrees);
    Script().Type(kGeneralReference, "100.01");
    Script().Click(kItemOk);
    paramgen();
    EXPECT_EQ(LastDialog().Text(kGeneralInterval), "0.12");
    EXPECT_EQ(Equidist, 0.1234);
    EXPECT_EQ(ZrifGlob, 100.01);
    EXPECT_EQ(gradcorrente, 1);
}

TEST_F(GeneralSettingsTest, CancelAfterARefusedValueLeavesEverySettingAsItWas) {
    // The interval is valid, the neighbourhood after it is refused; Cancel
    // stays enabled and the interval is not taken either.
    Equidist = 5;
    Intorno = 250;
    // 2 lies within the interval's range, so only the refusal of the later field can keep it out
    // of Equidist.
    Script().Type(kGeneralInterval, "2");
    Script().Type(kGeneralNeighbourhood, "0");
    Script().Click(kItemOk);
    Script().Click(kItemCancel);
    paramgen();
    const auto& d = LastDialog();
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertNumberTooSmall});
    EXPECT_TRUE(d.Logged("ignored click 2").empty());
    EXPECT_EQ(d.Hilite(2), 0);
    // Both settings still hold the values given at the start; a field-by-field store would have
    // left the interval at 2.
    EXPECT_EQ(Equidist, 5);
    EXPECT_EQ(Intorno, 250);
    EXPECT_FALSE(platform::FileExists(PathOf("GeneParC5")));
}

}  // namespace
