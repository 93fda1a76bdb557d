/*
 * Runs a tool's mouse loop inside the Qt event loop. The outermost Begin seeds state_, empties
 * queue_, filters the application's events and grabs the mouse; Poll and NextEvent then pump
 * events, during which eventFilter updates state_ and fills queue_ for them to return. Nested
 * sessions only count depth_, and the End that matches the first Begin undoes the setup. Begin and
 * End must therefore be paired, or the application stays without input.
 */
#include "platform/qt/qt_tracking.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "platform/qt/qt_port_window.h"
#include "platform/qt/qt_services.h"
#include "platform/system.h"

namespace platform::qt {
namespace {

int gActive = 0;
std::function<void()> gOnEnd;

// The vertical coordinate comes first: a QPoint with x 10 and y 20 becomes Point16{20, 10}.
Point16 Global16(const QPoint& p) { return Point16{static_cast<int16_t>(p.y()), static_cast<int16_t>(p.x())}; }

// The event's position on the screen, from its position in the receiver (a
// release carries the press's global position).
QPoint GlobalOf(QObject* receiver, const QMouseEvent* m) {
    const QPoint local = m->position().toPoint();
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->mapToGlobal(local);
    if (receiver->isWindowType()) return static_cast<QWindow*>(receiver)->mapToGlobal(local);
    return m->globalPosition().toPoint();
}

}  // namespace

bool QtTracking::Running() { return gActive > 0; }

void QtTracking::SetEndHandler(std::function<void()> handler) { gOnEnd = std::move(handler); }

void QtTracking::Begin(void* window) {
    if (++depth_ == 1) {
        auto* w = static_cast<PortWindow*>(window);
        view_ = w ? w->view() : nullptr;
        queue_.clear();
        state_ = MouseState();
        // A tool may ask for the mouse before an event has arrived, so the state starts from what
        // Qt reports now.
        state_.where = Global16(QCursor::pos());
        state_.down = QGuiApplication::mouseButtons() & Qt::LeftButton;
        state_.modifiers = ModifiersFromQt(QGuiApplication::queryKeyboardModifiers());
        qApp->installEventFilter(this);
        if (view_) view_->grabMouse();
    }
    ++gActive;
}

void QtTracking::End() {
    if (depth_ == 0) return;
    --gActive;
    if (--depth_ == 0) {
        qApp->removeEventFilter(this);
        // view_ is a QPointer, so it is null here if the view was destroyed during the session.
        if (view_) view_->releaseMouse();
        // Called last, when the filter and the grab are gone and this session no longer counts in
        // Running.
        if (gOnEnd) gOnEnd();
    }
}

void QtTracking::Pump(bool wait) {
    // What the tool drew into the backing image reaches the screen.
    if (view_) view_->update();
    if (wait) {
        // Wait at most a frame for something to happen, so that loops do not spin.
        QTimer frame;
        frame.setSingleShot(true);
        frame.start(16);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

MouseState QtTracking::Poll() {
    // Outside a session nothing is pumped: input must reach the event loop, not a tool.
    if (depth_ == 0) return Mouse();
    Pump(true);
    return state_;
}

MouseState QtTracking::Mouse() {
    if (depth_ > 0) return state_;
    MouseState m;
    m.where = Global16(QCursor::pos());
    m.down = QGuiApplication::mouseButtons() & Qt::LeftButton;
    m.modifiers = ModifiersFromQt(QGuiApplication::queryKeyboardModifiers());
    return m;
}

bool QtTracking::NextEvent(EventRecord& event) {
    // Events already queued are returned in order without pumping. With an empty queue this waits
    // one frame at most, and false means nothing came.
    if (queue_.empty() && depth_ > 0) Pump(true);
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

bool QtTracking::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Taken where it is first seen, and swallowed there.
            auto* m = static_cast<QMouseEvent*>(event);
            state_.where = Global16(GlobalOf(watched, m));
            // buttons() is the state after the event, so releasing the left button gives false
            // here; button() below is the one that changed.
            state_.down = m->buttons() & Qt::LeftButton;
            state_.modifiers = ModifiersFromQt(m->modifiers());
            // Qt sends a double click in place of the second press, so it is queued as a
            // mouseDown. Moves and other buttons change only the live state.
            if (event->type() != QEvent::MouseMove && m->button() == Qt::LeftButton) {
                const int16_t what = event->type() == QEvent::MouseButtonRelease ? mouseUp : mouseDown;
                queue_.push_back(EventRecord{what, 0, TickCount(), state_.where, state_.modifiers});
            }
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            NoteKeyEvent(*k);
            state_.modifiers = ModifiersFromQt(k->modifiers());
            if (event->type() == QEvent::KeyPress) {
                // Keys without a character, such as a modifier alone, give 0 and queue nothing.
                // The cast through unsigned char below keeps codes above 127 from turning into
                // huge values.
                const char c = CharFromKeyEvent(k);
                if (c)
                    queue_.push_back(EventRecord{k->isAutoRepeat() ? autoKey : keyDown,
                                                 static_cast<uint32_t>(static_cast<unsigned char>(c)),
                                                 TickCount(), state_.where, state_.modifiers});
            }
            return true;
        }
        default:
            return IsUserInput(event->type());
    }
}

void InstallQtTracking() {
    static QtTracking* tracking = new QtTracking;
    SetTrackingService(tracking);
}

}  // namespace platform::qt
