// The rubber-band rectangle of the views, and the selection of the points
// inside it on the plan.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

// Waits for the press in window (Z or Ctrl-Z cancels; other keys are
// ignored) and drags the rectangle from it; false when cancelled. rect is in
// the window's local coordinates; the last rectangle stays drawn.
bool SelRect2(int16_t window, Rect& rect);
// Drags the rectangle from start, a press already taken; always true.
bool SelRect3(int16_t window, Rect& rect, Point& start);
// The rubber-band selection of points from a press at start on the plan:
// RettCalcolo becomes the rectangle, the points inside join the selection.
void SelezionaRettangolo(Point start);
// Marks the points strictly inside RettCalcolo and makes them the selection
// (beep 100 when none is selected); switches the partial computation on.
void SelezionaPunti();
