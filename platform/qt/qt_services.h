// The platform services on Qt: alerts, system services, the abort poll.
#pragma once

#include <QEvent>
#include <QObject>
#include <QSet>
#include <deque>

#include "platform/alerts.h"
#include "platform/events.h"
#include "platform/system.h"

class QKeyEvent;

namespace platform::qt {

// Modifier bits of the program from Qt's: Ctrl is Command, Alt and Meta are
// Option.
uint16_t ModifiersFromQt(Qt::KeyboardModifiers m);
// The character a key event stands for (arrows 28 to 31, Backspace 8,
// Return 13...), 0 for none.
char CharFromKeyEvent(const QKeyEvent* e);
// Mouse, key, wheel, touch, shortcut, context-menu, close and drag events.
bool IsUserInput(QEvent::Type type);
// Mac virtual key code of a Qt key, -1 for a key the key map does not hold.
int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = {});

class QtAlerts : public AlertService {
public:
    int16_t RunAlert(const AlertResource& alert, const std::string& text,
                     const std::array<std::string, 4>& params) override;
};

class QtSystem : public QObject, public SystemService {
public:
    QtSystem();
    void Beep(int16_t duration) override;
    uint32_t Ticks() override;
    void GetKeys(uint8_t keys[16]) override;
    uint16_t Modifiers() override;
    bool MouseButtonDown() override;
    void SetCursor(int16_t id) override;
    uint64_t FreeMemoryBytes() override;
    uint32_t DoubleClickTicks() override;
    void Delay(uint32_t ticks) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int16_t cursor_ = kArrowCursor;
};

// The key map's record of a key press or release (auto-repeats ignored).
// The tracking sessions pass the key events they swallow on to it, so a key
// released during a tool's loop is seen released.
void NoteKeyEvent(const QKeyEvent& event);

// MemAvailable of /proc/meminfo in bytes (the text given), 0 when absent.
uint64_t MemAvailableFromMeminfo(const std::string& text);

// The abort poll: GetNextEvent pumps Qt's events so that windows repaint,
// keeps only Ctrl-. and Ctrl-: (as keyDown events with Command) and
// suspend/resume, and swallows every other input.
class QtEvents : public QObject, public EventService {
public:
    bool GetNextEvent(uint16_t mask, EventRecord& event) override;
    bool EventAvail(uint16_t mask, EventRecord& event) override;
    // True while a poll pumps events (views must not redraw from half-made tables).
    static bool Polling();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pump();
    std::deque<EventRecord> queue_;
};

// Installs the three services (and removes them).
void InstallQtServices();
void RemoveQtServices();

}  // namespace platform::qt
