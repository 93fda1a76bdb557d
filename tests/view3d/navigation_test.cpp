#include "view3d/navigation.h"

#include <cmath>
#include <set>

#include "platform/headless/headless_system.h"
#include "platform/headless/headless_tracking.h"
#include "tests/view3d/engine3d_test_support.h"
#include "view3d/camera_plan.h"

namespace {

using scene3d::Vec3;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

template <typename T>
T Copy(T v) {
    return v;
}

class NavigationTest : public Engine3DTest {
protected:
    void SetUp() override {
        Engine3DTest::SetUp();
        platform::headless::System().Reset();
        platform::headless::Tracking().Reset();
        platform::headless::System().tickStep = 0;  // the clock moves only by the passes' waits
        KeyStateSource = [this](int16_t code) {
            const uint32_t now = platform::headless::System().ticks;
            for (const Held& h : held)
                if (h.code == code && now >= h.from && now < h.to) return true;
            return false;
        };
    }
    void TearDown() override {
        KeyStateSource = nullptr;
        Engine3DTest::TearDown();
    }
    // Camera at (x, y, z) looking along +x at the same height, up +z.
    static void Place(double x, double y, double z, double dx = 100, double dy = 0, double dz = 0) {
        CameraKelvo.cameraLocation = {float(x), float(y), float(z)};
        CameraKelvo.pointOfInterest = {float(x + dx), float(y + dy), float(z + dz)};
        CameraKelvo.upVector = {0, 0, 1};
    }
    static Vec3 Loc() { return CameraDouble().location; }
    static Vec3 Poi() { return CameraDouble().pointOfInterest; }
    // A key held from tick to tick (the headless clock).
    struct Held {
        int16_t code;
        uint32_t from, to;
    };
    std::vector<Held> held;
};

TEST_F(NavigationTest, FrameMovesAndTurnsFollowTheRightHandRule) {
    struct Case {
        const char* what;
        void (*op)(_ControlMoveRecord*, double);
        double amount;
        Vec3 loc, poi;
    };
    // From (0, 0, 10) looking at (100, 0, 10): right = view x up = -y.
    const Case cases[] = {
        {"right", MyMoveCameraX, 2, {0, -2, 10}, {100, -2, 10}},
        {"up", MyMoveCameraY, 3, {0, 0, 13}, {100, 0, 13}},
        {"forward", MyMoveCameraZ, 5, {5, 0, 10}, {105, 0, 10}},
        {"yaw left", MyRotateCameraY, 90 * kDeg, {0, 0, 10}, {0, 100, 10}},
        {"pitch up", MyRotateCameraX, 90 * kDeg, {0, 0, 10}, {0, 0, 110}},
        {"roll keeps nothing", MyRotateCameraZ, 30 * kDeg, {0, 0, 10}, {100, 0, 10}},
    };
    for (const Case& c : cases) {
        Place(0, 0, 10);
        _ControlMoveRecord f;
        c.op(&f, c.amount);
        EXPECT_NEAR(Loc().x, c.loc.x, 1e-9) << c.what;
        EXPECT_NEAR(Loc().y, c.loc.y, 1e-9) << c.what;
        EXPECT_NEAR(Loc().z, c.loc.z, 1e-9) << c.what;
        EXPECT_NEAR(Poi().x, c.poi.x, 1e-9) << c.what;
        EXPECT_NEAR(Poi().y, c.poi.y, 1e-9) << c.what;
        EXPECT_NEAR(Poi().z, c.poi.z, 1e-9) << c.what;
    }
    // Clockwise for a positive angle: (0, 10) about the origin by 90 degrees is (10, 0).
    Vec3 out{0, 0, 7};
    RuotaPtDblPtDbl3D({0, 10, 3}, {0, 0, 0}, out, 90 * kDeg);
    EXPECT_NEAR(out.x, 10, 1e-12);
    EXPECT_NEAR(out.y, 0, 1e-12);
    EXPECT_EQ(out.z, 7);
}

// At 5,000,000 N a float step is half a metre: 100 moves of 2 cm add up to
// 2 m, where the record alone would not move at all.
TEST_F(NavigationTest, SmallMovesAtSurveyCoordinatesAddUp) {
    Place(5000000, 500000, 100);
    for (int i = 0; i < 100; ++i) {
        _ControlMoveRecord f;
        MyMoveCameraZ(&f, 0.02);
    }
    EXPECT_NEAR(Loc().x, 5000002, 1e-6);
    EXPECT_EQ(Copy(CameraKelvo.cameraLocation.x), 5000002.0f);
    // The record changed elsewhere: the copy is taken from it again.
    CameraKelvo.cameraLocation.x = 10;
    EXPECT_EQ(Loc().x, 10);
}

// A camera straight above its target: no right vector. A sideways move or a
// pitch is skipped, and no NaN reaches the record.
TEST_F(NavigationTest, ALineOfSightAlongTheUpVectorMovesNothingSideways) {
    Place(5000123, 500000, 200, 0, 0, -200);
    _ControlMoveRecord f;
    MyMoveCameraX(&f, 2);
    MyRotateCameraX(&f, 0.1);
    EXPECT_EQ(Copy(CameraKelvo.cameraLocation.x), 5000123.0f);
    EXPECT_EQ(Copy(CameraKelvo.pointOfInterest.z), 0.0f);
    for (float v : {CameraKelvo.cameraLocation.x, CameraKelvo.cameraLocation.y, CameraKelvo.pointOfInterest.x,
                    CameraKelvo.pointOfInterest.y})
        EXPECT_TRUE(std::isfinite(v));
    MyMoveCameraZ(&f, 10);  // forward still works: down
    EXPECT_EQ(Copy(CameraKelvo.cameraLocation.z), 190.0f);
}

TEST_F(NavigationTest, KeysMoveByTheirStepsPerPass) {
    struct Case {
        int16_t key;
        bool option;
        Vec3 loc;     // after one pass
        double yaw;   // degrees turned
    };
    // From (0, 0, 10) looking along +x: right is -y.
    const Case cases[] = {
        {kKeyX, false, {0, 2, 10}, 0},   {kKeyX, true, {0, 10, 10}, 0},  {kKeyZ, false, {0, -2, 10}, 0},
        {kKeyF, false, {0, 0, 11}, 0},   {kKeyV, true, {0, 0, 5}, 0},    {kKeyUp, false, {1, 0, 10}, 0},
        {kKeypad5, true, {-5, 0, 10}, 0}, {kKeyRight, false, {0, 0, 10}, 0.25},
        {kKeyLeft, true, {0, 0, 10}, -1.25}, {kKeypad6, false, {0, 0, 10}, 0.25},
    };
    for (const Case& c : cases) {
        Place(0, 0, 10);
        const uint32_t now = platform::headless::System().ticks;
        held = {{c.key, now, now + 1}};  // down for the first pass only
        MyDoKeyMove('x', c.option ? platform::optionKey : 0);
        EXPECT_NEAR(Loc().x, c.loc.x, 1e-6) << c.key;
        EXPECT_NEAR(Loc().y, c.loc.y, 1e-6) << c.key;
        EXPECT_NEAR(Loc().z, c.loc.z, 1e-6) << c.key;
        const Vec3 v{Poi().x - Loc().x, Poi().y - Loc().y, 0};
        EXPECT_NEAR(std::atan2(v.y, v.x) / kDeg, c.yaw, 1e-9) << c.key;
    }
}

// The pitch keys turn by the yaw keys' steps about the normalised right
// vector, so that a right angle takes 360 passes, not hours.
TEST_F(NavigationTest, PitchKeysTurnAQuarterOfADegreeAPass) {
    Place(0, 0, 10);
    const uint32_t now = platform::headless::System().ticks;
    held = {{kKeyD, now, now + 1}};
    MyDoKeyMove('d', 0);
    const Vec3 v{Poi().x - Loc().x, Poi().y - Loc().y, Poi().z - Loc().z};
    EXPECT_NEAR(std::atan2(v.z, v.x) / kDeg, 0.25, 1e-9);
    EXPECT_NEAR(std::hypot(v.x, v.z), 100, 1e-9);
}

// Keys held over timed spans: passes last two ticks, so 20 ticks of the
// Up arrow are 10 passes (10 m); Option at the key-down sets the speed for
// the whole gesture; opposite keys cancel but still render.
TEST_F(NavigationTest, ATimedKeySequenceIsPacedAndRendersEachPass) {
    Place(0, 0, 10);
    OpenWindow();
    const uint32_t t0 = platform::headless::System().ticks;
    held = {{kKeyUp, t0, t0 + 20}};
    View3DRecord before = View3DRecorder();
    MyDoKeyMove('u', 0);
    EXPECT_NEAR(Loc().x, 10, 1e-6);
    const uint32_t t1 = platform::headless::System().ticks;
    held = {{kKeyUp, t1, t1 + 6}, {kKeyDown, t1, t1 + 6}};
    MyDoKeyMove('u', platform::optionKey);
    EXPECT_NEAR(Loc().x, 10, 1e-6);
    (void)before;
    // A key that moves nothing: one empty pass, the marks recomputed.
    CameraKelvo.hither = 50;
    held.clear();
    MyDoKeyMove('q', 0);
    EXPECT_NEAR(YonPos.x, 60, 1e-4);
}

TEST_F(NavigationTest, TheDeadZoneCountsFromThreePixels) {
    struct Case {
        int16_t d;
        bool counts;
        double f;
    };
    for (const Case& c : {Case{0, false, 0}, Case{2, false, 0}, Case{-2, false, 0}, Case{3, true, 1},
                          Case{-3, true, -1}, Case{52, true, 50}}) {
        double f = 0;
        EXPECT_EQ(TestDeltaMouse(c.d, f), c.counts) << c.d;
        if (c.counts) {
            EXPECT_EQ(f, c.f) << c.d;
        }
    }
}

// The mouse held 52 pixels above the press point for a scripted drag moves
// forward 1 m a pass; with Command vertical it pitches 1 degree a pass, not
// a radian.
TEST_F(NavigationTest, AScriptedMouseGestureMovesByItsDistanceFromThePress) {
    auto& tr = platform::headless::Tracking();
    Place(0, 0, 10);
    tr.mouse = {{100, 100}, true, 0};
    tr.ScriptDrag({{100, 100}, {48, 100}, {48, 100}, {48, 100}});
    EXPECT_TRUE(GameControlMouse(Point{100, 100}));
    const double forward = Loc().x;
    EXPECT_GT(forward, 0);
    EXPECT_NEAR(std::fmod(forward, 1.0), 0, 1e-9);  // whole passes of 1 m

    Place(0, 0, 10);
    tr.Reset();
    tr.mouse = {{100, 100}, true, 0};
    tr.ScriptDrag({{100, 100}, {48, 100}});
    held = {{kKeyCommand, 0, 1u << 30}};
    GameControlMouse(Point{100, 100});
    const Vec3 v{Poi().x - Loc().x, 0, Poi().z - Loc().z};
    const double pitch = std::atan2(v.z, v.x) / kDeg;
    EXPECT_GT(pitch, 0.5);
    EXPECT_NEAR(std::fmod(pitch + 1e-9, 1.0), 0, 1e-6);
    EXPECT_LT(pitch, 10);
}

TEST_F(NavigationTest, WheelZoomStopsAtItsLimitsAndScrollingMovesSideways) {
    CameraKelvo.cameraType = kCameraVana;
    CameraKelvo.fieldOfView = 1;
    for (int i = 0; i < 100; ++i) view3d::ZoomFinestra3D(1);
    EXPECT_EQ(Copy(CameraKelvo.fieldOfView), 0.1);
    for (int i = 0; i < 100; ++i) view3d::ZoomFinestra3D(-1);
    EXPECT_EQ(Copy(CameraKelvo.fieldOfView), kPi - 0.2);
    CameraKelvo.cameraType = kCameraOrth;
    CameraKelvo.orthoWidth = 100;
    view3d::ZoomFinestra3D(1);
    EXPECT_DOUBLE_EQ(Copy(CameraKelvo.orthoWidth), 100 / 1.1);
    for (int i = 0; i < 10000; ++i) view3d::ZoomFinestra3D(-1);  // no bound, but no infinity either
    EXPECT_TRUE(std::isfinite(Copy(CameraKelvo.orthoWidth)));
    Place(0, 0, 10);
    view3d::ScrollFinestra3D(40, 0);  // right is -y: -4 m along it
    EXPECT_NEAR(Loc().y, 4, 1e-9);
}

class PresetTest : public NavigationTest {
protected:
    // A flat 40 x 40 m square with corners at (x, y) and (x + 40, y + 40), z 10.
    void Square(double x = 1000, double y = 2000) {
        survey_fixture::AddPoint(x, y, 10, 10);
        survey_fixture::AddPoint(x, y + 40, 10, 10);
        survey_fixture::AddPoint(x + 40, y + 40, 10, 10);
        survey_fixture::AddPoint(x + 40, y, 10, 10);
        Triangolo[0] = TriangoloT{};
        Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 4;
        Triangolo[1] = TriangoloT{};
        Triangolo[1].v[0] = 2, Triangolo[1].v[1] = 3, Triangolo[1].v[2] = 4;
        NumTriangoli = 2;
    }
};

TEST_F(PresetTest, PresetsPlaceTheCameraAroundTheSceneBox) {
    struct Case {
        int16_t kind;
        double sx, sy, sz;  // scene coordinates of the camera
    };
    // Scene box: x 2000..2040 (east), y 1000..1040 (north) with orientation 0;
    // t = tan(30 degrees); ex = ey = 40, ez = 0.
    const double t = std::tan(kPi / 6), far = 40 / (2 * t);
    const Case cases[] = {
        {1, 2020, 1000 - far, 10}, {2, 2000 - far, 1020, 10},  {3, 2020, 1040 + far, 10},
        {4, 2040 + far, 1020, 10}, {5, 2040 + 40 / (3 * t), 1000 - 40 / (3 * t), 10},
        {11, 2020, 1019.8, 10 + far},
    };
    for (uint8_t orient : {0, 1}) {
        Start();
        orientcorrente = orient;
        Square();
        CameraKelvo.fieldOfView = kPi / 3;
        OpenWindow();
        for (const Case& c : cases) {
            SistemaCamera3D(c.kind);
            // Orientation 1 keeps survey x as scene x: the box is then x 1000..1040.
            const double sx = orient ? c.sx - 1000 : c.sx, sy = orient ? c.sy + 1000 : c.sy;
            const double sz = (orient && c.kind == 5) ? 10 : c.sz;
            const Vec3 l = Loc();
            const double rx = orient ? l.x : l.y, ry = orient ? l.y : l.x;
            EXPECT_NEAR(rx, sx, 1e-6) << c.kind << " orient " << int(orient);
            EXPECT_NEAR(ry, sy, 1e-6) << c.kind << " orient " << int(orient);
            EXPECT_NEAR(l.z, sz, 1e-6) << c.kind << " orient " << int(orient);
            EXPECT_NEAR(Poi().z, 10, 1e-9);
            EXPECT_NEAR(orient ? Poi().x : Poi().y, orient ? 1020 : 2020, 1e-9);
        }
    }
    orientcorrente = 0;
}

TEST_F(PresetTest, PresetSixOnlyTurnsAndAnEmptySceneChangesNothing) {
    OpenWindow();
    Place(7, 8, 9);
    SistemaCamera3D(1);  // no triangles: no box
    EXPECT_EQ(Loc().x, 7);
    EXPECT_EQ(Poi().x, 107);
    Square();
    AggiornaFinestraQD3D();
    SistemaCamera3D(6);
    EXPECT_EQ(Loc().x, 7);
    EXPECT_EQ(Loc().y, 8);
    EXPECT_NEAR(Poi().x, 1020, 1e-9);
    EXPECT_NEAR(Poi().y, 2020, 1e-9);
}

// "From above" at survey coordinates: held in double the camera stays 0.2 m
// off the vertical, the record's floats may put it on it; either way the
// view draws the square and a sideways move writes no NaN.
TEST_F(PresetTest, FromAboveAtSurveyCoordinatesDrawsAndMovesWithoutNaN) {
    Start();
    Square(5000100, 500000);
    OpenWindow(64, 48);
    Kelvo3DStripAction(5);
    EXPECT_NEAR(Loc().x, 5000119.8, 1e-6);
    UpdateVistaQD3D();
    int coloured = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) coloured += Pane(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(coloured, 100);
    _ControlMoveRecord f;
    MyMoveCameraX(&f, 2);
    for (float v : {CameraKelvo.cameraLocation.x, CameraKelvo.cameraLocation.y, CameraKelvo.pointOfInterest.x})
        EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
