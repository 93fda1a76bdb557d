// What the plan's mouse tools share: the drawing set-up around a tool's run,
// the cancel keys, the view test and point pixels on the plan window.
#pragma once

#include <cstdint>

#include "platform/drawing.h"
#include "platform/events.h"
#include "platform/qd_types.h"
#include "terrain/survey_tables.h"

// The plan port current with its clip on the view, XOR pen of the pattern
// and size given in black, text font 4 size 9, the cursor given; pen, clip,
// colour, text, port and the arrow cursor put back when it goes.
class ToolPen {
public:
    ToolPen(const platform::Pattern& band, int16_t penSize, int16_t cursor);
    ~ToolPen();
    ToolPen(const ToolPen&) = delete;
    ToolPen& operator=(const ToolPen&) = delete;

private:
    platform::Port* before_;
    platform::PenState pen_;
    platform::Region clip_;
    RGBColor fore_;
    platform::TextState text_;
};

// The event's position in the current port's coordinates.
Point EventLocal(const platform::EventRecord& e);
// A key that cancels a tool: Z, or z with Ctrl.
bool IsCancelKey(const platform::EventRecord& e);
// The window position lies in the plan's view rectangle.
bool InPlanView(Point local);
// The plan window pixel of a world position (scroll offset taken off).
Point PlanPixel(const puntotBase& p);
inline Point PointPixel(int32_t n) { return PlanPixel(*punto[n]); }
// The plan's port made current for drawing at its scroll offset, clipped
// to the view moved by it; back to origin (0, 0) and the view clip when it goes.
class ScrolledPlanDrawing {
public:
    ScrolledPlanDrawing();
    ~ScrolledPlanDrawing();
    ScrolledPlanDrawing(const ScrolledPlanDrawing&) = delete;
    ScrolledPlanDrawing& operator=(const ScrolledPlanDrawing&) = delete;
};
