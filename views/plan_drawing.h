// The drawing of a view window into the current port, layer by layer inside
// the picture-comment bracket: sheet frame and grid, edges and fixed lines,
// section lines, the model outline of the axonometric view and the measuring
// polyline; the line styles; the interruption test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/qd_types.h"
#include "terrain/survey_tables.h"
#include "views/plan_index.h"

extern uint8_t OriginPuntoSel;  // 1 after every drawing; read by the selection highlight
extern uint8_t okscrap;         // 1 while a clipboard or drag picture is being made
extern uint8_t okstampa;        // 1 while a page is being printed

// Draws window 1 to 4 into the current port, whose origin and clip the
// caller has set. Leaves pen 1x1, black, copy, plain text, WindowCorrente 1.
void drawdisp(int16_t window);

// True when a mouse-down waits in the front window outside its drawing area:
// the drawing then skips its slow layers and the window is invalidated.
// Always false while a picture is made or a page printed.
bool TestEvent();

// Picture-comment bracket of one drawing (130, 140, 182 ... 141, 131).
void CommBegin();
void CommEnd();
// Line-width comment 182: thick (10/10) or thin (1/10).
void PenSizeLaser(int16_t thick);

// One segment in line style kind (1, 2, 6 to 12) between two world points.
void faisegmento(int16_t surface, const puntotBase& a, const puntotBase& b, int16_t kind);

void GrafSegm();
void GrafContorno();
void FaiLineeSez();
void FaiGriglia(int16_t window);
void GrafArea();

// The part of the current port that can receive pixels, in view pixels, and
// the world box it shows (plan only; elsewhere culling is off).
struct ViewCull {
    bool active = false;
    Rect pixels{-32767, -32767, 32767, 32767};      // outside a drawing: everything
    double minX = 0, maxX = 0, minY = 0, maxY = 0;  // world box, metres
    bool Outside(double x0, double y0, double x1, double y1) const {
        return active && (x1 < minX || x0 > maxX || y1 < minY || y0 > maxY);
    }
    // A pixel box entirely outside the pixels, with a margin.
    bool OutsidePixels(int64_t h0, int64_t v0, int64_t h1, int64_t v1, int margin) const {
        return h1 < pixels.left - margin || h0 > pixels.right + margin ||
               v1 < pixels.top - margin || v0 > pixels.bottom + margin;
    }
    // World bounds beyond which a plan point's pixel (realtovid64) lies more
    // than reachH pixels left or right of the pixels, or more than reachV
    // above or below, with a few pixels to spare for the rounding: a point
    // outside them needs no transform to be culled.
    struct Reach {
        bool active = false;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool Beyond(double x, double y) const {
            return active && (x < minX || x > maxX || y < minY || y > maxY);
        }
    };
    Reach PixelReach(int64_t reachH, int64_t reachV) const;
};
// The world boxes of a cull and of a reach, for the plan's indexes.
inline WorldBox BoxOf(const ViewCull& c) { return WorldBox{c.minX, c.minY, c.maxX, c.maxY}; }
inline WorldBox BoxOf(const ViewCull::Reach& r) { return WorldBox{r.minX, r.minY, r.maxX, r.maxY}; }
// Calls f(i) for the entries first..end-1 in order: for those in ids only
// when indexed (ids ascending).
template <class F>
void EachEntry(bool indexed, const std::vector<int32_t>& ids, int32_t first, int32_t end, F f) {
    if (!indexed) {
        for (int32_t i = first; i < end; ++i) f(i);
        return;
    }
    for (auto k = std::lower_bound(ids.begin(), ids.end(), first); k != ids.end() && *k < end; ++k) f(*k);
}
// Off: every layer walks its whole table (the plain rule the culled drawing
// must match pixel for pixel).
extern bool gViewCulling;
// Pixels the plan's cull reaches past the clip, so that a part of the view
// drawn again gets the labels of points just outside it (0 normally).
extern int16_t gCullSlack;
// The cull of the drawing in progress, set up by drawdisp for its window.
const ViewCull& CurrentCull();
void SetUpCull(int16_t window);

// A line between two view pixels held in 64 bits: skipped when it lies off
// the port, cut to the 16-bit coordinate range when it leaves it.
void LineBetween(int64_t h0, int64_t v0, int64_t h1, int64_t v1);
