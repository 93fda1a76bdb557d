// Dragging a view out of the program: what the drag carries is made only
// when the receiver asks for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace platform {

struct DragOut {
    // A picture: the program's own picture bytes and a raster of it at ppi
    // pixels per inch; false when none could be made.
    std::function<bool(std::vector<uint8_t>& pict, Bitmap& raster, double& ppi)> picture;
    // Text, UTF-8 with LF line ends.
    std::function<std::string()> text;
};

class DragService {
public:
    virtual ~DragService() = default;
    // Tracks the drag from the mouse-down that started it to the drop (or
    // its cancel); true when something took it.
    virtual bool StartDrag(DragOut item) = 0;
};

// Headless: keeps the last drag for the tests to ask for its data.
class HeadlessDrag : public DragService {
public:
    bool StartDrag(DragOut item) override {
        ++drags;
        last = std::move(item);
        return true;
    }
    int drags = 0;
    DragOut last;
};

DragService& Drags();
HeadlessDrag& HeadlessDragStore();
void SetDragService(DragService* service);  // null restores the headless one

}  // namespace platform
