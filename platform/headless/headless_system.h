// Headless system services: a virtual tick clock, recorded beeps and cursors,
// a scripted key map and modifier state.
#pragma once

#include <vector>

#include "platform/system.h"

namespace platform::headless {

class HeadlessSystem : public SystemService {
public:
    void Beep(int16_t duration) override { beeps.push_back(duration); }
    uint32_t Ticks() override { return ticks += tickStep; }
    void GetKeys(uint8_t keys[16]) override;
    uint16_t Modifiers() override { return modifiers; }
    bool MouseButtonDown() override { return mouseDown; }
    void SetCursor(int16_t id) override { cursors.push_back(id); }
    uint64_t FreeMemoryBytes() override { return freeMemory; }
    uint32_t DoubleClickTicks() override { return 30; }
    void Delay(uint32_t t) override {
        delays.push_back(t);
        ticks += t;
    }

    void Reset();

    std::vector<int16_t> beeps;
    std::vector<int16_t> cursors;
    std::vector<uint32_t> delays;
    uint32_t ticks = 0;
    uint32_t tickStep = 1;  // each reading advances the clock by this much
    uint8_t keyMap[16] = {};
    uint16_t modifiers = 0;
    bool mouseDown = false;
    uint64_t freeMemory = 1ull << 32;
};

HeadlessSystem& System();

}  // namespace platform::headless
