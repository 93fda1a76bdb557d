// Tracking sessions on Qt: the tracked window's view holds the mouse; an
// application filter keeps the live mouse, queues presses, releases and keys
// for the tool and swallows every input event, while paint and timer events
// go on.
#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

#include "platform/tracking.h"

namespace platform::qt {

class PortView;

class QtTracking : public QObject, public TrackingService {
public:
    void Begin(void* window) override;  // a PortWindow
    void End() override;
    bool Active() const override { return depth_ > 0; }
    MouseState Poll() override;
    MouseState Mouse() override;
    bool NextEvent(EventRecord& event) override;
    void FlushEvents() override { queue_.clear(); }
    bool Exhausted() const override { return false; }
    // True while a session runs (views must not redraw over a tool's drawing).
    static bool Running();
    // Called when the outermost session ends (the shell applies the
    // invalidations made meanwhile).
    static void SetEndHandler(std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pump(bool wait);
    QPointer<PortView> view_;
    MouseState state_;
    std::deque<EventRecord> queue_;
    int depth_ = 0;
};

void InstallQtTracking();

}  // namespace platform::qt
