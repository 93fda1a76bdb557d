/*
 * Routes drags to the service last set, or to a headless store built on first use when none is.
 */
#include "platform/drag.h"

namespace platform {

namespace {
DragService* gDrags = nullptr;
}

HeadlessDrag& HeadlessDragStore() {
    static HeadlessDrag store;
    return store;
}

DragService& Drags() { return gDrags ? *gDrags : HeadlessDragStore(); }

void SetDragService(DragService* service) { gDrags = service; }

}  // namespace platform
