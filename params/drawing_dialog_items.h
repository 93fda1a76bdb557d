// Items of the drawing and sheet dialog (kDialogDrawing).
#pragma once

#include <cstdint>

constexpr int16_t kDrawingScaleLabel = 3;
constexpr int16_t kDrawingScale = 4;  // edit fields 4 to 14, every other item
constexpr int16_t kDrawingWidth = 6;
constexpr int16_t kDrawingHeight = 8;
constexpr int16_t kDrawingOriginX = 10;
constexpr int16_t kDrawingOriginY = 12;
constexpr int16_t kDrawingGrid = 14;
constexpr int16_t kDrawingFirstSwitch = 15;  // the 13 check boxes, point numbers first
constexpr int16_t kDrawingLastSwitch = 27;
constexpr int16_t kDrawingWidthUnit = 29;  // unit labels
constexpr int16_t kDrawingHeightUnit = 30;
constexpr int16_t kDrawingFirstLengthUnit = 31;
constexpr int16_t kDrawingLastLengthUnit = 33;
constexpr int16_t kDrawingSave = 36;
constexpr int16_t kDrawingDefaults = 37;
constexpr int16_t kDrawingFit = 38;
constexpr int16_t kDrawingApply = 40;
