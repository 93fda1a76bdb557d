// The settings dialogs on Qt (run with QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "foundation/foundation_resources.h"
#include "params/general_settings.h"
#include "params/memory_settings.h"
#include "params/units.h"
#include "platform/color_picker.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/qt/qt_dialogs.h"
#include "tests/support/startup_state.h"

namespace {

// Returns the first visible dialog among the top-level widgets, or null once none is left. The
// scripted steps find their target through it, and a test can call it after the modal call to
// prove that the dialog has gone.
QDialog* OpenDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Replaces the field's content through key events, so the widget's own input handling sees the
// characters. Selecting everything first makes the first key overwrite the old text. Anything but
// a digit or a point goes out as Key_A; the character inserted comes from the event's text, so a
// minus sign or a letter still arrives as itself.
void TypeInto(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    for (QChar c : text) {
        int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c == '.' ? Qt::Key_Period : Qt::Key_A;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &release);
    }
}

// Runs the steps one after the other from the event loop of the open dialog.
void Later(std::vector<std::function<void(QDialog*)>> steps, size_t i = 0) {
    // Ends the chain: after the last step no further timer is started.
    if (i >= steps.size()) return;
    // The vector is captured by value because Later returns long before the timer fires. The steps
    // themselves may hold references to a test's locals, which works because the modal call keeps
    // that test's frame alive while they run. The next step is timed only after the present one
    // returns, so steps never overlap.
    QTimer::singleShot(20, [steps, i] {
        QDialog* d = OpenDialog();
        ASSERT_NE(d, nullptr);
        steps[i](d);
        Later(steps, i + 1);
    });
}

class QtDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new std::string(platform::MakePrivateTempFolder());
        // The configuration directory is redirected before the application object exists, so the
        // parameter files of these tests stay out of the user's own settings.
        setenv("XDG_CONFIG_HOME", folder_->c_str(), 1);
        // QApplication keeps references to argc and argv for its whole life, hence the static
        // storage.
        static int argc = 1;
        static char name[] = "kelvo_qt_tests";
        static char* argv[] = {name, nullptr};
        // app_ is set only when this suite creates the application. If one already exists it stays
        // null, and the delete in the tear-down does nothing.
        if (!QApplication::instance()) app_ = new QApplication(argc, argv);
        platform::qt::InstallQtDialogs();
    }
    static void TearDownTestSuite() {
        // The services are unhooked while the application still exists, so no Qt-backed service
        // stays registered after it has been deleted.
        platform::SetDialogService(nullptr);
        platform::SetColorPickerService(nullptr);
        delete app_;
        app_ = nullptr;
        platform::RemoveFolder(*folder_);
        delete folder_;
    }
    void SetUp() override {
        // The settings are globals that outlive a test. The general reset comes first and the
        // defaults and units are laid over it, so each test starts from an interval of 10 shown
        // with two decimals.
        test_state::ResetToStartUpState();
        GeneralSettingsDefaults();
        UnitaDefaults(UnitaMCorrente);
    }
    static QApplication* app_;
    static std::string* folder_;
};

QApplication* QtDialogsTest::app_ = nullptr;
std::string* QtDialogsTest::folder_ = nullptr;

TEST_F(QtDialogsTest, TypeIntoAFieldAndPressOk) {
    QRect field, ok;
    // The steps must be queued before paramgen is called, because that call blocks in the dialog's
    // event loop and the timers fire inside it.
    Later({[&](QDialog* d) {
               auto* e = d->findChild<QLineEdit*>("item21");
               // A failed ASSERT in a lambda leaves only that step. The next step still presses
               // OK, so the modal call returns instead of hanging.
               ASSERT_NE(e, nullptr);
               EXPECT_EQ(e->text(), "10.00");
               field = e->geometry();
               TypeInto(e, "12.5");
           },
           [&](QDialog* d) {
               auto* b = d->findChild<QPushButton*>("item1");
               ok = b->geometry();
               b->click();
           }});
    paramgen();
    EXPECT_EQ(Equidist, 12.5);
    // Alerts go to the headless recorder even though the dialog itself is a Qt one, so an empty
    // list means that nothing was refused.
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    // Laid out from the resource rectangles (top 102, left 260, bottom 120, right 360).
    EXPECT_EQ(field, QRect(260, 102, 100, 18));
    EXPECT_EQ(ok.topLeft(), QPoint(370, 290));
    EXPECT_EQ(OpenDialog(), nullptr);
}

TEST_F(QtDialogsTest, ARefusedValueKeepsTheDialogWithCancelEnabled) {
    bool cancelEnabled = false;
    Later({[](QDialog* d) { TypeInto(d->findChild<QLineEdit*>("item21"), "0"); },
           [](QDialog* d) { d->findChild<QPushButton*>("item1")->click(); },
           [&](QDialog* d) {
               // Read while the dialog is still open after the refused 0. A local has to carry the
               // answer out, since the dialog is gone when paramgen returns.
               cancelEnabled = d->findChild<QPushButton*>("item2")->isEnabled();
               TypeInto(d->findChild<QLineEdit*>("item21"), "7");
           },
           [](QDialog* d) {
               // Return is sent to the field, not to the button, to show that the key confirms the
               // dialog from inside an edit line.
               QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
               QApplication::sendEvent(d->findChild<QLineEdit*>("item21"), &ret);
           }});
    paramgen();
    EXPECT_TRUE(cancelEnabled);
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertNumberTooSmall});
    EXPECT_EQ(Equidist, 7);
}

// After a refused value the memory dialog leaves by Escape and by its close
// box, writing nothing.
TEST_F(QtDialogsTest, TheMemoryDialogLeavesByEscapeOrCloseBoxAfterARefusal) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        // The alerts are cleared for each round; otherwise the second round would find two
        // refusals where one is expected.
        platform::headless::Alerts().Reset();
        bool stillOpen = false;
        Later({[](QDialog* d) { TypeInto(d->findChild<QLineEdit*>("item4"), "5"); },
               [](QDialog* d) { d->findChild<QPushButton*>("item1")->click(); },
               [escape](QDialog* d) {
                   if (escape) {
                       QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                       QApplication::sendEvent(d->findChild<QLineEdit*>("item4"), &key);
                   } else {
                       d->close();
                   }
               }});
        // Should it stay open, a valid value and OK end the run (not later
        // than this round: the timer goes with guard).
        QObject guard;
        // The three steps need about 60 ms, so 1500 ms leaves ample room before this fallback
        // steps in. Without it a dialog that ignored Escape or its close box would block the run
        // for good.
        QTimer::singleShot(1500, &guard, [&] {
            if (QDialog* d = OpenDialog()) {
                stillOpen = true;
                TypeInto(d->findChild<QLineEdit*>("item4"), "100");
                d->findChild<QPushButton*>("item1")->click();
            }
        });
        ParamMemoria();
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertNumberTooSmall});  // too few
        EXPECT_FALSE(platform::FileExists(platform::ParameterFolder(false) + "/GMEM"));
        // Delivers what the closed dialog left in the event queue before the next round opens
        // another one.
        QCoreApplication::processEvents();
    }
}

// The unit pop-ups are combo boxes at the resource's rectangles, showing the
// current units, and the keyboard chooses from them.
TEST_F(QtDialogsTest, AUnitPopUpIsAComboBoxTheKeyboardChoosesFrom) {
    QStringList offered;
    QString shownAtFirst, decimalsShown;
    QRect at;
    Later({[&](QDialog* d) {
               auto* box = d->findChild<QComboBox*>("item4");
               ASSERT_NE(box, nullptr);
               at = box->geometry();
               for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
               shownAtFirst = box->currentText();
               // If the decimals box were missing, the string would stay empty and fail its
               // comparison later, rather than crash here on a null pointer.
               if (auto* decimals = d->findChild<QComboBox*>("item6")) decimalsShown = decimals->currentText();
               // Three steps down from the metre: km, inch, foot.
               box->setFocus();
               for (int i = 0; i < 3; ++i) {
                   QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                   QApplication::sendEvent(box, &down);
               }
           },
           [](QDialog* d) { d->findChild<QPushButton*>("item1")->click(); }});
    OpzioniUnita(0);
    // The resource gives top, left, bottom, right, while QRect takes left, top, width, height: 230
    // - 120 = 110 wide and 38 - 18 = 20 high.
    EXPECT_EQ(at, QRect(120, 18, 110, 20));  // popup 4 18 120 38 230
    EXPECT_EQ(offered.size(), 7);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(shownAtFirst, "m");
    EXPECT_EQ(decimalsShown, "2");
    // Type 6 is the foot, and its factor is the number of metres in one.
    EXPECT_EQ(UnitaMCorrente.lunghezza.tipo, 6);
    EXPECT_DOUBLE_EQ(double(UnitaMCorrente.lunghezza.fattore), 0.304806096);
}

}  // namespace
