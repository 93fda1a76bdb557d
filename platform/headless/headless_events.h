// Headless event queue: tests push the events a user would cause.
#pragma once

#include <deque>

#include "platform/events.h"

namespace platform::headless {

class HeadlessEvents : public EventService {
public:
    bool GetNextEvent(uint16_t mask, EventRecord& event) override;
    bool EventAvail(uint16_t mask, EventRecord& event) override;

    // Events waiting, in order.
    std::deque<EventRecord> queue;
    // Number of GetNextEvent calls so far (each a poll of the queue).
    int polls = 0;

    void Push(const EventRecord& e) { queue.push_back(e); }
    void PushKey(char c, uint16_t modifiers);
    void Reset() {
        queue.clear();
        polls = 0;
    }
};

HeadlessEvents& Events();

}  // namespace platform::headless
