// Resource numbers of the 3D view: its alerts and its messages (string list
// kStr3DMessages).
#pragma once

#include <cstdint>

// Alerts.
constexpr int16_t kAlert3DMessage = 128;      // ^0 to ^3: the message
constexpr int16_t kAlertNoMemoryFor3D = 129;  // a 3D window of this size

// String list of the 3D engine's messages.
constexpr int16_t kStr3DMessages = 130;
constexpr int16_t kMsgNoDrawingArea = 15;
constexpr int16_t kMsgNoRenderer = 17;
constexpr int16_t kMsgNoCamera = 18;
constexpr int16_t kMsgCameraNotGiven = 19;
constexpr int16_t kMsgNoLights = 20;
constexpr int16_t kMsgNoView = 23;
constexpr int16_t kMsgNotDrawn = 24;
constexpr int16_t kMsgCannotStartDrawing = 25;
constexpr int16_t kMsgNoCameraAfterResize = 27;
constexpr int16_t kMsgEngineTooOld = 33;
