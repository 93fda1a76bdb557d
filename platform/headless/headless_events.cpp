/*
 * Serves events from a queue held in memory. A caller passes a bit mask, and the first queued
 * event whose kind has its bit set is the answer, so events of other kinds keep their place.
 */
#include "platform/headless/headless_events.h"

namespace platform::headless {
namespace {
bool Matches(uint16_t mask, const EventRecord& e) {
    // The range test comes first because a shift by a negative or oversized count is undefined.
    return e.what >= 0 && e.what < 16 && (mask & (1u << e.what)) != 0;
}
}  // namespace

bool HeadlessEvents::GetNextEvent(uint16_t mask, EventRecord& event) {
    ++polls;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Matches(mask, *it)) {
            event = *it;
            queue.erase(it);
            return true;
        }
    }
    event = EventRecord();
    return false;
}

bool HeadlessEvents::EventAvail(uint16_t mask, EventRecord& event) {
    for (const auto& e : queue)
        if (Matches(mask, e)) {
            event = e;
            return true;
        }
    event = EventRecord();
    return false;
}

void HeadlessEvents::PushKey(char c, uint16_t modifiers) {
    EventRecord e;
    e.what = keyDown;
    // Without the unsigned cast a negative char would sign-extend into the upper bits of message.
    e.message = static_cast<unsigned char>(c);
    e.modifiers = modifiers;
    queue.push_back(e);
}

HeadlessEvents& Events() {
    static HeadlessEvents instance;
    return instance;
}

}  // namespace platform::headless
