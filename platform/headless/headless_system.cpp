/*
 * Copies the scripted key map out, restores the starting state and holds the one shared instance.
 */
#include "platform/headless/headless_system.h"

#include <cstring>

namespace platform::headless {

void HeadlessSystem::GetKeys(uint8_t keys[16]) { std::memcpy(keys, keyMap, 16); }

void HeadlessSystem::Reset() {
    beeps.clear();
    cursors.clear();
    delays.clear();
    ticks = 0;
    // A step of one keeps a loop that waits on Ticks() from spinning forever.
    tickStep = 1;
    std::memset(keyMap, 0, sizeof keyMap);
    modifiers = 0;
    mouseDown = false;
    freeMemory = 1ull << 32;
}

HeadlessSystem& System() {
    static HeadlessSystem instance;
    return instance;
}

}  // namespace platform::headless
