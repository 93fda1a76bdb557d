/*
 * Tests the Qt shell with real widgets: menus, closing and quitting, the status line, alerts, key
 * handling, mouse tracking and the 3D window. The fixture installs the shell, sends alerts to a
 * headless service with prepared answers and runs StartUp, after which tests trigger menu actions
 * or post Qt events and read the program's globals. Many tests depend on when events are handled:
 * input posted by timers arrives only while something polls or runs an event loop. Windows, hooks
 * and globals are shared by the whole program, so each test has to leave them reset.
 */
#include "foundation/menu_items.h"
#include "shell/shell_host_qt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "platform/headless/headless_alerts.h"
#include "platform/qt/qt_port_window.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_tracking.h"
#include "platform/tracking.h"
#include <QMouseEvent>
#include "shell/command_dispatcher.h"
#include "shell/document_close.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
#include "terrain/shell_services.h"
#include "shell/startup.h"
#include "terrain/survey_tables.h"
#include "shell/windows.h"
#include "tests/support/startup_state.h"
#include "view3d/engine3d.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"
#include "views/transforms.h"

namespace {

using platform::qt::PortWindow;

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // The event is only counted and still goes on to the widget.
        return false;
    }
};

// Starts the program afresh for each test and takes it down again, with the plan window open and
// an About box that is only counted.
class QtShell : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        // The shell is installed before the hooks below are replaced and before StartUp, which
        // needs it to make the windows and menus.
        InstallQtShell();
        Hooks().AboutKelvo = [this] { ++aboutBoxes; };
        // With the headless service an alert returns its prepared answer at once, so no modal
        // dialog can hold up a test.
        platform::SetAlertService(&platform::headless::Alerts());
        platform::headless::Alerts().Reset();
        ASSERT_EQ(StartUp(false), 0);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        RemoveQtShell();
        // The About hook captures this fixture, so it must be gone before the fixture is
        // destroyed.
        ResetHooks();
        ResetShellGlobals();
        // Events still in the queue are handled here and not in the middle of the next test.
        QCoreApplication::processEvents();
    }
    PortWindow* Plan() { return static_cast<PortWindow*>(QtWindow(kPlanWindow)); }
    // Menu items count from 1, and separators take a number too.
    QAction* Action(int16_t menu, int16_t item) { return static_cast<QAction*>(QtMenuAction(menu, item)); }
    int aboutBoxes = 0;
};

TEST_F(QtShell, StartsWithThePlanWindowAndTheWholeMenuBar) {
    EXPECT_EQ(aboutBoxes, 1);
    ASSERT_NE(Plan(), nullptr);
    EXPECT_TRUE(Plan()->isVisible());
    EXPECT_EQ(nowindow[kPlanWindow], 0);
    const QList<QAction*> bar = Plan()->menuBar()->actions();
    QStringList titles;
    for (QAction* a : bar) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Kelvo C", "File", "Edit", "Draw", "Data", "Compute", "Zoom"}));
    // Every menu item is there, numbered as the resources give it.
    for (int16_t id : AllProgramMenus()) {
        MenuDef m;
        ASSERT_TRUE(LoadMenuDef(id, m));
        for (size_t i = 0; i < m.items.size(); ++i) {
            QAction* a = Action(id, static_cast<int16_t>(i + 1));
            ASSERT_NE(a, nullptr) << id << "/" << i + 1;
            if (!m.items[i].separator() && !m.items[i].submenu) {
                // The action carries menu and item packed into one command number, the same that
                // docommand takes.
                EXPECT_EQ(a->data().toInt(), MakeCommand(id, static_cast<int16_t>(i + 1)));
                // Commands not built yet are present and disabled.
                if (!CommandAvailable(id, static_cast<int16_t>(i + 1))) {
                    EXPECT_FALSE(a->isEnabled());
                }
            }
        }
    }
    EXPECT_TRUE(Action(2, 17)->isEnabled());
    EXPECT_EQ(Action(2, 17)->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(Action(2, 3)->isEnabled());
    EXPECT_FALSE(Action(2, 1)->isEnabled());   // New, with the plan open
    EXPECT_TRUE(Action(2, 2)->isEnabled());    // Open
    EXPECT_FALSE(Action(41, 2)->isEnabled());  // exports (item 1 follows the XYZ format settings)
    EXPECT_FALSE(Action(6, 11)->isEnabled());  // the computations menu as a whole
    EXPECT_TRUE(Action(4, 21)->isChecked());
    EXPECT_TRUE(Action(40, 1)->isChecked());
}

TEST_F(QtShell, MenuChoicesReachTheDispatcher) {
    // Choosing item 5 of menu 40 makes section 5 the current one and moves the check mark there
    // from item 1.
    Action(40, 5)->trigger();
    EXPECT_EQ(SezCorrente, 5);
    EXPECT_TRUE(Action(40, 5)->isChecked());
    EXPECT_FALSE(Action(40, 1)->isChecked());
    Action(5, 7)->trigger();  // data window
    EXPECT_EQ(nowindow[kDataWindow], 0);
    ASSERT_NE(QtWindow(kDataWindow), nullptr);
    Action(2, 3)->trigger();  // Close closes the front window, the data window
    EXPECT_EQ(nowindow[kDataWindow], 1);
    EXPECT_EQ(nowindow[kPlanWindow], 0);
}

TEST_F(QtShell, ClosingThePlanAsksAndCancelKeepsEverything) {
    // Gives the document some points, so that closing has something to ask about.
    numpunti = 3;
    // Saving fails here, so the answer Save must leave the document open just as Cancel does.
    Hooks().SaveDocument = [] { return false; };
    // One answer for each of the three closes below, used in this order.
    platform::headless::Alerts().answers = {kCancelClose, kSave, kDontSave};
    EXPECT_FALSE(Plan()->close());
    EXPECT_EQ(nowindow[kPlanWindow], 0);
    EXPECT_FALSE(Plan()->close());  // the save fails: still open
    EXPECT_EQ(nowindow[kPlanWindow], 0);
    // close() returns false here too, although the document is gone: the frame carries the menu
    // bar and stays on screen, and nowindow going to 1 tells the two cases apart.
    EXPECT_FALSE(Plan()->close());  // don't save: the document goes, the frame stays
    EXPECT_EQ(nowindow[kPlanWindow], 1);
    EXPECT_TRUE(Plan()->isVisible());
    EXPECT_EQ(
        platform::headless::Alerts().Ids(),
        (std::vector<int16_t>{kAlertSaveBeforeClosing, kAlertSaveBeforeClosing, kAlertSaveBeforeClosing}));
    // Without a document New is enabled and Close is disabled, the reverse of the state after
    // start-up.
    EXPECT_TRUE(Action(2, 1)->isEnabled());
    EXPECT_FALSE(Action(2, 3)->isEnabled());
    Action(2, 1)->trigger();  // New
    EXPECT_EQ(nowindow[kPlanWindow], 0);
    EXPECT_EQ(numpunti, 0);
}

TEST_F(QtShell, QuitAsksAndEndsTheLoop) {
    platform::headless::Alerts().answers = {kCancelClose, kDontSave};
    // The first quit is cancelled outside any event loop, so the program only has to go on, with
    // fine still 0.
    Action(2, 17)->trigger();
    EXPECT_EQ(fine, 0);
    // A safety net that goes with the test: left pending, it would end the
    // event loop of whatever test runs two seconds later.
    QObject net;
    QTimer::singleShot(2000, &net, [] { QCoreApplication::exit(1); });
    QElapsedTimer t;
    t.start();
    // The second quit is triggered from inside the loop, since a request to leave a loop that has
    // not started yet would have no effect.
    QTimer::singleShot(0, [this] { Action(2, 17)->trigger(); });
    QApplication::exec();
    EXPECT_EQ(fine, 1);
    // Well below the 2000 ms of the net, so it was the quit command that ended the loop.
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_EQ(nowindow[kPlanWindow], 1);
}

TEST_F(QtShell, StatusLineIsDrawnIntoThePlansPort) {
    StrOperCorr = "Triangulating";
    DrawOperazCorr();
    const QImage& image = Plan()->view()->image();
    const Rect& vr = myviewrect[kPlanWindow];
    int dark = 0;
    // The status line lies just below the plan's view rectangle. The scan covers the 14 rows from
    // bottom + 1 to bottom + 14, cut off at the image's edge, and counts the dark pixels of the
    // text.
    for (int y = vr.bottom + 1; y < vr.bottom + 15 && y < image.height(); ++y)
        for (int x = 4; x < 280 && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 20);
    // The widget shows the image as it is.
    const QImage shown = Plan()->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(200, vr.bottom), image.pixel(200, vr.bottom));
}

// A long computation polling every 10 ticks, as the triangulation does.
int LongComputation(int steps, bool& aborted, int& polls) {
    uint32_t last = platform::TickCount();
    int done = 0;
    for (; done < steps; ++done) {
        // Volatile keeps the compiler from removing the loop, whose only purpose is to take time.
        volatile double x = 0;
        for (int i = 0; i < 20000; ++i) x = x + i * 0.5;
        // The subtraction is unsigned, so it stays right when the tick count wraps around.
        if (platform::TickCount() - last > 10) {
            last = platform::TickCount();
            ++polls;
            platform::EventRecord e;
            while (platform::Events().GetNextEvent(platform::everyEvent, e))
                if (e.what == platform::keyDown && (e.modifiers & platform::cmdKey) &&
                    ((e.message & 0xFF) == '.' || (e.message & 0xFF) == ':')) {
                    aborted = true;
                    return done;
                }
        }
    }
    return done;
}

TEST_F(QtShell, CtrlPeriodStopsALongComputationWhileWindowsRepaint) {
    QWidget* view = Plan()->view();
    PaintCounter counter;
    view->installEventFilter(&counter);
    int keysSeen = 0;
    Hooks().CancellaSelezione = [&] { ++keysSeen; };
    // No event loop runs during the computation; the timers fire only because the poll lets Qt
    // handle its events. That is also how the repaint asked for here gets through.
    QTimer::singleShot(100, view, [view] {
        view->update();
        // Other input is swallowed while the computation runs.
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
    });
    QTimer::singleShot(300, view, [view] {
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, "."));
    });
    bool aborted = false;
    int polls = 0;
    // Far more steps than fit into 300 ms, so the run has to end through the key.
    const int steps = 1000000;
    const int done = LongComputation(steps, aborted, polls);
    EXPECT_TRUE(aborted);
    EXPECT_LT(done, steps);
    EXPECT_GE(polls, 2);
    EXPECT_GT(counter.paints, 0);
    // Backspace would normally call CancellaSelezione, so a count of 0 shows that the poll kept
    // the key from the program.
    EXPECT_EQ(keysSeen, 0);
    view->removeEventFilter(&counter);
}

// A window invalidated just before a poll lets events through (a dialog's
// or a computation's) is not drawn from inside the poll, and not lost: it
// is drawn once the poll is over.
TEST_F(QtShell, ARedrawDueInsideAPollIsMadeAfterIt) {
    int draws = 0;
    // Counts the redraws of the plan window only.
    Hooks().drawdisplay = [&](int16_t k) { draws += k == kPlanWindow; };
    InvalWind(kPlanWindow);
    platform::EventRecord e;
    // The body is empty because the call itself is what matters: it is repeated until no event is
    // left.
    while (platform::Events().GetNextEvent(platform::everyEvent, e)) {
    }
    EXPECT_EQ(draws, 0);
    QElapsedTimer clock;
    clock.start();
    while (draws == 0 && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Exactly one: the redraw is neither lost nor made twice.
    EXPECT_EQ(draws, 1);
}

TEST(QtAlertService, ButtonsAnswerTheirItemNumbers) {
    // Uses the Qt alerts directly, without the fixture and its headless service.
    platform::qt::QtAlerts alerts;
    platform::AlertResource a;
    a.id = kAlertSaveBeforeClosing;
    a.kind = platform::AlertKind::Caution;
    a.text = "Save?";
    a.buttons = {"Don't Save", "Save", "Cancel"};
    for (int item : {1, 2, 3}) {
        // RunAlert does not return until the dialog is answered, so the click is set up beforehand
        // and comes from a timer that fires in the dialog's own event loop.
        QTimer::singleShot(50, [item] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // The buttons are found by object name, item1 to item3, in the order of the list
            // above, and the number is also the answer.
            auto* b = dialog->findChild<QPushButton*>(QString("item%1").arg(item));
            ASSERT_NE(b, nullptr);
            b->click();
        });
        EXPECT_EQ(alerts.RunAlert(a, a.text, platform::CurrentParamTextUtf8()), item);
    }
}

TEST(QtSystemService, FreeMemoryAndKeys) {
    // The figure is taken from the MemAvailable line, not from MemFree, and turned from kB into
    // bytes: 42 * 1024 = 43008. Without that line the answer is 0.
    EXPECT_EQ(platform::qt::MemAvailableFromMeminfo("MemTotal: 100 kB\nMemFree: 5 kB\nMemAvailable: 42 kB\n"),
              42u * 1024);
    EXPECT_EQ(platform::qt::MemAvailableFromMeminfo("MemTotal: 100 kB\n"), 0u);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // With Ctrl held the event's text is a control character, so the letter has to come from the
    // key code.
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, "\x11");
    QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::ShiftModifier, "N");
    // 28 is the character code of the left arrow on the classic Mac, which the program's key
    // handling expects.
    EXPECT_EQ(platform::qt::CharFromKeyEvent(&left), 28);
    EXPECT_EQ(platform::qt::CharFromKeyEvent(&ctrlQ), 'q');
    EXPECT_EQ(platform::qt::CharFromKeyEvent(&n), 'N');
    EXPECT_EQ(platform::qt::ModifiersFromQt(Qt::MetaModifier), platform::optionKey);
    // Ctrl stands for the Command key, and Alt and Meta both stand for Option.
    EXPECT_EQ(platform::qt::ModifiersFromQt(Qt::ControlModifier | Qt::AltModifier),
              platform::cmdKey | platform::optionKey);
}

}  // namespace

namespace {

TEST_F(QtShell, CtrlPeriodStopsTheTriangulationOfALargeSurvey) {
    // A fixed seed gives the same points on every run.
    std::srand(7);
    numpunti = 200000;
    for (int32_t i = 1; i <= numpunti; ++i)
        InitNewPoint(*punto[i], 5000000.0 + std::rand() % 100000 / 10.0, 600000.0 + std::rand() % 100000 / 10.0,
                     100.0f + std::rand() % 1000 / 100.0f, 0.0f);
    QWidget* view = Plan()->view();
    PaintCounter counter;
    view->installEventFilter(&counter);
    // Both timers are set before the triangulation starts and fire from within its polls, the
    // repaint first and the stop key 100 ms later.
    QTimer::singleShot(50, view, [view] { view->update(); });
    QTimer::singleShot(150, view, [view] {
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, "."));
    });
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(static_cast<bool>(Hooks().TriangolaTutto));
    Hooks().TriangolaTutto();
    const qint64 aborted = t.elapsed();
    const int32_t trianglesWhenAborted = NumTriangoli;
    // The whole run takes many seconds; the abort comes at the next poll.
    EXPECT_LT(trianglesWhenAborted, 2 * numpunti - 100);
    EXPECT_LT(aborted, 5000);
    EXPECT_GT(counter.paints, 0);
    view->removeEventFilter(&counter);
}

}  // namespace

namespace {

// Does not use the fixture, since that would already have run StartUp without the settings dialog;
// the same reset, installation and removal are done here by hand.
TEST(QtShellStartUp, ShiftAtLaunchOpensTheMemorySettingsFirst) {
    ResetShellGlobals();
    ResetHooks();
    Menus().Clear();
    InstallQtShell();
    Hooks().AboutKelvo = [] {};
    bool dialogSeenBeforeTables = false;
    // StartUp waits inside the modal dialog, and this timer fires there. It notes that the dialog
    // is up while the plan window does not exist yet, then closes it with Escape so that StartUp
    // can go on.
    QTimer::singleShot(100, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        dialogSeenBeforeTables = dialog != nullptr && QtWindow(kPlanWindow) == nullptr;
        if (dialog) QCoreApplication::postEvent(dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    EXPECT_EQ(StartUp(true), 0);
    EXPECT_TRUE(dialogSeenBeforeTables);
    EXPECT_EQ(gNavServicesExists, 1);
    RemoveQtShell();
    ResetHooks();
    ResetShellGlobals();
}

// Leaves a picture of the plan window beside the test program (a CI artifact).
TEST_F(QtShell, ScreenshotOfThePlanWindow) {
    StrOperCorr = "Ready";
    DrawOperazCorr();
    // Lets pending paint events through before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage shot = Plan()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QCoreApplication::applicationDirPath() + "/kelvo_plan_window.png"));
}

}  // namespace

namespace {

TEST_F(QtShell, ATrackingSessionQueuesTheInputItSwallows) {
    PortWindow* plan = Plan();
    QWidget* view = plan->view();
    int keys = 0;
    Hooks().CancellaSelezione = [&] { ++keys; };
    // Posts a mouse event at a place given in the view's own coordinates, with the global place
    // worked out to match.
    auto post = [view](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(view, new QMouseEvent(type, p, view->mapToGlobal(p), Qt::LeftButton, buttons,
                                                         Qt::NoModifier));
    };
    // The whole gesture, with a key in the middle, is queued before the session starts, so the
    // session's polls have to deliver it.
    post(QEvent::MouseButtonPress, QPoint(100, 50), Qt::LeftButton);
    post(QEvent::MouseMove, QPoint(140, 70), Qt::LeftButton);
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
    post(QEvent::MouseButtonRelease, QPoint(160, 90), Qt::NoButton);
    std::vector<platform::EventRecord> events;
    platform::MouseState last;
    {
        platform::TrackingSession session(plan);
        for (int i = 0; i < 20; ++i) {
            last = session.Poll();
            // Empties the session's queue after each poll and keeps the events in the order they
            // came.
            for (platform::EventRecord e; platform::Tracking().NextEvent(e);) events.push_back(e);
        }
    }
    const QPoint end = view->mapToGlobal(QPoint(160, 90));
    // The session reports the mouse in screen coordinates, so the release point is mapped before
    // comparing.
    EXPECT_EQ(last.where.h, end.x());
    EXPECT_EQ(last.where.v, end.y());
    EXPECT_FALSE(last.down);
    // The press, the key and the release. The move changes the mouse state but is not queued as an
    // event.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].what, platform::mouseDown);
    EXPECT_EQ(events[0].where.h, view->mapToGlobal(QPoint(100, 50)).x());
    EXPECT_EQ(events[1].what, platform::keyDown);
    EXPECT_EQ(events[1].message, 8u);  // the tool sees the key...
    EXPECT_EQ(events[2].what, platform::mouseUp);
    EXPECT_LE(events[0].when, events[2].when);
    EXPECT_EQ(keys, 0);  // ...the program's key handling does not
    // The session ended with the block above, and nothing may be left tracking after it.
    EXPECT_FALSE(platform::qt::QtTracking::Running());
}

// Mouse events posted by timers while a drag loop polls: the loop sees the
// mouse move and the release, and a redraw asked for meanwhile waits for the
// end of the loop.
TEST_F(QtShell, ADragLoopFollowsMouseEventsPostedWhileItRuns) {
    PortWindow* plan = Plan();
    QWidget* view = plan->view();
    auto post = [view](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(view, new QMouseEvent(type, p, view->mapToGlobal(p), Qt::LeftButton, buttons,
                                                         Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    // The timers refer to local variables, which is possible because the loops below keep this
    // function running until the release at 160 ms. The redraw is asked for at 120 ms, in the
    // middle of the drag.
    QTimer::singleShot(40, [&] { post(QEvent::MouseMove, QPoint(130, 110), Qt::LeftButton); });
    QTimer::singleShot(80, [&] { post(QEvent::MouseMove, QPoint(170, 140), Qt::LeftButton); });
    QTimer::singleShot(120, [&] { InvalWind(kPlanWindow); });
    QTimer::singleShot(160, [&] { post(QEvent::MouseButtonRelease, QPoint(180, 150), Qt::NoButton); });
    std::vector<QPoint> seen;
    QElapsedTimer clock;
    clock.start();
    platform::Port* port = &plan->view()->port();
    // GetMouseQD3D is read with the plan's port as the current one, and its points are compared
    // with the view coordinates posted above.
    platform::SetPort(port);
    QImage before;
    {
        platform::TrackingSession session(plan);
        // Waits until the queued press has been taken in; the time limit keeps a lost press from
        // hanging the test.
        while (!session.StillDown() && clock.elapsed() < 2000) {}
        // Copied before the redraw is asked for, so it can be compared with the image after the
        // loop.
        before = plan->view()->image().copy();
        while (session.StillDown() && clock.elapsed() < 3000) {
            Point m{0, 0};
            GetMouseQD3D(m);
            // Keeps a point only when it differs from the one before, as the loop polls far more
            // often than the mouse moves.
            if (seen.empty() || seen.back() != QPoint(m.h, m.v)) seen.push_back(QPoint(m.h, m.v));
        }
        Point m{0, 0};
        // The loop ends as soon as the button is up, so the release point is read once more and
        // becomes the last one seen.
        GetMouseQD3D(m);
        seen.push_back(QPoint(m.h, m.v));
        // The redraw asked for during the loop has not touched the image.
        EXPECT_TRUE(plan->view()->image() == before);
    }
    platform::SetPort(nullptr);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), QPoint(130, 110)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), QPoint(170, 140)), seen.end());
    EXPECT_EQ(seen.back(), QPoint(180, 150));
    EXPECT_FALSE(platform::qt::QtTracking::Running());
}

// Window 5, offscreen: opened from its command, drawn below its strip, with
// the renderer menu filled and checked.
TEST_F(QtShell, RendererMenuListsOurRenderersWithTheInteractiveOneChecked) {
    ASSERT_NE(Action(43, 1), nullptr);
    ASSERT_NE(Action(43, 2), nullptr);
    EXPECT_EQ(Action(43, 1)->text(), "Interactive");
    // The items come in the order the renderers are listed, and their numbers are what the command
    // below uses.
    EXPECT_EQ(Action(43, 2)->text(), "Wireframe");
    EXPECT_TRUE(Action(43, 1)->isChecked());
    EXPECT_FALSE(Action(43, 2)->isChecked());
    EXPECT_FALSE(Action(5, 20)->isEnabled());  // no renderer has settings
    // Goes through the dispatcher as a menu choice would; the check mark has to move, so that one
    // renderer at a time is checked.
    docommand(MakeCommand(kRendererMenu, 2));
    EXPECT_TRUE(Action(43, 2)->isChecked());
    EXPECT_FALSE(Action(43, 1)->isChecked());
}

TEST_F(QtShell, TheCommandOpensWindow5AndDrawsTheTerrainBelowTheStrip) {
    // One triangle seen from straight above, in the slope colour of class 0.
    InitNewPoint(*punto[1], 5000000.0, 500000.0, 10, 10);
    InitNewPoint(*punto[2], 5000000.0, 500100.0, 10, 10);
    InitNewPoint(*punto[3], 5000100.0, 500050.0, 10, 10);
    numpunti = 3;
    Triangolo[0] = TriangoloT{};
    // Points count from 1, triangles from 0. The triangle is entered by hand, so no triangulation
    // has to run first.
    Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 3;
    NumTriangoli = 1;
    Illuminazione.illuminationModel = 2;
    Vista3D.interpolationStyle = 0;
    CameraKelvo.cameraType = kCameraOrth;
    // The view is 400 m wide and the triangle only 100 m, which leaves plain background around it.
    CameraKelvo.orthoWidth = 400;
    // At 40 m from the base the triangle still reaches 30 m to either side of the camera's axis,
    // so the centre of the picture lies well inside it.
    CameraKelvo.cameraLocation = {5000040.0f, 500050.0f, 300};
    CameraKelvo.pointOfInterest = {5000040.0f, 500050.0f, 0};
    // Looking straight down, the up direction cannot be vertical, so the first coordinate axis is
    // used.
    CameraKelvo.upVector = {1, 0, 0};
    ComandoCreaVista3D();
    // Showing the window can lead to further events, so the queue is run several times before the
    // pixels are read.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    auto* w = static_cast<PortWindow*>(QtWindow(k3DWindow));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(nowindow[k3DWindow], 0);
    const platform::Bitmap& px = w->view()->port().Pixels();
    // The centre of the part below the strip, which is where the camera's axis meets the picture.
    const int cx = px.Width() / 2, cy = kStrip3DHeight + (px.Height() - kStrip3DHeight) / 2;
    EXPECT_NE(px.At(cx, 5), 0xFFFFFFFFu);   // the strip
    EXPECT_NE(px.At(cx, cy), 0xFFFFFFFFu);  // the triangle
    EXPECT_EQ(px.At(2, px.Height() - 3), 0xFFFFFFFFu);  // the background
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
    CloseDocWindow(k3DWindow);
    EXPECT_EQ(gDocumento3D.view, nullptr);
    // The document and the view pointer are globals that the next test would otherwise find as
    // this one left them.
    gDocumento3D = _documentRecord();
    gVista3D = nullptr;
}

}  // namespace
