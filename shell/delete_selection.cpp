/*
 * Deletes whatever puntoSel selects, branching on its kind. Points and fixed lines take an undo
 * snapshot before the change and then bring the derived data up to date. A graphic element takes
 * neither step and only invalidates the plan. After a deletion puntoSel is reset, since its index
 * no longer names the same thing.
 */
#include "shell/delete_selection.h"

#include <vector>

#include "foundation/foundation_resources.h"
#include "platform/alerts.h"
#include "platform/system.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
#include "terrain/shell_services.h"
#include "terrain/point_deletion.h"
#include "terrain/survey_tables.h"
#include "terrain/graphic_elements.h"
#include "terrain/view_services.h"

namespace {

void Snapshot() {
    if (Hooks().SetUndo) Hooks().SetUndo(1);
}

// After the model changed: contours traced again, the section's profile and
// the data listing brought up to date, every window redrawn.
void ModelChanged() {
    if (Hooks().HasContours && Hooks().HasContours() && Hooks().isoipse) Hooks().isoipse();
    if (!nowindow[kSectionWindow] && Hooks().CalcSez) Hooks().CalcSez(SezCorrente);
    aggdati = 1;
    invalfinestre();
}

void DeletePoints() {
    if (platform::CautionAlert(kAlertAskDelete) != kAnswerDelete) return;
    Snapshot();
    platform::System().SetCursor(platform::kClockCursor);
    {
        StatusText status(kStrDeletingPoints);
        DrawOperazCorr();
        // Indexed by point number, hence the extra slot: 5 points need 6 bytes, 0 to 5.
        std::vector<uint8_t> doomed(size_t(numpunti) + 1, 0);
        for (int32_t i : PuntiSelezionati()) doomed[size_t(i)] = 1;
        DeletePointSet(doomed);
    }
    puntoSel = SelezioneT();
    ModelChanged();
    platform::System().SetCursor(platform::kArrowCursor);
}

// Takes a 1-based index and ignores one out of range. Later elements are copied down one slot:
// deleting 2 of 5 copies slots 2, 3 and 4 onto 1, 2 and 3.
void DeleteElement(int32_t e) {
    if (e < 1 || e > IndElemGraf) return;
    ElemGrafT& doomed = *ArrElemGraf[e - 1];
    // Must come before the shift, which overwrites this handle.
    if (doomed.tipo == kElemPict && doomed.pict.pict != 0) DisposePictureHandle(doomed.pict.pict);
    for (int32_t a = e; a < IndElemGraf; ++a) *ArrElemGraf[a - 1] = *ArrElemGraf[a];
    --IndElemGraf;
    puntoSel = SelezioneT();
    InvalWind(kPlanWindow);
}

}  // namespace

void CancellaSelezione() {
    if (puntoSel.selected) {
        if (puntoSel.several || puntoSel.kind == 0) {
            DeletePoints();
        } else if (puntoSel.kind == 2) {
            Snapshot();
            CancFissa();
            puntoSel = SelezioneT();
            ModelChanged();
        } else if (puntoSel.kind == 3) {
            DeleteElement(puntoSel.index);
        }
    }
    DrawOperazCorr();
}
