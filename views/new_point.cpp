/*
 * Places new survey points one click at a time until the user cancels or the table is full. For
 * each point FaiNuovopunto has TDisPunto write the click into punto[numpunti + 1], fills in the
 * display fields and passes a copy to InsertModelPoint, whose answer decides what follows. The
 * slot past the end is not counted until the point is accepted, so a refused one is simply
 * overwritten by the next click.
 */
#include "views/new_point.h"

#include <cstring>
#include <optional>

#include "params/point_entry.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/model_edit.h"
#include "terrain/model_lookup.h"
#include "views/point_marks.h"
#include "views/selection.h"
#include "views/tool_support.h"
#include "views/transforms.h"
#include "terrain/view_services.h"

using namespace platform;

void TDisPunto::Prendipunto(puntotNew& p, uint8_t& goOn) {
    const PStr255 status = StrOperCorr;
    while (!finito) {
        opzione = 0;
        EventRecord e;
        evento = session_->NextEvent(e);
        if (!evento) {
            // With no events left to come, the wait must end as a cancel or it would never finish.
            if (Tracking().Exhausted()) {
                goOn = 0;
                finito = 1;
            } else {
                session_->Poll();
            }
        } else if (IsCancelKey(e)) {
            goOn = 0;
            finito = 1;
        } else if (e.what == mouseDown) {
            opzione = (e.modifiers & optionKey) != 0;
            const Point at = EventLocal(e);
            // The position is still stored after a click outside the view, but Dis drops it
            // because goOn is 0.
            if (!InPlanView(at)) goOn = 0;
            // Only the base part is assigned, so the other fields keep what InitNewPoint gave
            // them.
            static_cast<puntotBase&>(p) = PlanPosition(at);
            finito = 1;
        }
        ScriviSempreCoord = 0;
        DrawCoordinate();
    }
    StrOperCorr = status;
    DrawOperazCorr();
}

void TDisPunto::Dis(uint8_t& goOn) {
    goOn = 1;
    ToolPen pen(kBlackPat, 1, kNewPointCursor);
    TrackingSession session(thewindow[kPlanWindow]);
    session_ = &session;
    // Events from before the tool started are dropped, so an old click cannot place a point.
    Tracking().FlushEvents();
    finito = 0;
    puntotNew p;
    InitNewPoint(p, 0, 0, 0, 0);
    Prendipunto(p, goOn);
    // The session is local to this call, so the pointer must not outlive it.
    session_ = nullptr;
    if (!goOn) return;
    p.nome[0] = 0;
    p.z[0] = numpunti > 0 ? punto[numpunti]->z[0] : 0.0f;
    p.z[1] = numpunti > 0 ? punto[numpunti]->z[1] : 0.0f;
    *punto[numpunti + 1] = p;
}

void DisPunto(uint8_t& goOn) {
    TDisPunto tool;
    tool.Dis(goOn);
}

void DisegnaNuovoPunto() {
    if (numpunti < 1 || nowindow[kPlanWindow]) return;
    SaveRecord state;
    SaveStato(state);
    {
        ScrolledPlanDrawing scrolled;
        faimarker(*punto[numpunti], punto[numpunti]->marker);
        faicoord(*punto[numpunti], numpunti);
    }
    RestoreStato(state);
}

void FaiNuovopunto(uint8_t justDraw) {
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) return;
    // One index for the lookups of the whole run, closed while the dialog
    // may change a point.
    std::optional<ModelLookupScope> lookups;
    lookups.emplace();
    uint8_t goOn = 1;
    // Tested before each click, because Dis writes one slot beyond numpunti.
    while (goOn && numpunti < MaxPunti) {
        DisPunto(goOn);
        if (!goOn) break;
        puntotNew& r = *punto[numpunti + 1];
        r.pos[0] = PosDefT[0];
        r.pos[1] = PosDefT[1];
        r.marker = MarkerCorrente;
        r.colore = ColorCorrente;
        r.selected = 0;
        r.pad = 0;
        r.riserva1 = r.riserva2 = 0;
        const puntotNew placed = r;
        int32_t n = 0;
        switch (InsertModelPoint(placed, n)) {
            case PointInsertion::kInserted:
                // numpunti is not raised here, yet the last point is drawn: InsertModelPoint must
                // already have counted it.
                DisegnaNuovoPunto();
                break;
            case PointInsertion::kOutside:
                // Here the count is raised by hand, before the drawing or the dialog uses it: with
                // 12 points, slot 13 becomes the last point.
                ++numpunti;
                if (justDraw) {
                    DisegnaNuovoPunto();
                } else {
                    lookups.reset();
                    IngressoPunti(numpunti);
                    lookups.emplace();
                    invalfinestre();
                }
                break;
            case PointInsertion::kDuplicate:
            case PointInsertion::kNoRoom:
                // Never a second point on one place, nor one the model does not hold.
                SysBeep(40);
                // Goes on to the next click with the count unchanged, passing over the change mark
                // and the deselection below.
                continue;
        }
        aggdati = 1;
        puntoSel.selected = 0;
    }
    lookups.reset();
    // A table already full at the start comes straight here, with no click taken.
    if (numpunti >= MaxPunti) SysBeep(40);
    invalfinestre();
}
