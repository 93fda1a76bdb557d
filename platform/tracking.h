// Tracking sessions: a tool that follows the mouse in a loop of its own
// (a drag until the button is released, a polygon until a double click)
// runs a session. While it lasts the window holds the mouse, other input is
// swallowed, windows keep repainting (they only copy their backing image)
// and the input swallowed is queued for the tool: presses, releases,
// key-downs and auto-keys, each with its time, global position and
// modifiers. The mouse position and the button are polled live.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace platform {

struct MouseState {
    Point16 where;           // global
    bool down = false;       // the button is held
    uint16_t modifiers = 0;  // modifier bits held (platform/system.h)
};

class TrackingService {
public:
    virtual ~TrackingService() = default;
    // window: the platform handle of the window tracked (thewindow[k]).
    // Sessions nest; the outermost one empties the queue when it begins.
    virtual void Begin(void* window) = 0;
    virtual void End() = 0;
    virtual bool Active() const = 0;
    // Lets pending events through and gives the mouse as it is now.
    virtual MouseState Poll() = 0;
    // The mouse as last seen, without letting events through (the position
    // of the pointer now outside a session).
    virtual MouseState Mouse() = 0;
    // The oldest queued input event (mouseDown, mouseUp, keyDown, autoKey),
    // after letting pending events through; false when none waits.
    virtual bool NextEvent(EventRecord& event) = 0;
    // Drops every queued event.
    virtual void FlushEvents() = 0;
    // No more input will come (a headless script used up): a loop waiting
    // for a press gives up.
    virtual bool Exhausted() const = 0;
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
    bool NextEvent(EventRecord& e) { return Tracking().NextEvent(e); }
    // StillDown: the button is still held.
    bool StillDown() { return Poll().down; }
    const MouseState& Last() const { return last_; }

private:
    MouseState last_;
};

// The button held now (inside or outside a session).
inline bool Button() { return Tracking().Poll().down; }

}  // namespace platform
