/*
 * Finds the point or contour label under the mouse, moves it and stores its new offset.
 * SpostaTesto tries the point labels through TestoCart and turns to AttaccaIsoTesti only when none
 * was hit. Both kinds of drag go through DragText, which draws the moving text and reports the
 * displacement in pixels: TrascinaTesto adds it to the point's pos as it is, while Trascina
 * divides it by the scale for ScrittaIso. The port must be set up before DragText runs, here by a
 * LabelPen.
 */
#include "views/label_drag.h"

#include <algorithm>

#include "params/drawing_settings.h"
#include "foundation/number_format.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "views/point_marks.h"
#include "views/transforms.h"
#include "terrain/view_state.h"

namespace {

using namespace platform;

Point Minus(Point a, Point b) { return Point{int16_t(a.v - b.v), int16_t(a.h - b.h)}; }
Point Plus(Point a, Point b) { return Point{int16_t(a.v + b.v), int16_t(a.h + b.h)}; }

void TextAt(Point at, const PStr255& text) {
    MoveTo(at.h, at.v);
    DrawString(text);
}

// Stops at the limit instead of wrapping to the other sign: 32760 + 20 gives 32767.
int16_t Saturated(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32767, 32767)); }

Point OnScreen(Point p) { return Minus(p, pagecorner[0]); }

// The label's drawing: the plan port clipped to its view, font 4 size 9.
class LabelPen {
public:
    // Face, font and size must stay the same from the erase to the last draw, since bit clear and
    // XOR remove a text only when its glyphs fall on the same pixels.
    explicit LabelPen(uint8_t face) {
        SaveStato(state_);
        SetOrigin(0, 0);
        ClipRect(myviewrect[kPlanWindow]);
        TextFace(face);
        TextFont(4);
        TextSize(9);
    }
    // Runs on every way out, including the early returns after a drag that did not start.
    ~LabelPen() {
        TextMode(kPatOr);
        TextFace(0);
        ForeColor(kBlackColor);
        System().SetCursor(kArrowCursor);
        RestoreStato(state_);
    }
    // A copy would restore the saved port state twice.
    LabelPen(const LabelPen&) = delete;
    LabelPen& operator=(const LabelPen&) = delete;

private:
    SaveRecord state_;
};

// The pixel anchor of label j of surface s: the first vertex plus the offset.
Point ContourAnchor(int16_t s, int32_t j) {
    // Surface and line numbers are 1-based, the ScrittaIso arrays 0-based. The line must have at
    // least one vertex, as vertices[0] is read without a test.
    const ContourLine line = LineOf(s, j);
    const TestoPolT& t = ScrittaIso[s - 1][j - 1];
    Point a{0, 0};
    realtovid2(line.vertices[0].x + t.dx, line.vertices[0].y + t.dy, 0, a);
    return a;
}

}  // namespace

// The label at L (window pixels) removed and dragged with the mouse while the
// button is held; the mouse's displacement. Nothing moves when the button is
// already up.
bool DragText(platform::TrackingSession& session, Point L, const PStr255& text, Point& moved) {
    if (!session.StillDown()) return false;
    System().SetCursor(kMoveCursor);
    Point m0{0, 0};
    GetMouseQD3D(m0);
    TextMode(kPatBic);
    TextAt(L, text);
    // The distance from mouse to text start is kept, so the text does not jump to the cursor. With
    // L at v 100, h 50 and the mouse at v 95, h 60, d is (5, -10); a mouse at v 120, h 80 then
    // draws the text at v 125, h 70.
    const Point d = Minus(L, m0);
    TextMode(kPatXor);
    Point last = m0;
    TextAt(Plus(last, d), text);
    while (session.StillDown()) {
        Point m{0, 0};
        GetMouseQD3D(m);
        // Redrawing at an unchanged place would only make the text flicker.
        if (m.h == last.h && m.v == last.v) continue;
        // A second XOR at the same place removes the text, so each draw must be paired with one at
        // exactly the same position.
        TextAt(Plus(last, d), text);
        TextAt(Plus(m, d), text);
        last = m;
    }
    // Takes away the last XOR copy before the lasting one is drawn.
    TextAt(Plus(last, d), text);
    TextMode(kPatOr);
    TextAt(Plus(last, d), text);
    moved = Minus(last, m0);
    return true;
}

bool SpostaTesto(const puntotBase& P, uint8_t drag) {
    // This flag switches off the contour labels too, as it is tested before either search.
    if (!okTestiPunti) return false;
    int32_t point = 0;
    uint8_t found = 0;
    TestoCart(P, point, found, drag);
    if (found) return true;
    return AttaccaIsoTesti(P, drag);
}

void TestoCart(const puntotBase& P, int32_t& point, uint8_t& found, uint8_t drag) {
    if (!okgrafnum && !okgrafcoord && !okgrafz && !okRiferimento) return;
    // The caller must pass found as 0, or the loop never starts. On a miss, point and found are
    // left alone.
    for (int32_t i = 1; i <= numpunti && !found; ++i) {
        if (!TrovaTesto(P, *punto[i])) continue;
        found = 1;
        point = i;
        int32_t colour = kBlackColor;
        const PStr255 text = TestoCoord(*punto[i], i, colour);
        TrascinaTesto(*punto[i], text, colour, drag);
    }
}

bool TrovaTesto(const puntotBase& P, const puntotBase& point) {
    const double s = scalavid[0];
    // pos holds pixels, vertical first and positive downwards. At scale 2, a pos of (-10, 6) puts
    // the label's start 5 world units above the point and 3 along.
    const double dv = point.pos[0] / s, dh = point.pos[1] / s;
    const double up = orientcorrente == 0 ? point.x - dv : point.y - dv;
    const double along = orientcorrente == 0 ? point.y + dh : point.x + dh;
    const double pu = orientcorrente == 0 ? P.x : P.y;
    const double pa = orientcorrente == 0 ? P.y : P.x;
    return up < pu && pu < up + AltezTesto && along < pa && pa < along + LungTesto;
}

PStr255 TestoCoord(const puntotBase& point, int32_t number, int32_t& colour) {
    colour = PointLabelRed(point) ? kRedColor : kBlackColor;
    return PointLabel(point, number);
}

void TrascinaTesto(puntotBase& point, const PStr255& text, int32_t colour, uint8_t drag) {
    LabelPen pen(0);
    ForeColor(colour);
    Point q{0, 0};
    realtovid(1, point, q);
    const Point L = OnScreen(Point{int16_t(q.v + point.pos[0]), int16_t(q.h + point.pos[1])});
    TrackingSession session(thewindow[kPlanWindow]);
    Point moved{0, 0};
    if (drag) {
        if (DragText(session, L, text, moved)) {
            // pos[1] is the horizontal offset and pos[0] the vertical one, the same order as v and
            // h in a Point.
            point.pos[1] = Saturated(point.pos[1] + moved.h);
            point.pos[0] = Saturated(point.pos[0] + moved.v);
        }
        return;
    }
    // The label leaves its old place even after a quick click, or it would
    // stay drawn there beside the reset one until the next redraw.
    if (session.StillDown()) System().SetCursor(kMoveCursor);
    TextMode(kPatBic);
    TextAt(L, text);
    point.pos[0] = PosDefT[0];
    point.pos[1] = PosDefT[1];
    TextMode(kPatOr);
    // q is still the point itself; only the offset has changed, so the new place is worked out
    // again from pos.
    TextAt(OnScreen(Point{int16_t(q.v + point.pos[0]), int16_t(q.h + point.pos[1])}), text);
}

bool AttaccaIsoTesti(const puntotBase& P, uint8_t drag) {
    if (okretini) return false;
    Point at{0, 0};
    realtovid(1, P, at);
    for (int16_t s = 1; s <= 2; ++s) {
        if (!VediSup[s - 1]) continue;
        for (int32_t j = 1; j <= NumCurve[s - 1]; ++j) {
            // A line with an empty label has nothing to pick.
            if (ScrittaIso[s - 1][j - 1].testo.Lengthp() == 0) continue;
            const Point a = ContourAnchor(s, j);
            // The box is 21 pixels wide and 8 high, whatever the text's length. With the anchor at
            // h 100, v 50 it takes h 100 to 120 and v 43 to 50.
            if (!(at.h >= a.h && at.h < a.h + 21 && at.v >= a.v - 7 && at.v < a.v + 1)) continue;
            if (drag) {
                Delay(GetDblTime() / 2);
                if (Button()) Trascina(s, j);
            }
            // A label that was hit counts even when it was not dragged; with drag 0 nothing about
            // it changes.
            return true;
        }
    }
    return false;
}

void Trascina(int16_t s, int32_t j) {
    LabelPen pen(kItalic);
    ForeColor(s == 1 ? kBlueColor : kGreenColor);
    const Point L = OnScreen(ContourAnchor(s, j));
    TrackingSession session(thewindow[kPlanWindow]);
    Point moved{0, 0};
    if (!DragText(session, L, PStr255(ScrittaIso[s - 1][j - 1].testo), moved)) return;
    const double sv = scalavid[0];
    TestoPolT& t = ScrittaIso[s - 1][j - 1];
    // At scale 4, a move of 12 pixels right and 8 down in orientation 0 adds 3 to dy and takes 2
    // from dx.
    if (orientcorrente == 0) {
        t.dx = float(t.dx - moved.v / sv);
        t.dy = float(t.dy + moved.h / sv);
    } else {
        t.dx = float(t.dx + moved.h / sv);
        t.dy = float(t.dy - moved.v / sv);
    }
}
