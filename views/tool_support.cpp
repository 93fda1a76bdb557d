/*
 * Prepares and restores the plan port around a mouse tool, and turns events and world positions
 * into plan window pixels. Both classes work by scope: the constructor changes the port, the
 * destructor undoes it. ScrolledPlanDrawing acts on the current port without choosing one, so the
 * plan's must already be current.
 */
#include "views/tool_support.h"

#include "platform/system.h"
#include "terrain/shell_services.h"
#include "views/transforms.h"
#include "terrain/view_state.h"

using namespace platform;

ToolPen::ToolPen(const Pattern& band, int16_t penSize, int16_t cursor) : before_(GetPort()) {
    SetPort(WindowPort(kPlanWindow));
    pen_ = GetPenState();
    clip_ = GetClip();
    fore_ = GetForeColor();
    text_ = GetTextState();
    TextFont(4);
    TextSize(9);
    TextMode(kPatXor);
    PenMode(kPatXor);
    PenSize(penSize, penSize);
    PenPat(band);
    ForeColor(kBlackColor);
    ClipRect(myviewrect[kPlanWindow]);
    System().SetCursor(cursor);
}

ToolPen::~ToolPen() {
    // The saved state goes back first, then pattern and mode become black and copy whatever they
    // were before. The port is switched last because the calls above act on the current one.
    SetPenState(pen_);
    PenPat(kBlackPat);
    PenMode(kPatCopy);
    SetClip(clip_);
    RGBForeColor(fore_);
    SetTextState(text_);
    SetPort(before_);
    System().SetCursor(kArrowCursor);
}

Point EventLocal(const EventRecord& e) { return GlobalToLocal(Point{e.where.v, e.where.h}); }

bool IsCancelKey(const EventRecord& e) {
    if (e.what != keyDown && e.what != autoKey) return false;
    const char c = char(e.message & 0xFF);
    return c == 'Z' || (c == 'z' && (e.modifiers & cmdKey));
}

bool InPlanView(Point p) {
    const Rect& r = myviewrect[kPlanWindow];
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

Point PlanPixel(const puntotBase& p) {
    // realtovid projects for WindowCorrente, so the global is borrowed and put back.
    const int16_t window = WindowCorrente;
    WindowCorrente = kPlanWindow;
    Point v{0, 0};
    realtovid(1, p, v);
    WindowCorrente = window;
    return Point{int16_t(v.v - pagecorner[0].v), int16_t(v.h - pagecorner[0].h)};
}

ScrolledPlanDrawing::ScrolledPlanDrawing() {
    SetOrigin(pagecorner[0].h, pagecorner[0].v);
    const Rect& r = myviewrect[kPlanWindow];
    const Point pc = pagecorner[0];
    ClipRect(Rect{int16_t(r.top + pc.v), int16_t(r.left + pc.h), int16_t(r.bottom + pc.v), int16_t(r.right + pc.h)});
}

ScrolledPlanDrawing::~ScrolledPlanDrawing() {
    SetOrigin(0, 0);
    ClipRect(myviewrect[kPlanWindow]);
}
