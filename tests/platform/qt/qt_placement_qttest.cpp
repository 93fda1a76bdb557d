/*
 * Checks that windows stay on the screen together with their title bar and borders, first as plain
 * rectangle arithmetic and then with real windows. The second test starts the Qt shell, waits
 * until the plan window has a frame, then opens a settings dialog that a timer measures and
 * closes. It skips where nothing draws frames.
 */
#include "platform/qt/qt_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "params/general_settings.h"
#include "platform/alerts.h"
#include "platform/dialogs.h"
#include "platform/headless/headless_alerts.h"
#include "platform/qt/qt_dialogs.h"
#include "shell/shell_hooks.h"
#include "shell/shell_host_qt.h"
#include "terrain/shell_services.h"
#include "shell/startup.h"
#include "tests/support/startup_state.h"

namespace {

using platform::qt::FitFrameInside;

TEST(FitFrameInside, MovesAndShrinksAsLittleAsNeeded) {
    const QRect screen(0, 0, 1280, 800);
    // The frame leaves the client x from 1 to 1279 and y from 20 to 799, so at most 1278 by 779. A
    // width of 400 at x 1000 moves to 1279 - 400 = 879, a height of 300 at y 700 to 799 - 300 =
    // 499.
    const QMargins frame(1, 20, 1, 1);  // a title bar of 20 pixels
    struct Case {
        const char* name;
        QRect client, expected;
    } cases[] = {
        {"inside already", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"title bar above the screen", {2, 2, 1265, 750}, {2, 20, 1265, 750}},
        {"taller than the screen", {2, 2, 1265, 900}, {2, 20, 1265, 779}},
        {"past the right edge", {1000, 100, 400, 300}, {879, 100, 400, 300}},
        {"wider than the screen", {-50, 100, 2000, 300}, {1, 100, 1278, 300}},
        {"below the bottom", {100, 700, 400, 300}, {100, 499, 400, 300}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitFrameInside(c.client, frame, screen), c.expected) << c.name;
    // Without a frame (no window manager) only the client is kept inside.
    EXPECT_EQ(FitFrameInside({2, 2, 400, 300}, {}, screen), QRect(2, 2, 400, 300));
}

bool Inside(const QWidget* w) {
    const QRect avail = w->screen()->availableGeometry();
    return avail.contains(w->frameGeometry());
}

// Waits for the window manager's frame; false when none comes (no manager).
bool WaitForFrame(const QWidget* w) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A frame is told by the outer and client rectangles differing. One that comes early is
        // still not reported before 1.5 seconds, so later moves by the manager are taken in.
        if (w->frameGeometry() != w->geometry() && t.elapsed() > 1500) return true;
    }
    return w->frameGeometry() != w->geometry();
}

// Under an X server with a decorating window manager (scripts/test.sh runs
// this under xvfb-run with openbox), the frames of the plan window and of a
// settings dialog lie inside the screen's available area.
TEST(QtPlacement, FramesOfThePlanWindowAndADialogLieInsideTheScreen) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server with a window manager";
    test_state::ResetToStartUpState();
    InstallQtShell();
    Hooks().AboutKelvo = [] {};
    platform::SetAlertService(&platform::headless::Alerts());
    ASSERT_EQ(StartUp(false), 0);
    auto* plan = static_cast<QWidget*>(QtWindow(kPlanWindow));
    ASSERT_NE(plan, nullptr);
    if (!WaitForFrame(plan)) {
        // The skip returns from the test at once, so the shell has to go first.
        RemoveQtShell();
        GTEST_SKIP() << "no window manager frames the windows";
    }
    EXPECT_TRUE(Inside(plan)) << "frame " << plan->frameGeometry().y() << " height "
                              << plan->frameGeometry().height();

    platform::qt::InstallQtDialogs();
    bool dialogInside = false, dialogSeen = false;
    // Has to be set before paramgen, which holds this thread while the dialog is open; the timer
    // fires inside the dialog's event loop.
    QTimer::singleShot(100, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                dialogSeen = WaitForFrame(d);
                dialogInside = Inside(d);
                // The click lets paramgen return, so it comes after both measurements.
                d->findChild<QPushButton*>("item2")->click();
            }
    });
    paramgen();
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(dialogInside);
    platform::SetDialogService(nullptr);
    RemoveQtShell();
}

}  // namespace
