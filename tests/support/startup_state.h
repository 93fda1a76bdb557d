// The one reset of the tests: every table, setting, switch and recorder back
// to the state the program starts in, and the plain/indexed path switches as
// scoped guards.
#pragma once

struct TableSizes;

namespace test_state {

// Every global back to its value when the program was loaded; the survey and
// graphic-element tables allocated anew (empty) at the sizes given (2,000
// points, 20,000 contour records, 100 graphic elements by default); headless
// recorders, hooks, menus and the parameter folder emptied. Every fixture
// calls it first; a listener runs it before every plain test too.
void ResetToStartUpState(const TableSizes& sizes);
void ResetToStartUpState();

// Sets a switch for the guard's lifetime; the old value comes back even when
// an assertion leaves the scope early.
template <typename T>
class ScopedSwitch {
public:
    ScopedSwitch(T& variable, T value) : variable_(variable), old_(variable) { variable_ = value; }
    ~ScopedSwitch() { variable_ = old_; }
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;

private:
    T& variable_;
    T old_;
};

}  // namespace test_state
