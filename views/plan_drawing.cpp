/*
 * Draws one view window by running its layers in a fixed order, from the elements and triangles at
 * the back to the marks in front. drawdisp sets the current window and the cull, opens the
 * picture-comment bracket, calls the layers, closes the bracket and puts the pen and the globals
 * back. Edge layers turn world points into 64-bit view pixels and hand them to LineBetween, which
 * drops or cuts what the port cannot show. The shared cull record holds the visible pixels and, on
 * the plan, the world box under them, so it must be set before a layer runs.
 */
#include "views/plan_drawing.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_format.h"
#include "params/drawing_settings.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/events.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "views/contour_drawing.h"
#include "views/pick_hooks.h"
#include "views/point_marks.h"
#include "views/section_sheet.h"
#include "views/transforms.h"
#include "views/triangle_drawing.h"

using namespace platform;

uint8_t OriginPuntoSel = 1;
uint8_t okscrap = 0;
uint8_t okstampa = 0;


bool gViewCulling = true;

namespace {

// Written by SetUpCull and reset at the end of drawdisp; in its default state it holds the full
// pixel range and no world box.
ViewCull gCull;

// The line-width record of comment 182: numerator, denominator, big-endian.
uint8_t gWidth[4];
// True between CommBegin and CommEnd. PenSizeLaser looks at it so that layers drawn outside the
// bracket add no width comments.
bool gWidthOpen = false;

// The high byte goes first whatever the machine's byte order: 12/10 is sent as 0, 12, 0, 10.
void SendWidth(int16_t numerator, int16_t denominator) {
    gWidth[0] = uint8_t(numerator >> 8);
    gWidth[1] = uint8_t(numerator);
    gWidth[2] = uint8_t(denominator >> 8);
    gWidth[3] = uint8_t(denominator);
    PicComment(182, sizeof gWidth, gWidth);
}

// Leaves the pen mode alone, so a layer that changed it must restore it itself.
void Black() {
    ForeColor(kBlackColor);
    PenPat(kBlackPat);
    PenSize(1, 1);
}

// Liang-Barsky cut of the segment to the box; false when nothing is left.
bool Cut(double& x0, double& y0, double& x1, double& y1, double lo, double hi) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - lo, hi - x0, y0 - lo, hi - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is wholly outside it or not limited by it, and the
        // division below would be by zero.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    // The new start waits in ax, ay because the new end is still computed from the old start.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

}  // namespace

const ViewCull& CurrentCull() { return gCull; }

int16_t gCullSlack = 0;

// The pixel rectangle is the port cut to its clip, and it serves every window. The world box is
// added for the plan at a positive scale; elsewhere active stays false and layers have just the
// pixel test.
void SetUpCull(int16_t window) {
    Rect r = PortBounds();
    const Region clip = GetClip();
    // An empty clip region is taken as no limit, and the port bounds stand.
    if (!clip.Empty()) {
        const Rect c = clip.Bounds();
        r = Rect{std::max(r.top, c.top), std::max(r.left, c.left), std::min(r.bottom, c.bottom),
                 std::min(r.right, c.right)};
    }
    gCull.pixels = r;
    gCull.active = false;
    // Opening the pixel rectangle as well keeps LineBetween from dropping lines while culling is
    // switched off.
    if (!gViewCulling) {
        gCull.pixels = Rect{-32767, -32767, 32767, 32767};
        return;
    }
    if (window != kPlanWindow || scalavid[0] <= 0) return;
    // The world box under the pixels, two pixels wider all round (more
    // while a part of the view is redrawn: the labels reaching into it).
    const double s = scalavid[0];
    const int32_t m = 2 + gCullSlack;
    // Inverts h = a x s - origleft and v = origtop - b x s. With s = 2, origleft = 100, left edge
    // 0 and m = 2, a0 is (100 + 0 - 2) / 2 = 49. Since v grows downward, the bottom edge gives the
    // smaller b.
    const double a0 = double(origleft[0] + r.left - m) / s,
                 a1 = double(origleft[0] + r.right + m) / s;
    const double b0 = double(origtop[0] - r.bottom - m) / s,
                 b1 = double(origtop[0] - r.top + m) / s;
    // In orientation 0 the world y runs across the sheet and x up it; otherwise x runs across.
    if (orientcorrente == 0) {
        gCull.minY = a0, gCull.maxY = a1, gCull.minX = b0, gCull.maxX = b1;
    } else {
        gCull.minX = a0, gCull.maxX = a1, gCull.minY = b0, gCull.maxY = b1;
    }
    gCull.active = true;
}

// Widens the visible pixels by the reach and turns them back into world bounds, so that a far
// point is rejected by comparing its coordinates. The result is inactive, and rejects nothing, off
// the plan or without a positive scale. With s = 2, origleft = 100, left edge 0 and reachH = 20,
// a0 is (100 - 20 - 4) / 2 = 38.
ViewCull::Reach ViewCull::PixelReach(int64_t reachH, int64_t reachV) const {
    Reach r;
    if (!active || WindowCorrente != kPlanWindow || !(scalavid[0] > 0)) return r;
    // h = R(a s) - origleft, v = origtop - R(b s), with a - 0.5 < R(a) < a + 1.5.
    const double s = scalavid[0], spare = 4;
    const double a0 = (double(origleft[0]) + pixels.left - reachH - spare) / s;
    const double a1 = (double(origleft[0]) + pixels.right + reachH + spare) / s;
    const double b0 = (double(origtop[0]) - pixels.bottom - reachV - spare) / s;
    const double b1 = (double(origtop[0]) - pixels.top + reachV + spare) / s;
    if (orientcorrente == 0)
        r.minY = a0, r.maxY = a1, r.minX = b0, r.maxX = b1;
    else
        r.minX = a0, r.maxX = a1, r.minY = b0, r.maxY = b1;
    r.active = true;
    return r;
}

// Pixels come in 64 bits because a strongly enlarged view puts far ends beyond 16 bits, where a
// cast would wrap and draw a line across the sheet. The margin of 4 keeps lines whose pen
// thickness still reaches into view.
void LineBetween(int64_t h0, int64_t v0, int64_t h1, int64_t v1) {
    if (gCull.OutsidePixels(std::min(h0, h1), std::min(v0, v1), std::max(h0, h1), std::max(v0, v1),
                            4))
        return;
    if (std::max({std::llabs(h0), std::llabs(v0), std::llabs(h1), std::llabs(v1)}) <= kPixelLimit) {
        MoveTo(int16_t(h0), int16_t(v0));
        LineTo(int16_t(h1), int16_t(v1));
        return;
    }
    double x0 = double(h0), y0 = double(v0), x1 = double(h1), y1 = double(v1);
    // The cut comes before the casts and uses doubles, so the rounded ends fit the drawing calls.
    if (!Cut(x0, y0, x1, y1, -kPixelLimit, kPixelLimit)) return;
    MoveTo(int16_t(std::lround(x0)), int16_t(std::lround(y0)));
    LineTo(int16_t(std::lround(x1)), int16_t(std::lround(y1)));
}

// Peeks at the queue without removing the click, which stays there for the event loop. Since slow
// layers are then skipped, the window is invalidated to be drawn again in full.
bool TestEvent() {
    // A picture or a printed page must hold every layer.
    if (okscrap || okstampa) return false;
    EventRecord e;
    if (!Events().EventAvail(mDownMask, e)) return false;
    Point local;
    const int16_t w = FindContentWindow(Point{e.where.v, e.where.h}, local);
    if (w < 1 || w > 5 || w != CercaWindowFront()) return false;
    // A click inside the drawing area lets the drawing finish.
    const Rect& r = myviewrect[w];
    if (local.v >= r.top && local.v < r.bottom && local.h >= r.left && local.h < r.right)
        return false;
    InvalWind(w);
    return true;
}

// The two comment pairs are nested, so CommEnd closes 141 before 131. The starting width is 12/10
// until a layer sends its own.
void CommBegin() {
    gWidthOpen = true;
    PicComment(130, 0, nullptr);
    PicComment(140, 0, nullptr);
    SendWidth(12, 10);
}

void CommEnd() {
    PicComment(141, 0, nullptr);
    PicComment(131, 0, nullptr);
    gWidthOpen = false;
}

void PenSizeLaser(int16_t thick) {
    if (gWidthOpen) SendWidth(thick ? 10 : 1, 10);
}

// Sets the pen for the kind, transforms both ends and draws if both transforms succeed. Surface 2
// reads z[1], anything else z[0]. Pattern and colour stay set afterwards, so callers finish with
// Black.
void faisegmento(int16_t surface, const puntotBase& a, const puntotBase& b, int16_t kind) {
    switch (kind) {
        case 1:
        case 2:
            PenPat(kGrayPat);
            ForeColor(kind == 1 ? kMagentaColor : kCyanColor);
            PenSize(1, 1);
            PenMode(kPatCopy);
            PenSizeLaser(0);
            break;
        case 6:
        case 9:
            PenPat(kBlackPat);
            ForeColor(kind == 6 ? kRedColor : kBlueColor);
            PenSize(1, 1);
            PenMode(kPatCopy);
            PenSizeLaser(0);
            break;
        // Kinds 7, 8 and 12 send no width comment, so the last width sent still applies to them.
        case 7:
        case 8:
            PenPat(kGrayPat);
            ForeColor(kind == 7 ? kGreenColor : kBlackColor);
            PenSize(2, 2);
            PenMode(kind == 7 ? kPatOr : kPatXor);
            break;
        // No colour is set for 10 and 11: they are drawn in the one the caller chose.
        case 10:
        case 11:
            PenPat(kBlackPat);
            PenSize(1, 1);
            PenMode(kPatCopy);
            PenSizeLaser(0);
            break;
        case 12:
            PenPat(kBlackPat);
            ForeColor(kBlackColor);
            PenSize(1, 1);
            PenMode(kPatBic);
            break;
        default:
            break;
    }
    const int i = surface == 2 ? 1 : 0;
    int64_t h0, v0, h1, v1;
    if (realtovid64(a.x, a.y, a.z[i], h0, v0) && realtovid64(b.x, b.y, b.z[i], h1, v1))
        LineBetween(h0, v0, h1, v1);
    // Kinds 7, 8 and 12 leave copy mode, and later layers expect it.
    PenMode(kPatCopy);
}

// Segm holds the fixed lines first, up to segmfissi, then the remaining edges. Surface 2 is drawn
// before surface 1, which therefore ends on top.
void GrafSegm() {
    puntotBase a, b;
    const ViewCull& c = gCull;
    std::vector<int32_t> ids;
    // Without an index every entry is walked, and the test on the world box below does the culling
    // alone.
    const bool indexed = c.active && EdgesIn(BoxOf(c), ids);
    auto edges = [&](int16_t surface, int32_t from, int32_t to, int16_t kind) {
        EachEntry(indexed, ids, from, to, [&](int32_t e) {
            const puntotNew& p = puntoBlock[Segm[e].a];
            const puntotNew& q = puntoBlock[Segm[e].b];
            // An edge is dropped when both ends lie beyond the same side. One that passes a corner
            // outside the box survives this test, but an edge that crosses the box is not lost.
            if (c.active && ((p.x < c.minX && q.x < c.minX) || (p.x > c.maxX && q.x > c.maxX) ||
                             (p.y < c.minY && q.y < c.minY) || (p.y > c.maxY && q.y > c.maxY)))
                return;
            a.x = p.x, a.y = p.y, a.z[0] = p.z[0], a.z[1] = p.z[1];
            b.x = q.x, b.y = q.y, b.z[0] = q.z[0], b.z[1] = q.z[1];
            faisegmento(surface, a, b, kind);
        });
    };
    for (int16_t surface = 2; surface >= 1; --surface) {
        if (!VediSup[surface - 1]) continue;
        if (OKFisse) edges(surface, 0, segmfissi, surface == 2 ? 9 : 6);
        if (oktriangoli) edges(surface, segmfissi, numsegm, surface == 2 ? 2 : 1);
    }
    Black();
}

// Draws the edges with no triangle number on at least one side, which is the outline of the model,
// flat at elevation Zrifsez.
void GrafContorno() {
    ForeColor(kGreenColor);
    PenPat(kBlackPat);
    PenSize(1, 1);
    PenSizeLaser(1);
    for (int32_t e = 0; e < numsegm; ++e) {
        const SegmentoT& s = Segm[e];
        if (s.sin != 0 && s.des != 0) continue;
        int64_t h0, v0, h1, v1;
        realtovid64(punto[s.a]->x, punto[s.a]->y, Zrifsez, h0, v0);
        realtovid64(punto[s.b]->x, punto[s.b]->y, Zrifsez, h1, v1);
        LineBetween(h0, v0, h1, v1);
    }
    Black();
    PenSizeLaser(0);
}

// Section 1 is lettered A, 2 B and so on, the letter 9 pixels left of the first vertex and 6 below
// it. A section with a single vertex gets its letter but no line.
void FaiLineeSez() {
    PenSize(2, 2);
    PenSizeLaser(1);
    ForeColor(kGreenColor);
    PenPat(kDkGrayPat);
    std::vector<Point> poly;
    for (int s = 1; s <= kMaxSezioni; ++s) {
        SezioneT& sez = Puntosez[s - 1];
        const int16_t n = std::min<int16_t>(NumVerticiSez(sez), kMaxVerticiSez);
        if (n < 1) continue;
        Point p{0, 0};
        realtovid2(sez[1].x, sez[1].y, 0, p);
        MoveTo(int16_t(p.h - 9), int16_t(p.v + 6));
        const unsigned char label[2] = {1, (unsigned char)('A' + s - 1)};
        DrawString(label);
        poly.clear();
        for (int i = 1; i <= n; ++i) {
            realtovid2(sez[i].x, sez[i].y, 0, p);
            poly.push_back(p);
        }
        if (n > 1) FramePoly(poly.data(), int(poly.size()));
    }
    PenMode(kPatCopy);
    Black();
    PenSizeLaser(0);
}

namespace {

// Indices 1..count of grid lines first + (i - 1) x step inside lo..hi.
void GridRange(double first, double step, int32_t count, double lo, double hi, bool cull,
               int32_t& i0, int32_t& i1) {
    i0 = 1;
    i1 = count;
    if (!cull || step <= 0) return;
    const double a = std::floor((lo - first) / step) + 1, b = std::ceil((hi - first) / step) + 1;
    // A bound beyond 32 bits cannot be cast; the extreme value put in its place makes the range
    // empty.
    if (a > i0) i0 = a > 2e9 ? INT32_MAX : int32_t(a);
    if (b < i1) i1 = b < -2e9 ? INT32_MIN : int32_t(b);
}

// A negative length draws to the left or upward from the point.
void Tick(const Point& p, int dh, int dv, int16_t len, bool horizontal) {
    MoveTo(int16_t(p.h + dh), int16_t(p.v + dv));
    if (horizontal)
        Line(len, 0);
    else
        Line(0, len);
}

void SheetOriginText() {
    Point p{0, 0};
    realtovid2(xfoglio[0], yfoglio[0], 0, p);
    const UnitaT& u = UnitaMCorrente.lunghezza;
    // A zero factor would divide the coordinates by zero, so it counts as 1.
    const double f = u.fattore != 0 ? u.fattore : 1;
    PStr255 v;
    rtostr(xfoglio[0] / f, u.decimali, v);
    MoveTo(int16_t(p.h + 4), int16_t(p.v - 14));
    DrawString(ConCat2(PStr255("x="), v));
    rtostr(yfoglio[0] / f, u.decimali, v);
    MoveTo(int16_t(p.h + 4), int16_t(p.v - 4));
    DrawString(ConCat2(PStr255("y="), v));
}

}  // namespace

void FaiGriglia(int16_t window) {
    // Grid lines closer than a pixel would only fill the sheet, at a cost
    // that grows without bound as the interval shrinks.
    if (window == kPlanWindow && okgriglia && intgriglia > 0 && intgriglia * scalavid[0] >= 1) {
        ForeColor(kRedColor);
        PenSize(1, 1);
        PenPat(kGrayPat);
        PenSizeLaser(0);
        PenMode(kPatCopy);
        // In orientation 0 an x line is horizontal, so its ticks lie on the left and right edges;
        // in the other orientation they lie on the bottom and top ones.
        const bool o0 = orientcorrente == 0;
        // Along the sheet, x lines are met from xinigri, y lines from yinigri.
        int32_t i0, i1, j0, j1;
        GridRange(xinigri, intgriglia, numgrix, gCull.minX, gCull.maxX, gCull.active, i0, i1);
        GridRange(yinigri, intgriglia, numgriy, gCull.minY, gCull.maxY, gCull.active, j0, j1);
        Point p{0, 0};
        if (okGrigCroci) {
            // The edge ticks run over the full counts, which add up; the crosses below multiply
            // the two counts and keep to the visible ranges.
            for (int32_t i = 1; i <= numgrix; ++i) {
                realtovid2(xinigri + (i - 1) * intgriglia, yfoglio[0], 0, p);
                if (o0) {
                    Tick(p, 0, 0, 6, true);
                    Tick(p, larggriglia[0], 0, -6, true);
                } else {
                    Tick(p, 0, 0, -6, false);
                    Tick(p, 0, -altgriglia[0], 6, false);
                }
            }
            for (int32_t j = 1; j <= numgriy; ++j) {
                realtovid2(xfoglio[0], yinigri + (j - 1) * intgriglia, 0, p);
                if (o0) {
                    Tick(p, 0, 0, -6, false);
                    Tick(p, 0, -altgriglia[0], 6, false);
                } else {
                    Tick(p, 0, 0, 6, true);
                    Tick(p, larggriglia[0], 0, -6, true);
                }
            }
            for (int32_t i = i0; i <= i1; ++i)
                for (int32_t j = j0; j <= j1; ++j) {
                    realtovid2(xinigri + (i - 1) * intgriglia, yinigri + (j - 1) * intgriglia, 0,
                               p);
                    MoveTo(int16_t(p.h - 6), p.v);
                    LineTo(int16_t(p.h + 6), p.v);
                    MoveTo(p.h, int16_t(p.v - 6));
                    LineTo(p.h, int16_t(p.v + 6));
                }
        } else {
            PenPat(SysPattern(26));
            for (int32_t i = i0; i <= i1; ++i) {
                realtovid2(xinigri + (i - 1) * intgriglia, yfoglio[0], 0, p);
                Tick(p, 0, 0, o0 ? larggriglia[0] : int16_t(-altgriglia[0]), o0);
            }
            for (int32_t j = j0; j <= j1; ++j) {
                realtovid2(xfoglio[0], yinigri + (j - 1) * intgriglia, 0, p);
                Tick(p, 0, 0, o0 ? int16_t(-altgriglia[0]) : larggriglia[0], !o0);
            }
        }
        PenPat(kGrayPat);
        SheetOriginText();
    }
    if (window >= 1 && window <= 3) {
        ForeColor(kRedColor);
        PenSize(2, 2);
        PenSizeLaser(1);
        PenPat(kGrayPat);
        // A clipboard picture made with the grid off leaves the sheet frame out too.
        if (!(okscrap && !okgriglia)) FrameRect(rectgriglia[window - 1]);
    }
    Black();
    PenSizeLaser(0);
}

// The vertices are numbered from 1 and n of them give n - 1 segments; the last is not joined to
// the first. The elevations are zeroed because faisegmento reads them.
void GrafArea() {
    puntotBase a, b;
    a.z[0] = a.z[1] = b.z[0] = b.z[1] = 0;
    const int n = std::min<int>(RisCalc.numVertici, kMaxVerticiPol);
    for (int i = 1; i < n; ++i) {
        a.x = xspezz[i], a.y = yspezz[i];
        b.x = xspezz[i + 1], b.y = yspezz[i + 1];
        faisegmento(1, a, b, 7);
    }
    PenMode(kPatCopy);
    Black();
}

void drawdisp(int16_t window) {
    // Drawn in bands on worker threads when it ends (the same pixels).
    const BandedDrawing banded;
    System().SetCursor(kClockCursor);
    // Set before the layers run, because PixelReach takes it as the window being drawn.
    WindowCorrente = window;
    SetUpCull(window);
    NewPlanDrawing();
    if (window == kPlanWindow || window == kAxonWindow) {
        CommBegin();
        TextFont(4);
        TextSize(9);
        if (window == kAxonWindow) GrafContorno();
        // The wait for a click is tested again before the triangles, so a click that comes during
        // the elements still saves that layer.
        if (!TestEvent() && window == kPlanWindow) DispGrafElem();
        // Set again so that the labels below do not depend on the font the elements left.
        TextFont(4);
        TextSize(9);
        if (OKPendenze && !TestEvent()) GrafTriangoli(window);
        if (window == kPlanWindow && OKNumTria) GrafNumTria();
        FaiGriglia(window);
        if (oktriangoli || OKFisse) GrafSegm();
        if (okisoipse) Grafisoipse();
        if (OKBezier) GrafBezier();
        if (window == kPlanWindow && oklineasez) FaiLineeSez();
        if (window == kPlanWindow && okpunti) grafpunti();
        CommEnd();
        // From here on the bracket is closed, and width requests are ignored.
        DisegnaIngombroModello();
        if (window == kPlanWindow) {
            // The exclusive-or highlight would be dirt in a picture.
            if (puntoSel.selected && !okscrap) markselezionato();
            if (CalcWindow) GrafArea();
            drawCameraOsserv();
        }
    } else if (window == kSectionWindow) {
        CommBegin();
        FaiGriglia(2);
        GrafSez();
        CommEnd();
    } else if (window == kDataWindow) {
        faidati();
    }
    PenSize(1, 1);
    PenPat(kBlackPat);
    PenMode(kPatCopy);
    ForeColor(kBlackColor);
    OriginPuntoSel = 1;
    TextFace(0);
    WindowCorrente = 1;
    // Without this, a line drawn between two drawings would still be culled to the last window's
    // pixels.
    gCull = ViewCull();
    System().SetCursor(kArrowCursor);
}
