/*
 * Starts a drag of one window's content, chosen by window number. The item carries callbacks, not
 * data: views 1 to 3 go through ViewPicture, while 4 and 5 use what was put in DragSources and
 * refuse the drag if it is empty.
 */
#include "views/drag_out.h"

#include "platform/drag.h"
#include "views/clipboard_pictures.h"
#include "views/pick_hooks.h"
#include "views/plan_drawing.h"
#include "terrain/view_services.h"

DragOutSources& DragSources() {
    static DragOutSources sources;
    return sources;
}

bool MyDoStartDrag(const platform::EventRecord&, int16_t window) {
    ViewServiceCalls().push_back("MyDoStartDrag");
    platform::DragOut item;
    if (window >= 1 && window <= 3) {
        item.picture = [window](std::vector<uint8_t>& pict, platform::Bitmap& raster, double& ppi) {
            // okscrap is raised just while the picture is made.
            okscrap = 1;
            const bool made = ViewPicture(window, pict, raster, ppi);
            okscrap = 0;
            return made;
        };
    } else if (window == 4) {
        if (!DragSources().dataText) return false;
        item.text = DragSources().dataText;
    } else if (window == 5) {
        if (!DragSources().view3D) return false;
        item.picture = DragSources().view3D;
    } else {
        return false;
    }
    return platform::Drags().StartDrag(std::move(item));
}
