/*
 * Changes the scale of the plan, section and axonometric windows and scrolls them. The shared
 * state is scalavid (pixels per metre) and pagecorner (scroll offset in pixels), both indexed by
 * window number minus 1, with the scroll bars kept in step. A zoom sets the scale, rebuilds the
 * sheet and bars in ApplyScale, then moves pagecorner so the centre stays put. A scroll works the
 * other way: the bar is set first and scrollbits brings pagecorner and the pixels after it.
 */
#include "views/zoom_scroll.h"

#include <algorithm>
#include <cmath>

#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "params/drawing_settings.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "terrain/model_lookup.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "views/data_text.h"
#include "views/plan_drawing.h"
#include "views/shell_calls.h"
#include "views/transforms.h"
#include "terrain/view3d_services.h"

using namespace platform;

// The scroll bar part where the press began; trackscroll acts only while the pointer is on that
// same part.
int16_t originalpart = 0;

namespace {

// The sheet's longest side stays below this many pixels, so that the scroll
// maxima, the sheet rectangle and the view pixels fit in 16 bits.
constexpr double kMaxSheetPixels = 30000;
// The sheet's shortest side is not zoomed out below this, unless the upper limit on the longest
// side is stricter.
constexpr double kMinSheetPixels = 16;

// Clamping comes before the cast, since converting an out-of-range double to int16_t is undefined:
// 40000 becomes 32767.
int16_t Trunc16(double v) { return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0)); }
int16_t Round16(double v) { return Trunc16(v + 0.5); }

// Sheet sides are in centimetres on paper, so 100 cm at 1:500 is 100 / 100 * 500 = 500 metres.
double SheetMetres(int k, bool longest) {
    const double a = largfoglio[k], b = altfoglio[k];
    return (longest ? std::max(a, b) : std::min(a, b)) / 100 * scaladis[k];
}

Point ViewCentre(int16_t w) {
    const Rect& r = myviewrect[w];
    return Point{int16_t((r.bottom - r.top) / 2), int16_t((r.right - r.left) / 2)};
}

// The point under window position c, kept across a change of scale: world
// metres for the plan, the projected sheet position for the other views.
struct Anchor {
    double a = 0, b = 0;
};

// Must be called before the scale changes, as it reads the current scale and offset. A scale of
// zero or less gives the anchor (0, 0) outside the plan.
Anchor AnchorAt(int16_t w, Point c) {
    const int k = w - 1;
    Anchor an;
    if (w == kPlanWindow) {
        puntotBase p;
        vidToReal(1, c, p);
        an.a = p.x, an.b = p.y;
        return an;
    }
    const double s = scalavid[k];
    if (s <= 0) return an;
    an.a = double(origleft[k] + pagecorner[k].h + c.h) / s;
    // Section pixels grow downwards with the stored value, while axonometric ones are measured
    // upwards from origtop, hence the opposite signs here and in KeepAnchor.
    an.b = w == kSectionWindow ? double(origtop[k] + pagecorner[k].v + c.v) / s
                               : double(origtop[k] - pagecorner[k].v - c.v) / s;
    return an;
}

// The inverse of AnchorAt at the new scale: it solves for the offset that puts the anchor back
// under c. For a section with origleft 0, an anchor of 12.5 at 40 pixels per metre lies at 500, so
// with c.h = 300 the offset is 200.
void KeepAnchor(int16_t w, Point c, const Anchor& an) {
    const int k = w - 1;
    if (w == kPlanWindow) {
        const int16_t saved = WindowCorrente;
        WindowCorrente = 1;
        Point p{0, 0};
        realtovid2(an.a, an.b, 0, p);
        WindowCorrente = saved;
        pagecorner[0].h = int16_t(p.h - c.h);
        pagecorner[0].v = int16_t(p.v - c.v);
        return;
    }
    const double s = scalavid[k];
    pagecorner[k].h = Trunc16(std::trunc(an.a * s + 0.5) - double(origleft[k]) - c.h);
    pagecorner[k].v = w == kSectionWindow
                          ? Trunc16(std::trunc(an.b * s + 0.5) - double(origtop[k]) - c.v)
                          : Trunc16(double(origtop[k]) - std::trunc(an.b * s + 0.5) - c.v);
}

// Steps after a new scale: origins, sheet size, scroll bars.
void ApplyScale(int16_t w) {
    const int k = w - 1;
    if (w == kSectionWindow) {
        origtop[1] = origleft[1] = 0;
        ComputeSectionLayout();
    } else {
        PlaceSheet(k);
    }
    // A 100 cm side at 1:500 and 20 pixels per metre is 10000 pixels.
    larggriglia[k] = Round16(largfoglio[k] / 100 * scaladis[k] * scalavid[k]);
    altgriglia[k] = Round16(altfoglio[k] / 100 * scaladis[k] * scalavid[k]);
    // On the plan the sheet starts to the right of the icon column.
    const int16_t shift = w == kPlanWindow ? LarghIcone : 0;
    rectgriglia[k] = Rect{0, shift, altgriglia[k], int16_t(larggriglia[k] + shift)};
    if (w == kPlanWindow) DerivePlanQuantities();
    SetScrollMax(w, false, larggriglia[k]);
    SetScrollMax(w, true, altgriglia[k]);
    SetScrollValue(w, false, pagecorner[k].h);
    SetScrollValue(w, true, pagecorner[k].v);
}

// An unusable scale (infinite, not a number, zero or negative) leaves the current one in place.
double Capped(int k, double scale) {
    if (!std::isfinite(scale) || scale <= 0) return scalavid[k];
    return std::clamp(scale, MinScalaVid(k), MaxScalaVid(k));
}

}  // namespace

// For a longest side of 500 metres the limit is 30000 / 500 = 60 pixels per metre. A sheet without
// size gets a large fixed limit instead of a division by zero.
double MaxScalaVid(int k) {
    const double m = SheetMetres(k, true);
    return m > 0 ? kMaxSheetPixels / m : 1e6;
}

double MinScalaVid(int k) {
    const double m = SheetMetres(k, false);
    // The inner minimum keeps the lower limit from passing the upper one, which std::clamp
    // requires. A sheet of 1 by 10000 metres would give 16 against 3, so 3 is used for both.
    return m > 0 ? std::min(kMinSheetPixels / m, MaxScalaVid(k)) : 1e-9;
}

// Fits the union of survey and sheet into the plan and sets both scale and scroll offset itself,
// which is why FaiZoom does not rescale the offset afterwards.
void ZoomRilievo() {
    double maxX, maxY, minX, minY, extX, extY;
    ContrMaxMin(maxX, maxY, minX, minY, extX, extY);
    // A survey wholly off the sheet (an import keeps the sheet where it was,
    // often thousands of kilometres away) would shrink to a dot beside it, and
    // no 16-bit scroll offset reaches it at a scale that shows it: the sheet
    // is fitted to the survey first, as the drawing settings' fit does.
    if (extX >= 0 && (maxX < xfoglio[0] || minX > xfinefoglio[0] || maxY < yfoglio[0] ||
                      minY > yfinefoglio[0])) {
        Autoscala();
        DeriveSheet(false);
        ChkOnOffItem(kZoomMenu, 8, 1, 7);  // the sheet marks 1:1; a fit marks no scale
    }
    ControllaCamera(maxX, maxY, minX, minY);
    ControllaModelli(maxX, maxY, minX, minY);
    minX = std::min(minX, xfoglio[0]), maxX = std::max(maxX, xfinefoglio[0]);
    minY = std::min(minY, yfoglio[0]), maxY = std::max(maxY, yfinefoglio[0]);
    const double dx = maxX - minX, dy = maxY - minY;
    // With orientation 0 the world y axis runs across the screen and x runs up it, so the extents
    // swap.
    const double extH = orientcorrente == 0 ? dy : dx, extV = orientcorrente == 0 ? dx : dy;
    const double s = scalavid[0];
    const Rect& r = myviewrect[kPlanWindow];
    // The room is the view less 10 pixels on each side, in metres at the present scale. A view 820
    // pixels wide at scale 2 has 400 metres; a survey 200 metres wide gives ratio 2 and a new
    // scale of 4.
    const double availH = (r.right - r.left - 20) / s, availV = (r.bottom - r.top - 20) / s;
    // A zero extent gets a huge ratio, so the other direction or the fixed caps decide.
    const double rh = extH > 0 ? availH / extH : 1e300, rv = extV > 0 ? availV / extV : 1e300;
    const double fit = std::min({s * (rh <= rv ? rh : rv), 60.0, MaxScalaVid(0)});
    if (fit > 0) scalavid[0] = fit;
    const double s2 = scalavid[0];
    if (orientcorrente == 0) {
        // The offset runs from the sheet's edge to the edge of the fitted area, less the 10 pixel
        // margin. Vertically it is measured from the top, so from the largest coordinate down.
        pagecorner[0].h = int16_t(Trunc16(0.5 + (minY - yfoglio[0]) * s2) - 10);
        pagecorner[0].v = int16_t(Trunc16(0.5 + (xfinefoglio[0] - maxX) * s2) - 10);
    } else {
        pagecorner[0].h = int16_t(Trunc16(0.5 + (minX - xfoglio[0]) * s2) - 10);
        pagecorner[0].v = int16_t(Trunc16(0.5 + (yfinefoglio[0] - maxY) * s2) - 10);
    }
}

// Applies one of ten zoom modes to the front window; other modes, or a front window outside 1 to
// 3, do nothing. Modes 3 to 6 are multiples of the mode 1 scale, while 9 and 10 double and halve
// the current one.
void FaiZoom(int16_t mode) {
    static const int16_t kStatus[11] = {0, 3, 2, 4, 5, 6, 7, 8, 9, 141, 142};
    int16_t w = CercaWindowFront();
    if (mode < 1 || mode > 10 || w < 1 || w > 3) return;
    // Fitting the survey always works on the plan.
    if (mode == 8) w = kPlanWindow;
    const int k = w - 1;
    StatusText status(kStatus[mode]);
    const double old = scalavid[k];
    ChkOnOffItem(kZoomMenu, mode, kItemZoomScale1, kItemZoomRectangle);
    // Modes 2, 7 and 8 choose their own scroll position, so they have no centre to keep.
    const bool keepsCentre = mode != 2 && mode != 7 && mode != 8;
    const Point c = ViewCentre(w);
    Anchor an;
    if (keepsCentre) an = AnchorAt(w, c);
    const double s1 = scaladis[k] > 0 ? Puntiml / scaladis[k] : old;
    const Rect& r = myviewrect[w];
    double scale = old;
    switch (mode) {
        case 1:
            scale = s1;
            break;
        case 2: {
            const double a = largfoglio[k] * scaladis[k], b = altfoglio[k] * scaladis[k];
            // Both directions must fit, so the smaller scale wins. A 100 by 50 cm sheet at 1:500
            // in a 1000 by 600 view gives 2 and 2.4, so 2 is used.
            if (a > 0 && b > 0)
                scale = std::min((r.right - r.left) / a * 100, (r.bottom - r.top) / b * 100);
            pagecorner[k] = Point{0, 0};
            break;
        }
        case 3:
            scale = 2 * s1;
            break;
        case 4:
            scale = 4 * s1;
            break;
        case 5:
            scale = s1 / 2;
            break;
        case 6:
            scale = s1 / 4;
            break;
        case 7:
            // Scrolls to the dragged rectangle at the old scale and sets the new one.
            if (ShellCalls().zoomfinestra) ShellCalls().zoomfinestra();
            scale = scalavid[k];
            break;
        case 8:
            ZoomRilievo();
            scale = scalavid[0];
            break;
        case 9:
            scale = old * 2;
            break;
        case 10:
            scale = old / 2;
            break;
    }
    if (mode != 8) scalavid[k] = Capped(k, scale);
    if (mode != 8 && old > 0) {
        // The offset is in pixels and grows with the scale: 100 at scale 2 becomes 200 at scale 4.
        // The ratio uses the capped scale, not the requested one.
        pagecorner[k].h = Round16(pagecorner[k].h * scalavid[k] / old);
        pagecorner[k].v = Round16(pagecorner[k].v * scalavid[k] / old);
    }
    ApplyScale(w);
    if (keepsCentre) {
        // ApplyScale has already put the proportional offset in the bars, so they are set again
        // once the centre is restored.
        KeepAnchor(w, c, an);
        SetScrollValue(w, false, pagecorner[k].h);
        SetScrollValue(w, true, pagecorner[k].v);
    }
    System().SetCursor(kClockCursor);
    DerivePlanQuantities();
    {
        ViewOnlyInvalidation zoom;
        InvalWind(w);
    }
    System().SetCursor(kArrowCursor);
}

// With Command held the wheel zooms around the view's centre; otherwise it scrolls. False means
// the front window does not take the wheel.
bool DoMouseWheelMoved(uint16_t modifiers, int16_t axis, int32_t delta) {
    const int16_t w = CercaWindowFront();
    if (w < 1 || w > 5) return false;
    if (modifiers & cmdKey) {
        if (w == k3DWindow) {
            ZoomFinestra3D(delta);
        } else if (w <= 3) {
            const int k = w - 1;
            const Point c = ViewCentre(w);
            const Anchor an = AnchorAt(w, c);
            // The two branches are reciprocal, so a step up and a step down cancel: delta 1 gives
            // 1.2 and delta -1 gives 1 / 1.2. The divisor stays at 1 or more because delta is not
            // positive there.
            const double f = delta > 0 ? 1 + 0.2 * delta : 1 / (1 - 0.2 * delta);
            scalavid[k] = Capped(k, scalavid[k] * f);
            ApplyScale(w);
            KeepAnchor(w, c, an);
            SetScrollValue(w, false, pagecorner[k].h);
            SetScrollValue(w, true, pagecorner[k].v);
            DerivePlanQuantities();
            ViewOnlyInvalidation zoom;
            InvalWind(w);
        }
        return true;
    }
    // Each unit is 40 pixels, or 400 with Option. The limit leaves room to negate the value within
    // 16 bits; a positive delta moves towards the start of the sheet.
    const int32_t d =
        std::clamp<int32_t>(40 * delta * ((modifiers & optionKey) ? 10 : 1), -32000, 32000);
    if (axis == 1)
        ScrollWindow(w, 0, int16_t(-d));
    else
        ScrollWindow(w, int16_t(-d), 0);
    return true;
}

void drawdisplay(int16_t window) {
    if (window < 1 || window > 4) return;
    const Point pc = pagecorner[window - 1];
    SetOrigin(pc.h, pc.v);
    const Rect& r = myviewrect[window];
    // Once the origin is moved, drawing coordinates include the scroll offset, so the view
    // rectangle is shifted by the same amount to stay over the same pixels.
    ClipRect(Rect{int16_t(r.top + pc.v), int16_t(r.left + pc.h), int16_t(r.bottom + pc.v),
                  int16_t(r.right + pc.h)});
    drawdisp(window);
    SetOrigin(0, 0);
    ClipRect(PortBounds());
}

// Makes the window follow its scroll bars: existing pixels are moved and only the strip laid bare
// is redrawn. Callers set the bars first; if they already match pagecorner, nothing is drawn.
void scrollbits(int16_t window) {
    if (window < 1 || window > 4) return;
    Port* port = WindowPort(window);
    Port* before = GetPort();
    if (port) SetPort(port);
    Point& pc = pagecorner[window - 1];
    const int16_t v = int16_t(GetScrollValue(window, true)),
                  h = int16_t(GetScrollValue(window, false));
    // Old minus new: going from 100 to 115 gives -15, so the picture moves 15 pixels left.
    const int dh = pc.h - h, dv = pc.v - v;
    pc = Point{v, h};
    if (dh != 0 || dv != 0) {
        Region uncovered = ScrollRect(myviewrect[window], int16_t(dh), int16_t(dv));
        SetOrigin(h, v);
        // The uncovered region is in window coordinates and must be moved into the shifted origin
        // before it can serve as the clip.
        uncovered.Offset(h, v);
        SetClip(uncovered);
        if (!uncovered.Empty()) drawdisp(window);
        SetOrigin(0, 0);
        ClipRect(PortBounds());
    }
    if (port) SetPort(before);
}

// Remembers the pressed part for trackscroll. For the thumb the bar already holds the new value,
// so the view only has to catch up.
void mycontrols(int16_t window, bool vertical, int16_t part) {
    if (window < 1 || window > 4) return;
    originalpart = part;
    if (part == kPartThumb)
        scrollbits(window);
    else
        trackscroll(window, vertical, part);
}

void trackscroll(int16_t window, bool vertical, int16_t part) {
    if (part != originalpart || window < 1 || window > 4) return;
    const bool up = part == kPartUp || part == kPartPageUp;
    const int32_t value = GetScrollValue(window, vertical);
    // At the end of the range in the wanted direction there is nothing to do, which also avoids a
    // needless redraw.
    if (up ? value <= 0 : value >= GetScrollMax(window, vertical)) return;
    int32_t step = 15;
    if (part == kPartPageUp || part == kPartPageDown) {
        const Rect& r = myviewrect[window];
        // A page step is the full height or width of the view; the arrows move 15 pixels.
        step = vertical ? r.bottom - r.top : r.right - r.left;
    }
    SetScrollValue(window, vertical, value + (up ? -step : step));
    scrollbits(window);
}

void ScrollWindow(int16_t window, int16_t dh, int16_t dv) {
    if (window == k3DWindow) {
        ScrollFinestra3D(dh, dv);
        return;
    }
    if (window < 1 || window > 4) return;
    SetScrollValue(window, true, GetScrollValue(window, true) + dv);
    SetScrollValue(window, false, GetScrollValue(window, false) + dh);
    scrollbits(window);
}

// Scrolls by 50 pixels when pt is more than 2 pixels outside the view and shifts the three points
// to stay on the same spots of the drawing. The caller must have erased its XOR band first and
// must restore its own clip afterwards.
void Autoscroll2(int16_t window, Point& pt, Point& p2, Point& p3) {
    if (window < 1 || window > 4) return;
    const Rect& r = myviewrect[window];
    const int16_t dh = pt.h < r.left - 2 ? -50 : pt.h > r.right + 2 ? 50 : 0;
    const int16_t dv = pt.v < r.top - 2 ? -50 : pt.v > r.bottom + 2 ? 50 : 0;
    if (dh == 0 && dv == 0) return;
    const int32_t h0 = GetScrollValue(window, false), v0 = GetScrollValue(window, true);
    SetScrollValue(window, false, h0 + dh);
    SetScrollValue(window, true, v0 + dv);
    // The uncovered strip has to be drawn in copy mode; XOR is then set again for the caller's
    // band.
    PenMode(kPatCopy);
    scrollbits(window);
    PenMode(kPatXor);
    // The shift is read back from the bar instead of assumed: if it advanced 20 of the 50 pixels
    // before its end, the points move by 20.
    const int16_t mh = int16_t(GetScrollValue(window, false) - h0);
    const int16_t mv = int16_t(GetScrollValue(window, true) - v0);
    for (Point* p : {&pt, &p2, &p3}) {
        p->h = int16_t(p->h - mh);
        p->v = int16_t(p->v - mv);
    }
}

void Autoscroll(int16_t window, Point& pt, Point& p2) {
    // The third point is a throwaway, for tools whose band has a single fixed end.
    Point scratch{0, 0};
    Autoscroll2(window, pt, p2, scratch);
}

// The leading :: selects the free function; without it the method would call itself.
void PlanViews::aggtesti() { ::aggtesti(); }
