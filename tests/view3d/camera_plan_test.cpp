#include "view3d/camera_plan.h"

#include <cmath>

#include "tests/views/pick_fixture.h"
#include "view3d/navigation.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"
#include "views/pick_hooks.h"

namespace {

using namespace pick_fixture;

template <typename T>
T Copy(T v) {
    return v;
}

class CameraPlanTest : public PickTest {
protected:
    void SetUp() override {
        PickTest::SetUp();
        CameraPickServices& c = CameraPicks();
        c.attaccaCamera = view3d::AttaccaCamera;
        c.attaccaYon = view3d::AttaccaYon;
        c.attaccaMax = view3d::AttaccaMax;
        InstalledView3DParts().drawCameraOsserv = view3d::drawCameraOsserv;
        c.paramCamera = [this] { ++dialogs; };
        InizializzaCamera();
        // Looking up the plan (north, +x) from (180, 160, 10) at (280, 160, 10).
        Aim({180, 160, 10}, {280, 160, 10});
        CameraKelvo.hither = 30;
        CameraKelvo.yon = 80;
        RecomputeMarks();
        scalavid[1] = 10;  // the section view's scale: 10 pixels a metre of height
    }
    void TearDown() override {
        CameraPicks() = CameraPickServices();
        InstalledView3DParts().drawCameraOsserv = nullptr;
        nowindow[k3DWindow] = 1;
        PickTest::TearDown();
    }
    static void Aim(TQ3Point3D from, TQ3Point3D to) {
        CameraKelvo.cameraLocation = from;
        CameraKelvo.pointOfInterest = to;
    }
    static void RecomputeMarks() {
        CalculateYonLine();
        CalculateMaxLine();
    }
    static Point16 At(double x, double y) {
        const Point p = PixelOf(x, y);
        return Point16{p.v, p.h};
    }
    int dialogs = 0;
};

TEST_F(CameraPlanTest, MarksCrossTheLineOfSightAtTheClipDistances) {
    struct Case {
        const char* what;
        TQ3Point3D from, to;
        double hither;
        double px, py;       // the crossing point
        double e1x, e1y;     // one end
        bool shown = true;
    };
    const double s = 50 / std::sqrt(2.0);
    const Case cases[] = {
        // Level: the plan distance is the clip distance; ends 1000 m across.
        {"general", {0, 0, 5}, {100, 100, 5}, 50, s, s, s + 1000 / std::sqrt(2.0), s - 1000 / std::sqrt(2.0)},
        {"same x", {0, 0, 5}, {0, 100, 5}, 50, 0, 50, -1000, 50},
        {"same y", {0, 0, 5}, {100, 0, 5}, 50, 50, 0, 50, -1000},
        // 30 m up over 40 m: 50 along the line of sight is 40 in the plan.
        {"looking down", {0, 0, 30}, {40, 0, 0}, 50, 40, 0, 40, -1000},
        {"on one plan position", {7, 7, 30}, {7, 7, 0}, 50, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Aim(c.from, c.to);
        CameraKelvo.hither = c.hither;
        CalculateYonLine();
        EXPECT_EQ(YonPos.shown, c.shown) << c.what;
        if (!c.shown) continue;
        EXPECT_NEAR(YonPos.x, c.px, 1e-4) << c.what;
        EXPECT_NEAR(YonPos.y, c.py, 1e-4) << c.what;
        // Either end: the mark is symmetric.
        const bool first = std::fabs(YonPos.first.x - c.e1x) < 1e-3 && std::fabs(YonPos.first.y - c.e1y) < 1e-3;
        const bool second = std::fabs(YonPos.second.x - c.e1x) < 1e-3 && std::fabs(YonPos.second.y - c.e1y) < 1e-3;
        EXPECT_TRUE(first || second) << c.what << " " << YonPos.first.x << "," << YonPos.first.y;
    }
}

// Picks do not depend on the show flags; a mark is picked near its 2,000 m
// segment only, not anywhere along the infinite line through it.
TEST_F(CameraPlanTest, PicksFindTheHandlesWhateverIsShown) {
    CameraKelvo.showCamera = CameraKelvo.showClipLines = 0;
    struct Case {
        double x, y;
        bool yon, max;
    };
    const double tol = intcerca;
    for (const Case& c : {Case{210, 160, true, false}, Case{210 + tol / 2, 900, true, false},
                          Case{210, 2000, false, false}, Case{260, 160, false, true}, Case{230, 160, false, false}}) {
        puntotBase p;
        p.x = c.x, p.y = c.y;
        headless::Tracking().Reset();  // a press released at once
        EXPECT_EQ(view3d::AttaccaYon(p), c.yon) << c.x << "," << c.y;
        headless::Tracking().Reset();
        EXPECT_EQ(view3d::AttaccaMax(p), c.max) << c.x << "," << c.y;
    }
    // A quick click on the invisible camera is taken and moves nothing; a
    // double click opens the camera dialog.
    Click(PixelOf(180, 160), 0, 1000);
    Click(PixelOf(180, 160), 0, 1010);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Copy(CameraKelvo.cameraLocation.x), 180.0f);
}

// The near mark dragged 50 pixels up the plan: hither grows by 50 pixels'
// worth of metres; dragged past the camera it measures the crossing behind.
TEST_F(CameraPlanTest, DraggingAMarkSetsTheClipDistance) {
    const double perPixel = 1 / scalavid[0];
    const Point16 m = At(210, 160);
    headless::Tracking().ScriptDrag({m, Point16{int16_t(m.v - 25), m.h}, Point16{int16_t(m.v - 50), m.h}});
    puntotBase p;
    p.x = 210, p.y = 160;
    EXPECT_TRUE(view3d::AttaccaYon(p));
    EXPECT_NEAR(Copy(CameraKelvo.hither), 30 + 50 * perPixel, 2 * perPixel);
    EXPECT_NEAR(YonPos.x, 180 + Copy(CameraKelvo.hither), 1e-3);  // centred on the line again

    CameraKelvo.hither = 30;
    CalculateYonLine();
    const Point16 behind = At(150, 160);  // 30 m behind the camera
    headless::Tracking().ScriptDrag({m, behind});
    EXPECT_TRUE(view3d::AttaccaYon(p));
    EXPECT_NEAR(Copy(CameraKelvo.hither), 30, 2 * perPixel);
    EXPECT_NEAR(YonPos.x, 210, 2 * perPixel);  // drawn in front again
}

// Option raises the camera by the pixels moved over the section view's
// scale; Command widens the view angle, held within 0.1 and pi - 0.2.
TEST_F(CameraPlanTest, DraggingTheCameraWithModifiers) {
    nowindow[k3DWindow] = 0;  // live: the record follows the drag
    Vista3D.liveUpdate = 1;
    const Point16 c = At(180, 160);
    headless::Tracking().ScriptDrag({c, c, Point16{int16_t(c.v - 40), c.h}}, optionKey);
    puntotBase p;
    p.x = 180, p.y = 160;
    EXPECT_TRUE(view3d::AttaccaCamera(p));
    EXPECT_NEAR(Copy(CameraKelvo.cameraLocation.z), 10 + 40 / 10.0, 1e-4);
    EXPECT_NEAR(Copy(CameraKelvo.cameraLocation.x), 180, 1 / scalavid[0]);  // the plan position stays

    for (int dh : {-400, 400}) {
        CameraKelvo.fieldOfView = 1;
        headless::Tracking().ScriptDrag({c, c, Point16{c.v, int16_t(c.h + dh)}}, cmdKey | optionKey);
        EXPECT_TRUE(view3d::AttaccaCamera(p));
        EXPECT_DOUBLE_EQ(Copy(CameraKelvo.fieldOfView), dh < 0 ? 3.14159265358979323846 - 0.2 : 0.1);
    }
    // Plain drag: the camera goes where the mouse is released; with Shift the
    // target follows.
    headless::Tracking().ScriptDrag({c, c, At(190, 160)}, shiftKey);
    EXPECT_TRUE(view3d::AttaccaCamera(p));
    EXPECT_NEAR(Copy(CameraKelvo.cameraLocation.x), 190, 1 / scalavid[0]);
    EXPECT_NEAR(Copy(CameraKelvo.pointOfInterest.x), 290, 2 / scalavid[0]);
}

TEST_F(CameraPlanTest, DrawingShowsCameraTargetAndMarksInRed) {
    auto redNear = [&](double x, double y) {
        const Point c = PixelOf(x, y);
        int red = 0;
        for (int v = c.v - 8; v <= c.v + 8; ++v)
            for (int h = c.h - 8; h <= c.h + 8; ++h) {
                if (h < 0 || v < 0 || h >= port.Pixels().Width() || v >= port.Pixels().Height()) continue;
                const uint32_t px = port.Pixels().At(h, v);
                red += ((px >> 16) & 0xFF) > 0xC0 && ((px >> 8) & 0xFF) < 0x40;
            }
        return red;
    };
    struct Case {
        uint8_t camera, lines;
        bool symbols, marks;
    };
    for (const Case& c : {Case{1, 1, true, true}, Case{1, 0, true, false}, Case{0, 1, false, true}, Case{0, 0, false, false}}) {
        CameraKelvo.showCamera = c.camera;
        CameraKelvo.showClipLines = c.lines;
        port.Pixels().Resize(600, 400);
        SetPort(&port);
        drawdisplay(kPlanWindow);
        EXPECT_EQ(redNear(180, 160) > 0, c.symbols || c.lines) << int(c.camera) << int(c.lines);
        EXPECT_EQ(redNear(210, 120) > 0, c.marks) << int(c.camera) << int(c.lines);  // along the near mark
    }
}

TEST_F(CameraPlanTest, ZoomExtentTakesThePlacedCameraWhenShown) {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    view3d::ControllaCamera(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 280);
    EXPECT_EQ(maxY, 160);
    CameraKelvo.showCamera = 0;
    maxX = maxY = minX = minY = 0;
    view3d::ControllaCamera(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 0);
    InizializzaCamera();  // the built-in camera near the origin: left out
    maxX = maxY = minX = minY = 5;
    view3d::ControllaCamera(maxX, maxY, minX, minY);
    EXPECT_EQ(minX, 5);
}

}  // namespace
