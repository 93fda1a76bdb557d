/*
 * Hands out the installed tracking service, or the headless one while none is set; the pointer is
 * borrowed.
 */
#include "platform/tracking.h"

#include "platform/headless/headless_tracking.h"

namespace platform {
namespace {
TrackingService* gTracking = nullptr;
}

TrackingService& Tracking() { return gTracking ? *gTracking : headless::Tracking(); }
void SetTrackingService(TrackingService* service) { gTracking = service; }

}  // namespace platform
