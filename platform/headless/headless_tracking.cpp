#include "platform/headless/headless_tracking.h"

namespace platform::headless {

void HeadlessTracking::Begin(void* w) {
    ++sessionsBegun;
    window = w;
}

MouseState HeadlessTracking::Poll() {
    if (script.empty()) {
        last_.down = false;
        return last_;
    }
    last_ = script.front();
    script.pop_front();
    return last_;
}

void HeadlessTracking::ScriptDrag(std::initializer_list<Point16> points, uint16_t modifiers) {
    for (const Point16& p : points) {
        MouseState s;
        s.where = p;
        s.down = true;
        s.modifiers = modifiers;
        s.clicks = 1;
        script.push_back(s);
    }
    if (!script.empty()) {
        MouseState up = script.back();
        up.down = false;
        script.push_back(up);
    }
}

HeadlessTracking& Tracking() {
    static HeadlessTracking instance;
    return instance;
}

}  // namespace platform::headless
