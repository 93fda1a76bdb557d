/*
 * Lets the user drag an XOR rectangle in a view and turns it into a point selection on the plan.
 * BandPen prepares the port for the length of the drag, and DragRect erases and redraws the frame
 * until the button is released. SelRect2 waits for the press itself, while SelRect3 starts from
 * one already taken. SelezionaRettangolo converts the result to world corners in RettCalcolo,
 * which has to be filled before SelezionaPunti tests the points against it.
 */
#include "views/rect_selection.h"

#include <algorithm>

#include "params/drawing_settings.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/geometry.h"
#include "terrain/triangulation.h"
#include "views/selection.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "views/views_resources.h"
#include "views/zoom_scroll.h"

namespace {

using namespace platform;

// The rectangle of two corners; on equal coordinates the anchor's is the left or top.
Rect Normalised(Point anchor, Point m) {
    // Anchor v 50, h 80 and mouse v 20, h 100 give top 20, left 80, bottom 50, right 100.
    return Rect{std::min(anchor.v, m.v), std::min(anchor.h, m.h), std::max(anchor.v, m.v),
                std::max(anchor.h, m.h)};
}

// The drawing of one rubber band: window's port current, clipped to its view,
// black, grey, XOR, cross cursor; put back afterwards (pen copy, grey).
class BandPen {
public:
    // The port is switched before anything is saved, so the pen, clip, colour and origin kept are
    // those of the window's port.
    explicit BandPen(int16_t window) : before_(GetPort()) {
        if (Port* p = WindowPort(window)) SetPort(p);
        pen_ = GetPenState();
        clip_ = GetClip();
        fore_ = GetForeColor();
        origin_ = GetOrigin();
        SetOrigin(0, 0);
        ClipRect(myviewrect[window]);
        ForeColor(kBlackColor);
        PenPat(kGrayPat);
        PenMode(kPatXor);
        System().SetCursor(kCrossCursor);
    }
    ~BandPen() {
        SetPenState(pen_);
        // Comes after SetPenState to override it: the port is left in copy mode with grey,
        // whatever pen_ held.
        PenMode(kPatCopy);
        PenPat(kGrayPat);
        SetClip(clip_);
        SetOrigin(origin_.h, origin_.v);
        RGBForeColor(fore_);
        // The port goes back after the drawing state, because the calls above act on the current
        // port.
        SetPort(before_);
        System().SetCursor(kArrowCursor);
    }
    BandPen(const BandPen&) = delete;
    BandPen& operator=(const BandPen&) = delete;

private:
    Port* before_;
    PenState pen_;
    Region clip_;
    RGBColor fore_;
    Point origin_;
};

// Drags the rectangle from anchor until the button is released; drawn again
// only when the mouse moved or the view scrolled.
Rect DragRect(int16_t window, TrackingSession& session, Point anchor) {
    // Starts with no width or height, so a press released without moving returns an empty
    // rectangle.
    Rect r{anchor.v, anchor.h, anchor.v, anchor.h};
    FrameRect(r);
    Point last = anchor;
    while (session.StillDown()) {
        Point m{0, 0};
        GetMouseQD3D(m);
        if (m.h == last.h && m.v == last.v) continue;
        // Takes the old frame away before Autoscroll can move the view under it.
        FrameRect(r);
        Autoscroll(window, m, anchor);
        PenPat(kGrayPat);
        r = Normalised(anchor, m);
        FrameRect(r);
        last = m;
    }
    return r;
}

}  // namespace

bool SelRect2(int16_t window, Rect& rect) {
    if (window < 1 || window > 4) return false;
    BandPen pen(window);
    TrackingSession session(thewindow[window]);
    for (EventRecord e;;) {
        if (!session.NextEvent(e)) {
            // No event may just mean none yet; the wait is given up only when the input has run
            // out.
            if (Tracking().Exhausted()) return false;
            continue;
        }
        if (e.what == keyDown || e.what == autoKey) {
            const char c = char(e.message & 0xFF);
            if (c == 'Z' || (c == 'z' && (e.modifiers & cmdKey))) return false;
        }
        if (e.what == mouseDown) {
            // Converted while BandPen holds the window's port current with its origin at 0, which
            // the local coordinates depend on.
            rect = DragRect(window, session, GlobalToLocal(Point{e.where.v, e.where.h}));
            return true;
        }
    }
}

bool SelRect3(int16_t window, Rect& rect, Point& start) {
    BandPen pen(window);
    TrackingSession session(thewindow[window]);
    rect = DragRect(window, session, start);
    return true;
}

void SelezionaRettangolo(Point start) {
    if (CercaWindowFront() != kPlanWindow) return;
    StatusText status(kStrSelectPoints);
    Rect r;
    SelRect3(kPlanWindow, r, start);
    const puntotBase lower = PlanPosition(Point{r.bottom, r.left});
    const puntotBase upper = PlanPosition(Point{r.top, r.right});
    RettCalcolo = RettCalcoloT{lower.x, lower.y, upper.x, upper.y};
    if (okpunti) SelezionaPunti();
    // A scoped guard: it has to be alive while invalfinestre runs.
    ViewOnlyInvalidation shown;
    invalfinestre();
}

void SelezionaPunti() {
    CalcoloParz = 1;
    TriangPol = 0;
    int32_t highest = 0;
    for (int32_t i = 1; i <= numpunti; ++i) {
        // Points selected earlier stay selected, and the test on selected keeps them from being
        // counted twice. With 3 and 7 selected and 5 inside the rectangle, the count goes from 2
        // to 3 and index becomes 7, the highest. This needs a count that agrees with the flags on
        // entry.
        if (InSelRett(punto[i]) && !punto[i]->selected) {
            MarkPoint(i);
            ++puntoSel.count;
        }
        if (punto[i]->selected) highest = i;
    }
    if (puntoSel.count < 1) {
        SysBeep(100);
        return;
    }
    puntoSel.selected = 1;
    puntoSel.kind = 0;
    puntoSel.several = puntoSel.count > 1;
    puntoSel.index = highest;
}
