// Tracking sessions: a tool that follows the mouse in a loop of its own
// (a drag until the button is released, a polygon until a double click)
// polls the mouse through a session. While the session lasts the window
// holds the mouse and every other input is swallowed; windows keep
// repainting.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace platform {

struct MouseState {
    Point16 where;           // local to the tracked window's port
    bool down = false;       // the button is held
    uint16_t modifiers = 0;  // modifier bits held (platform/system.h)
    uint32_t clickTicks = 0; // tick count of the last press
    int clicks = 0;          // presses seen since the session began
    char key = 0;            // a key typed since the last poll (0 none), e.g. to cancel
    uint16_t keyModifiers = 0;
};

class TrackingService {
public:
    virtual ~TrackingService() = default;
    // window: the platform handle of the window tracked (thewindow[k]).
    virtual void Begin(void* window) = 0;
    virtual void End() = 0;
    // Lets pending events through and gives the mouse as it is now.
    virtual MouseState Poll() = 0;
};

TrackingService& Tracking();
void SetTrackingService(TrackingService* service);  // null restores the headless one

// One tracking loop: begins on construction, ends on destruction.
class TrackingSession {
public:
    explicit TrackingSession(void* window) { Tracking().Begin(window); }
    ~TrackingSession() { Tracking().End(); }
    TrackingSession(const TrackingSession&) = delete;
    TrackingSession& operator=(const TrackingSession&) = delete;

    MouseState Poll() { return last_ = Tracking().Poll(); }
    // StillDown: the button is still held.
    bool StillDown() { return Poll().down; }
    // GetMouse: the mouse position in the port.
    Point16 GetMouse() { return Poll().where; }
    const MouseState& Last() const { return last_; }

private:
    MouseState last_;
};

}  // namespace platform
