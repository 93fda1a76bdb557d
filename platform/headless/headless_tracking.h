// Headless tracking: a script of timed steps on the virtual clock. Each poll
// (or event taken while none waits) plays the next step: a move, a press, a
// release or a key. A press, release or key is also queued as an event with
// the step's time. Once the script is used up the mouse stays where it was
// with the button up.
#pragma once

#include <deque>
#include <initializer_list>
#include <vector>

#include "platform/tracking.h"

namespace platform::headless {

class HeadlessTracking : public TrackingService {
public:
    struct Step {
        int16_t what = nullEvent;  // nullEvent a move; mouseDown, mouseUp, keyDown, autoKey
        Point16 where;             // global (tests keep the port at global 0, 0)
        uint16_t modifiers = 0;
        uint32_t when = 0;         // ticks; 0: the clock as it is
        char key = 0;
    };

    void Begin(void* window) override;
    void End() override;
    bool Active() const override { return depth_ > 0; }
    MouseState Poll() override;
    MouseState Mouse() override { return mouse; }
    bool NextEvent(EventRecord& event) override;
    void FlushEvents() override { queue.clear(); }
    bool Exhausted() const override { return script.empty() && queue.empty(); }

    // The mouse before the script plays (a test sets the press that started a tool).
    MouseState mouse;
    std::deque<Step> script;
    std::deque<EventRecord> queue;
    int sessionsBegun = 0, sessionsEnded = 0;
    void* window = nullptr;  // of the last session begun

    void Move(int16_t h, int16_t v, uint32_t when = 0);
    void Press(int16_t h, int16_t v, uint16_t modifiers = 0, uint32_t when = 0);
    void Release(int16_t h, int16_t v, uint32_t when = 0);
    void Key(char c, uint16_t modifiers = 0, uint32_t when = 0);
    // The button held at the first point (a press already taken), moved
    // through the others, released at the last.
    void ScriptDrag(std::initializer_list<Point16> points, uint16_t modifiers = 0);
    void Reset() { *this = HeadlessTracking(); }

private:
    bool Play();  // one step; false when the script is used up
    int depth_ = 0;
};

HeadlessTracking& Tracking();

}  // namespace platform::headless
