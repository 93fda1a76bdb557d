/*
 * Offers six markers in a modal dialog that closes on the first choice. The marker goes to the
 * selected points, or becomes MarkerCorrente when nothing is selected. The helpers reach the
 * dialog and the clicked item through the shared thedialog and noitem.
 */
#include "params/marker_choice.h"

#include "params/parameter_dialog.h"
#include "params/params_resources.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/undo.h"
#include "terrain/view_services.h"

namespace {

constexpr int16_t kClose = 7;

}  // namespace

void DisplayScegliMark() {
    if (thedialog) thedialog->SetValue(MarkerCorrente, 1);
}

bool MyFilterMarker(platform::Dialog&, platform::EventRecord& event, int16_t& item) {
    if (event.what != platform::keyDown && event.what != platform::autoKey) return false;
    const int c = int(event.message & 0xFF);
    if (c != 13 && c != 3 && c != 27) return false;
    item = kClose;
    return true;
}

void ScegliMarker() {
    std::unique_ptr<platform::Dialog> d = platform::GetNewDialog(kDialogMarker);
    if (!d) return;
    // The previous pointer is put back at the end, because d is destroyed on return and thedialog
    // would dangle.
    platform::Dialog* outer = thedialog;
    thedialog = d.get();
    DisplayScegliMark();
    do {
        noitem = thedialog->ModalStep(MyFilterMarker);
        if (noitem >= 1 && noitem <= 6) {
            if (puntoSel.selected)
                CambiaMarkerSel(noitem);
            else
                RadioBoxItem(MarkerCorrente);
        }
    } while (noitem < 1 || noitem > kClose);
    thedialog = outer;
}

void CambiaMarkerSel(int16_t marker) {
    if (!puntoSel.selected) return;
    if (puntoSel.several) {
        // The snapshot comes before the first change, so one undo covers the whole group.
        SetUndo(1);
        // The point table is counted from 1 to numpunti.
        for (int32_t i = numpunti; i >= 1; --i)
            if (punto[i]->selected) punto[i]->marker = marker;
    } else if (puntoSel.kind == 0 && puntoSel.index >= 1 && puntoSel.index <= numpunti) {
        SetUndo(1);
        punto[puntoSel.index]->marker = marker;
    } else {
        return;
    }
    InvalWind(kPlanWindow);
}
