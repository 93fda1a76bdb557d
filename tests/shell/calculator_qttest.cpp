/*
 * Drives the calculator and the about box as real Qt widgets, with clicks and key events sent
 * straight to them. The calculator fixture starts the program on the Qt shell, opens the
 * calculator and finds its dialog by object name, and the tests then reach buttons and fields by
 * number. The about box is modal, so its test plants timers before opening it and does its work
 * from inside the box's own event loop. Shell, hooks and globals are process-wide and are put back
 * after each test.
 */
#include "shell/calculator.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QKeyEvent>
#include <QPointer>

#include "platform/headless/headless_alerts.h"
#include "shell/shell_hooks.h"
#include "shell/shell_host_qt.h"
#include "terrain/shell_services.h"
#include "shell/startup.h"
#include "tests/support/startup_state.h"

namespace {

class QtCalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        InstallQtShell();
        // Emptied before StartUp, so a call to it from there could not open a modal box and block
        // the test.
        Hooks().AboutKelvo = [] {};
        platform::SetAlertService(&platform::headless::Alerts());
        platform::headless::Alerts().Reset();
        ASSERT_EQ(StartUp(false), 0);
        FaiCalcolatrice();
        QCoreApplication::processEvents();
        // The shell hands back no widget, so the dialog is looked up among the visible top-level
        // ones.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "calculator" && w->isVisible()) dialog = w;
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        RemoveQtShell();
        ResetHooks();
        ResetShellGlobals();
        QCoreApplication::processEvents();
    }
    QPushButton* Button(int n) { return dialog->findChild<QPushButton*>(QString("button%1").arg(n)); }
    QLineEdit* Field(int n) { return dialog->findChild<QLineEdit*>(QString("field%1").arg(n)); }
    QString Label() { return dialog->findChild<QLabel*>("label")->text(); }

    // A key typed into w, as the keyboard delivers it.
    static void Key(QWidget* w, int key, Qt::KeyboardModifiers m, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, m, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, m, text);
        QApplication::sendEvent(w, &release);
    }
    static void Type(QWidget* w, const QString& text) {
        // The character code doubles as the key code. That holds for digits, '*' and '-', but not
        // for lower-case letters: 'a' is 0x61 while Qt::Key_A is 0x41.
        for (QChar c : text) Key(w, c.unicode(), Qt::NoModifier, QString(c));
    }

    // Becomes null by itself if the shell destroys the dialog, so a test can still check it after
    // closing.
    QPointer<QWidget> dialog;
};

TEST_F(QtCalculatorTest, ClicksAndKeysOnTheRealDialog) {
    Field(1)->setText("2");
    // Button 18 adds and button 22 is equals: 2 + 3 gives 5.00000.
    Button(18)->click();
    Field(1)->setText("3");
    Button(22)->click();
    EXPECT_EQ(Field(1)->text(), "5.00000");
    EXPECT_EQ(Label(), "Result");
    // Typed: the field takes the digits, '*' and keypad Enter run their buttons.
    Field(1)->selectAll();
    // The 4 replaces the selected 5.00000, and '*' then takes it as the first operand, so Enter
    // below computes 4 * -2.
    Type(Field(1), "4*");
    Field(1)->selectAll();
    Type(Field(1), "-2");  // a selected field takes the sign
    Key(Field(1), Qt::Key_Enter, Qt::KeypadModifier, "\r");
    EXPECT_EQ(Field(1)->text(), "-8.00000");
}

TEST_F(QtCalculatorTest, CtrlCInTheDisplayCopiesItsText) {
    auto* copy = static_cast<QAction*>(QtMenuAction(kEditMenu, 5));
    ASSERT_NE(copy, nullptr);
    int copies = 0;
    QObject::connect(copy, &QAction::triggered, [&] { ++copies; });
    Field(1)->setText("12.5");
    Field(1)->selectAll();
    Key(Field(1), Qt::Key_C, Qt::ControlModifier, "\x03");
    // The line edit handles the shortcut itself; a count of 1 would mean the key had also reached
    // the menu's Copy.
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12.5");
}

TEST_F(QtCalculatorTest, TheCloseBoxClosesIt) {
    dialog->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(CalcWindow, 0);
    EXPECT_FALSE(dialog && dialog->isVisible());
}

}  // namespace

namespace {

TEST(QtAboutBox, AnyKeyClosesIt) {
    test_state::ResetToStartUpState();
    InstallQtShell();
    QString text;
    bool closedByKey = false;
    // AboutKelvoQt does not return until the box closes, so this has to be queued beforehand.
    QTimer::singleShot(50, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // A failed ASSERT leaves only this lambda; the test goes on, and closedByKey stays false.
        ASSERT_NE(box, nullptr);
        for (QLabel* l : box->findChildren<QLabel*>()) text += l->text() + "\n";
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(target, &press);
        closedByKey = !box->isVisible();
    });
    QTimer guard;  // never left hanging
    // The timer repeats every 3 seconds, so a modal box that ignores the key is closed and the
    // test fails instead of blocking.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    guard.start(3000);
    AboutKelvoQt();
    EXPECT_TRUE(closedByKey);
    EXPECT_TRUE(text.contains("Points: 0 of")) << text.toStdString();
    RemoveQtShell();
    ResetHooks();
    ResetShellGlobals();
}

}  // namespace
