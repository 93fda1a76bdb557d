// The ten buttons of the 3D window's top strip: their table, their help
// tags and the click handler. The camera moves they start are hooked.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

constexpr int16_t kStrip3DButtons = 10;
constexpr int16_t kStrip3DButtonSize = 24;
constexpr int16_t kView3DTagItem = 77;    // STR# 132 items of the 3D view's own tag
constexpr int16_t kView3DTagTicks = 200;  // the mouse rests this long before it shows

struct Strip3DButtonSpec {
    int16_t cntl;   // the button's resource id, also its icon
    Point topLeft;  // in the 3D window (v, h)
};
const Strip3DButtonSpec& Strip3DButton(int16_t button);  // 1..10
// STR# 132 item of button 1..10's short tag; the longer one is the next item.
int16_t Strip3DTagItem(int16_t button);
// The tag item of a point local to the 3D window: the view's own tag inside
// its drawing area, 0 elsewhere.
int16_t View3DTagItemAt(Point local);

// Per button 1..10: the resource it was made from and its tag (0 while the
// 3D window has no buttons). Entry 0 is not used.
struct Strip3DState {
    int16_t cntl[kStrip3DButtons + 1] = {};
    int16_t tag[kStrip3DButtons + 1] = {};
    int16_t value[kStrip3DButtons + 1] = {};
};
extern Strip3DState palette3DControl;

// The buttons' side on Qt; without one the calls only change palette3DControl.
class Strip3DButtons {
public:
    virtual ~Strip3DButtons() = default;
    virtual void SetValue(int16_t button, int16_t value) = 0;
};
void SetStrip3DButtons(Strip3DButtons* buttons);

// Makes the ten buttons in window n (the 3D window) at their places.
void AddPallette3DControl(int16_t window);
// Attaches each button's help tag.
void DoHelp3DTagControl();
// The buttons are gone with their window.
void ForgetPallette3DControl();
// A click on strip button 1..10: pressed while its action runs. False for
// anything else.
bool Kelvo3DPaletteControl(int16_t button);
