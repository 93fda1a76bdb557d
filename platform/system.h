// Small system services: beep, the 60 Hz tick clock, the key map, cursors and
// the memory the machine has free.
#pragma once

#include <cstdint>

namespace platform {

// Modifier bits of events and of CurrentModifiers().
enum : uint16_t {
    cmdKey = 0x0100,  // Ctrl
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,  // Alt or Meta
    controlKey = 0x1000,
};

// Cursor resources the program names.
enum : int16_t {
    kArrowCursor = 0,
    kCrossCursor = 2,       // rubber bands
    kClockCursor = 4,
    kMoveCursor = 10,       // label and sheet drags
    kNewPointCursor = 11,
    kCutFillCursor = 12,
    kTriangleCursor = 128,
    kCentreCursor = 129,    // the centre of the axonometric view
    kEyeCursor = 130,       // its eye point
};

class SystemService {
public:
    virtual ~SystemService() = default;
    virtual void Beep(int16_t duration) = 0;
    virtual uint32_t Ticks() = 0;                  // 1/60 s since start
    virtual void GetKeys(uint8_t keys[16]) = 0;    // 128 key bits
    virtual uint16_t Modifiers() = 0;              // modifier bits held now
    virtual bool MouseButtonDown() = 0;
    virtual void SetCursor(int16_t id) = 0;
    virtual uint64_t FreeMemoryBytes() = 0;        // stands for the largest free block
    virtual uint32_t DoubleClickTicks() = 0;       // the double-click interval
    // Waits the ticks given, letting paint events (not input) through.
    virtual void Delay(uint32_t ticks) = 0;
};

SystemService& System();
void SetSystemService(SystemService* service);  // null restores the headless one

inline void SysBeep(int16_t duration) { System().Beep(duration); }
inline uint32_t TickCount() { return System().Ticks(); }
inline uint32_t GetDblTime() { return System().DoubleClickTicks(); }
inline void Delay(uint32_t ticks) { System().Delay(ticks); }

}  // namespace platform
