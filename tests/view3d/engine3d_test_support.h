// The 3D engine started on the headless shell, with window 5 opened on a
// port of our own and a survey of a few points.
#pragma once

#include <gtest/gtest.h>

#include "platform/drawing.h"
#include "platform/headless/headless_alerts.h"
#include "platform/scene3d/scene3d.h"
#include "params/surface_settings.h"
#include "shell/windows.h"
#include "tests/support/survey_fixture.h"
#include "files/added_models.h"
#include "view3d/engine3d.h"
#include "view3d/renderer_menu.h"
#include "files/texture.h"
#include "files/view3d_records.h"

class Engine3DTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    // A fresh survey of the capacity given and the engine started anew.
    void Start(int32_t capacity = 2000) {
        survey_fixture::ResetAll(capacity);
        platform::headless::Alerts().Reset();
        scene3d::SetRendererClasses({});
        scene3d::SetReportedVersion(0, 0);
        scene3d::SetRenderThreads(2);
        for (auto& n : nowindow) n = 1;
        ResetRendererMenu();
        gDocumento3D = _documentRecord();
        ClearAddModels();
        OKTexture = 0;
        ASSERT_TRUE(InizializzaViste3D());
        // Null illumination and flat shading: pixels show the surface colours.
        Illuminazione.illuminationModel = 2;
        Vista3D.interpolationStyle = 0;
        VediSup[0] = 1;
        VediSup[1] = 0;
    }
    void TearDown() override {
        for (auto& n : nowindow) n = 1;
        gDocumento3D = _documentRecord();
        gVista3D = nullptr;
        gQuickDraw3DOk = 0;
        ShellRecorder().Reset();
        scene3d::SetRenderThreads(6);
    }

    // Window 5 open on a port of width x (height + strip).
    void OpenWindow(int width = 64, int height = 48) {
        port_ = std::make_unique<platform::RasterPort>(width, height + kStrip3DHeight);
        ShellRecorder().ports[k3DWindow] = port_.get();
        myviewrect[k3DWindow] = ViewRectFor(k3DWindow, port_->PortRect());
        ShellRecorder().frontWindow = k3DWindow;  // an open window in front is made anew
        ComandoCreaVista3D();
    }
    // Seen straight down through an orthographic camera: survey (x, y) maps to
    // the pane's pixel (y - x0, 48 - (x - y0)) with orientcorrente 0.
    static void CameraAbove(double north, double east, double width = 64) {
        CameraKelvo.cameraType = kCameraOrth;
        CameraKelvo.orthoWidth = width;
        CameraKelvo.cameraLocation = {float(north), float(east), 500};
        CameraKelvo.pointOfInterest = {float(north), float(east), 0};
        CameraKelvo.upVector = {1, 0, 0};  // north up the pane
        CameraKelvo.hither = 1;
        CameraKelvo.yon = 2000;
    }
    // The pane's pixel (x, y).
    uint32_t Pane(int x, int y) const { return port_->Pixels().At(x, y + kStrip3DHeight); }
    const platform::Bitmap& Pixels() const { return port_->Pixels(); }

    std::unique_ptr<platform::RasterPort> port_;
};

// A colour as the renderer writes it: each component / 65535 x 255, rounded.
inline uint32_t PixelOfColour(const RGBColor& c) {
    auto b = [](uint16_t v) { return uint32_t(v / 65535.0 * 255.0 + 0.5); };
    return 0xFF000000u | b(c.red) << 16 | b(c.green) << 8 | b(c.blue);
}
