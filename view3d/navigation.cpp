/*
 * Turns key, mouse, scroll and strip-button input into camera changes for the 3D view. A move
 * reads the camera through CameraDouble, changes a copy and hands it to StoreCamera, which also
 * narrows it into CameraKelvo; the view is then redrawn from there. The frame of right, up and
 * view vectors is worked out again from the camera at the start of a move or turn, so it carries
 * nothing from one to the next. Key and mouse gestures run in timed passes and recompute the marks
 * once, when they end.
 */
#include "view3d/navigation.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_format.h"
#include "foundation/pas_utils.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "view3d/camera_plan.h"
#include "files/added_models.h"
#include "view3d/engine3d.h"
#include "view3d/export3d.h"
#include "view3d/snapshot3d.h"
#include "views/clipboard_pictures.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"
#include "views/transforms.h"

using scene3d::Vec3;

std::function<bool(int16_t)> KeyStateSource;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
// An axis shorter than this (relative to the line of sight) gives no move.
constexpr double kAxisEpsilon = 1e-9;

// Valid only while gHeld is true and the three narrowed values below still equal the record;
// CameraDouble checks both before handing it out.
CameraInDouble gCamera;
// The record's camera as gCamera was last narrowed (or taken) from it.
TQ3Point3D gNarrowLocation{}, gNarrowTarget{};
TQ3Vector3D gNarrowUp{};
bool gHeld = false;

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 FromRecord(const TQ3Point3D& p) { return {p.x, p.y, p.z}; }
Vec3 FromRecord(const TQ3Vector3D& p) { return {p.x, p.y, p.z}; }
template <typename T>
T Narrow(const Vec3& v) {
    return T{float(v.x), float(v.y), float(v.z)};
}
template <typename T>
bool Same(const T& a, const T& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// v turned by a radians about the unit axis k (right-hand rule).
Vec3 Turn(const Vec3& v, const Vec3& k, double a) {
    // Rodrigues' rotation formula; k must have length 1 or the result is also scaled. Turning (1,
    // 0, 0) about (0, 0, 1) by a right angle gives c = 0, s = 1 and the result (0, 1, 0).
    const double c = std::cos(a), s = std::sin(a);
    return Add(Add(Scale(v, c), Scale(Cross(k, v), s)), Scale(k, Dot(k, v) * (1 - c)));
}

bool UsableAxis(const Vec3& axis, const Vec3& view) {
    // Callers divide by this length, so a zero, tiny or non-finite axis has to be refused first.
    // With a line of sight of 1000 the limit is 0.000001.
    const double len = Length(axis);
    return std::isfinite(len) && len > kAxisEpsilon * std::max(1.0, Length(view));
}

void Move(_ControlMoveRecord* frame, int which, double d) {
    MyGetCameraData(frame);
    const Vec3 axis = which == 0 ? frame->rightVector : which == 1 ? frame->upVector : frame->viewVector;
    if (!UsableAxis(axis, frame->viewVector) || !std::isfinite(d)) return;
    // Dividing by the axis length makes d a true distance however long the vector is: along a view
    // vector of (0, 20, 0), d = 5 gives (0, 5, 0). Position and target take the same shift, so the
    // direction of view stays.
    const Vec3 v = Scale(axis, d / Length(axis));
    CameraInDouble c = CameraDouble();
    c.location = Add(c.location, v);
    c.pointOfInterest = Add(c.pointOfInterest, v);
    StoreCamera(c);
}

// The view vector turned about axis; the target follows.
void TurnView(_ControlMoveRecord* frame, const Vec3& axis, double a) {
    // The frame must already be filled by MyGetCameraData. The turn keeps the length of the view
    // vector, so the target stays at its distance from the camera; the camera's own up vector is
    // left as it was.
    if (!UsableAxis(axis, frame->viewVector) || !std::isfinite(a)) return;
    const Vec3 k = Scale(axis, 1 / Length(axis));
    CameraInDouble c = CameraDouble();
    frame->viewVector = Turn(frame->viewVector, k, a);
    c.pointOfInterest = Add(c.location, frame->viewVector);
    StoreCamera(c);
}

bool Window3DOpen() { return !nowindow[k3DWindow]; }

void RenderPass() {
    if (!Window3DOpen()) return;
    AggiornaCamera3D(1);
    InvalWind(k3DWindow);
}

// Waits out the rest of a pass begun at start.
void Pace(uint32_t start) {
    // The unsigned difference stays right when the tick counter wraps. A pass that took 1 tick
    // waits 1 more; one that took 2 or longer must not reach the subtraction, which would wrap to
    // a huge delay.
    const uint32_t now = platform::TickCount();
    if (now - start < kPassTicks) platform::Delay(kPassTicks - (now - start));
}

void RecomputeMarks() {
    CalculateYonLine();
    CalculateMaxLine();
}

}  // namespace

const CameraInDouble& CameraDouble() {
    const Camera3DT& k = CameraKelvo;
    const TQ3Point3D loc = k.cameraLocation, poi = k.pointOfInterest;
    const TQ3Vector3D up = k.upVector;
    // The comparison is exact on purpose, since any change elsewhere must win over the copy. At
    // 5,000,000, where floats step by 0.5, moves of 0.1 leave the record unchanged twice; the copy
    // keeps 0.2, and the third move brings the record to 5,000,000.5. Reading back from the record
    // each time would lose them all.
    if (!gHeld || !Same(loc, gNarrowLocation) || !Same(poi, gNarrowTarget) || !Same(up, gNarrowUp)) {
        gCamera = {FromRecord(loc), FromRecord(poi), FromRecord(up)};
        gNarrowLocation = loc, gNarrowTarget = poi, gNarrowUp = up;
        gHeld = true;
    }
    return gCamera;
}

void StoreCamera(const CameraInDouble& c) {
    if (!Finite(c.location) || !Finite(c.pointOfInterest) || !Finite(c.upVector)) return;
    const TQ3Point3D loc = Narrow<TQ3Point3D>(c.location), poi = Narrow<TQ3Point3D>(c.pointOfInterest);
    const TQ3Vector3D up = Narrow<TQ3Vector3D>(c.upVector);
    // Beyond the float range: not stored either.
    if (!std::isfinite(loc.x) || !std::isfinite(loc.y) || !std::isfinite(loc.z) || !std::isfinite(poi.x) ||
        !std::isfinite(poi.y) || !std::isfinite(poi.z))
        return;
    gCamera = c;
    // The record and the remembered narrow values are set together from the same floats, so the
    // next CameraDouble finds them equal and keeps c at full precision.
    CameraKelvo.cameraLocation = gNarrowLocation = loc;
    CameraKelvo.pointOfInterest = gNarrowTarget = poi;
    CameraKelvo.upVector = gNarrowUp = up;
    gHeld = true;
}

void MyGetCameraData(_ControlMoveRecord* frame) {
    const CameraInDouble& c = CameraDouble();
    frame->upVector = c.upVector;
    frame->viewVector = Sub(c.pointOfInterest, c.location);
    // The order of the factors gives the right-hand side: looking along (0, 1, 0) with up (0, 0,
    // 1) yields (1, 0, 0). Exchanged, sideways moves and pitch would reverse.
    frame->rightVector = Cross(frame->viewVector, frame->upVector);
}

void MyMoveCameraX(_ControlMoveRecord* frame, double d) { Move(frame, 0, d); }
void MyMoveCameraY(_ControlMoveRecord* frame, double d) { Move(frame, 1, d); }
void MyMoveCameraZ(_ControlMoveRecord* frame, double d) { Move(frame, 2, d); }

void MyRotateCameraX(_ControlMoveRecord* frame, double a) {
    MyGetCameraData(frame);
    // The right vector is the axis, so it stays while up and view turn by the same angle, which
    // keeps the frame consistent. Of the two, only the turned view reaches the camera, through
    // TurnView.
    const Vec3 axis = frame->rightVector;
    if (UsableAxis(axis, frame->viewVector)) frame->upVector = Turn(frame->upVector, Scale(axis, 1 / Length(axis)), a);
    TurnView(frame, axis, a);
}

void MyRotateCameraY(_ControlMoveRecord* frame, double a) {
    MyGetCameraData(frame);
    const Vec3 axis = frame->upVector;
    if (UsableAxis(axis, frame->viewVector))
        frame->rightVector = Turn(frame->rightVector, Scale(axis, 1 / Length(axis)), a);
    TurnView(frame, axis, a);
}

void MyRotateCameraZ(_ControlMoveRecord* frame, double a) {
    MyGetCameraData(frame);
    const Vec3 axis = frame->viewVector;
    if (!UsableAxis(axis, axis) || !std::isfinite(a)) return;
    const Vec3 k = Scale(axis, 1 / Length(axis));
    frame->upVector = Turn(frame->upVector, k, a);
    frame->rightVector = Turn(frame->rightVector, k, a);
}

void RuotaPtDblPtDbl3D(const Vec3& p, const Vec3& c, Vec3& out, double a) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    // Both results are computed before out is written, because MyRotatePuntoOsservatoY passes the
    // same point as p and out. A point 1 to the +x side of c goes to 1 on the -y side for a right
    // angle; out.z is not touched.
    const double x = c.x + dx * std::cos(a) + dy * std::sin(a);
    const double y = c.y + dy * std::cos(a) - dx * std::sin(a);
    out.x = x;
    out.y = y;
}

void MyRotatePuntoOsservatoY(double a) {
    CameraInDouble c = CameraDouble();
    RuotaPtDblPtDbl3D(c.location, c.pointOfInterest, c.location, a);
    StoreCamera(c);
}

bool CheckKey(int16_t code) { return KeyStateSource ? KeyStateSource(code) : IsThisKeyDown(code); }

void MyDoKeyMove(char, uint16_t modifiers) {
    // Speed and turn rate from Option at the key-down, for the whole gesture.
    const bool option = modifiers & platform::optionKey;
    // t divides, so a smaller t turns faster. Per pass, kKeyX moves by 2 m and kKeyRight turns by
    // 0.25 degrees; with Option these become 10 m and 1.25 degrees.
    const double s = option ? 50 : 10, t = option ? 20 : 100;
    struct KeyMove {
        int16_t key, alternative;
        void (*op)(_ControlMoveRecord*, double);
        double amount;
    };
    // The pitch keys turn by the yaw keys' steps: a tenth of a thousandth of a
    // degree per pass would take most of an hour for a right angle.
    const KeyMove table[] = {
        {kKeyX, -1, MyMoveCameraX, -0.2 * s},
        {kKeyZ, -1, MyMoveCameraX, 0.2 * s},
        {kKeyF, -1, MyMoveCameraY, 0.1 * s},
        {kKeyV, -1, MyMoveCameraY, -0.1 * s},
        {kKeyUp, kKeypad8, MyMoveCameraZ, 0.1 * s},
        {kKeyDown, kKeypad5, MyMoveCameraZ, -0.1 * s},
        {kKeyD, -1, MyRotateCameraX, 25 / t * kDegree},
        {kKeyC, -1, MyRotateCameraX, -25 / t * kDegree},
        {kKeyRight, kKeypad6, MyRotateCameraY, 25 / t * kDegree},
        {kKeyLeft, kKeypad4, MyRotateCameraY, -25 / t * kDegree},
        {kKeypad7, -1, MyRotateCameraZ, -2 * kDegree},
        {kKeypad9, -1, MyRotateCameraZ, 2 * kDegree},
    };
    platform::TrackingSession session(thewindow[k3DWindow]);
    for (;;) {
        const uint32_t start = platform::TickCount();
        session.Poll();
        bool applied = false;
        _ControlMoveRecord frame;
        for (const KeyMove& k : table) {
            // An alternative of -1 means none and is never passed to CheckKey. Keys held together
            // all act within one pass, in table order, each starting from the camera the one
            // before it left.
            if (!CheckKey(k.key) && !(k.alternative >= 0 && CheckKey(k.alternative))) continue;
            k.op(&frame, k.amount);
            applied = true;
        }
        if (!applied) break;
        RenderPass();
        Pace(start);
    }
    RecomputeMarks();
}

bool TestDeltaMouse(int16_t d, double& f) {
    if (std::abs(int(d)) <= 2) return false;
    // Taking the 2 pixels off makes the speed start low at the edge of the dead zone: 3 gives 1
    // and -5 gives -3. Inside it f is left untouched.
    f = d > 0 ? d - 2 : d + 2;
    return true;
}

bool GameControlMouse(Point p) {
    bool moved = false;
    // The mouse in window 5's coordinates, as p is.
    platform::Port* saved = platform::GetPort();
    if (platform::Port* port = WindowPort(k3DWindow)) platform::SetPort(port);
    platform::TrackingSession session(thewindow[k3DWindow]);
    for (;;) {
        const uint32_t start = platform::TickCount();
        if (!session.StillDown()) break;
        Point m;
        GetMouseQD3D(m);
        // The distance from the press point sets a speed, not a position, and p is never moved
        // along. Held 27 pixels to the right, f is 25 and the view turns 0.5 degrees every pass
        // until the mouse returns or is released.
        const int16_t dx = int16_t(m.h - p.h), dy = int16_t(m.v - p.v);
        // Read anew in every pass, so the kind of movement can change while the button is held;
        // Option wins when both keys are down.
        const bool option = CheckKey(kKeyOption), command = !option && CheckKey(kKeyCommand);
        _ControlMoveRecord frame;
        double f = 0;
        if (TestDeltaMouse(dx, f)) {
            moved = true;
            if (option)
                MyMoveCameraX(&frame, -0.02 * f);
            else if (command)
                MyRotatePuntoOsservatoY(-f / 50 * kDegree);
            else
                MyRotateCameraY(&frame, f / 50 * kDegree);
        }
        if (TestDeltaMouse(dy, f)) {
            moved = true;
            if (option)
                MyMoveCameraY(&frame, -0.02 * f);
            else if (command)
                MyRotateCameraX(&frame, -0.02 * f * kDegree);  // degrees, as every other mouse turn
            else
                MyMoveCameraZ(&frame, -0.02 * f);
        }
        RenderPass();
        Pace(start);
    }
    platform::SetPort(saved);
    RecomputeMarks();
    return moved;
}

void view3d::PremutoMouseSu3D(Point p) { GameControlMouse(p); }

void view3d::ScrollFinestra3D(int32_t dh, int32_t dv) {
    _ControlMoveRecord frame;
    MyMoveCameraX(&frame, -0.1 * dh);
    MyMoveCameraY(&frame, -0.1 * dv);
    AggiornaCamera3D(1);
    InvalWind(k3DWindow);
    // A scroll step has no closing gesture, so the marks are recomputed on every call.
    RecomputeMarks();
}

void view3d::ZoomFinestra3D(int32_t delta) {
    Camera3DT& k = CameraKelvo;
    if (k.cameraType == kCameraVana) {
        const double f = delta > 0 ? k.fieldOfView / 1.1 : k.fieldOfView * 1.1;
        // Only the sign of delta counts. The limits keep the angle between 0.1 and about 2.94
        // radians, so the tangent of its half, by which SistemaCamera3D divides, stays positive
        // and finite.
        k.fieldOfView = std::max(std::min(f, kPi - 0.2), 0.1);
    } else {
        // Unbounded, but never to infinity or to zero: the record keeps a width.
        const double w = delta > 0 ? k.orthoWidth / 1.1 : k.orthoWidth * 1.1;
        if (std::isfinite(w) && std::fabs(w) >= 1e-300) k.orthoWidth = w;
    }
    AggiornaCamera3D(1);
    InvalWind(k3DWindow);
}

bool EstraiBoundingBox(scene3d::BoundingBox& box) {
    box = scene3d::BoundingBox();
    if (!Window3DOpen()) return false;
    Flush3DRebuild();
    if (gDocumento3D.modelGroup) {
        scene3d::Matrix4 model;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) model.m[i][j] = gDocumento3D.modelMatrix[i][j];
        // All eight corners are transformed, since under a rotation the two extreme ones alone
        // would not bound the box. The bits of c choose the sides: c = 5 takes the highest x, the
        // lowest y and the highest z.
        const scene3d::BoundingBox b = scene3d::View::GroupBounds(*gDocumento3D.modelGroup);
        if (!b.isEmpty)
            for (int c = 0; c < 8; ++c)
                box.Add(model.Apply({c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z}));
    }
    for (int i = 0; i < std::clamp<int>(NumAddModel, 0, kMaxAddModels); ++i) {
        const AddModelScene& m = AddModelScenes[i];
        if (!m.group) continue;
        scene3d::Matrix4 t;
        for (const auto& tr : m.transforms)
            if (tr) t = t * tr->matrix;
        const scene3d::BoundingBox b = scene3d::View::GroupBounds(*m.group);
        if (!b.isEmpty)
            for (int c = 0; c < 8; ++c)
                box.Add(t.Apply({c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z}));
    }
    return !box.isEmpty;
}

void SistemaCamera3D(int16_t kind) {
    scene3d::BoundingBox box;
    if (!EstraiBoundingBox(box)) return;
    // The edges are put in order first, so the extents below cannot be negative even if a
    // transform has exchanged the corners.
    const double x0 = std::min(box.min.x, box.max.x), x1 = std::max(box.min.x, box.max.x);
    const double y0 = std::min(box.min.y, box.max.y), y1 = std::max(box.min.y, box.max.y);
    const double z0 = std::min(box.min.z, box.max.z), z1 = std::max(box.min.z, box.max.z);
    const double ex = x1 - x0, ey = y1 - y0, ez = z1 - z0;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = z0 + ez / 2;
    // An extent e fills the field of view at the distance e / (2t). With a field of 90 degrees t
    // is 1, so a scene 100 wide and 20 high is seen from 50 before its nearest face.
    const double t = std::tan(double(CameraKelvo.fieldOfView) / 2);
    if (!(t > 0) || !std::isfinite(t)) return;
    // Scene coordinates to the record's (x and y exchanged for orientation 0).
    auto record = [](double x, double y, double z) { return orientcorrente == 0 ? Vec3{y, x, z} : Vec3{x, y, z}; };
    CameraInDouble c = CameraDouble();
    c.pointOfInterest = record(cx, cy, cz);
    switch (kind) {
        case 1: c.location = record(cx, y0 - std::max(ex, ez) / (2 * t), cz); break;
        case 2: c.location = record(x0 - std::max(ey, ez) / (2 * t), cy, cz); break;
        case 3: c.location = record(cx, y1 + std::max(ex, ez) / (2 * t), cz); break;
        case 4: c.location = record(x1 + std::max(ey, ez) / (2 * t), cy, cz); break;
        case 5: {
            // d is applied in both x and y, so the camera stands 1.41 times d from the corner: an
            // extent of 90 with t = 1 gives d = 30 and about 42.
            const double d = std::max(ex, ez) / (3 * t);
            c.location = record(x1 + d, y0 - d, orientcorrente == 1 ? z1 + 2 * ez : cz);
            break;
        }
        // 0.2 m off the vertical; held in double it stays off it even at
        // survey coordinates, and the renderer takes the plan's up when the
        // record's floats put camera and target on one vertical.
        case 11: c.location = record(cx, cy - 0.2, z1 + std::max(ex, ey) / (2 * t)); break;
        default: break;
    }
    StoreCamera(c);
    if (Window3DOpen()) {
        AggiornaCamera3D(1);
        InvalWind(k3DWindow);
    }
    RecomputeMarks();
}

void Kelvo3DStripAction(int16_t button) {
    // Indexed by the button, so entry 0 is never used. Button 5 gives kind 11 and button 7 kind 5;
    // kind 6 has no case of its own and only aims the camera at the centre.
    static const int16_t kPreset[8] = {0, 1, 2, 3, 4, 11, 6, 5};
    if (button >= 1 && button <= 7) {
        SistemaCamera3D(kPreset[button]);
    } else if (button == 8 || button == 9) {
        // A snapshot on the clipboard; 9 pastes it into the plan as well.
        PutQD3DScrap();
        // The paste has to come after PutQD3DScrap, which supplies the picture it takes from the
        // clipboard.
        if (button == 9) IncollaPict();
    } else if (button == 10) {
        FaiQD3DMetafile(CheckKey(58) ? 1 : 2);  // Option: binary 3DMF, else 3DS
    }
}
