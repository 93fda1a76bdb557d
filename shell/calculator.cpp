#include "shell/calculator.h"

#include <cmath>

#include "foundation/field_codec.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/units.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "shell/tool_column.h"
#include "terrain/areas_volumes.h"

uint8_t operazione = 4;
uint8_t modifcalc = 0;

namespace {

CalculatorWindow* gWindow = nullptr;

constexpr double kDisplayMax = 1e15;  // what field 1 accepts back
constexpr double kFactorMax = 1e20;
constexpr int16_t kLabelMemory = 88, kLabelRoot = 101, kLabelRefused = 102, kLabelResult = 105;

enum class Unit { None, Length, Elevation, Area, Volume, Angle };

struct Recall {
    int16_t button;
    int16_t reg;  // -1: registers 15 + 16
    int16_t label;
    Unit unit;
};

constexpr Recall kRecalls[] = {
    {11, 3, 89, Unit::Area},      {12, 4, 90, Unit::Length},    {13, 5, 91, Unit::Length},
    {14, 6, 92, Unit::Length},    {15, 7, 93, Unit::Length},    {16, 11, 94, Unit::Length},
    {17, 13, 95, Unit::Angle},    {23, 8, 96, Unit::Elevation}, {25, 14, 97, Unit::None},
    {26, 15, 98, Unit::Volume},   {27, 16, 99, Unit::Volume},   {28, -1, 100, Unit::Volume},
    {30, 18, 103, Unit::Area},    {31, 17, 104, Unit::Volume},
};

double* R() { return RisCalc.registro; }

double UnitValue(const Recall& r) {
    const double v = r.reg < 0 ? R()[15] + R()[16] : R()[r.reg];
    switch (r.unit) {
        case Unit::Length: return v * R()[12] / UnitaMCorrente.lunghezza.fattore;
        case Unit::Elevation: return v * R()[12] / UnitaMCorrente.quota.fattore;
        case Unit::Area: return v * R()[12] / UnitaMCorrente.area.fattore;
        case Unit::Volume: return v * R()[12] / UnitaMCorrente.volume.fattore;
        case Unit::Angle: return radtoang(v) * R()[12];
        case Unit::None: break;
    }
    return v * R()[12];
}

// What field 1 can read back: finite and within the display's range.
bool Displayable(double v) { return std::isfinite(v) && std::fabs(v) <= kDisplayMax; }

// Beep and show the display unchanged as refused: a result that cannot be
// shown and read back (a division by zero, an overflow) changes nothing.
void Refuse() {
    platform::SysBeep(30);
    ponidisp(R()[2], platform::GetIndString(129, kLabelRefused));
}

// Shows value with label item of list 129, or refuses it.
void Show(double value, int16_t label) {
    if (!Displayable(value)) {
        Refuse();
        return;
    }
    ponidisp(value, platform::GetIndString(129, label));
}

// Reads field item into target within ±limit; on failure the parser has
// alerted and the offending character (or the whole field) is selected.
bool ReadField(int16_t item, double limit, double& target) {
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

void Arithmetic(int16_t button) {
    double r1 = R()[1];
    const double r2 = R()[2];
    switch (operazione) {
        case 0: r1 += r2; break;
        case 1: r1 -= r2; break;
        case 2: r1 *= r2; break;
        case 3: r1 /= r2; break;
        default: r1 = r2; break;
    }
    if (!Displayable(r1)) {
        Refuse();
        return;
    }
    R()[1] = r1;
    ponidisp(r1, platform::GetIndString(129, kLabelResult));
    if (button == 22) {
        operazione = 4;
        R()[1] = 0;
    } else {
        operazione = static_cast<uint8_t>(button - 18);
    }
    Calculator().SelectField(1, 0, 100);
}

void Memory(int16_t button) {
    double m = R()[0];
    switch (button) {
        case 7: m += R()[2]; break;
        case 8: m -= R()[2]; break;
        case 9: m *= R()[2]; break;
        default: m /= R()[2]; break;
    }
    if (!Displayable(m)) {
        Refuse();
        return;
    }
    R()[0] = m;
}

void RunButton(int16_t button, bool option) {
    for (const Recall& r : kRecalls)
        if (r.button == button) {
            Show(UnitValue(r), r.label);
            return;
        }
    switch (button) {
        case 5: R()[0] = 0; break;
        case 6: Show(R()[0], kLabelMemory); break;
        case 7: case 8: case 9: case 10: Memory(button); break;
        case 18: case 19: case 20: case 21: case 22: Arithmetic(button); break;
        case 24:
            if (!option) FaiArea();
            CalcoloArea();
            break;
        case 29:
            if (R()[2] >= 0) {
                Show(std::sqrt(R()[2]), kLabelRoot);
            } else {
                platform::SysBeep(30);
                Show(R()[2], kLabelRefused);
            }
            break;
        case 32: CalcoloArea(); break;
        case 33:
            CopiaSezione();
            CalcoloArea();
            break;
        default: break;
    }
}

bool ReadsDisplay(int16_t item) {
    return (item >= 7 && item <= 10) || (item >= 18 && item <= 22) || item == 29;
}

}  // namespace

bool CalculatorRecord::Create() {
    if (refuseCreate) return false;
    created = true;
    return true;
}

void CalculatorRecord::SetFieldText(int16_t item, const PStr255& text) {
    if (item == 1 || item == 2) fields[item] = text;
}

void CalculatorRecord::SelectField(int16_t item, int16_t start, int16_t end) {
    selItem = item, selStart = start, selEnd = end;
}

CalculatorRecord& CalculatorRecorder() {
    static CalculatorRecord record;
    return record;
}

void SetCalculatorWindow(CalculatorWindow* window) { gWindow = window; }

CalculatorWindow& Calculator() { return gWindow ? *gWindow : CalculatorRecorder(); }

void ponidisp(const double& value, const PStr255& label) {
    R()[2] = value;
    const int n = std::min<int>(label.Lengthp(), 20);
    RisCalc.etichetta[0] = static_cast<unsigned char>(n);
    for (int i = 1; i <= n; ++i) RisCalc.etichetta[i] = label[i];
    Calculator().SetLabel(PStr255(RisCalc.etichetta));
    MettiDisplay(R()[2], 1);
}

void FaiCalcolatrice() {
    if (CercaWindowFront() != kPlanWindow && !nowindow[kPlanWindow]) SelectNFWindow(kPlanWindow);
    if (CalcWindow) {
        if (!Calculator().IsFront()) Calculator().Raise();
        return;
    }
    operazione = 4;
    if (!Calculator().Create()) {
        platform::ParamText(PStr255("calcdialog = NULL"), PStr255(""), PStr255(""), PStr255(""));
        platform::StopAlert(1013);
        return;
    }
    CalcWindow = 1;
    calcdialog = &Calculator();
    Calculator().SetLabel(PStr255(RisCalc.etichetta));
    MettiDisplay(R()[2], 1);
    MettiDisplay(R()[12], 2);
    Calculator().SelectField(1, 0, 100);  // typing replaces the display
    ChkOnOffItem(kMenu6, 17, 17, 17);
    SetToolValue(7, 1);
    invalfinestre();
}

void ChiudiCalcolatrice() {
    if (!CalcWindow) return;
    CalcWindow = 0;
    Calculator().Dispose();
    calcdialog = nullptr;
    ChkOnOffItem(kMenu6, 0, 17, 17);
    SetToolValue(7, 0);
    aggdati = 1;
    invalfinestre();
}

void CalcItemHit(int16_t item, bool option) {
    if (!CalcWindow) return;
    bool ok = true;
    if (ReadsDisplay(item)) ok = ReadField(1, kDisplayMax, R()[2]);
    if (item == 2) {
        modifcalc = 1;
        return;
    }
    if (ok && modifcalc) {
        ok = ReadField(2, kFactorMax, R()[12]);
        if (ok) modifcalc = 0;
    }
    uscita = 0;
    if (ok && item >= 5 && item <= 33) RunButton(item, option);
}

bool CalcKey(char c) {
    int16_t button = 0;
    switch (c) {
        case '+': button = 18; break;
        case '-':
            if (Calculator().FocusFieldReplaced()) return false;
            button = 19;
            break;
        case '*': button = 20; break;
        case '/': button = 21; break;
        case '=': case 13: case 3: button = 22; break;
        default: return false;
    }
    CalcItemHit(button, false);
    return true;
}

void ResetCalculator() {
    operazione = 4;
    modifcalc = 0;
    CalculatorRecorder() = CalculatorRecord();
}

void MettiDisplay(double const& value, short item) {
    if (calcdialog == nullptr) {
        platform::SysBeep(100);
        return;
    }
    PStr255 s;
    rtostr(value, 5, s);
    SetCalcItemText(item, s);
}
