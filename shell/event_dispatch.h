// The event loop's dispatch that does not depend on the platform: key
// routing, the one-key commands, the cursor after an event, the sleep time.
#pragma once

#include <cstdint>

extern char thechar;  // character of the last key event

// Key-down or auto-key: the first rule that applies of Command (menus), 3D
// window, section window (letters choose sections), arrows (turn the
// axonometric view), other keys (ProcessaTasto).
void HandleKeyDown(char c, uint16_t modifiers, int16_t frontWindow);
// The one-key commands; every key except Backspace redraws all windows.
void ProcessaTasto(char c);
// Cursor after an event: the arrow, the text cursor (131) in the plan's
// drawing area while text placement is on, -1 to leave it unchanged.
int16_t CursorAfterEvent(int16_t frontWindow, bool mouseInPlanView);
// Ticks to wait for the next event.
int32_t GetSleep(int16_t frontWindow);
// A click in the content of window (1 to 5) at the local position: a window
// not in front is only brought forward.
void ContentClick(int16_t window, int16_t frontWindow, int16_t h, int16_t v);
// Suspend (resume false) or resume of the application.
void SuspendResume(bool resume, int16_t frontWindow);
