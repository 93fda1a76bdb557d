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

Point16 Local(PortView* view, const QPoint& global) {
    const QPoint p = view ? view->mapFromGlobal(global) : global;
    return Point16{static_cast<int16_t>(p.y()), static_cast<int16_t>(p.x())};
}

// The event's position on the screen, from its position in the receiver (a
// release carries the press's global position).
QPoint GlobalOf(QObject* receiver, const QMouseEvent* m) {
    const QPoint local = m->position().toPoint();
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->mapToGlobal(local);
    if (receiver->isWindowType()) return static_cast<QWindow*>(receiver)->mapToGlobal(local);
    return m->globalPosition().toPoint();
}

}  // namespace

bool QtTracking::Active() { return gActive > 0; }

void QtTracking::Begin(void* window) {
    auto* w = static_cast<PortWindow*>(window);
    view_ = w ? w->view() : nullptr;
    state_ = MouseState();
    state_.where = Local(view_, QCursor::pos());
    state_.down = QGuiApplication::mouseButtons() & Qt::LeftButton;
    state_.modifiers = ModifiersFromQt(QGuiApplication::queryKeyboardModifiers());
    if (++depth_ == 1) {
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
        if (view_) view_->releaseMouse();
    }
}

MouseState QtTracking::Poll() {
    state_.key = 0;
    state_.keyModifiers = 0;
    // Wait at most a frame for something to happen, so that loops do not spin.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(16);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return state_;
}

bool QtTracking::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Taken where it is first seen, and swallowed there.
            auto* m = static_cast<QMouseEvent*>(event);
            state_.where = Local(view_, GlobalOf(watched, m));
            state_.down = m->buttons() & Qt::LeftButton;
            state_.modifiers = ModifiersFromQt(m->modifiers());
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
                ++state_.clicks;
                state_.clickTicks = TickCount();
            }
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            state_.modifiers = ModifiersFromQt(k->modifiers());
            if (event->type() == QEvent::KeyPress && !state_.key) {
                state_.key = CharFromKeyEvent(k);
                state_.keyModifiers = state_.modifiers;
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
