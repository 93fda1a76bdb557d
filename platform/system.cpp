/*
 * Hands out the installed system service, or the headless one while none is set; the pointer is
 * borrowed.
 */
#include "platform/system.h"

#include "platform/headless/headless_system.h"

namespace platform {
namespace {
SystemService* gSystem = nullptr;
}

SystemService& System() { return gSystem ? *gSystem : headless::System(); }
void SetSystemService(SystemService* service) { gSystem = service; }

}  // namespace platform
