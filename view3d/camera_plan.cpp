/*
 * Shows the 3D camera, its target and its near and far clip planes on the plan, and lets the user
 * drag them there. CameraKelvo is the shared record: marks are computed from it, and drags write
 * back to it and then refresh the 3D view. Drawing works in view pixels, while dragging sets the
 * origin to (0, 0) and works in window pixels with the scroll offset taken off. Drags use XOR
 * lines, so a line must be drawn again with the same ends and pen to vanish. After a change to the
 * camera the two marks have to be computed again, as they are stored and not derived when drawn.
 */
#include "view3d/camera_plan.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_format.h"
#include "params/units.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "view3d/engine3d.h"
#include "view3d/navigation.h"
#include "files/view3d_records.h"
#include "views/selection.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"
#include "views/zoom_scroll.h"

using namespace platform;
using scene3d::Vec3;

// YonPos holds the mark of the near distance (hither), MaxPos that of the far distance (yon).
TYonPos YonPos;
TMaxPos MaxPos;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMarkHalf = 1000;  // metres each side of the line of sight

bool Window3DOpen() { return !nowindow[k3DWindow]; }
bool Inside(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// Places a clip mark square to the line of sight. The clip distance runs along the sloping line of
// sight, so it is shortened to its plan length first: with 30 m in plan, 40 m of height difference
// and a clip of 100, the mark stands 100 * 30 / 50 = 60 m from the camera. When the mark is
// hidden, its other fields keep their old values.
void ComputeMark(TYonPos& m, double clip) {
    const Camera3DT& k = CameraKelvo;
    const double fx = k.cameraLocation.x, fy = k.cameraLocation.y, tx = k.pointOfInterest.x, ty = k.pointOfInterest.y;
    double d = 0, b = 0;
    cartpolar(fx, fy, tx, ty, d, b);
    const double dz = double(k.cameraLocation.z) - double(k.pointOfInterest.z);
    // Camera and target on one plan position: no bearing, the marks hidden.
    m.shown = d >= 0.0001 && std::isfinite(d) && std::isfinite(clip);
    if (!m.shown) return;
    const double dist = std::fabs(dz) < 0.0001 ? clip : clip * d / std::sqrt(dz * dz + d * d);
    m.distance = float(dist);
    double px = 0, py = 0;
    polarcart(fx, fy, b, dist, px, py);
    m.x = float(px);
    m.y = float(py);
    // Reads the position back in single precision, so the ends are centred on the stored x and y.
    px = m.x, py = m.y;
    // A line of sight along y gets a mark along x, and the next branch the reverse; other
    // directions turn the bearing by a right angle.
    if (std::fabs(fx - tx) < 0.0001) {
        m.first.x = px - kMarkHalf, m.first.y = py;
        m.second.x = px + kMarkHalf, m.second.y = py;
    } else if (std::fabs(fy - ty) < 0.0001) {
        m.first.x = px, m.first.y = py - kMarkHalf;
        m.second.x = px, m.second.y = py + kMarkHalf;
    } else {
        // Through locals: the ends are packed records.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        polarcart(px, py, b + kPi / 2, kMarkHalf, x1, y1);
        polarcart(px, py, b + kPi / 2, -kMarkHalf, x2, y2);
        m.first.x = x1, m.first.y = y1;
        m.second.x = x2, m.second.y = y2;
    }
}

puntotBase PlanPoint(double x, double y) {
    puntotBase p;
    p.x = x;
    p.y = y;
    p.z[0] = p.z[1] = 0;
    return p;
}

// The conversion runs with the plan as current window; the caller's window is put back afterwards.
Point ToView(double x, double y) {
    Point out{0, 0};
    const int16_t saved = WindowCorrente;
    WindowCorrente = kPlanWindow;
    realtovid(1, PlanPoint(x, y), out);
    WindowCorrente = saved;
    return out;
}

// Window pixels (the view pixels less the scroll offset).
Point ToWindow(double x, double y) {
    const Point v = ToView(x, y);
    return Point{int16_t(v.v - pagecorner[0].v), int16_t(v.h - pagecorner[0].h)};
}

// Inverse of ToWindow, to within the rounding to whole pixels; heights come back through a point
// preset to zero.
puntotBase FromWindow(Point p) {
    puntotBase w = PlanPoint(0, 0);
    vidToReal(1, p, w);
    return w;
}

void Line(Point a, Point b) {
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
}

void drawCamera(const Point& p) {
    const int16_t h = p.h, v = p.v;
    MoveTo(int16_t(h - 7), v);
    LineTo(int16_t(h - 3), int16_t(v + 3));
    LineTo(int16_t(h + 3), int16_t(v + 3));
    LineTo(int16_t(h + 7), v);
    LineTo(int16_t(h + 3), int16_t(v - 3));
    LineTo(int16_t(h - 3), int16_t(v - 3));
    LineTo(int16_t(h - 7), v);
    FrameOval(Rect{int16_t(v - 3), int16_t(h - 3), int16_t(v + 3), int16_t(h + 3)});
}

void drawOsservato(const Point& p) {
    for (int16_t s : {int16_t(4), int16_t(2)})
        FrameOval(Rect{int16_t(p.v - s), int16_t(p.h - s), int16_t(p.v + s), int16_t(p.h + s)});
}

// Distance from p to the segment a-b.
double SegmentDistance(const puntotBase& p, const puntotBase& a, const puntotBase& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of a-b, held to the segment: for a = (0,
    // 0), b = (10, 0), p = (13, 4) it is 1.3, cut to 1, and the distance is 5. A segment of no
    // length measures to a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Drags a clip mark parallel to itself: the near (or far) distance of the
// camera follows, and the 3D view with it.
bool DragMark(const puntotBase& p, TYonPos& mark, bool nearPlane) {
    ScriviSempreCoord = 0;
    if (!mark.shown) return false;
    // Picked within the tolerance of the 2,000 m mark itself: the infinite
    // line through it would take clicks anywhere across the plan.
    if (!(SegmentDistance(p, mark.first, mark.second) <= intcerca)) return false;
    // Saved after the early returns, so that those paths have nothing to restore.
    SaveRecord state;
    SaveStato(state);
    System().SetCursor(kMoveCursor);
    SetOrigin(0, 0);
    PenMode(kPatXor);
    PenPat(kBlackPat);
    PenSize(1, 1);
    ClipRect(myviewrect[kPlanWindow]);
    const Camera3DT& k = CameraKelvo;
    const double fx = k.cameraLocation.x, fy = k.cameraLocation.y, fz = k.cameraLocation.z;
    const double tx = k.pointOfInterest.x, ty = k.pointOfInterest.y, tz = k.pointOfInterest.z;
    {
        TrackingSession session(thewindow[kPlanWindow]);
        session.Poll();
        Point start{0, 0};
        GetMouseQD3D(start);
        // A start outside the view skips the drag, but the click still counts as taken.
        if (Inside(start, myviewrect[kPlanWindow])) {
            const Point e1 = ToWindow(mark.first.x, mark.first.y), e2 = ToWindow(mark.second.x, mark.second.y);
            Point a = e1, b = e2, last = start;
            Line(a, b);
            while (session.StillDown()) {
                Point m{0, 0};
                GetMouseQD3D(m);
                if (m.h == last.h && m.v == last.v) continue;
                last = m;
                Line(a, b);
                // Measured from the start of the drag and not from the last position, so rounding
                // does not build up.
                const int16_t dh = int16_t(m.h - start.h), dv = int16_t(m.v - start.v);
                a = Point{int16_t(e1.v + dv), int16_t(e1.h + dh)};
                b = Point{int16_t(e2.v + dv), int16_t(e2.h + dh)};
                mark.first = FromWindow(a);
                mark.second = FromWindow(b);
                // The new mark's line crossed with the line of sight F-T.
                const double ux = mark.second.x - mark.first.x, uy = mark.second.y - mark.first.y;
                // s is the crossing as a fraction of the way from camera to target, and den is
                // zero when the two lines are parallel. With the camera at (0, 0, 40), the target
                // at (100, 0, 0) and the mark at x = 50, s is 0.5, the height there is 20 and the
                // clip distance is sqrt(50 * 50 + 20 * 20) = 53.9.
                const double vx = tx - fx, vy = ty - fy, den = vx * uy - vy * ux;
                if (den != 0 && std::isfinite(den)) {
                    const double s = ((mark.first.x - fx) * uy - (mark.first.y - fy) * ux) / den;
                    const double px = fx + s * vx, py = fy + s * vy, pz = fz + s * (tz - fz);
                    const double d = std::hypot(px - fx, py - fy);
                    if (d > 0.01 && std::isfinite(pz)) {
                        const double clip = std::sqrt(d * d + (pz - fz) * (pz - fz));
                        (nearPlane ? CameraKelvo.hither : CameraKelvo.yon) = clip;
                        AggiornaCamera3D(1);
                    }
                }
                Line(a, b);
            }
            // Cancels the last XOR line before the redraw is requested.
            Line(a, b);
        }
    }
    InvalWind(kPlanWindow);
    if (Window3DOpen()) {
        AggiornaCamera3D(0);
        InvalWind(k3DWindow);
    }
    RestoreStato(state);
    System().SetCursor(kArrowCursor);
    return true;
}

// Overwrites the shared status text; AttaccaCamera saves the earlier text and puts it back.
void ShowStatus(const char* label, double value, int16_t decimals) {
    PStr255 text(label);
    text += formatreal(value, 13, decimals);
    StrOperCorr = text;
    DrawOperazCorr();
}

}  // namespace

void CalculateYonLine() { ComputeMark(YonPos, CameraKelvo.hither); }
void CalculateMaxLine() { ComputeMark(MaxPos, CameraKelvo.yon); }

namespace view3d {

void drawCameraOsserv() {
    ForeColor(kRedColor);
    PenPat(kBlackPat);
    PenSize(1, 1);
    const Camera3DT& k = CameraKelvo;
    const Point c = ToView(k.cameraLocation.x, k.cameraLocation.y);
    const Point t = ToView(k.pointOfInterest.x, k.pointOfInterest.y);
    if (k.showCamera) {
        drawCamera(c);
        drawOsservato(t);
    }
    // The line of sight goes with the clip marks, not with the camera symbol, so either can be
    // shown alone.
    if (k.showClipLines) {
        Line(c, t);
        for (const TYonPos* m : {static_cast<const TYonPos*>(&YonPos), static_cast<const TYonPos*>(&MaxPos)})
            if (m->shown) Line(ToView(m->first.x, m->first.y), ToView(m->second.x, m->second.y));
    }
    ForeColor(kBlackColor);
}

bool AttaccaYon(const puntotBase& p) {
    const bool hit = DragMark(p, YonPos, true);
    // Centred on the line of sight again, at the final distance.
    if (hit) CalculateYonLine();
    return hit;
}

bool AttaccaMax(const puntotBase& p) {
    const bool hit = DragMark(p, MaxPos, false);
    // The drag leaves the ends where the pointer took them; this centres the mark on the line of
    // sight again.
    if (hit) CalculateMaxLine();
    return hit;
}

bool AttaccaCamera(const puntotBase& p) {
    // Pixels per metre for height changes, at most 20, and 20 when the scale is not positive. At
    // 20, moving the pointer 40 pixels up raises the point by 2 m.
    const double k = std::min(scalavid[1] > 0 ? scalavid[1] : 20.0, 20.0);
    ScriviSempreCoord = 1;
    const PStr255 savedStatus = StrOperCorr;
    const Camera3DT& rec = CameraKelvo;
    bool result = false;
    const bool camera = std::fabs(p.x - rec.cameraLocation.x) < intcerca && std::fabs(p.y - rec.cameraLocation.y) < intcerca;
    // The camera wins where both symbols lie under the pointer.
    const bool target = !camera && std::fabs(p.x - rec.pointOfInterest.x) < intcerca &&
                        std::fabs(p.y - rec.pointOfInterest.y) < intcerca;
    if (camera || target) {
        result = true;
        // Tells a click from a drag: if the button is up again after half the double-click time,
        // nothing moves, yet the click is reported as taken.
        Delay(GetDblTime() / 2);
        if (Button()) {
            SaveRecord state;
            SaveStato(state);
            System().SetCursor(camera ? kEyeCursor : kCentreCursor);
            SetOrigin(0, 0);
            ClipRect(myviewrect[kPlanWindow]);
            PenMode(kPatXor);
            PenPat(kGrayPat);
            PenSize(2, 2);
            // The drag edits this copy through the two references; nothing reaches CameraKelvo's
            // positions until StoreCamera.
            CameraInDouble c = CameraDouble();
            Vec3& moved = camera ? c.location : c.pointOfInterest;
            Vec3& other = camera ? c.pointOfInterest : c.location;
            Point fixed = ToWindow(other.x, other.y);
            int16_t ov = 0, oh = 0, anchorV = 0, anchorH = 0;
            double baseZ = 0, baseOtherZ = 0, baseFov = 0, heightShift = 0;
            bool wasOption = false, wasCommand = false, first = true;
            // Without live update the loop just moves the rubber line, and x and y are stored on
            // release; height and field of view change in the live branch alone.
            const bool live = Window3DOpen() && Vista3D.liveUpdate;
            Point freeEnd{0, 0};
            {
                TrackingSession session(thewindow[kPlanWindow]);
                session.Poll();
                Point m{0, 0};
                GetMouseQD3D(m);
                freeEnd = m;
                // A line of no length, so that the first erase in the loop has something to
                // cancel.
                Line(fixed, fixed);
                Point drawnFree = fixed;
                while (session.StillDown()) {
                    uint8_t option = 0, command = 0, shift = 0;
                    GetMouseQD3D(m, option, command, shift);
                    // The anchors: the free end as it was when the key went down.
                    if (option && !wasOption) {
                        anchorV = freeEnd.v;
                        baseZ = moved.z;
                        baseOtherZ = other.z;
                    }
                    if (command && !wasCommand && camera) {
                        anchorH = freeEnd.h;
                        baseFov = CameraKelvo.fieldOfView;
                    }
                    // With option held the free end stays on its row while ov counts the pixels
                    // moved up: anchored at 200 with the pointer at 160, ov is 40. oh does the
                    // same for columns under command. The offsets outlast the key, so the free end
                    // does not jump to the pointer on release.
                    if (option) ov = int16_t(anchorV - m.v);
                    if (command && camera) oh = int16_t(anchorH - m.h);
                    const Point f{int16_t(m.v + ov), int16_t(m.h + oh)};
                    if (f.h == freeEnd.h && f.v == freeEnd.v && !first) {
                        // The key states are noted on this path too, or a held key would look
                        // newly pressed and reset its anchor.
                        wasOption = option, wasCommand = command;
                        continue;
                    }
                    // Erased before the scroll and before the fixed end changes; otherwise the old
                    // line would be carried along with the pixels or no longer match.
                    Line(fixed, drawnFree);
                    Point mm = m;
                    if (!option && !command) {
                        Autoscroll(kPlanWindow, mm, fixed);
                        System().SetCursor(camera ? kEyeCursor : kCentreCursor);
                    }
                    freeEnd = Point{int16_t(mm.v + ov), int16_t(mm.h + oh)};
                    if (live) {
                        const puntotBase W = FromWindow(freeEnd);
                        // The coordinate along the screen's horizontal, and along its vertical.
                        double& alongH = orientcorrente == 0 ? moved.y : moved.x;
                        double& alongV = orientcorrente == 0 ? moved.x : moved.y;
                        const double wH = orientcorrente == 0 ? W.y : W.x, wV = orientcorrente == 0 ? W.x : W.y;
                        double& otherH = orientcorrente == 0 ? other.y : other.x;
                        // With option, vertical movement sets the height and horizontal movement
                        // still shifts the point in plan. Shift makes the camera take its target
                        // along in both.
                        if (option) {
                            moved.z = baseZ + ov / k;
                            heightShift = moved.z - baseZ;
                            if (shift && camera) other.z = baseOtherZ + heightShift;
                            if (ov != 0) ShowStatus("Ht. ", moved.z / UnitaMCorrente.quota.fattore, UnitaMCorrente.quota.decimali);
                            if (!command || !camera) {
                                // The target must shift first: once alongH holds the new value,
                                // the difference is zero.
                                if (shift && camera) otherH += wH - alongH;
                                alongH = wH;
                            }
                        }
                        if (command && camera) {
                            // 50 pixels to the left widen the angle by one radian, within 0.1 and
                            // pi - 0.2: from 1.0, 25 pixels give 1.5.
                            const double fov = std::max(std::min(baseFov + oh / 50.0, kPi - 0.2), 0.1);
                            CameraKelvo.fieldOfView = fov;
                            if (oh != 0) ShowStatus("Ang. ", radtoang(fov), 2);
                            if (!option) alongV = wV;
                        }
                        if (!option && !(command && camera)) {
                            if (shift) {
                                other.x += W.x - moved.x;
                                other.y += W.y - moved.y;
                            }
                            moved.x = W.x;
                            moved.y = W.y;
                            DrawCoordinate();
                        }
                        // Shift may have moved the other point, so its pixel position is worked
                        // out again before the line is drawn.
                        fixed = ToWindow(other.x, other.y);
                        StoreCamera(c);
                        AggiornaCamera3D(1);
                    }
                    // The camera's line becomes thin and black, the target's stays grey and thick.
                    // The switch waits until the starting dot has been erased with the pen that
                    // drew it.
                    if (camera && first) {
                        PenPat(kBlackPat);
                        PenSize(1, 1);
                    }
                    first = false;
                    Line(fixed, freeEnd);
                    drawnFree = freeEnd;
                    wasOption = option, wasCommand = command;
                }
                // If the loop never ran, drawnFree still equals fixed and this cancels the
                // starting dot.
                Line(fixed, drawnFree);
            }
            const puntotBase W = FromWindow(freeEnd);
            moved.x = W.x;
            moved.y = W.y;
            StoreCamera(c);
            InvalWind(kPlanWindow);
            if (Window3DOpen()) {
                AggiornaCamera3D(0);
                InvalWind(k3DWindow);
            }
            RestoreStato(state);
            System().SetCursor(kArrowCursor);
        }
    }
    StrOperCorr = savedStatus;
    DrawOperazCorr();
    // Runs after a miss too; the marks depend on both ends of the line of sight.
    CalculateYonLine();
    CalculateMaxLine();
    return result;
}

}  // namespace view3d

// Recognises the built-in position by exact values, so a camera put exactly at (-1000, 0, 0) and
// aimed at the origin also counts as never placed.
bool CameraNeverPlaced() {
    const Camera3DT& k = CameraKelvo;
    return k.cameraLocation.x == -1000 && k.cameraLocation.y == 0 && k.cameraLocation.z == 0 &&
           k.pointOfInterest.x == 0 && k.pointOfInterest.y == 0 && k.pointOfInterest.z == 0;
}

// Widens the caller's box to take in camera and target and does not shrink it, so the four limits
// must hold real values beforehand.
void view3d::ControllaCamera(double& maxX, double& maxY, double& minX, double& minY) {
    const Camera3DT& k = CameraKelvo;
    // The built-in camera stands near the origin, far from a survey in map
    // coordinates: it would shrink the survey to a few pixels.
    if (!k.showCamera || CameraNeverPlaced()) return;
    for (const TQ3Point3D& p : {k.pointOfInterest, k.cameraLocation}) {
        maxX = std::max(maxX, double(p.x));
        maxY = std::max(maxY, double(p.y));
        minX = std::min(minX, double(p.x));
        minY = std::min(minY, double(p.y));
    }
}
