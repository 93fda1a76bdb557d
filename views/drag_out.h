// Dragging a view out of the program: the plan, the section sheet and the
// axonometric view as a picture, the data window as its whole text, the 3D
// view as its snapshot. The data is made only when the receiver asks for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

// What the drag takes from windows drawn outside the plan views; empty, that
// window's drag carries nothing.
struct DragOutSources {
    std::function<std::string()> dataText;  // UTF-8, LF line ends
    std::function<bool(std::vector<uint8_t>& pict, platform::Bitmap& raster, double& ppi)> view3D;
};
DragOutSources& DragSources();
