// Tracking sessions on Qt: the tracked window's port holds the mouse; an
// application filter records the mouse and the keys typed and swallows
// every input event, while paint and timer events go on.
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/tracking.h"

namespace platform::qt {

class PortView;

class QtTracking : public QObject, public TrackingService {
public:
    void Begin(void* window) override;  // a PortWindow
    void End() override;
    MouseState Poll() override;
    // True while a session runs (views must not redraw over a tool's drawing).
    static bool Active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<PortView> view_;
    MouseState state_;
    int depth_ = 0;
};

void InstallQtTracking();

}  // namespace platform::qt
