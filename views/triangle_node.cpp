/*
 * Runs the two-step node tool on the plan window. SpostaNodoTria waits for a press inside a
 * triangle, highlights it with Pattriangolo, then lets SpostaPuntoTria pick a point and, if it is
 * a corner, track its drag. The result comes back through the reference arguments, and only
 * SpostaNodoTria writes it into punto. Slopes, centroids, section and contours are then derived
 * again from the changed points. Record 0 of punto is scratch space for the plane calculation, so
 * its contents do not survive a call to ElevationsFromTriangle.
 */
#include "views/triangle_node.h"

#include "platform/drawing.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/profiles.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "views/selection.h"
#include "views/snapping.h"
#include "views/tool_support.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "views/zoom_scroll.h"

using namespace platform;

namespace {

void ShowStatus(int16_t item) {
    StrOperCorr = GetIndString(129, item);
    DrawOperazCorr();
}

// The band other1 -> mouse -> other2.
void Band(Point o1, Point m, Point o2) {
    // Callers draw this in XOR mode, so a second call with the same three points erases the first.
    MoveTo(o1.h, o1.v);
    LineTo(m.h, m.v);
    LineTo(o2.h, o2.v);
}

bool ContoursExist() { return NumCurve[0] > 0 || NumCurve[1] > 0; }

}  // namespace

// Point n is copied to record 0, moved to (x, y) there and evaluated on the plane of t, so n
// itself keeps its coordinates. Only surfaces that are switched on in VediSup are copied back; a
// hidden surface keeps its old elevation.
void ElevationsFromTriangle(int32_t n, int32_t t, double x, double y) {
    puntotNew& scratch = *punto[0];
    scratch = static_cast<const puntotBase&>(*punto[n]);
    scratch.x = x;
    scratch.y = y;
    calcolaZ(0, t);
    if (VediSup[0]) punto[n]->z[0] = scratch.z[0];
    if (VediSup[1]) punto[n]->z[1] = scratch.z[1];
}

void Pattriangolo(int32_t t) {
    if (t < 1 || t > NumTriangoli) return;
    const int16_t window = WindowCorrente;
    // The plan is made the current view just for the conversion, then the caller's view is put
    // back.
    WindowCorrente = kPlanWindow;
    Point v[4];
    for (int k = 0; k < 3; ++k) realtovid(1, *punto[Triangolo[t - 1].v[k]], v[k]);
    v[3] = v[0];
    WindowCorrente = window;
    PenPat(kGrayPat);
    // Or mode lays the grey over the drawing without wiping the lines beneath; the frame that
    // follows needs copy mode again.
    PenMode(kPatOr);
    ForeColor(kRedColor);
    PaintPoly(v, 4);
    PenPat(kBlackPat);
    PenMode(kPatCopy);
    FramePoly(v, 4);
    ForeColor(kBlackColor);
}

// The outputs start at "nothing picked", and every early return leaves the pen in copy mode.
// Events other than a press are dropped while waiting.
void SpostaPuntoTria(int32_t t, int32_t& point, puntotBase& p, uint8_t& elevationOnly) {
    point = 0;
    elevationOnly = 0;
    System().SetCursor(kMoveCursor);
    ShowStatus(kStrTriangleCorner);
    WindowCorrente = kPlanWindow;
    PenMode(kPatXor);
    PenPat(kBlackPat);
    PenSize(1, 1);
    TrackingSession session(thewindow[kPlanWindow]);
    Tracking().FlushEvents();
    EventRecord press{};
    bool pressed = false;
    while (!pressed) {
        if (session.NextEvent(press)) {
            pressed = press.what == mouseDown;
        } else if (Tracking().Exhausted()) {
            break;
        } else {
            session.Poll();
        }
    }
    const Point at = pressed ? EventLocal(press) : Point{0, 0};
    int32_t n = 0;
    if (!pressed || !InPlanView(at) || !AttaccaPunto(PlanPosition(at), n)) {
        if (pressed && InPlanView(at)) SysBeep(50);
        PenMode(kPatCopy);
        return;
    }
    const int32_t* v = Triangolo[t - 1].v;
    // The corner index 0 to 2 also names the fixed ends of the band: for corner 1 they are corners
    // 2 and 0, from (1 + 1) % 3 and (1 + 2) % 3.
    const int corner = n == v[0] ? 0 : n == v[1] ? 1 : n == v[2] ? 2 : -1;
    if (corner < 0) {
        ShowStatus(kStrTriangleHeight);
        elevationOnly = 1;
        point = n;
        p = *punto[n];
        PenMode(kPatCopy);
        return;
    }
    const PStr255 status = StrOperCorr;
    Point o1 = PointPixel(v[(corner + 1) % 3]), o2 = PointPixel(v[(corner + 2) % 3]);
    Point last{0, 0};
    GetMouseQD3D(last);
    Band(o1, last, o2);
    while (session.StillDown()) {
        Point m{0, 0};
        GetMouseQD3D(m);
        ScriviSempreCoord = 0;
        DrawCoordinate();
        if (m.h == last.h && m.v == last.v) continue;
        // The old band must go before any scrolling, which would carry its pixels away from the
        // place where the next XOR pass looks for them.
        Band(o1, last, o2);
        Autoscroll2(kPlanWindow, m, o1, o2);
        // Scrolling leaves the clip at the whole port and redrawing may change the pen, so both
        // are set again before the new band is drawn.
        ClipRect(myviewrect[kPlanWindow]);
        PenMode(kPatXor);
        PenPat(kBlackPat);
        PenSize(1, 1);
        Band(o1, m, o2);
        last = m;
    }
    Band(o1, last, o2);
    p = *punto[v[(corner + 1) % 3]];
    // After an autoscroll, last holds the shifted pointer, which matches the plan's current scroll
    // offset.
    const puntotBase at2 = PlanPosition(last);
    p.x = at2.x;
    p.y = at2.y;
    point = n;
    StrOperCorr = status;
    DrawOperazCorr();
    PenMode(kPatCopy);
}

// Slopes come first, then the contours, which are rebuilt only if either surface already has some.
void ControTriaMuoviZ() {
    CalcPendenza();
    if (ContoursExist()) isoipse();
    Views().RicreaModello3D();
}

void SpostaNodoTria() {
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) return;
    StatusText status(kStrPickTriangle);
    {
        ToolPen pen(kBlackPat, 1, kTriangleCursor);
        bool keep = false, cancelled = false;
        EventRecord press{};
        {
            TrackingSession session(thewindow[kPlanWindow]);
            Tracking().FlushEvents();
            for (bool pressed = false; !pressed && !cancelled;) {
                if (session.NextEvent(press)) {
                    if (IsCancelKey(press)) cancelled = true;
                    pressed = press.what == mouseDown;
                } else if (Tracking().Exhausted()) {
                    cancelled = true;
                } else {
                    session.Poll();
                }
            }
            // A press outside the view (a scroll bar, the tool column) picks nothing.
            if (!cancelled && !InPlanView(EventLocal(press))) cancelled = true;
            keep = !cancelled && (press.modifiers & optionKey);
            // Waits for the button to come up, so the second step starts from a fresh press.
            while (session.StillDown()) {
            }
        }
        int32_t t = 0;
        if (!cancelled && PuntoInTria(PlanPosition(EventLocal(press)), t)) {
            SetUndo(1);
            {
                ScrolledPlanDrawing scrolled;
                Pattriangolo(t);
            }
            int32_t point = 0;
            puntotBase p = *punto[0];
            uint8_t elevationOnly = 0;
            SpostaPuntoTria(t, point, p, elevationOnly);
            if (point > 0) {
                // Elevations are taken before x and y change, while the triangle still has its old
                // shape. Option held at the first press keeps a dragged corner's own elevations; a
                // point that is not a corner takes the plane's in either case.
                if (elevationOnly || !keep) ElevationsFromTriangle(point, t, p.x, p.y);
                if (!elevationOnly) {
                    punto[point]->x = p.x;
                    punto[point]->y = p.y;
                }
            }
            for (int32_t k = 0; k < NumTriangoli && point > 0; ++k) {
                const int32_t* v = Triangolo[k].v;
                // Only triangles that use the moved point need new slopes and centroids. The index
                // passed on is 0-based, unlike t.
                if (v[0] != point && v[1] != point && v[2] != point) continue;
                CalcPend(k);
                CalcCentroTria(k);
            }
            if (!nowindow[kSectionWindow]) CalcSez(SezCorrente);
            aggdati = 1;
            if (ContoursExist()) isoipse();
            Views().AggiornaFinestraQD3D();
        }
    }
    invalfinestre();
}
