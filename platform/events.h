// The event record and queue as the program polls it.
#pragma once

#include <cstdint>

namespace platform {

enum : int16_t {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    activateEvt = 8,
    osEvt = 15,
};

enum : uint16_t { everyEvent = 0xFFFF, mDownMask = 1 << mouseDown, keyDownMask = 1 << keyDown };

// osEvt message: high byte 1 is suspend/resume, bit 0 set on resume.
enum : uint32_t { suspendResumeMessage = 0x01, resumeFlag = 0x01 };

struct Point16 {
    int16_t v = 0;
    int16_t h = 0;
};

struct EventRecord {
    int16_t what = nullEvent;
    uint32_t message = 0;  // character code in the low byte for keys
    uint32_t when = 0;     // ticks
    Point16 where;         // global
    uint16_t modifiers = 0;
};

class EventService {
public:
    virtual ~EventService() = default;
    // Takes the next event matching the mask (of 1 << what), false when none.
    virtual bool GetNextEvent(uint16_t mask, EventRecord& event) = 0;
    // Looks at the next matching event without taking it.
    virtual bool EventAvail(uint16_t mask, EventRecord& event) = 0;
};

EventService& Events();
void SetEventService(EventService* service);  // null restores the headless one

}  // namespace platform
