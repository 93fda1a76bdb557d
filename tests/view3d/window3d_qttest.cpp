// Window 5 on the Qt shell, offscreen: opened from its command, drawn below
// its strip, with the renderer menu filled and checked.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "platform/headless/headless_alerts.h"
#include "platform/qt/qt_port_window.h"
#include "shell/command_dispatcher.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "shell/shell_host_qt.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "terrain/survey_tables.h"
#include "view3d/engine3d.h"
#include "shell/windows.h"
#include "view3d/view3d_records.h"
#include "view3d/view3d_services.h"

namespace {

using platform::qt::PortWindow;

class Window3DQt : public ::testing::Test {
protected:
    // The globals, hooks and menu table are reset first because InstallQtShell and StartUp build
    // on them. The headless alert service goes in before StartUp, so an alert raised during
    // startup is recorded as an id that a test can check.
    void SetUp() override {
        ResetShellGlobals();
        ResetHooks();
        Menus().Clear();
        InstallQtShell();
        Hooks().AboutKelvo = [] {};
        platform::SetAlertService(&platform::headless::Alerts());
        platform::headless::Alerts().Reset();
        ASSERT_EQ(StartUp(false), 0);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        RemoveQtShell();
        ResetHooks();
        ResetShellGlobals();
        // The 3D document, view pointer and engine flag are globals, so they are put back by hand.
        // Otherwise the next test would start with the view this one left behind.
        gDocumento3D = _documentRecord();
        gVista3D = nullptr;
        gQuickDraw3DOk = 0;
        QCoreApplication::processEvents();
    }
    static QAction* Action(int16_t menu, int16_t item) { return static_cast<QAction*>(QtMenuAction(menu, item)); }
};

// Items count from 1. The ASSERTs come first because the later lines dereference the actions.
// Choosing item 2 through docommand has to move the check mark, not add a second one, so both
// items are read again afterwards.
TEST_F(Window3DQt, RendererMenuListsOurRenderersWithTheInteractiveOneChecked) {
    ASSERT_NE(Action(43, 1), nullptr);
    ASSERT_NE(Action(43, 2), nullptr);
    EXPECT_EQ(Action(43, 1)->text(), "Interactive");
    EXPECT_EQ(Action(43, 2)->text(), "Wireframe");
    EXPECT_TRUE(Action(43, 1)->isChecked());
    EXPECT_FALSE(Action(43, 2)->isChecked());
    EXPECT_FALSE(Action(5, 20)->isEnabled());  // no renderer has settings
    docommand(MakeCommand(43, 2));
    EXPECT_TRUE(Action(43, 2)->isChecked());
    EXPECT_FALSE(Action(43, 1)->isChecked());
}

TEST_F(Window3DQt, TheCommandOpensWindow5AndDrawsTheTerrainBelowTheStrip) {
    // One triangle seen from straight above, in the slope colour of class 0.
    InitNewPoint(*punto[1], 5000000.0, 500000.0, 10, 10);
    InitNewPoint(*punto[2], 5000000.0, 500100.0, 10, 10);
    InitNewPoint(*punto[3], 5000100.0, 500050.0, 10, 10);
    numpunti = 3;
    Triangolo[0] = TriangoloT{};
    Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 3;
    NumTriangoli = 1;
    Illuminazione.illuminationModel = 2;
    Vista3D.interpolationStyle = 0;
    CameraKelvo.cameraType = kCameraOrth;
    CameraKelvo.orthoWidth = 400;
    // The camera looks down on a spot inside the triangle. At x = 5000040, 40 of the 100 m from
    // base to apex, the triangle is still 60 m wide and centred on y = 500050, so the middle of
    // the pane must show terrain.
    CameraKelvo.cameraLocation = {5000040.0f, 500050.0f, 300};
    CameraKelvo.pointOfInterest = {5000040.0f, 500050.0f, 0};
    CameraKelvo.upVector = {1, 0, 0};
    ComandoCreaVista3D();
    // Showing a window can post further events, so several rounds run before the pixels are read.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    auto* w = static_cast<PortWindow*>(QtWindow(k3DWindow));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(nowindow[k3DWindow], 0);
    const platform::Bitmap& px = w->view()->port().Pixels();
    // cy is the middle of the area below the strip, not of the whole port. Using the port's middle
    // would put the sample too high by half the strip's height.
    const int cx = px.Width() / 2, cy = kStrip3DHeight + (px.Height() - kStrip3DHeight) / 2;
    EXPECT_NE(px.At(cx, 5), 0xFFFFFFFFu);   // the strip
    EXPECT_NE(px.At(cx, cy), 0xFFFFFFFFu);  // the triangle
    // The view is 400 m wide and the triangle spans 100 m of it, so a pixel near the bottom left
    // corner stays white.
    EXPECT_EQ(px.At(2, px.Height() - 3), 0xFFFFFFFFu);  // the background
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
    CloseDocWindow(k3DWindow);
    EXPECT_EQ(gDocumento3D.view, nullptr);
}

}  // namespace
