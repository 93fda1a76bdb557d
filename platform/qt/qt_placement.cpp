/*
 * Works out a client rectangle from frame margins and screen area, and applies it to a live window
 * by measuring the margins its frame has at that moment. The same check runs at once and three
 * more times within a second.
 */
#include "platform/qt/qt_placement.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace platform::qt {

QRect FitFrameInside(const QRect& client, const QMargins& frame, const QRect& avail) {
    const int across = frame.left() + frame.right(), down = frame.top() + frame.bottom();
    const int width = std::max(1, std::min(client.width(), avail.width() - across));
    const int height = std::max(1, std::min(client.height(), avail.height() - down));
    QRect f(client.left() - frame.left(), client.top() - frame.top(), width + across, height + down);
    if (f.right() > avail.right()) f.moveRight(avail.right());
    if (f.bottom() > avail.bottom()) f.moveBottom(avail.bottom());
    // Left and top come last, so they win when avail is too small for the frame on both sides.
    if (f.left() < avail.left()) f.moveLeft(avail.left());
    if (f.top() < avail.top()) f.moveTop(avail.top());
    return QRect(f.left() + frame.left(), f.top() + frame.top(), width, height);
}

void KeepFrameOnScreen(QWidget* window) {
    auto fit = [w = QPointer<QWidget>(window)] {
        if (!w || !w->isVisible() || !w->screen()) return;
        const QRect g = w->geometry(), f = w->frameGeometry();
        const QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        QRect target = FitFrameInside(g, frame, w->screen()->availableGeometry());
        // The minimum size outranks the fit: the corner stays where the fit put it and the window
        // may reach past the edge.
        target.setSize(target.size().expandedTo(w->minimumSize()));
        if (target != g) w->setGeometry(target);
    };
    fit();
    for (int ms : {50, 250, 1000}) QTimer::singleShot(ms, window, fit);
}

}  // namespace platform::qt
