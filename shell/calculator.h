// The calculator: a modeless window with a four-function calculator, a
// memory register and the recall of the measuring polygon's results
// (RisCalc registers 3 to 19), converted to the display units and multiplied
// by the factor of field 2. Item 1 is the display, item 2 the factor, items
// 5 to 33 the buttons; the label of the displayed value is ^0.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/pascal_string.h"

// Pending operation: 0 add, 1 subtract, 2 multiply, 3 divide, 4 none.
extern uint8_t operazione;
extern uint8_t modifcalc;  // field 2 was edited and is read at the next button

// The window's side. Without one installed, a recording stand-in (tests)
// keeps the two fields, the label and the selection.
class CalculatorWindow {
public:
    virtual ~CalculatorWindow() = default;
    virtual bool Create() = 0;  // false when the window cannot be made
    virtual void Dispose() = 0;
    virtual void Raise() = 0;
    virtual bool IsFront() = 0;
    virtual PStr255 FieldText(int16_t item) = 0;
    virtual void SetFieldText(int16_t item, const PStr255& text) = 0;
    virtual void SetLabel(const PStr255& label) = 0;
    virtual void SelectField(int16_t item, int16_t start, int16_t end) = 0;
    // The field with the keyboard focus is empty or wholly selected.
    virtual bool FocusFieldReplaced() = 0;
};

// The recording stand-in's state.
struct CalculatorRecord : CalculatorWindow {
    bool created = false, front = true, refuseCreate = false;
    int raises = 0;
    PStr255 fields[3];
    PStr255 label;
    int16_t selItem = 0, selStart = 0, selEnd = 0;
    bool focusReplaced = false;

    bool Create() override;
    void Dispose() override { created = false; }
    void Raise() override { ++raises; }
    bool IsFront() override { return front; }
    PStr255 FieldText(int16_t item) override { return item == 1 || item == 2 ? fields[item] : PStr255(); }
    void SetFieldText(int16_t item, const PStr255& text) override;
    void SetLabel(const PStr255& l) override { label = l; }
    void SelectField(int16_t item, int16_t start, int16_t end) override;
    bool FocusFieldReplaced() override { return focusReplaced; }
};
CalculatorRecord& CalculatorRecorder();

void SetCalculatorWindow(CalculatorWindow* window);  // null: the recording stand-in
CalculatorWindow& Calculator();

// Opens the calculator, or brings it forward when open; the plan is brought
// forward first when another document window is in front.
void FaiCalcolatrice();
// Closes it: CalcWindow 0, menu 6 item 17 unchecked, the tool released, all
// windows redrawn. The registers stay.
void ChiudiCalcolatrice();
// Register 2 := value, shown with 5 decimals and its label.
void ponidisp(const double& value, const PStr255& label);
// An item of the calculator hit (a button clicked, field 2 edited);
// option: Alt or Meta held.
void CalcItemHit(int16_t item, bool option);
// A key typed while the calculator is in front: true when it ran a button
// (+ - * / = Return Enter); false to let the field take it. A '-' typed into
// an empty or wholly selected field is its sign.
bool CalcKey(char c);
// Registers and state as at start-up (tests, start-up).
void ResetCalculator();
// Writes value into item of the open calculator; beeps when it is closed.
void MettiDisplay(double const& value, short item);
