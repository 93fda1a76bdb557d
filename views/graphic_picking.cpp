/*
 * Finds the free text or picture under a plan position and lets the mouse move it. AttaccaGraf
 * gets a 1-based number from GraphicElementAt, and only if the button stays down does it pass the
 * element to DragFreeText or MuovePict. Both save the port, work in window pixels clipped to the
 * plan view, follow the mouse, and change the stored position once, after the button is released.
 * ArrElemGraf itself is 0-based, so element n is ArrElemGraf[n - 1].
 */
#include "views/graphic_picking.h"

#include <cmath>

#include "foundation/number_format.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/graphic_elements.h"
#include "views/label_drag.h"
#include "views/selection.h"
#include "views/transforms.h"

uint8_t blockedGraphic = 1;

namespace {

using namespace platform;

// Halves go up for the sizes passed here: 2.5 becomes 3 and 2.4 becomes 2.
int64_t Round(double v) { return int64_t(std::trunc(0.5 + v)); }

// The world rectangle of a picture (bounds included in the pick).
void PictureWorld(const ElemPictT& p, double& xmax, double& ymax) {
    // In orientation 0 the height runs along x and the width along y. A picture at (100, 200), 50
    // wide and 30 high, ends at (130, 250) there and at (150, 230) in the other orientation.
    xmax = p.x + (orientcorrente == 0 ? p.altezza : p.larghezza);
    ymax = p.y + (orientcorrente == 0 ? p.larghezza : p.altezza);
}

Point TextAnchor(const ElemTestoT& t) {
    Point a{0, 0};
    // A text is stored relative to the sheet origin, so it is scaled and added to xfoglio and
    // yfoglio before projection. The result does not yet allow for scrolling; OnScreen does that.
    realtovid2(xfoglio[0] + t.x * ScalaDisDivCento, yfoglio[0] + t.y * ScalaDisDivCento, 0, a);
    return a;
}

Point OnScreen(Point p) { return Point{int16_t(p.v - pagecorner[0].v), int16_t(p.h - pagecorner[0].h)}; }

void DragFreeText(ElemGrafT& e) {
    ElemTestoT& t = e.testo;
    SaveRecord state;
    SaveStato(state);
    SetOrigin(0, 0);
    ClipRect(myviewrect[kPlanWindow]);
    RGBForeColor(ElementColour(t.colore));
    TextFace(t.stile);
    TextFont(t.font);
    // The cap is applied while the size is still a double, so a high zoom cannot overflow int16_t.
    TextSize(int16_t(std::min<double>(std::trunc(0.5 + t.size * ScalaTesto), 2000)));
    const Point L = OnScreen(TextAnchor(t));
    TrackingSession session(thewindow[kPlanWindow]);
    Point moved{0, 0};
    // The scale is tested because it divides below; without a drag the stored position stays as it
    // was.
    if (DragText(session, L, PStr255(t.testo), moved) && ScalaSktVid > 0) {
        const double dh = moved.h / ScalaSktVid / 100, dv = moved.v / ScalaSktVid / 100;
        // Screen v grows downwards, so it is subtracted from the upward axis, which is x in
        // orientation 0. With ScalaSktVid 2, a move of 400 pixels right and 200 up adds 2 to y and
        // 1 to x.
        if (orientcorrente == 0) {
            t.x -= dv;
            t.y += dh;
        } else {
            t.x += dh;
            t.y -= dv;
        }
    }
    System().SetCursor(kArrowCursor);
    TextMode(kPatCopy);
    ForeColor(kBlackColor);
    RestoreStato(state);
}

}  // namespace

PixelBox TextPickBox(const ElemGrafT& e) {
    const ElemTestoT& t = e.testo;
    const Point a = TextAnchor(t);
    const double s = ScalaTesto;
    return PixelBox{a.h, a.v - Round(t.altezza * s * 0.7), a.h + Round(t.larghezza * s),
                    a.v + Round(t.altezza * s * 0.3)};
}

int32_t GraphicElementAt(const puntotBase& P) {
    Point p{0, 0};
    realtovid2(P.x, P.y, 0, p);
    // Where elements overlap, the lowest number wins.
    for (int32_t i = 1; i <= IndElemGraf; ++i) {
        const ElemGrafT& e = *ArrElemGraf[i - 1];
        if (e.tipo == kElemTesto) {
            const PixelBox b = TextPickBox(e);
            // Both sides are unscrolled plan pixels, so pagecorner plays no part here. The left
            // and top edges belong to the box, the right and bottom ones do not.
            if (p.h >= b.left && p.h < b.right && p.v >= b.top && p.v < b.bottom) return i;
        } else if (e.tipo == kElemPict) {
            double xmax, ymax;
            PictureWorld(e.pict, xmax, ymax);
            if (SelPict(P, e.pict.x, e.pict.y, xmax, ymax)) return i;
        }
    }
    return 0;
}

bool AttaccaGraf(const puntotBase& P, int32_t& element) {
    if (!blockedGraphic) return false;
    const int32_t hit = GraphicElementAt(P);
    if (!hit) return false;
    element = hit;
    // The wait tells a click from a drag: a button released by then means the element is only
    // picked.
    Delay(GetDblTime() / 2);
    if (!Button()) return true;
    ElemGrafT& e = *ArrElemGraf[hit - 1];
    if (e.tipo == kElemTesto)
        DragFreeText(e);
    else
        MuovePict(int16_t(hit));
    ForeColor(kBlackColor);
    return true;
}

void MuovePict(int16_t n) {
    // Only the number is checked here, not tipo: the caller must pass a picture, as AttaccaGraf
    // does.
    if (n < 1 || n > IndElemGraf) return;
    ElemPictT& p = ArrElemGraf[n - 1]->pict;
    SaveRecord state;
    SaveStato(state);
    SetOrigin(0, 0);
    ClipRect(myviewrect[kPlanWindow]);
    System().SetCursor(kMoveCursor);
    PenPat(kGrayPat);
    PenSize(1, 1);
    ForeColor(kBlackColor);
    PenMode(kPatXor);
    TrackingSession session(thewindow[kPlanWindow]);
    Point m0{0, 0};
    GetMouseQD3D(m0);
    puntotBase w0{}, w{};
    vidToReal(1, m0, w0);
    // The frame on the screen, from its top-left and bottom-right world corners.
    puntotBase tl{}, br{};
    // The top-left corner on the screen has the greatest x and least y in orientation 0, but the
    // least x and greatest y otherwise.
    tl.x = orientcorrente == 0 ? p.x + p.altezza : p.x;
    tl.y = orientcorrente == 0 ? p.y : p.y + p.altezza;
    br.x = orientcorrente == 0 ? p.x : p.x + p.larghezza;
    br.y = orientcorrente == 0 ? p.y + p.larghezza : p.y;
    Point c1{0, 0}, c2{0, 0};
    realtovid(1, tl, c1);
    realtovid(1, br, c2);
    c1 = OnScreen(c1);
    c2 = OnScreen(c2);
    Rect r{c1.v, c1.h, c2.v, c2.h};
    Point last = m0;
    puntotBase lastW = w0;
    {
        StatusText status(PStr255{});
        while (session.StillDown()) {
            Point m{0, 0};
            GetMouseQD3D(m);
            vidToReal(1, m, w);
            ScriviSempreCoord = 0;
            DrawCoordinate();
            if (w.x == lastW.x && w.y == lastW.y) continue;
            FrameRect(r);
            muoverect(c1, c2, last, m, r);
            FrameRect(r);
            last = m;
            lastW = w;
        }
    }
    // The shift is the difference between two mouse positions in world units, so it does not
    // matter where in the picture the drag began.
    p.x += lastW.x - w0.x;
    p.y += lastW.y - w0.y;
    InvalWind(kPlanWindow);
    FrameRect(r);
    PenMode(kPatCopy);
    PenPat(kBlackPat);
    FrameRect(r);
    System().SetCursor(kArrowCursor);
    RestoreStato(state);
}
