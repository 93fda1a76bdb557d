/*
 * Supplies the program's alerts, system calls and event poll on top of Qt. RunAlert builds a modal
 * dialog and answers with an item number. QtSystem watches application events to keep a map of
 * held keys and converts Qt's milliseconds into sixtieths of a second. QtEvents lets Qt run for a
 * few milliseconds per poll, filtering input on the way, then serves matching records from its own
 * queue. The install function registers one object of each for the run and the remove function
 * withdraws and deletes them. A QApplication must exist before the install.
 */
#include "platform/qt/qt_services.h"

#include "platform/qt/qt_printing.h"

#include "platform/qt/qt_drag.h"
#include "platform/qt/qt_images.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleHints>
#include <QThread>
#include <QVBoxLayout>
#include <QTimer>
#include <cstdlib>
#include <sstream>

#include "platform/resources.h"

#include "platform/text_encoding.h"
#include "platform/tracking.h"
#include "platform/qt/qt_placement.h"

namespace platform::qt {

// Alt and Meta share one result bit, so holding both gives the same value as holding either; other
// Qt modifiers, such as the keypad flag, add nothing.
uint16_t ModifiersFromQt(Qt::KeyboardModifiers m) {
    uint16_t r = 0;
    if (m & Qt::ControlModifier) r |= cmdKey;
    if (m & Qt::ShiftModifier) r |= shiftKey;
    if (m & (Qt::AltModifier | Qt::MetaModifier)) r |= optionKey;
    return r;
}

char CharFromKeyEvent(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Left: return 28;
        case Qt::Key_Right: return 29;
        case Qt::Key_Up: return 30;
        case Qt::Key_Down: return 31;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Delete: return 127;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Escape: return 27;
        default: break;
    }
    // With Ctrl held text() is a control character: take the key itself.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= 0x20 && e->key() < 0x7F) {
        // Qt names letter keys by their capitals, so Ctrl-A arrives as 65 and becomes 'a' (97),
        // while Ctrl-Shift-A stays 65.
        char c = static_cast<char>(e->key());
        if (c >= 'A' && c <= 'Z' && !(e->modifiers() & Qt::ShiftModifier)) c = static_cast<char>(c - 'A' + 'a');
        return c;
    }
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    // Only the first UTF-16 unit of the text is converted. The result carries its length in p[0],
    // so an empty conversion gives 0 and otherwise p[1] is the character.
    PStr255 p = FromUtf8(t.left(1).toStdString());
    return p[0] ? static_cast<char>(p[1]) : 0;
}

// Searches the table from the top. Code 0 is a real key (A), which is why a miss has to be -1 and
// callers test for >= 0. The largest code here is 126, so each one fits the 128 bits that GetKeys
// fills.
int VirtualKeyCode(int k) {
    static const struct {
        int qt, mac;
    } kCodes[] = {
        {Qt::Key_A, 0},      {Qt::Key_S, 1},      {Qt::Key_D, 2},       {Qt::Key_F, 3},
        {Qt::Key_H, 4},      {Qt::Key_G, 5},      {Qt::Key_Z, 6},       {Qt::Key_X, 7},
        {Qt::Key_C, 8},      {Qt::Key_V, 9},      {Qt::Key_B, 11},      {Qt::Key_Q, 12},
        {Qt::Key_W, 13},     {Qt::Key_E, 14},     {Qt::Key_R, 15},      {Qt::Key_Y, 16},
        {Qt::Key_T, 17},     {Qt::Key_1, 18},     {Qt::Key_2, 19},      {Qt::Key_3, 20},
        {Qt::Key_4, 21},     {Qt::Key_6, 22},     {Qt::Key_5, 23},      {Qt::Key_Equal, 24},
        {Qt::Key_9, 25},     {Qt::Key_7, 26},     {Qt::Key_Minus, 27},  {Qt::Key_8, 28},
        {Qt::Key_0, 29},     {Qt::Key_O, 31},     {Qt::Key_U, 32},      {Qt::Key_I, 34},
        {Qt::Key_P, 35},     {Qt::Key_Return, 36}, {Qt::Key_L, 37},     {Qt::Key_J, 38},
        {Qt::Key_K, 40},     {Qt::Key_Comma, 43}, {Qt::Key_N, 45},      {Qt::Key_M, 46},
        {Qt::Key_Period, 47}, {Qt::Key_Tab, 48},  {Qt::Key_Space, 49},  {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53}, {Qt::Key_Control, 55}, {Qt::Key_Shift, 56}, {Qt::Key_CapsLock, 57},
        {Qt::Key_Alt, 58},   {Qt::Key_Meta, 58},  {Qt::Key_PageUp, 116}, {Qt::Key_Home, 115},
        {Qt::Key_End, 119},  {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123}, {Qt::Key_Right, 124},
        {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
    };
    for (const auto& c : kCodes)
        if (c.qt == k) return c.mac;
    return -1;
}

// Runs the alert modally and returns the 1-based number of the chosen button. The dialog lives on
// the stack; widgets and inner layouts become its children once they hang from its layout, so they
// go when it does.
int16_t QtAlerts::RunAlert(const AlertResource& alert, const std::string& text,
                           const std::array<std::string, 4>&) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    QStyle::StandardPixmap icon = alert.kind == AlertKind::Stop      ? QStyle::SP_MessageBoxCritical
                                  : alert.kind == AlertKind::Caution ? QStyle::SP_MessageBoxWarning
                                                                     : QStyle::SP_MessageBoxInformation;
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(dialog.style()->standardIcon(icon).pixmap(48, 48));
    iconLabel->setAlignment(Qt::AlignTop);
    row->addWidget(iconLabel);
    auto* textLabel = new QLabel(QString::fromStdString(text));
    textLabel->setWordWrap(true);
    textLabel->setMinimumWidth(320);
    textLabel->setObjectName("alertText");
    row->addWidget(textLabel, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    // The default button (item 1 unless the resource names another) at the
    // right, Cancel beside it, the others at the left.
    int defaultItem = 1;
    // A resource line of the form "default 2" makes the second button the default; if several such
    // lines exist, the last one wins.
    if (const ResourceBlock* b = FindResource("ALRT", alert.id))
        for (const auto& l : b->lines)
            if (l.size() >= 2 && l[0] == "default") defaultItem = std::atoi(l[1].c_str());
    // The click handlers write to this local by reference, which holds because exec() returns
    // before the function does.
    int16_t hit = 1;
    QList<QPushButton*> left, right;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const int item = static_cast<int>(i) + 1;
        auto* b = new QPushButton(QString::fromStdString(alert.buttons[i]));
        b->setObjectName(QString("item%1").arg(item));
        b->setDefault(item == defaultItem);
        // Without this, a push button in a dialog takes over as default when it gets the focus,
        // and Return would no longer mean the item the resource names.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &hit, item] {
            hit = static_cast<int16_t>(item);
            dialog.accept();
        });
        // With buttons Save, Cancel, Discard and default item 1, Discard goes left and the right
        // group reads Cancel, Save. A Cancel that is itself the default is caught by the first
        // test.
        if (item == defaultItem)
            right.push_back(b);
        else if (alert.buttons[i] == "Cancel")
            right.push_front(b);
        else
            left.push_back(b);
    }
    for (QPushButton* b : left) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : right) buttons->addWidget(b);
    layout->addLayout(buttons);
    dialog.setObjectName(QString("alert%1").arg(alert.id));
    // The zero timer fires once exec() runs its event loop, when the dialog has been shown and its
    // frame can be placed.
    QTimer::singleShot(0, &dialog, [&dialog] { KeepFrameOnScreen(&dialog); });
    if (dialog.exec() != QDialog::Accepted) {
        // Escape answers the Cancel button when there is one.
        for (size_t i = 0; i < alert.buttons.size(); ++i)
            if (alert.buttons[i] == "Cancel") return static_cast<int16_t>(i + 1);
        // Dismissed with no Cancel button to stand for it: answer item 1, whichever button is the
        // default.
        return 1;
    }
    return hit;
}

QtSystem::QtSystem() { qApp->installEventFilter(this); }

void QtSystem::Beep(int16_t) { QApplication::beep(); }

uint32_t QtSystem::Ticks() {
    // The clock starts at the first call, so ticks count from then and not from system start. 50
    // ms gives 3 ticks and a full second gives 60.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(clock.elapsed() * 60 / 1000);
}

// Packs the held keys into 128 bits, one per virtual key code: code 55 (Control) sets bit 7 of
// keys[6], since 55 >> 3 is 6 and 55 & 7 is 7.
void QtSystem::GetKeys(uint8_t keys[16]) {
    for (int i = 0; i < 16; ++i) keys[i] = 0;
    for (int code : down_) keys[code >> 3] |= static_cast<uint8_t>(1 << (code & 7));
}

uint16_t QtSystem::Modifiers() { return ModifiersFromQt(QGuiApplication::queryKeyboardModifiers()); }

bool QtSystem::MouseButtonDown() { return QGuiApplication::mouseButtons() != Qt::NoButton; }

// Keeps at most one override cursor: the whole override stack is emptied before a new one is set.
// The arrow sets none, so widgets show their own cursors again. The id is stored before the switch
// so that the arrow's early return is remembered too.
void QtSystem::SetCursor(int16_t id) {
    if (id == cursor_) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    cursor_ = id;
    Qt::CursorShape shape;
    switch (id) {
        case kArrowCursor: return;
        case kClockCursor: shape = Qt::WaitCursor; break;
        case kMoveCursor: shape = Qt::SizeAllCursor; break;
        case 131: shape = Qt::IBeamCursor; break;
        case kTriangleCursor: shape = Qt::PointingHandCursor; break;
        case kCentreCursor: shape = Qt::UpArrowCursor; break;
        case kEyeCursor: shape = Qt::WhatsThisCursor; break;
        default: shape = Qt::CrossCursor; break;
    }
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

uint32_t QtSystem::DoubleClickTicks() {
    // An interval of 400 ms gives 24 ticks.
    return static_cast<uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval() * 60 / 1000);
}

// Waits while still handling timers and repaints. Zero ticks returns at once without processing
// any events.
void QtSystem::Delay(uint32_t ticks) {
    const uint32_t end = Ticks() + ticks;
    while (Ticks() < end) {
        // A session's filter queues the input that arrives meanwhile; outside
        // one, input waits in Qt's queue for the event loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        // Gives up the processor between rounds; a tick lasts about 17 ms, so a 2 ms sleep costs
        // little accuracy.
        QThread::msleep(2);
    }
}

uint64_t MemAvailableFromMeminfo(const std::string& text) {
    std::istringstream in(text);
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    // Each round reads a name and a number, then drops the rest of the line, so lines with and
    // without a "kB" unit both parse. A line without a number ends the loop and the result is 0.
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == "MemAvailable:") return kb * 1024;
    }
    return 0;
}

uint64_t QtSystem::FreeMemoryBytes() {
    QFile f("/proc/meminfo");
    // Where the file cannot be opened, such as on a system without /proc, the answer is 0, the
    // same as for a missing entry.
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return MemAvailableFromMeminfo(f.readAll().toStdString());
}

// Records key changes and lets every event through by returning false.
bool QtSystem::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int code = VirtualKeyCode(k->key());
        if (code >= 0 && !k->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                down_.insert(code);
            else
                down_.remove(code);
        }
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        // Keys released while another application is active send no release here, so they would
        // otherwise stay marked as held.
        down_.clear();
    }
    return false;
}

namespace {
// A count and not a flag: a handler run by the pump may poll again, and Polling() must stay true
// until the outermost pump ends.
int gPollDepth = 0;

// The event's number is its bit position in the mask: what 3 needs the bit of value 8. Numbers
// outside 0 to 15 match no mask.
bool Matches(uint16_t mask, const EventRecord& e) {
    return e.what >= 0 && e.what < 16 && (mask & (1u << e.what)) != 0;
}

}  // namespace

// Decides what the poll discards. Close is listed so that a window cannot be closed in the middle
// of the work that is polling.
bool IsUserInput(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::Drop:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return true;
        default:
            return false;
    }
}
bool QtEvents::Polling() { return gPollDepth > 0; }

// The filter is in place only while events are processed here, so outside a poll input reaches the
// widgets as usual. The 5 ms limit keeps a frequent poll from holding up its caller for long.
void QtEvents::Pump() {
    ++gPollDepth;
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qApp->removeEventFilter(this);
    --gPollDepth;
}

// Hands out the oldest queued event the mask accepts and removes it; events the mask rejects stay
// queued for a later call. With no match the record is reset, so the caller does not see stale
// data.
bool QtEvents::GetNextEvent(uint16_t mask, EventRecord& event) {
    Pump();
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (Matches(mask, *it)) {
            event = *it;
            queue_.erase(it);
            return true;
        }
    event = EventRecord();
    return false;
}

// Like GetNextEvent but leaves the event queued, so the next GetNextEvent with the same mask can
// still fetch it.
bool QtEvents::EventAvail(uint16_t mask, EventRecord& event) {
    Pump();
    for (const auto& e : queue_)
        if (Matches(mask, e)) {
            event = e;
            return true;
        }
    event = EventRecord();
    return false;
}

bool QtEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange) {
        EventRecord e;
        e.what = osEvt;
        const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        // The kind of message sits in the top byte; the resume flag is set when the application
        // became active and left clear for a suspend.
        e.message = (static_cast<uint32_t>(suspendResumeMessage) << 24) | (active ? static_cast<uint32_t>(resumeFlag) : 0u);
        queue_.push_back(e);
        return false;
    }
    // Paints, timers and the like pass on to their targets, which is what keeps windows fresh
    // during a poll.
    if (!IsUserInput(event->type())) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->modifiers() & Qt::ControlModifier) &&
            (k->key() == Qt::Key_Period || k->key() == Qt::Key_Colon)) {
            EventRecord e;
            e.what = keyDown;
            e.message = k->key() == Qt::Key_Period ? '.' : ':';
            e.modifiers = ModifiersFromQt(k->modifiers());
            queue_.push_back(e);
        }
    }
    // Swallows the event, including the two key combinations just queued, so that no widget acts
    // on them as well.
    return true;
}

namespace {
QtAlerts* gAlerts = nullptr;
QtSystem* gSystem = nullptr;
QtEvents* gEvents = nullptr;
}  // namespace

void InstallQtServices() {
    // A repeated call changes nothing until RemoveQtServices has cleared the pointer.
    if (gAlerts) return;
    gAlerts = new QtAlerts;
    gSystem = new QtSystem;
    gEvents = new QtEvents;
    SetAlertService(gAlerts);
    SetSystemService(gSystem);
    SetEventService(gEvents);
    InstallQtImageCodec();
    InstallQtPrinting();
    InstallQtDrags();
}

// Withdraws the services before deleting their objects, so that no registered pointer outlives its
// target. Clearing the globals afterwards lets InstallQtServices start afresh.
void RemoveQtServices() {
    SetTrackingService(nullptr);
    SetAlertService(nullptr);
    SetSystemService(nullptr);
    SetEventService(nullptr);
    SetImageCodecService(nullptr);
    SetImageFileService(nullptr);
    SetClipboardService(nullptr);
    SetPrintService(nullptr);
    SetDragService(nullptr);
    delete gAlerts;
    delete gSystem;
    delete gEvents;
    gAlerts = nullptr;
    gSystem = nullptr;
    gEvents = nullptr;
}

}  // namespace platform::qt
