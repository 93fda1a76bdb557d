// Items of the elevation dialogs: moving elevations in a polygon
// (kDialogMoveElevations), changing them (kDialogChangeElevations) and
// shifting points (kDialogShiftPoints).
#pragma once

#include <cstdint>

constexpr int16_t kMoveTakes = 4;  // each point takes the elevation
constexpr int16_t kMoveFirstPlus = 5;
constexpr int16_t kMoveAdds = 6;
constexpr int16_t kMoveSurface1 = 7;  // the surface moved
constexpr int16_t kMoveSurface2 = 8;
constexpr int16_t kMoveElevation = 17;  // edit fields
constexpr int16_t kMoveSlope = 18;
constexpr int16_t kMoveDirection = 19;
constexpr int16_t kMoveKeeps = 26;  // each point keeps its elevation
constexpr int16_t kMoveSave = 3;  // what poni takes for Save: item 3 is a text
constexpr int16_t kChangeAmount = 4;
constexpr int16_t kChangeSurface1 = 7;
constexpr int16_t kChangeSurface2 = 8;
constexpr int16_t kChangeBoth = 9;
constexpr int16_t kChangeSave = 3;  // the same
constexpr int16_t kShiftX = 4;
constexpr int16_t kShiftReset = 5;
constexpr int16_t kShiftY = 6;
