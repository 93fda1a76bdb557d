/*
 * Exercises the drawing sheet settings: reading them at start-up, editing them in the dialog,
 * saving them, and deriving the sheet's size, scale, origin and grid from them. The settings are
 * globals, so a test usually runs StartUp first to fill them from the parameter file or the
 * defaults. It then queues typing and clicks in Script and calls paramgraf, which plays them
 * against a headless dialog. Queued input therefore has to stand before the call that consumes it.
 * Results are read back from the globals, the saved bytes, the alert list and the recorders.
 * GridLines and DeriveSheet are also called directly, for number ranges that are awkward to reach
 * by typing.
 */
#include "foundation/foundation_resources.h"
#include "params/drawing_dialog_items.h"
#include "params/drawing_settings.h"

#include <random>

#include "params/params_resources.h"
#include "settings_fixture.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"

namespace {

class DrawingSettingsTest : public SettingsTest {
protected:
    // Builds the expected bytes of the parameter file: the switches as 16-bit integers, then six
    // doubles in the order scale, width, height, x origin, y origin, grid interval. The order is
    // the file format itself, so a change here has to go with a change of what paramgraf reads and
    // writes.
    static std::vector<unsigned char> FileOf(const std::vector<int>& switches, double scale, double w,
                                             double h, double x, double y, double grid) {
        std::vector<unsigned char> b;
        for (int s : switches) PutI16(b, s);
        for (double d : {scale, w, h, x, y, grid}) PutF64(b, d);
        return b;
    }
    // With inizio set, paramgraf loads the settings instead of running the dialog. The flag goes
    // back to 0 so that the next call opens the dialog and plays the script.
    static void StartUp() {
        inizio = 1;
        paramgraf();
        inizio = 0;
    }
    // Entry i belongs to the check box kDrawingFirstSwitch + i: entry 0 is the point numbers,
    // entry 1 the coordinates and entry 12 the triangle numbers. The shared vector is const, so a
    // test that needs other switches changes a copy.
    static const std::vector<int>& DefaultSwitches() {
        static const std::vector<int> s = {1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0};
        return s;
    }
};

TEST_F(DrawingSettingsTest, DefaultsGiveAnUprightA4Sheet) {
    // Two settings are put off their defaults first, so the checks show that start-up overwrites
    // them.
    okgrafcoord = 1;
    scaladis[0] = 5;
    StartUp();
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_EQ(scaladis[0], 2000);
    // Paper size in points at 2834.6456 points per metre: 0.21 m gives 595.3 and 0.297 m gives
    // 841.9, rounded to 595 and 842.
    EXPECT_EQ(largpunti[0], 595);
    EXPECT_EQ(altpunti[0], 842);
    EXPECT_EQ(larggriglia[0], 595);
    EXPECT_EQ(intgriglia, 200);
    // In this orientation x runs along the sheet's height: 29.7 cm at 1:2000 covers 594 m, and the
    // width of 21 cm covers 420 m along y.
    EXPECT_DOUBLE_EQ(xfinefoglio[0], 594);
    EXPECT_DOUBLE_EQ(yfinefoglio[0], 420);
    // Sheet 1 lies on its side, 29.7 cm wide and 21 cm high.
    EXPECT_EQ(largfoglio[1], 29.7);
    EXPECT_EQ(altfoglio[1], 21);
    EXPECT_EQ(largpunti[1], 842);
    EXPECT_EQ(altpunti[2], 842);
    // Points on screen per metre of ground: 2834.6456 / 2000, about 1.417.
    EXPECT_DOUBLE_EQ(scalavid[0], 2834.6456 / 2000);
    EXPECT_DOUBLE_EQ(ScalaDisDivCento, 20);
    // The scale cancels out here, which leaves a text factor of very nearly 1.
    EXPECT_DOUBLE_EQ(ScalaTesto, scalavid[0] * 2000 / 10000 * 3.527777778);
    // The search distance is four points turned back into metres on the ground, about 2.82 m at
    // this scale.
    EXPECT_DOUBLE_EQ(intcerca, 4 / scalavid[0]);
    EXPECT_EQ(origtop[0], 842);
    EXPECT_EQ(origleft[0], -36);
    EXPECT_EQ(rectgriglia[0].left, 36);
    EXPECT_EQ(rectgriglia[0].right, 36 + 595);
    EXPECT_EQ(rectgriglia[0].bottom, 842);
    EXPECT_EQ(okgrafcoord, 0);
    EXPECT_EQ(okretini, 0);
    EXPECT_EQ(OKNumTria, 0);
    // Ten flags are added up at once: with values of 0 or 1, a sum of 10 means that each of them
    // is on.
    EXPECT_EQ(okgrafnum + okgrafz + okRiferimento + oktriangoli + okisoipse + okpunti + okgriglia +
                  okGrigCroci + OKBezier + OKFisse,
              10);
    EXPECT_EQ(okTestiPunti, 1);
    // The first grid lines and their counts: 200 and 400 below 594, 200 and 400 below 420.
    EXPECT_EQ(xinigri, 200);
    EXPECT_EQ(numgrix, 2);
    EXPECT_EQ(numgriy, 2);
    // The plan is open: its scroll bars and the Zoom menu's check mark.
    EXPECT_NE(std::find(ShellRecorder().menuChanges.begin(), ShellRecorder().menuChanges.end(),
                        "7/1 check"),
              ShellRecorder().menuChanges.end());

    // The other orientation swaps the axes, so x now covers the 420 m of the width and y the 594 m
    // of the height.
    orientcorrente = 1;
    StartUp();
    EXPECT_DOUBLE_EQ(xfinefoglio[0], 420);
    EXPECT_DOUBLE_EQ(yfinefoglio[0], 594);
}

// The first line is the lowest multiple of the interval strictly above the origin. An origin lying
// on a line does not count as that line: 200 leads to 400, and -200 leads to 0. The last case
// checks that the step is still exact at a magnitude of 1e9.
TEST_F(DrawingSettingsTest, FirstGridLine) {
    struct Case {
        double origin, first;
    } cases[] = {{150, 200}, {200, 400}, {-250, -200}, {0, 200}, {-200, 0}, {-1e9, -1e9 + 200}};
    for (const auto& c : cases) {
        double first;
        int32_t count;
        GridLines(c.origin, c.origin + 1000, 200, first, count);
        EXPECT_EQ(first, c.first) << c.origin;
    }
}

// The plain rule: walk the lines one by one.
int32_t WalkedCount(double first, double end, double interval) {
    // A line falling exactly on the end is not counted, and an end at or below the first line
    // gives 0. The interval must be positive or the loop would not finish. Multiplying by n avoids
    // the rounding error that repeated addition would pile up.
    int32_t n = 0;
    while (first + n * interval < end) ++n;
    return n;
}

TEST_F(DrawingSettingsTest, GridCountMatchesWalkingTheLines) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> origin(-1e6, 1e6), span(0, 5e4), grid(10, 2000);
    for (int i = 0; i < 2000; ++i) {
        // The remainders mix round values into the random ones to hit the edges. At i = 60 all
        // three apply: the origin is a multiple of 100, the interval is 50 * (1 + 4) = 250 and the
        // end is the origin plus 5 * 250. The end can thus fall exactly on a line, and i = 0 gives
        // an empty span.
        double o = i % 3 ? origin(rng) : std::round(origin(rng) / 100) * 100;
        double g = i % 4 ? grid(rng) : 50 * (1 + i % 7);
        double e = i % 5 ? o + span(rng) : o + g * (i % 11);
        double first;
        int32_t count;
        GridLines(o, e, g, first, count);
        ASSERT_EQ(count, WalkedCount(first, e, g)) << o << " " << e << " " << g;
    }
}

TEST_F(DrawingSettingsTest, OriginsOfSurveyCoordinatesDoNotOverflow) {
    // UTM northings at 1:1: 5,000,000 m x 2834.6456 points per metre.
    WriteFile("ParamIso5", FileOf(DefaultSwitches(), 1, 21, 29.7, 5123456.789, 612345.25, 200));
    StartUp();
    // The product is about 1.45e10, far beyond the 2147483647 of a 32-bit integer, so the pixel
    // origins have to be 64 bits wide. Adding 0.5 before truncation rounds these positive values
    // to the nearest point.
    EXPECT_EQ(origtop[0], 842 + int64_t(std::trunc(5123456.789 * 2834.6456 + 0.5)));
    EXPECT_EQ(origleft[0], int64_t(std::trunc(612345.25 * 2834.6456 + 0.5)) - 36);
    EXPECT_GT(origtop[0], int64_t(INT32_MAX));
    orientcorrente = 1;
    StartUp();
    // With the axes swapped, the y origin takes the place of the x origin in the vertical offset.
    EXPECT_EQ(origtop[0], 842 + int64_t(std::trunc(612345.25 * 2834.6456 + 0.5)));
}

TEST_F(DrawingSettingsTest, HugeSheetOriginsSaturateWithoutOverflow) {
    // A damaged document can hold any finite origin; the pixel origin saturates.
    for (double origin : {1e300, -1e300}) {
        xfoglio[0] = yfoglio[0] = origin;
        DeriveSheet(false);
        // The sign has to survive the clamping, or a sheet far to one side would jump to the
        // other.
        EXPECT_EQ(origtop[0] > 0, origin > 0);
        // The bound lies well below the 64-bit maximum of about 9.2e18, which leaves room to
        // negate the value or add sheet offsets to it.
        EXPECT_LT(origtop[0] < 0 ? -origtop[0] : origtop[0], int64_t(4.1e18));
    }
}

TEST_F(DrawingSettingsTest, SaveWritesTheLayoutAndStartUpReadsIt) {
    StartUp();
    Script().Type(kDrawingScale, "500");
    Script().Type(kDrawingWidth, "42");
    Script().Type(kDrawingHeight, "59.4");
    Script().Type(kDrawingOriginX, "1000.5");
    Script().Type(kDrawingOriginY, "-250");
    Script().Type(kDrawingGrid, "50");
    // A click toggles the check box from its present state, so the result depends on the defaults
    // loaded by StartUp: coordinates and triangle numbers go from 0 to 1, point numbers from 1 to
    // 0.
    Script().Click(kDrawingFirstSwitch + 1);  // coordinates on
    Script().Click(kDrawingLastSwitch);  // triangle numbers on
    Script().Click(kDrawingFirstSwitch);  // numbers off
    Script().Click(kDrawingSave);  // Save
    paramgraf();
    std::vector<int> sw = DefaultSwitches();
    sw[0] = 0;
    sw[1] = 1;
    sw[12] = 1;
    auto expected = FileOf(sw, 500, 42, 59.4, 1000.5, -250, 50);
    // Thirteen switches of 2 bytes and six doubles of 8 bytes: 26 + 48 = 74.
    EXPECT_EQ(expected.size(), 74u);
    EXPECT_EQ(ReadFile("ParamIso5"), expected);
    EXPECT_EQ(okgrafcoord, 1);
    // 42 cm is 1190.55 points, rounded up to 1191.
    EXPECT_EQ(largpunti[0], 1191);
    EXPECT_DOUBLE_EQ(xfinefoglio[0], 1000.5 + 59.4 / 100 * 500);
    // The first multiple of 50 strictly above the origin of -250.
    EXPECT_EQ(yinigri, -200);

    // The scale is moved away from 500, so the value found after start-up can only have come from
    // the file.
    scaladis[0] = 2000;
    StartUp();
    EXPECT_EQ(scaladis[0], 500);
    EXPECT_EQ(yfoglio[0], -250);
    EXPECT_EQ(OKNumTria, 1);
    EXPECT_EQ(okgrafnum, 0);
}

TEST_F(DrawingSettingsTest, DamagedFileValuesGetTheirDefaults) {
    // Values are judged one by one: the unusable scale, width, height, x origin and interval fall
    // back to their defaults, while the valid y origin of 5 is kept. None of this raises an alert.
    WriteFile("paramiso5", FileOf(DefaultSwitches(), 0, 2000, std::nan(""), 1e300, 5, 0));
    StartUp();
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_EQ(scaladis[0], 2000);
    EXPECT_EQ(largfoglio[0], 21);
    EXPECT_EQ(altfoglio[0], 29.7);
    EXPECT_EQ(xfoglio[0], 0);
    EXPECT_EQ(yfoglio[0], 5);
    EXPECT_EQ(intgriglia, 200);

    // One byte short, the file is refused as a whole. The good values at its start are dropped
    // too: the scale becomes 2000, not 500, and the interval 200, not 100.
    auto bytes = FileOf(DefaultSwitches(), 500, 21, 29.7, 0, 0, 100);
    bytes.pop_back();
    WriteFile("paramiso5", bytes);
    StartUp();
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(scaladis[0], 2000);
    EXPECT_EQ(intgriglia, 200);
}

// One value typed into one field. lengthType selects the ground unit and with it the sheet unit.
// stored is what the setting must hold afterwards, in centimetres for the sheet size and in metres
// for origin and grid; it is not looked at when the value is refused.
struct SheetCase {
    const char* name;
    int16_t lengthType;
    int16_t item;
    const char* text;
    bool accepted;
    double stored;
};

class DrawingTyped : public DrawingSettingsTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(DrawingTyped, TypedValue) {
    const SheetCase& c = GetParam();
    StartUp();
    // The units are set after StartUp, just before the dialog reads them. The sheet has its own
    // factor, which has to be changed along with the length unit.
    UnitaMCorrente.lunghezza = {FattoreLunghezza(c.lengthType), c.lengthType, 2};
    UnitaMCorrente.fattoreFoglio = FattoreFoglio(c.lengthType);
    Script().Type(c.item, c.text);
    Script().Click(kItemOk);
    if (!c.accepted) {
        Script().Click(kDrawingScaleLabel);  // a label: nothing
        // A refusal leaves the dialog open, so a value valid for the same field is typed to let
        // the second OK close it. Items up to 8 other than the scale are the sheet's width and
        // height.
        Script().Type(c.item, c.item == kDrawingScale ? "2000" : c.item <= 8 ? "20" : "100");
        Script().Click(kItemOk);
    }
    paramgraf();
    // The order follows the dialog's items 4, 6, 8, 10, 12 and 14, which (item - 4) / 2 maps to 0
    // to 5. Renumbering the items would break this lookup.
    double* setting[] = {&scaladis[0], &largfoglio[0], &altfoglio[0], &xfoglio[0], &yfoglio[0],
                         &intgriglia};
    double v = *setting[(c.item - 4) / 2];
    if (c.accepted) {
        EXPECT_TRUE(AlertIds().empty());
        // The tolerance is relative but never tighter than 1e-9: a stored 1e6 may be off by 0.001,
        // a stored 1 by 1e-9.
        EXPECT_NEAR(v, c.stored, 1e-9 * std::max(1.0, std::abs(c.stored)));
    } else {
        // Exactly one alert and one selection show that the first OK was refused, that the click
        // on the label did nothing and that the second OK went through.
        EXPECT_EQ(AlertIds().size(), 1u);
        EXPECT_EQ(LastDialog().Logged("select").size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, DrawingTyped,
    ::testing::Values(SheetCase{"ScaleZero", 3, kDrawingScale, "0", false, 0},
                      SheetCase{"ScaleNegative", 3, kDrawingScale, "-10", false, 0},
                      SheetCase{"ScaleTop", 3, kDrawingScale, "1000000", true, 1e6},
                      SheetCase{"ScaleTooLarge", 3, kDrawingScale, "1000001", false, 0},
                      SheetCase{"WidthTooSmall", 3, kDrawingWidth, "0.5", false, 0},
                      SheetCase{"WidthTooLarge", 3, kDrawingWidth, "121", false, 0},
                      SheetCase{"WidthLowest", 3, kDrawingWidth, "1", true, 1},
                      SheetCase{"WidthHighest", 3, kDrawingWidth, "120", true, 120},
                      SheetCase{"WidthInInches", 6, kDrawingWidth, "10", true, 25.400508},
                      SheetCase{"HeightZero", 3, kDrawingHeight, "0", false, 0},
                      SheetCase{"OriginInFeet", 6, kDrawingOriginX, "1000", true, 304.806096},
                      SheetCase{"OriginInCentimetres", 2, kDrawingOriginY, "-150", true, -1.5},
                      SheetCase{"OriginLetters", 3, kDrawingOriginX, "12a", false, 0},
                      SheetCase{"GridNine", 3, kDrawingGrid, "9", false, 0},
                      SheetCase{"GridZero", 3, kDrawingGrid, "0", false, 0},
                      SheetCase{"GridInFeet", 6, kDrawingGrid, "100", true, 30.4806096}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingSettingsTest, OkWithOnlyACheckBoxKeepsTheZoom) {
    StartUp();
    // Start-up itself records menu changes, so the recorder is emptied to leave only what the
    // dialog causes.
    ShellRecorder().Reset();
    Script().Click(kDrawingFirstSwitch + 4);  // triangles
    Script().Click(kItemOk);
    paramgraf();
    EXPECT_EQ(oktriangoli, 0);
    // A check box does not alter the sheet, so the plan is redrawn but the Zoom menu is left
    // alone. The new scale below does alter it, and the menu changes then appear.
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());
    EXPECT_EQ(ShellRecorder().invalidated, std::vector<int16_t>{kPlanWindow});

    Script().Type(kDrawingScale, "1000");
    Script().Click(kItemOk);
    paramgraf();
    EXPECT_FALSE(ShellRecorder().menuChanges.empty());
    // The scale changes the ground covered, not the paper: the width stays 595 points while the
    // height now covers 0.297 * 1000 = 297 m.
    EXPECT_EQ(largpunti[0], 595);
    EXPECT_DOUBLE_EQ(xfinefoglio[0], 297);
}

TEST_F(DrawingSettingsTest, FitWithoutPointsBeepsAndApplyThenCancelKeeps) {
    StartUp();
    // The point count is a global shared with other tests, so it is put back after the call.
    int32_t saved = numpunti;
    numpunti = 0;
    Script().Type(kDrawingScale, "750");
    Script().Click(kDrawingFit);  // applies, then the fit beeps
    Script().Type(kDrawingGrid, "400");
    Script().Click(kDrawingApply);  // apply
    Script().Click(kItemCancel);
    paramgraf();
    numpunti = saved;
    EXPECT_EQ(platform::headless::System().beeps, std::vector<int16_t>{30});
    // Cancel does not take back what Fit and Apply have already applied, so both typed values
    // remain.
    EXPECT_EQ(scaladis[0], 750);
    EXPECT_EQ(intgriglia, 400);
    EXPECT_EQ(LastDialog().Text(kDrawingScale), "750.00");
}

TEST_F(DrawingSettingsTest, DialogShowsUnitsAndLabels) {
    StartUp();
    UnitaMCorrente.lunghezza = {FattoreLunghezza(6), 6, 1};
    UnitaMCorrente.fattoreFoglio = FattoreFoglio(6);
    xfoglio[0] = 30.4806096;
    Script().Click(kItemCancel);
    paramgraf();
    const auto& d = LastDialog();
    // 21 / 2.5400508 = 8.267. The sheet size keeps two decimals here although the length unit is
    // set to one, as the origin's 100.0 shows.
    EXPECT_EQ(d.Text(kDrawingWidth), "8.27");  // 21 cm in inches
    EXPECT_EQ(d.Text(kDrawingOriginX), "100.0");
    EXPECT_EQ(d.Text(kDrawingWidthUnit), "\"");
    EXPECT_EQ(d.Text(kDrawingFirstLengthUnit), "'");
    EXPECT_EQ(d.Value(kDrawingFirstSwitch), 1);
    EXPECT_EQ(d.Value(kDrawingFirstSwitch + 1), 0);
}

TEST_F(DrawingSettingsTest, DefaultsAppliesTheReloadedValuesAtOnce) {
    WriteFile("ParamIso5", FileOf(DefaultSwitches(), 1000, 21, 29.7, 100, 100, 100));
    StartUp();
    Script().Type(kDrawingScale, "5000");
    Script().Click(kDrawingApply);
    Script().Click(kDrawingDefaults);
    Script().Click(kItemCancel);
    paramgraf();
    // The file's 1000 replaces the applied 5000, and the sheet's far edge is derived again from
    // it. The Cancel that follows undoes neither.
    EXPECT_EQ(scaladis[0], 1000);
    EXPECT_DOUBLE_EQ(xfinefoglio[0], 100 + 297);
}

}  // namespace

namespace {

TEST_F(DrawingSettingsTest, TypingOneFieldLeavesTheOthersExact) {
    StartUp();
    // With no decimals the origin is displayed as 5123457. Reading that text back would move the
    // sheet by 0.211 m, so only a field that was typed into may be stored.
    UnitaMCorrente.lunghezza.decimali = 0;
    xfoglio[0] = 5123456.789;
    Script().Type(kDrawingGrid, "250");
    Script().Click(kItemOk);
    paramgraf();
    EXPECT_EQ(LastDialog().Text(kDrawingOriginX), "5123457");
    EXPECT_EQ(xfoglio[0], 5123456.789);
    EXPECT_EQ(intgriglia, 250);
    EXPECT_DOUBLE_EQ(xfinefoglio[0], 5123456.789 + 594);
}

TEST_F(DrawingSettingsTest, CancelAfterARefusedSheetLeavesTheScaleAsItWas) {
    StartUp();
    // The two values derived from the scale are noted as well, since a scale taken too early would
    // already have changed them.
    const double scale = scaladis[0], perCent = ScalaDisDivCento, text = ScalaTesto;
    Script().Type(kDrawingScale, "500");  // a valid scale
    Script().Type(kDrawingWidth, "0");    // a sheet width below its range
    // The scale is valid but the width is not, and the refusal has to hold back both: no field is
    // stored until the whole dialog has been accepted.
    Script().Click(kItemOk);
    Script().Click(kItemCancel);
    paramgraf();
    EXPECT_TRUE(LastDialog().closed);
    EXPECT_EQ(AlertIds().size(), 1u);
    EXPECT_EQ(scaladis[0], scale);
    EXPECT_EQ(ScalaDisDivCento, perCent);
    EXPECT_EQ(ScalaTesto, text);
}

}  // namespace
