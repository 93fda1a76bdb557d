// The colour swatch menu (menu 44): one 14-pixel row per colour of the table,
// a swatch, a check mark on ColorCorrente and the name in its own colour.
// Drawn with the program's own port, so the screen pop-up and the tests see
// the same pixels.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

constexpr int16_t kSwatchMenu = 44;
constexpr int16_t kSwatchRow = 14;    // pixels per row
constexpr int16_t kSwatchWidth = 35;  // the swatch column

// Menu definition messages.
enum : int16_t { kMenuDrawMsg = 0, kMenuSizeMsg = 2, kMenuPopUpMsg = 3, kMenuChooseMsg = 10 };

// The menu's size: the width of the colour names' menu plus the swatch
// column, 14 pixels per colour.
struct SwatchMenuSize {
    int16_t width, height;
};
SwatchMenuSize DoSizeCMessage();
// Row i (0-based) of the menu whose rectangle is r.
Rect GetMCItemRect(const Rect& r, int16_t i);
// Draws every row into the current port.
void DoDrawCMessage(const Rect& r);
// The pop-up rectangle for a request at top, left: the menu opens to the left
// of the point, moved inside screen where it would leave it.
Rect CalcRectC(int16_t top, int16_t left, const Rect& screen);
// The colour under mouse (0 none); moves the inverted highlight from the
// row of current to that row. current is the highlighted item (0 none).
int16_t DoChooseCMessage(const Rect& r, Point mouse, int16_t current);
// The highlight area of row i: the row less the swatch, inset by 2.
Rect SwatchHighlight(const Rect& r, int16_t i);

// The menu definition: dispatches the messages above; item in/out. The
// pop-up message takes the requested top in point.h and the left in point.v.
void mymenuCDef(int16_t message, Rect& r, Point point, int16_t& item);
