// Drags out of the program through QDrag: a picture as PNG and the program's
// own picture type, or text; the data is made when the receiver asks.
#pragma once

#include "platform/drag.h"

namespace platform::qt {

class QtDrags : public DragService {
public:
    bool StartDrag(DragOut item) override;
};

void InstallQtDrags();

}  // namespace platform::qt
