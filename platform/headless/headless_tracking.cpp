/*
 * Plays a script of mouse and key steps against the clock in System(). The builders only append
 * steps; Poll and NextEvent advance the script through Play, which moves the clock, updates mouse
 * and queues an event for anything but a move.
 */
#include "platform/headless/headless_tracking.h"

#include "platform/headless/headless_system.h"

namespace platform::headless {

void HeadlessTracking::Begin(void* w) {
    ++sessionsBegun;
    window = w;
    // Only the outermost Begin empties the queue; a nested one keeps the events already waiting.
    if (depth_++ == 0) queue.clear();
}

void HeadlessTracking::End() {
    ++sessionsEnded;
    if (depth_ > 0) --depth_;
}

bool HeadlessTracking::Play() {
    if (script.empty()) {
        mouse.down = false;
        return false;
    }
    const Step s = script.front();
    script.pop_front();
    HeadlessSystem& clock = System();
    // The clock never goes back: at 50, a step timed 40 leaves it at 50, though its event still
    // carries 40.
    if (s.when > clock.ticks) clock.ticks = s.when;
    const uint32_t when = s.when ? s.when : clock.ticks;
    mouse.modifiers = s.modifiers;
    if (s.what == keyDown || s.what == autoKey) {
        queue.push_back(EventRecord{s.what, uint32_t(uint8_t(s.key)), when, mouse.where, s.modifiers});
        return true;
    }
    mouse.where = s.where;
    if (s.what == mouseDown) mouse.down = true;
    if (s.what == mouseUp) mouse.down = false;
    if (s.what != nullEvent) queue.push_back(EventRecord{s.what, 0, when, s.where, s.modifiers});
    return true;
}

MouseState HeadlessTracking::Poll() {
    Play();
    return mouse;
}

bool HeadlessTracking::NextEvent(EventRecord& event) {
    // One step at most is played, and a move queues nothing, so false can be returned while script
    // still holds steps.
    if (queue.empty()) Play();
    if (queue.empty()) return false;
    event = queue.front();
    queue.pop_front();
    return true;
}

void HeadlessTracking::Move(int16_t h, int16_t v, uint32_t when) {
    // The modifiers are those of the mouse when the step is added, not when it is played.
    script.push_back(Step{nullEvent, Point16{v, h}, mouse.modifiers, when, 0});
}

void HeadlessTracking::Press(int16_t h, int16_t v, uint16_t modifiers, uint32_t when) {
    script.push_back(Step{mouseDown, Point16{v, h}, modifiers, when, 0});
}

void HeadlessTracking::Release(int16_t h, int16_t v, uint32_t when) {
    script.push_back(Step{mouseUp, Point16{v, h}, 0, when, 0});
}

void HeadlessTracking::Key(char c, uint16_t modifiers, uint32_t when) {
    script.push_back(Step{keyDown, Point16{}, modifiers, when, c});
}

void HeadlessTracking::ScriptDrag(std::initializer_list<Point16> points, uint16_t modifiers) {
    if (points.size() == 0) return;
    mouse.where = *points.begin();
    mouse.down = true;
    mouse.modifiers = modifiers;
    for (const Point16& p : points) script.push_back(Step{nullEvent, p, modifiers, 0, 0});
    // Points A and B give three steps: a move to A, a move to B and a release at B.
    script.push_back(Step{mouseUp, points.end()[-1], modifiers, 0, 0});
}

HeadlessTracking& Tracking() {
    static HeadlessTracking instance;
    return instance;
}

}  // namespace platform::headless
