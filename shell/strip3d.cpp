/*
 * Keeps the strip's state in palette3DControl and turns a click into a call of the Strip3DAction
 * hook. AddPallette3DControl has to fill the cntl entries first: a button whose entry is 0 gets no
 * tag and refuses clicks, and ForgetPallette3DControl brings that state back. Values are also
 * passed to the Strip3DButtons object while one is set.
 */
#include "shell/strip3d.h"

#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"

Strip3DState palette3DControl;

namespace {

// South, west, north, east, from above; turn to the centre, from the corner;
// copy the picture, paste it into the plan; export the scene.
constexpr Strip3DButtonSpec kButtons[kStrip3DButtons] = {
    {143, {3, 6}},   {144, {3, 32}},  {145, {3, 58}},  {146, {3, 84}},  {152, {3, 110}},
    {147, {3, 142}}, {148, {3, 168}}, {149, {3, 200}}, {150, {3, 226}}, {151, {3, 258}},
};

Strip3DButtons* gButtons = nullptr;

bool Valid(int16_t button) { return button >= 1 && button <= kStrip3DButtons; }

void SetValue(int16_t button, int16_t value) {
    palette3DControl.value[button] = value;
    if (gButtons) gButtons->SetValue(button, value);
}

}  // namespace

const Strip3DButtonSpec& Strip3DButton(int16_t button) { return kButtons[Valid(button) ? button - 1 : 0]; }

// Two items per button: button 1 has 57 and 58, button 10 has 75 and 76, just before the view's
// own 77.
int16_t Strip3DTagItem(int16_t button) { return Valid(button) ? int16_t(2 * button + 55) : 0; }

int16_t View3DTagItemAt(Point p) {
    if (nowindow[k3DWindow]) return 0;
    const Rect& r = myviewrect[k3DWindow];
    // The right and bottom edges are outside, as usual for a Rect.
    const bool inside = p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
    return inside ? kView3DTagItem : 0;
}

void SetStrip3DButtons(Strip3DButtons* buttons) { gButtons = buttons; }

void AddPallette3DControl(int16_t window) {
    if (window != k3DWindow) return;
    for (int16_t i = 1; i <= kStrip3DButtons; ++i) {
        palette3DControl.cntl[i] = Strip3DButton(i).cntl;
        palette3DControl.value[i] = 0;
    }
    AddPalletteControl(window);  // the host's buttons
}

void DoHelp3DTagControl() {
    for (int16_t i = 1; i <= kStrip3DButtons; ++i)
        palette3DControl.tag[i] = palette3DControl.cntl[i] ? Strip3DTagItem(i) : 0;
}

void ForgetPallette3DControl() { palette3DControl = Strip3DState(); }

bool Kelvo3DPaletteControl(int16_t button) {
    if (!Valid(button) || !palette3DControl.cntl[button]) return false;
    // Released only when the action returns. Without a hook the button still goes down and up, and
    // the click counts as handled.
    SetValue(button, 1);
    if (Hooks().Strip3DAction) Hooks().Strip3DAction(button);
    SetValue(button, 0);
    return true;
}
