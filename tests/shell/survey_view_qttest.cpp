// The running program shows the survey: the sample imported through the File
// menu, triangulated and contoured, is drawn into the plan window's port.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <filesystem>

#include "foundation/menu_items.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/qt/qt_port_window.h"
#include "shell/command_dispatcher.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "shell/shell_host_qt.h"
#include "terrain/shell_services.h"
#include "shell/startup.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"
#include "views/zoom_scroll.h"
#include "tests/support/startup_state.h"

namespace {

using platform::qt::PortWindow;

std::string SamplePath() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "samples" /
            "hill.xyz")
        .string();
}

class SurveyView : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        InstallQtShell();
        Hooks().AboutKelvo = [] {};
        platform::SetAlertService(&platform::headless::Alerts());
        platform::headless::Alerts().Reset();
        platform::SetFileDialogService(&platform::headless::FileDialogs());
        platform::headless::FileDialogs().Reset();
        platform::SetDialogService(&platform::headless::Dialogs());
        platform::headless::Dialogs().Reset();
        ASSERT_EQ(StartUp(false), 0);
        Settle();
    }
    void TearDown() override {
        platform::SetFileDialogService(nullptr);
        platform::SetDialogService(nullptr);
        RemoveQtShell();
        ResetHooks();
        ResetShellGlobals();
        QCoreApplication::processEvents();
    }
    // Runs the loop long enough for a redraw put off by a poll to be made.
    static void Settle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    PortWindow* Plan() { return static_cast<PortWindow*>(QtWindow(kPlanWindow)); }

    // Pixels of the plan's drawing area that are neither white nor the
    // sheet's red frame and grid.
    int DrawnPixels() {
        const platform::Bitmap& b = Plan()->view()->port().Pixels();
        const Rect& r = myviewrect[kPlanWindow];
        int drawn = 0;
        for (int y = r.top; y < std::min<int>(r.bottom, b.Height()); ++y)
            for (int x = r.left; x < std::min<int>(r.right, b.Width()); ++x) {
                const uint32_t p = b.At(x, y);
                const bool red = ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40;
                if (p != platform::kWhitePixel && !red) ++drawn;
            }
        return drawn;
    }
};

TEST_F(SurveyView, ImportedTriangulatedContouredSurveyIsDrawnInThePlan) {
    ASSERT_NE(Plan(), nullptr);
    EXPECT_EQ(DrawnPixels(), 0);  // the empty sheet: frame and grid only
    const std::string statusBefore(StrOperCorr.Chars(), StrOperCorr.Lengthp());

    platform::headless::FileDialogs().answers.push_back(SamplePath());
    docommand(MakeCommand(kImportMenu, 2));
    Settle();
    ASSERT_EQ(numpunti, 144);
    // The sheet fitted to the survey in the drawing settings, then the view.
    platform::headless::Dialogs().Click(38);
    platform::headless::Dialogs().Click(1);
    docommand(MakeCommand(kDrawMenu, kItemDrawSettings));
    docommand(MakeCommand(kZoomMenu, 8));
    Settle();
    const int points = DrawnPixels();
    EXPECT_GT(points, 144);

    docommand(MakeCommand(kMenu6, 8));  // triangulate and trace the contours
    Settle();
    EXPECT_GT(NumTriangoli, 200);
    EXPECT_GT(NumCurve[0], 0);
    EXPECT_GT(DrawnPixels(), points + 1000);
    EXPECT_EQ(std::string(StrOperCorr.Chars(), StrOperCorr.Lengthp()), statusBefore);
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());

    // The wheel scrolls the front view 40 pixels a step, with Ctrl it zooms.
    const Point before = pagecorner[0];
    QWheelEvent down(QPointF(300, 300), Plan()->view()->mapToGlobal(QPointF(300, 300)), QPoint(),
                     QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Plan()->view(), &down);
    Settle();
    EXPECT_EQ(pagecorner[0].v, std::max<int16_t>(before.v, 0) + 80);  // the bar starts at 0
    EXPECT_EQ(GetScrollValue(kPlanWindow, true), pagecorner[0].v);
    const double scale = scalavid[0];
    QWheelEvent zoom(QPointF(300, 300), Plan()->view()->mapToGlobal(QPointF(300, 300)), QPoint(),
                     QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Plan()->view(), &zoom);
    Settle();
    EXPECT_NEAR(scalavid[0], scale * 1.2, 1e-9);

    // The whole sheet, from a view scrolled far in: the narrower scroll
    // range must not scroll on its own.
    ScrollWindow(kPlanWindow, 2000, 2000);
    docommand(MakeCommand(kZoomMenu, 2));
    Settle();
    EXPECT_EQ(pagecorner[0].h, 0);
    EXPECT_EQ(pagecorner[0].v, 0);
    EXPECT_EQ(GetScrollValue(kPlanWindow, false), 0);
    EXPECT_EQ(GetScrollValue(kPlanWindow, true), 0);
}

}  // namespace
