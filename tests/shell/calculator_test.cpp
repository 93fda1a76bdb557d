/*
 * Exercises the calculator's arithmetic, memory, recalls and window state without a real window.
 * Tests write text into the recorded display field and send keys or button hits; the calculator
 * reads that text, works on the registers in RisCalc and writes the display and label back into
 * the same record. Registers, units and the pending operation are globals, so a test that depends
 * on a starting value sets it first. One test measures a section on a triangulated model, and the
 * last calls the display writer directly.
 */
#include "foundation/foundation_resources.h"
#include "shell/calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/field_codec.h"
#include "foundation/number_format.h"
#include "params/units.h"
#include "platform/headless/headless_system.h"
#include "shell/calculator_items.h"
#include "shell/tool_column.h"
#include "terrain/terrain_resources.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/survey_fixture.h"

namespace {

class CalculatorTest : public ShellTest {
protected:
    // Units and the factor register are set before the calculator opens, because opening shows the
    // factor in its field. With factor 1 and default units a recall shows the plain register
    // value.
    void SetUp() override {
        ShellTest::SetUp();
        UnitaDefaults(UnitaMCorrente);
        RisCalc.registro[kRegFactor] = 1.0;
        FaiCalcolatrice();
    }
    static CalculatorRecord& win() { return CalculatorRecorder(); }
    static std::string Display() { return Str(win().fields[kCalcDisplay]); }
    static std::string Label() { return Str(win().label); }
    // The string carries its own length, so that is used and not a terminator.
    static std::string Str(const PStr255& s) { return std::string(s.Chars(), s.Lengthp()); }
    // Types text into the display (replacing it), as the user would.
    static void Type(const char* text) { win().fields[kCalcDisplay] = PStr255(text); }
    // Plays a script such as "2+3=": 2 is put in the display, '+' goes to CalcKey, 3 replaces the
    // display, '=' goes to CalcKey. Digits are collected and written as one number just before the
    // next operator.
    static void Run(const std::string& script) {
        // Digits and '.' are typed, operator keys go through CalcKey.
        std::string number;
        for (char c : script) {
            if ((c >= '0' && c <= '9') || c == '.') {
                number += c;
                continue;
            }
            // With no digits since the last operator the display is left alone. In "2+3=+4=" the
            // second '+' therefore takes the 5.00000 shown by '=', and the end result is 9.
            if (!number.empty()) Type(number.c_str()), number.clear();
            CalcKey(c);
        }
        // A number at the end of the script stays in the display with no operation run on it.
        if (!number.empty()) Type(number.c_str());
    }
    static double* R() { return RisCalc.registro; }
};

// One script with the display, label and number of beeps it must leave.
struct KeyCase {
    const char* name;
    const char* keys;
    const char* display;
    const char* label;
    int beeps;
};

TEST_F(CalculatorTest, KeySequencesGiveTheirDisplay) {
    const KeyCase cases[] = {
        {"sum", "2+3=", "5.00000", "Result", 0},
        {"chain takes the display", "2+3=+4=", "9.00000", "Result", 0},
        {"Return is equals", "6*7\r", "42.00000", "Result", 0},
        {"keypad Enter (3) is equals", "8/2\x03", "4.00000", "Result", 0},
        {"division", "1/4=", "0.25000", "Result", 0},
        {"subtraction to negative", "2-5=", "-3.00000", "Result", 0},
        {"equals on zero", "0=", "0.00000", "Result", 0},
        {"division by zero refused", "5/0=", "0.00000", "Not valid", 1},
        {"overflow refused", "100000000*100000000=", "100000000.00000", "Not valid", 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCalculator();
        FaiCalcolatrice();
        // The calculator is reopened for each row and both working registers are zeroed, so a row
        // cannot pick up the result of the one before.
        R()[kRegAccumulator] = R()[kRegDisplay] = 0;
        platform::headless::System().beeps.clear();
        Run(c.keys);
        EXPECT_EQ(Display(), c.display);
        EXPECT_EQ(Label(), c.label);
        EXPECT_EQ(int(platform::headless::System().beeps.size()), c.beeps);
        // A refused result is told by a beep and the label alone; no alert opens.
        EXPECT_TRUE(alerts().shown.empty());
    }
}

// 5/0 is refused but 5 and the division (operazione 3) stay pending, so typing 2 and '=' completes
// 5 / 2 = 2.5.
TEST_F(CalculatorTest, RefusedResultLeavesTheAccumulatorAndOperation) {
    Run("5/0=");
    EXPECT_EQ(R()[kRegAccumulator], 5.0);
    EXPECT_EQ(operazione, 3);
    Run("2=");  // the pending division goes on with a good divisor
    EXPECT_EQ(Display(), "2.50000");
}

TEST_F(CalculatorTest, SquareRoot) {
    struct {
        const char* typed;
        const char* display;
        const char* label;
        int beeps;
    } cases[] = {{"16", "4.00000", "Square root", 0},
                 {"0", "0.00000", "Square root", 0},
                 {"-4", "-4.00000", "Not valid", 1}};
    // The root of a negative number is refused: -4 stays in the display, rewritten with five
    // decimals, and one beep sounds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::headless::System().beeps.clear();
        Type(c.typed);
        CalcItemHit(kCalcSquareRoot, false);
        EXPECT_EQ(Display(), c.display);
        EXPECT_EQ(Label(), c.label);
        EXPECT_EQ(int(platform::headless::System().beeps.size()), c.beeps);
    }
}

// CalcKey returns false when it does not take the key, leaving it to the field as ordinary text.
// With the field's text about to be replaced, '-' is a sign; with an unselected 7 in it, '-' is
// the subtraction and operazione becomes 1.
TEST_F(CalculatorTest, MinusIsTheSignOfAnEmptyOrSelectedField) {
    win().focusReplaced = true;
    EXPECT_FALSE(CalcKey('-'));
    win().focusReplaced = false;
    Type("7");
    EXPECT_TRUE(CalcKey('-'));
    EXPECT_EQ(operazione, 1);
    EXPECT_FALSE(CalcKey('a'));
}

// An edited field is read only when the next button is hit, and a bad display stops that button
// before anything changes. "12x" fails at the x, so characters 2 to 3 are selected for correction.
TEST_F(CalculatorTest, BadDisplayIsRefusedAndSelectedAndTheButtonDoesNotRun) {
    R()[kRegAccumulator] = 0;
    Type("12x");
    win().fields[kCalcFactor] = PStr255("3");
    CalcItemHit(kCalcFactor, false);  // field 2 edited: read at the next button
    CalcItemHit(kCalcAdd, false);
    EXPECT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(win().selItem, kCalcDisplay);
    EXPECT_EQ(win().selStart, 2);
    EXPECT_EQ(win().selEnd, 3);
    EXPECT_EQ(R()[kRegFactor], 1.0);  // field 2 waits for a good field 1
    // Still 4, the value also found after a reopen, so the addition has not started.
    EXPECT_EQ(operazione, 4);
    EXPECT_EQ(uscita, 0);
    Type("12");
    // With a readable display the same button now takes both fields: factor 3, and 12 in the
    // accumulator that was set to 0.
    CalcItemHit(kCalcAdd, false);
    EXPECT_EQ(R()[kRegFactor], 3.0);
    EXPECT_EQ(R()[kRegAccumulator], 12.0);
    EXPECT_EQ(modifcalc, 0);
}

// Memory goes 0 + 4 + 4 = 8, then 8 * 3 = 24. Dividing by 0 is refused and keeps 24. The display
// keeps the typed "3" as it stands until the recall writes the memory with five decimals.
TEST_F(CalculatorTest, MemoryButtons) {
    Type("4");
    CalcItemHit(kCalcMemoryAdd, false);  // M+
    CalcItemHit(kCalcMemoryAdd, false);
    Type("3");
    CalcItemHit(kCalcMemoryMultiply, false);  // M×
    EXPECT_EQ(R()[kRegMemory], 24.0);
    EXPECT_EQ(Display(), "3");  // the display is not changed
    Type("0");
    CalcItemHit(kCalcMemoryDivide, false);  // M÷ 0 refused
    EXPECT_EQ(R()[kRegMemory], 24.0);
    CalcItemHit(kCalcMemoryRecall, false);
    EXPECT_EQ(Display(), "24.00000");
    EXPECT_EQ(Label(), "Memory");
    CalcItemHit(kCalcMemoryClear, false);
    EXPECT_EQ(R()[kRegMemory], 0.0);
}

// A recall shows register * factor * unit factor. With factor 2 an area of 100 reads 200.00000, or
// 0.00020 in square kilometres; a perimeter of 30 reads 60.00000, or 196.84646 in feet.
TEST_F(CalculatorTest, RecallsInDisplayUnitsTimesTheFactor) {
    // Clears the whole range first, so a recall of a register not set below would show 0 and not a
    // leftover.
    for (int i = kRegArea; i <= kRegSurfaceArea; ++i) R()[i] = 0;
    R()[kRegArea] = 100, R()[kRegPerimeter] = 30, R()[kRegLength] = 20, R()[kRegDeltaX] = 3;
    R()[kRegDeltaY] = 4, R()[kRegDeltaZ] = 2, R()[kRegDistance] = 5, R()[kRegBearing] = Pig / 2;
    // The cut volume is negative, and the net is the sum of cut and fill: (-6 + 8) * 2 = 4.
    R()[kRegSlope] = 10, R()[kRegCutVolume] = -6, R()[kRegFillVolume] = 8, R()[kRegModelVolume] = 14;
    R()[kRegPlanArea] = 90;
    struct Expect {
        int16_t button;
        const char* m;
        const char* ftkm;
        const char* label;
    };
    // Factor 2; metres, then feet with square kilometres and cubic feet.
    const Expect expects[] = {
        {kCalcArea, "200.00000", "0.00020", "Area"},
        {kCalcPerimeter, "60.00000", "196.84646", "Perimeter"},
        {kCalcLength, "40.00000", "131.23097", "Length"},
        {kCalcDeltaX, "6.00000", "19.68465", "Delta X"},
        {kCalcDeltaY, "8.00000", "26.24619", "Delta Y"},
        {kCalcDistance, "10.00000", "32.80774", "Distance"},
        {kCalcDeltaZ, "4.00000", "4.00000", "Delta Z"},
        {kCalcSlope, "20.00000", "20.00000", "Slope %"},
        {kCalcCutVolume, "-12.00000", "-423.75058", "Cut volume"},
        {kCalcFillVolume, "16.00000", "565.00077", "Fill volume"},
        {kCalcNetVolume, "4.00000", "141.25019", "Net volume"},
        {kCalcPlanArea, "180.00000", "0.00018", "Plan area"},
        {kCalcModelVolume, "28.00000", "988.75134", "Total volume"},
    };
    R()[kRegFactor] = 2;
    for (int set = 0; set < 2; ++set) {
        // Both passes start from the defaults; the second then changes all three units.
        UnitaDefaults(UnitaMCorrente);
        if (set == 1) {
            // The type and its factor are separate fields and must be changed together, or the
            // conversion would not match the chosen unit.
            UnitaMCorrente.lunghezza.tipo = 6;
            UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(6);
            UnitaMCorrente.area.tipo = 4;
            UnitaMCorrente.area.fattore = FattoreArea(4);
            UnitaMCorrente.volume.tipo = 6;
            UnitaMCorrente.volume.fattore = FattoreVolume(6);
        }
        for (const Expect& e : expects) {
            SCOPED_TRACE(std::to_string(set) + " button " + std::to_string(e.button));
            CalcItemHit(e.button, false);
            EXPECT_EQ(Display(), set == 0 ? e.m : e.ftkm);
            EXPECT_EQ(Label(), e.label);
        }
    }
    // The factor is still 2, so a quarter turn is shown as 90 * 2 = 180 degrees.
    gradcorrente = 1;  // degrees
    CalcItemHit(kCalcBearing, false);
    EXPECT_EQ(Display(), "180.00000");
    EXPECT_EQ(Label(), "Bearing");
}

// Opening and closing also move the tool button and the menu check mark, item 17 of menu 6. The
// display and label survive a close, the factor field is refilled from its register, and
// operazione is 4 after the reopen.
TEST_F(CalculatorTest, OpenCloseAndReopenKeepTheDisplay) {
    EXPECT_EQ(CalcWindow, 1);
    EXPECT_EQ(ToolButtonsRecorder().value[7], 1);
    EXPECT_EQ(LastChange(6, 17), "check");
    Run("2+3=+");
    ChiudiCalcolatrice();
    EXPECT_EQ(CalcWindow, 0);
    EXPECT_EQ(calcdialog, nullptr);
    EXPECT_EQ(ToolButtonsRecorder().value[7], 0);
    EXPECT_EQ(LastChange(6, 17), "uncheck");
    FaiCalcolatrice();
    EXPECT_EQ(Display(), "5.00000");
    EXPECT_EQ(Label(), "Result");
    EXPECT_EQ(Str(win().fields[kCalcFactor]), "1.00000");
    EXPECT_EQ(operazione, 4);
    // A second open only brings it forward.
    win().front = false;
    FaiCalcolatrice();
    EXPECT_EQ(win().raises, 1);
}

// When the window cannot be made, the state must read as closed: CalcWindow 0, a null calcdialog
// and one alert. Otherwise a later open would try to raise a window that does not exist.
TEST_F(CalculatorTest, AWindowThatCannotBeMadeLeavesItClosed) {
    ChiudiCalcolatrice();
    win().refuseCreate = true;
    FaiCalcolatrice();
    EXPECT_EQ(CalcWindow, 0);
    EXPECT_EQ(calcdialog, nullptr);
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(alerts().shown[0].id, kAlertFileError);
}

}  // namespace

namespace {

// The measures of a section taken as the measuring polygon, on a real model.
TEST(CalculatorOnASection, ARectangleOfOneHundredByFiftyMetres) {
    survey_fixture::ResetAll();
    SetShellHost(nullptr);
    // A 5 by 5 grid covering 200 by 100, so the rectangle below lies wholly inside the model.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) survey_fixture::AddPoint(i * 50.0, j * 25.0, float(i + j));
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    SezCorrente = 1;
    SezioneT& s = Puntosez[0];
    const double corners[4][2] = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
    NumVerticiSez(s) = 4;
    // Vertices are stored from index 1, hence the i + 1.
    for (int i = 0; i < 4; ++i) s[i + 1].x = corners[i][0], s[i + 1].y = corners[i][1];
    RisCalc.registro[kRegFactor] = 1;
    FaiCalcolatrice();
    // This takes the measures of section 1 into the registers; the recalls after it only display
    // them. Expected are 100 * 50 = 5000 for the area and 2 * (100 + 50) = 300 for the perimeter.
    CalcItemHit(kCalcCurrentSection, false);
    CalcItemHit(kCalcArea, false);
    EXPECT_EQ(std::string(CalculatorRecorder().fields[kCalcDisplay].Chars(),
                          CalculatorRecorder().fields[kCalcDisplay].Lengthp()),
              "5000.00000");
    EXPECT_EQ(std::string(CalculatorRecorder().label.Chars(), CalculatorRecorder().label.Lengthp()), "Area");
    CalcItemHit(kCalcPerimeter, false);
    EXPECT_EQ(std::string(CalculatorRecorder().fields[kCalcDisplay].Chars(),
                          CalculatorRecorder().fields[kCalcDisplay].Lengthp()),
              "300.00000");
    ChiudiCalcolatrice();
    ResetShellGlobals();
}

// With no calculator, MettiDisplay beeps and writes nothing. With one, it writes the value with
// five decimals under the given item number.
TEST(Calculator, MettiDisplayWritesTheCalculatorOrBeeps) {
    auto& sys = platform::headless::System();
    sys.Reset();
    CalcItemTexts().clear();
    calcdialog = nullptr;
    MettiDisplay(1.5, 3);
    EXPECT_EQ(sys.beeps, std::vector<int16_t>{100});
    EXPECT_TRUE(CalcItemTexts().empty());
    int calculator = 0;
    // Just a non-null pointer to a local. It is cleared again before the checks, so a failing
    // ASSERT cannot leave it dangling.
    calcdialog = &calculator;
    MettiDisplay(1.5, 3);
    calcdialog = nullptr;
    EXPECT_EQ(sys.beeps.size(), 1u);
    ASSERT_EQ(CalcItemTexts().size(), 1u);
    EXPECT_EQ(CalcItemTexts()[0], (std::pair<int16_t, std::string>{3, "1.50000"}));
}

}  // namespace
