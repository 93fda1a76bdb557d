// Items of the axonometric view dialog (kDialogAxonometric).
#pragma once

#include <cstdint>

constexpr int16_t kAxonometricAngle = 4;
constexpr int16_t kAxonometricCentreX = 6;
constexpr int16_t kAxonometricCentreY = 8;
constexpr int16_t kAxonometricScale = 10;
constexpr int16_t kAxonometricSave = 31;  // the dialog has no Save nor Defaults button
constexpr int16_t kAxonometricDefaults = 32;
