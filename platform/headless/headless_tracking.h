// Headless tracking: the mouse follows a script of states; once the script
// is used up the mouse stays where it was with the button up.
#pragma once

#include <deque>

#include "platform/tracking.h"

namespace platform::headless {

class HeadlessTracking : public TrackingService {
public:
    void Begin(void* window) override;
    void End() override { ++sessionsEnded; }
    MouseState Poll() override;

    std::deque<MouseState> script;
    int sessionsBegun = 0, sessionsEnded = 0;
    void* window = nullptr;  // of the last session begun

    // Appends a drag: pressed at each point in turn, released at the last.
    void ScriptDrag(std::initializer_list<Point16> points, uint16_t modifiers = 0);
    void Reset() { *this = HeadlessTracking(); }

private:
    MouseState last_;
};

HeadlessTracking& Tracking();

}  // namespace platform::headless
