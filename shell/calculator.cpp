/*
 * Works the calculator: a display, a scale factor, a memory and an accumulator, all held in the
 * registers of RisCalc, so they outlive the window. A click or key arrives through CalcItemHit,
 * which first reads the typed fields back into their registers and then runs the button. Results
 * go out through ponidisp, which updates register, label and field together. The window is reached
 * only through Calculator(), which falls back to a recorder when no real one is installed. A
 * result that cannot be shown leaves accumulator, memory and pending operation as they were.
 */
#include "shell/calculator.h"

#include <cmath>

#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/units.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "shell/calculator_items.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "shell/tool_column.h"
#include "terrain/areas_volumes.h"
#include "terrain/terrain_resources.h"

// The operation waiting for its second operand: 0 add, 1 subtract, 2 multiply, 3 divide, 4 none.
uint8_t operazione = 4;
// Set when the factor field is touched and cleared once its text has been read successfully.
uint8_t modifcalc = 0;

namespace {

CalculatorWindow* gWindow = nullptr;

constexpr double kDisplayMax = 1e15;  // what field 1 accepts back
constexpr double kFactorMax = 1e20;

enum class Unit { None, Length, Elevation, Area, Volume, Angle };

// One recall button: the register it fetches, the label shown with the value and the unit that
// picks the conversion.
struct Recall {
    int16_t button;
    int16_t reg;  // -1: the cut and fill volumes together
    int16_t label;
    Unit unit;
};

constexpr Recall kRecalls[] = {
    {kCalcArea, kRegArea, kStrCalcArea, Unit::Area},
    {kCalcPerimeter, kRegPerimeter, kStrCalcPerimeter, Unit::Length},
    {kCalcLength, kRegLength, kStrCalcLength, Unit::Length},
    {kCalcDeltaX, kRegDeltaX, kStrCalcDeltaX, Unit::Length},
    {kCalcDeltaY, kRegDeltaY, kStrCalcDeltaY, Unit::Length},
    {kCalcDistance, kRegDistance, kStrCalcDistance, Unit::Length},
    {kCalcBearing, kRegBearing, kStrCalcBearing, Unit::Angle},
    {kCalcDeltaZ, kRegDeltaZ, kStrCalcDeltaZ, Unit::Elevation},
    {kCalcSlope, kRegSlope, kStrCalcSlope, Unit::None},
    {kCalcCutVolume, kRegCutVolume, kStrCalcCutVolume, Unit::Volume},
    {kCalcFillVolume, kRegFillVolume, kStrCalcFillVolume, Unit::Volume},
    {kCalcNetVolume, -1, kStrCalcNetVolume, Unit::Volume},
    {kCalcPlanArea, kRegPlanArea, kStrCalcPlanArea, Unit::Area},
    {kCalcModelVolume, kRegModelVolume, kStrCalcModelVolume, Unit::Volume},
};

double* R() { return RisCalc.registro; }

// Scales the register by the user's factor and divides by the size of the current unit: 10000 with
// factor 1 and an area unit of 10000 gives 1. Angles go through radtoang instead, and a value
// without a unit is only scaled.
double UnitValue(const Recall& r) {
    const double v = r.reg < 0 ? R()[kRegCutVolume] + R()[kRegFillVolume] : R()[r.reg];
    switch (r.unit) {
        case Unit::Length: return v * R()[kRegFactor] / UnitaMCorrente.lunghezza.fattore;
        case Unit::Elevation: return v * R()[kRegFactor] / UnitaMCorrente.quota.fattore;
        case Unit::Area: return v * R()[kRegFactor] / UnitaMCorrente.area.fattore;
        case Unit::Volume: return v * R()[kRegFactor] / UnitaMCorrente.volume.fattore;
        case Unit::Angle: return radtoang(v) * R()[kRegFactor];
        case Unit::None: break;
    }
    return v * R()[kRegFactor];
}

// What field 1 can read back: finite and within the display's range.
bool Displayable(double v) { return std::isfinite(v) && std::fabs(v) <= kDisplayMax; }

// Beep and show the display unchanged as refused: a result that cannot be
// shown and read back (a division by zero, an overflow) changes nothing.
void Refuse() {
    platform::SysBeep(30);
    ponidisp(R()[kRegDisplay], platform::GetIndString(kStrTexts, kStrCalcNotValid));
}

// Shows value with label item of list kStrTexts, or refuses it.
void Show(double value, int16_t label) {
    if (!Displayable(value)) {
        Refuse();
        return;
    }
    ponidisp(value, platform::GetIndString(kStrTexts, label));
}

// Reads field item into target within ±limit; on failure the parser has
// alerted and the offending character (or the whole field) is selected.
bool ReadField(int16_t item, double limit, double& target) {
    // The target is written only on success, so a refused text leaves the register at its last
    // good value.
    PStr255 text = Calculator().FieldText(item);
    double value = 0;
    short errpos = 0;
    const short status = strtofp(-limit, limit, text, value, errpos);
    if (status > 0) {
        target = value;
        return true;
    }
    if (status == -3 || status == 0)
        Calculator().SelectField(item, errpos, static_cast<int16_t>(errpos + 1));
    else
        Calculator().SelectField(item, 0, 100);
    return false;
}

// Applies the pending operation to accumulator and display, then makes the pressed button the
// pending one. For 2 + 3 =, the plus finds 4 pending, stores 2 and sets 0; the equals computes 5,
// shows it and goes back to 4.
void Arithmetic(int16_t button) {
    double r1 = R()[kRegAccumulator];
    const double r2 = R()[kRegDisplay];
    switch (operazione) {
        case 0: r1 += r2; break;
        case 1: r1 -= r2; break;
        case 2: r1 *= r2; break;
        case 3: r1 /= r2; break;
        default: r1 = r2; break;
    }
    // Checked before anything is stored: after a division by zero the accumulator and the pending
    // operation survive, and another operand can be typed.
    if (!Displayable(r1)) {
        Refuse();
        return;
    }
    R()[kRegAccumulator] = r1;
    ponidisp(r1, platform::GetIndString(kStrTexts, kStrCalcResult));
    if (button == kCalcEquals) {
        operazione = 4;
        R()[kRegAccumulator] = 0;
    } else {
        // Relies on the add, subtract, multiply and divide buttons being numbered consecutively in
        // the order of the operation codes.
        operazione = static_cast<uint8_t>(button - kCalcAdd);
    }
    // Selects the whole display, so the next digit typed replaces the result.
    Calculator().SelectField(kCalcDisplay, 0, 100);
}

// Combines memory with the display and stores the outcome only if it could be displayed later;
// dividing by a zero display is refused and keeps the old memory. The display itself does not
// change on success.
void Memory(int16_t button) {
    double m = R()[kRegMemory];
    switch (button) {
        case kCalcMemoryAdd: m += R()[kRegDisplay]; break;
        case kCalcMemorySubtract: m -= R()[kRegDisplay]; break;
        case kCalcMemoryMultiply: m *= R()[kRegDisplay]; break;
        default: m /= R()[kRegDisplay]; break;
    }
    if (!Displayable(m)) {
        Refuse();
        return;
    }
    R()[kRegMemory] = m;
}

// Looks for a recall button in the table first; the other buttons are handled by the switch.
void RunButton(int16_t button, bool option) {
    for (const Recall& r : kRecalls)
        if (r.button == button) {
            Show(UnitValue(r), r.label);
            return;
        }
    switch (button) {
        case kCalcMemoryClear: R()[kRegMemory] = 0; break;
        case kCalcMemoryRecall: Show(R()[kRegMemory], kStrCalcMemory); break;
        case kCalcMemoryAdd: case kCalcMemorySubtract: case kCalcMemoryMultiply: case kCalcMemoryDivide:
            Memory(button);
            break;
        case kCalcAdd: case kCalcSubtract: case kCalcMultiply: case kCalcDivide: case kCalcEquals:
            Arithmetic(button);
            break;
        case kCalcNewPolygon:
            // With the option key held no new polygon is made, and only the calculation runs
            // again.
            if (!option) FaiArea();
            CalcoloArea();
            break;
        case kCalcSquareRoot:
            if (R()[kRegDisplay] >= 0) {
                Show(std::sqrt(R()[kRegDisplay]), kStrCalcSquareRoot);
            } else {
                platform::SysBeep(30);
                // A negative display is shown again unchanged under the "not valid" label.
                Show(R()[kRegDisplay], kStrCalcNotValid);
            }
            break;
        case kCalcAgain: CalcoloArea(); break;
        case kCalcCurrentSection:
            CopiaSezione();
            CalcoloArea();
            break;
        default: break;
    }
}

// The buttons that use the display as an operand. The others skip reading it, so an unreadable
// display does not block a recall or a memory clear.
bool ReadsDisplay(int16_t item) {
    return (item >= kCalcMemoryAdd && item <= kCalcMemoryDivide) || (item >= kCalcAdd && item <= kCalcEquals) ||
           item == kCalcSquareRoot;
}

}  // namespace

bool CalculatorRecord::Create() {
    if (refuseCreate) return false;
    created = true;
    return true;
}

// Records the display and factor fields only; text for another item is dropped.
void CalculatorRecord::SetFieldText(int16_t item, const PStr255& text) {
    if (item == kCalcDisplay || item == kCalcFactor) fields[item] = text;
}

void CalculatorRecord::SelectField(int16_t item, int16_t start, int16_t end) {
    selItem = item, selStart = start, selEnd = end;
}

CalculatorRecord& CalculatorRecorder() {
    static CalculatorRecord record;
    return record;
}

void SetCalculatorWindow(CalculatorWindow* window) { gWindow = window; }

// Never fails: without an installed window the calls land in the recorder.
CalculatorWindow& Calculator() { return gWindow ? *gWindow : CalculatorRecorder(); }

// The label is kept as a Pascal string of at most 20 characters, its length in element 0; one of
// 30 characters loses its last 10. The register takes the full value, while the field gets
// formatted text.
void ponidisp(const double& value, const PStr255& label) {
    R()[kRegDisplay] = value;
    const int n = std::min<int>(label.Lengthp(), 20);
    RisCalc.etichetta[0] = static_cast<unsigned char>(n);
    for (int i = 1; i <= n; ++i) RisCalc.etichetta[i] = label[i];
    Calculator().SetLabel(PStr255(RisCalc.etichetta));
    MettiDisplay(R()[kRegDisplay], kCalcDisplay);
}

// Opens the calculator, or raises it if it is already open. The plan window is brought forward
// first unless it is in front or marked in nowindow.
void FaiCalcolatrice() {
    if (CercaWindowFront() != kPlanWindow && !nowindow[kPlanWindow]) SelectNFWindow(kPlanWindow);
    if (CalcWindow) {
        if (!Calculator().IsFront()) Calculator().Raise();
        return;
    }
    // No operation is carried over from an earlier opening; the first one pressed then overwrites
    // the old accumulator.
    operazione = 4;
    if (!Calculator().Create()) {
        platform::ParamText(PStr255("calcdialog = NULL"), PStr255(""), PStr255(""), PStr255(""));
        platform::StopAlert(kAlertFileError);
        return;
    }
    CalcWindow = 1;
    // Must be set before the two MettiDisplay calls, which only beep while calcdialog is null.
    calcdialog = &Calculator();
    Calculator().SetLabel(PStr255(RisCalc.etichetta));
    MettiDisplay(R()[kRegDisplay], kCalcDisplay);
    MettiDisplay(R()[kRegFactor], kCalcFactor);
    Calculator().SelectField(kCalcDisplay, 0, 100);  // typing replaces the display
    ChkOnOffItem(kMenu6, kItemComputeCalculator, kItemComputeCalculator, kItemComputeCalculator);
    SetToolValue(7, 1);
    invalfinestre();
}

void ChiudiCalcolatrice() {
    if (!CalcWindow) return;
    // Cleared before Dispose, so a nested call to close returns at once.
    CalcWindow = 0;
    Calculator().Dispose();
    calcdialog = nullptr;
    ChkOnOffItem(kMenu6, 0, kItemComputeCalculator, kItemComputeCalculator);
    SetToolValue(7, 0);
    aggdati = 1;
    invalfinestre();
}

// Entry point for clicks and, through CalcKey, for keys. The button runs only if every field it
// depends on could be read; otherwise the faulty text stays selected for correction.
void CalcItemHit(int16_t item, bool option) {
    if (!CalcWindow) return;
    bool ok = true;
    if (ReadsDisplay(item)) ok = ReadField(kCalcDisplay, kDisplayMax, R()[kRegDisplay]);
    // Touching the factor only marks it; its text is read at the next button, when typing is
    // finished.
    if (item == kCalcFactor) {
        modifcalc = 1;
        return;
    }
    if (ok && modifcalc) {
        ok = ReadField(kCalcFactor, kFactorMax, R()[kRegFactor]);
        // After a failed read the mark stays, so the next button tries the factor again.
        if (ok) modifcalc = 0;
    }
    uscita = 0;
    if (ok && item >= kCalcMemoryClear && item <= kCalcCurrentSection) RunButton(item, option);
}

// Returns true when the key was taken as a button, even if the operation is then refused; false
// leaves the key to the field.
bool CalcKey(char c) {
    int16_t button = 0;
    switch (c) {
        case '+': button = kCalcAdd; break;
        case '-':
            // If typing would replace the field's contents, the minus is the sign of a new number
            // and not a subtraction.
            if (Calculator().FocusFieldReplaced()) return false;
            button = kCalcSubtract;
            break;
        case '*': button = kCalcMultiply; break;
        case '/': button = kCalcDivide; break;
        case '=': case 13: case 3: button = kCalcEquals; break;
        default: return false;
    }
    CalcItemHit(button, false);
    return true;
}

// Puts back the starting state of the pending operation, the factor mark and the recorder; the
// registers in RisCalc are not touched.
void ResetCalculator() {
    operazione = 4;
    modifcalc = 0;
    CalculatorRecorder() = CalculatorRecord();
}

// Formats a value into the display or factor field, without changing a register. With no
// calculator open it beeps and does nothing more.
void MettiDisplay(double const& value, short item) {
    if (calcdialog == nullptr) {
        platform::SysBeep(100);
        return;
    }
    PStr255 s;
    rtostr(value, 5, s);
    SetCalcItemText(item, s);
}
