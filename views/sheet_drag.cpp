/*
 * Moves or refits the drawing sheet against the survey in answer to a click on the plan.
 * SpostaFoglio hit-tests the frame and hands over to TrascinaFoglio, which either follows the
 * mouse with an outline or has Autoscala fit the sheet. Both ways go through RipiazzaFoglio, which
 * derives the far corner and the grid from xfoglio, yfoglio and scaladis, so these must be final
 * before it runs. Redrawing comes last.
 */
#include "views/sheet_drag.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_format.h"
#include "params/drawing_settings.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "views/pick_hooks.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

namespace {

using namespace platform;

// Half-open: left and top belong to the rectangle, right and bottom do not.
bool In(int64_t h, int64_t v, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return h >= left && h < right && v >= top && v < bottom;
}

// Moves the scroll offset by -d and keeps it within the bars' range, which
// then show it.
void ScrollBy(bool vertical, int32_t d) {
    // A reference, so the clamped value lands in pagecorner itself. With max 300, c 50 and d 80
    // the offset stops at 0 instead of reaching -30.
    int16_t& c = vertical ? pagecorner[0].v : pagecorner[0].h;
    const int32_t max = std::max(0, GetScrollMax(kPlanWindow, vertical));
    c = int16_t(std::clamp<int32_t>(c - d, 0, max));
    SetScrollValue(kPlanWindow, vertical, c);
}

}  // namespace

bool SpostaFoglio(const EventRecord& event, Point position, uint8_t drag) {
    WindowCorrente = 1;
    int64_t ah = 0, av = 0, bh = 0, bv = 0;
    realtovid64(xfoglio[0], yfoglio[0], 0, ah, av);
    realtovid64(xfinefoglio[0], yfinefoglio[0], 0, bh, bv);
    const int64_t h = int64_t(position.h) + pagecorner[0].h, v = int64_t(position.v) + pagecorner[0].v;
    // Pixels grow downwards, so the far corner's bv is the top edge. The band is the outer
    // rectangle less the inner one: with ah at 100 the left side takes 96 to 103.
    const bool border = In(h, v, ah - 4, bv - 4, bh + 4, av + 4) && !In(h, v, ah + 4, bv + 4, bh - 4, av - 4);
    if (border) {
        TrascinaFoglio(position, kBlackColor, drag);
        return true;
    }
    // False leaves a plain click off the frame to the caller.
    if (drag) return false;
    MyDoStartDrag(event, kPlanWindow);
    return true;
}

void TrascinaFoglio(Point start, int32_t colour, uint8_t drag) {
    System().SetCursor(kMoveCursor);
    if (drag) {
        SaveRecord state;
        SaveStato(state);
        SetOrigin(0, 0);
        ForeColor(colour);
        PenPat(kGrayPat);
        PenSize(2, 2);
        ClipRect(myviewrect[kPlanWindow]);
        const Rect r0 = rectgriglia[0];
        Rect R{int16_t(r0.top - pagecorner[0].v), int16_t(r0.left - pagecorner[0].h),
               int16_t(r0.bottom - pagecorner[0].v), int16_t(r0.right - pagecorner[0].h)};
        const Rect startR = R;
        Rect P = R;
        {
            TrackingSession session(thewindow[kPlanWindow]);
            if (session.StillDown()) {
                Point last = start;
                while (session.StillDown()) {
                    Point m{0, 0};
                    GetMouseQD3D(m);
                    if (m.h == last.h && m.v == last.v) continue;
                    // Drawing the same outline twice in XOR restores the pixels, so each further
                    // move first repeats the previous outline. The last one stays until the
                    // windows are redrawn.
                    PenMode(kPatXor);
                    FrameRect(P);
                    const int16_t dh = int16_t(m.h - last.h), dv = int16_t(m.v - last.v);
                    R = Rect{int16_t(R.top + dv), int16_t(R.left + dh), int16_t(R.bottom + dv), int16_t(R.right + dh)};
                    FrameRect(R);
                    last = m;
                    P = R;
                }
            }
        }
        const int32_t dh = R.left - startR.left, dv = R.top - startR.top;
        const double s = scalavid[0];
        // In orientation 0 x runs up the sheet and y across it. At 2 pixels a metre, a drag 10
        // pixels down lowers x by 5 m.
        if (orientcorrente == 0) {
            xfoglio[0] -= dv / s;
            yfoglio[0] += dh / s;
        } else {
            xfoglio[0] += dh / s;
            yfoglio[0] -= dv / s;
        }
        // The survey stays where it was on the screen as far as the scroll
        // bars can follow.
        ScrollBy(true, dv);
        ScrollBy(false, dh);
        PenNormal();
        RestoreStato(state);
    } else {
        Autoscala();
    }
    RipiazzaFoglio();
    System().SetCursor(kArrowCursor);
    if (drag) {
        ViewOnlyInvalidation shown;
        invalfinestre();
    } else {
        Views().FaiZoom(2);
    }
}

void RipiazzaFoglio() {
    // The pixel origin as a zoom places it (64-bit), so that both agree.
    PlaceSheet(0);
    // Sheet sizes are in centimetres and scaladis is the scale's denominator: 40 cm at 1:500 span
    // 500 * 40 / 100 = 200 m.
    const double along = orientcorrente == 0 ? altfoglio[0] : largfoglio[0];
    const double across = orientcorrente == 0 ? largfoglio[0] : altfoglio[0];
    xfinefoglio[0] = xfoglio[0] + scaladis[0] * along / 100;
    yfinefoglio[0] = yfoglio[0] + scaladis[0] * across / 100;
    // An interval that is zero, negative, infinite or NaN leaves both counts at 0, so loops over
    // the grid lines do nothing.
    if (std::isfinite(intgriglia) && intgriglia > 0) {
        GridLines(xfoglio[0], xfinefoglio[0], intgriglia, xinigri, numgrix);
        GridLines(yfoglio[0], yfinefoglio[0], intgriglia, yinigri, numgriy);
        numgrix = std::min(numgrix, 32767);
        numgriy = std::min(numgriy, 32767);
    } else {
        numgrix = numgriy = 0;
    }
}
