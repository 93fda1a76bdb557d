/*
 * Routes event calls to the installed service, or the headless one while gEvents is null.
 */
#include "platform/events.h"

#include "platform/headless/headless_events.h"

namespace platform {
namespace {
EventService* gEvents = nullptr;
}

EventService& Events() { return gEvents ? *gEvents : headless::Events(); }
void SetEventService(EventService* service) { gEvents = service; }

}  // namespace platform
