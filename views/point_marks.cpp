/*
 * Draws the survey points on the plan as small markers with text labels, and marks the current
 * selection over the finished drawing. PointLabel composes the text from the display flags, and
 * the same function measures the widest possible label, so the culling bound follows whatever the
 * flags show. grafpunti drops points that can show neither marker nor label, then culls the two
 * separately before handing them to MarkerAt and LabelAt. Selected points are painted in
 * exclusive-or, so a second identical pass takes their squares off again.
 */
#include "views/point_marks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/number_format.h"
#include "foundation/pas_utils.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/units.h"
#include "platform/drawing.h"
#include "terrain/shell_services.h"
#include "views/plan_drawing.h"
#include "views/plan_index.h"
#include "views/transforms.h"

using namespace platform;


// Colour numbers start at 1. Anything outside the colours present, or above 100, gives black, so
// the index into ArrColori stays within 0..99.
RGBColor ColorOf(int16_t n) {
    if (n < 1 || n > ColoriPresenti || n > 100) return RGBColor{0, 0, 0};
    return ArrColori[n - 1].colore;
}

namespace {

// Appends to a string of 255 characters at most, cutting what does not fit.
class Label {
public:
    // Only the length byte needs clearing; Put advances it as text arrives.
    Label() { text_.Lengthp() = 0; }
    void Add(const unsigned char* p) { Put(p + 1, p[0]); }
    void Add(const char* c) { Put(c, int(std::strlen(c))); }
    // The text rtostr gives, written straight in.
    void Number(double value, const UnitaT& unit) {
        // Fixed notation of a very large double can pass 300 digits, so the buffer is longer than
        // the string and the count is cut to 255 before Put. A unit factor of zero counts as 1.
        char buf[1024];
        const char* end = FixedDecimalText(value / (unit.fattore != 0 ? unit.fattore : 1), unit.decimali, buf);
        Put(buf, int(std::min<std::ptrdiff_t>(end - buf, 255)));
    }
    // The text formatint(n, 1) gives.
    void Integer(int32_t n) {
        // The longest int32_t, -2147483648, takes 11 characters. to_chars writes no terminator, so
        // the length comes from its end pointer.
        char buf[16];
        Put(buf, int(std::to_chars(buf, buf + sizeof buf, n).ptr - buf));
    }
    const PStr255& Text() const { return text_; }

private:
    void Put(const char* chars, int n) { Put(reinterpret_cast<const unsigned char*>(chars), n); }
    void Put(const unsigned char* chars, int n) {
        unsigned char* b = text_;
        // With 250 characters held and 10 arriving, 5 are copied; a full string takes none.
        n = std::min(n, 255 - b[0]);
        std::memcpy(b + 1 + b[0], chars, size_t(n));
        b[0] = uint8_t(b[0] + n);
    }
    PStr255 text_;
};

}  // namespace

// With every flag on, point 12 named A gives "12 = A (x;y;z)". A number of zero or less is left
// out, and with every flag off the result is empty.
PStr255 PointLabel(const puntotBase& p, int32_t number) {
    Label label;
    const bool withNumber = okgrafnum && number > 0;
    if (withNumber) label.Integer(number);
    // The name part: " = " and the name after a number, the name alone
    // without one; nothing without a name.
    if (okRiferimento && p.nome.Lengthp() > 0) {
        if (withNumber) label.Add(" = ");
        label.Add(PStr255(p.nome));
    }
    if (okgrafcoord || okgrafz) {
        // The parentheses follow the flags, not what was written: an unnamed point with only names
        // and coordinates on still gets " (x;y)".
        const bool paren = okgrafnum || okRiferimento;
        label.Add(paren ? " (" : " ");
        if (okgrafcoord) {
            label.Number(p.x, UnitaMCorrente.lunghezza);
            label.Add(";");
            label.Number(p.y, UnitaMCorrente.lunghezza);
            if (okgrafz) label.Add(";");
        }
        if (okgrafz) {
            // With both surfaces shown the value is their difference, with one it is the height
            // above ZrifGlob, with neither it is 0. Elevations 105 and 102 over a reference of 100
            // give 3, 5 and 2 for both, the first and the second.
            double value = 0;
            if (VediSup[0] && VediSup[1])
                value = float(p.z[0] - p.z[1]);
            else if (VediSup[0])
                value = p.z[0] - ZrifGlob;
            else if (VediSup[1])
                value = p.z[1] - ZrifGlob;
            label.Number(value, UnitaMCorrente.quota);
        }
        if (paren) label.Add(")");
    }
    return label.Text();
}

// Mirrors the cases of the elevation in PointLabel: red when that value is negative, black when it
// is zero. The colour applies even when the label shows no elevation.
bool PointLabelRed(const puntotBase& p) {
    if (VediSup[0] && VediSup[1]) return p.z[0] < p.z[1];
    if (VediSup[0]) return ZrifGlob > p.z[0];
    if (VediSup[1]) return ZrifGlob > p.z[1];
    return false;
}

void faiAsterisco(int16_t h, int16_t v) {
    MoveTo(int16_t(h - 2), v);
    Line(4, 0);
    MoveTo(h, int16_t(v - 2));
    Line(0, 4);
    MoveTo(int16_t(h - 2), int16_t(v - 2));
    Line(4, 4);
    MoveTo(int16_t(h - 2), int16_t(v + 2));
    Line(4, -4);
}

// The three relative sides add up to zero, which closes the outline at its apex (h, v - 4); the
// base runs from h - 3 to h + 3 at v + 2.
void faitriang(int16_t h, int16_t v) {
    MoveTo(h, int16_t(v - 4));
    Line(3, 6);
    Line(-6, 0);
    Line(3, -6);
}

namespace {
// Right and bottom edges are exclusive, so + 3 gives 5 by 5 pixels centred on h, v.
Rect MarkerBox(int16_t h, int16_t v) {
    return Rect{int16_t(v - 2), int16_t(h - 2), int16_t(v + 3), int16_t(h + 3)};
}
}  // namespace

void fairett(int16_t h, int16_t v) { FrameRect(MarkerBox(h, v)); }

void faicroce(int16_t h, int16_t v) {
    MoveTo(int16_t(h - 2), v);
    Line(4, 0);
    MoveTo(h, int16_t(v - 2));
    Line(0, 4);
}

void faicerchio(int16_t h, int16_t v) { FrameOval(MarkerBox(h, v)); }

// Exclusive-or lets a second call at the same place restore the pixels. Copy mode is set back
// because later drawing would otherwise invert too.
void FaiRettP(int16_t h, int16_t v) {
    PenMode(kPatXor);
    PaintRect(MarkerBox(h, v));
    PenMode(kPatCopy);
}

namespace {

// The marker of p at its pixel q.
void MarkerAt(const puntotNew& p, int16_t kind, Point q) {
    if (kind < 1 || kind > 7) return;
    RGBForeColor(ColorOf(p.colore));
    PenPat(kBlackPat);
    switch (kind) {
        case 1:
            faiAsterisco(q.h, q.v);
            break;
        case 2:
            faitriang(q.h, q.v);
            break;
        case 3:
            fairett(q.h, q.v);
            break;
        case 4:
            faicroce(q.h, q.v);
            break;
        case 5:
            faicerchio(q.h, q.v);
            break;
        case 6:
            MoveTo(q.h, q.v);
            Line(0, 0);
            break;
        // Only kind 7 gets here, the range having been checked above.
        default:
            FaiRettP(q.h, q.v);
            break;
    }
}

// The label of p, its offset from p's pixel q.
void LabelAt(const puntotBase& p, int32_t number, Point q) {
    const PStr255 text = PointLabel(p, number);
    if (text.Lengthp() == 0) return;
    ForeColor(PointLabelRed(p) ? kRedColor : kBlackColor);
    // pos holds the vertical offset first, then the horizontal one, both in pixels.
    MoveTo(int16_t(q.h + p.pos[1]), int16_t(q.v + p.pos[0]));
    DrawString(text);
}

}  // namespace

void faimarker(const puntotNew& p, int16_t kind) {
    if (kind < 1 || kind > 7) return;
    Point q{0, 0};
    realtovid(1, p, q);
    MarkerAt(p, kind, q);
}

void faicoord(const puntotBase& p, int32_t number) {
    Point q{0, 0};
    realtovid(1, p, q);
    LabelAt(p, number, q);
}

namespace {

// No label of the survey is wider than this, in pixels of the current font;
// offset gets the largest label offsets (vertical, horizontal) in pixels.
int64_t LabelWidthBound(int64_t offset[2]) {
    // Each quantity is made longer than any in the survey: a largest |y| of 4500 becomes -45001.
    // The two elevations get opposite signs, so their difference grows, and 3 * mz still leaves
    // more than 2 * mz after ZrifGlob is subtracted. Counting every character as the widest glyph
    // of the font avoids measuring each label.
    const PointBounds b = PointsBounds();
    const double mx = b.x, my = b.y, mz = std::max(std::fabs(ZrifGlob), b.z);
    offset[0] = b.offsetV, offset[1] = b.offsetH;
    puntotBase widest;
    widest.x = -mx * 10 - 1, widest.y = -my * 10 - 1;  // one digit more, and the sign
    widest.z[0] = float(-3 * mz - 1), widest.z[1] = float(3 * mz + 1);
    widest.nome = "123456789012345";
    const PStr255 text = PointLabel(widest, numpunti * 10 + 9);
    int16_t advance = 0;
    for (int c = 0; c < 256; ++c) {
        const unsigned char one[2] = {1, (unsigned char)c};
        advance = std::max(advance, StringWidth(one));
    }
    return int64_t(text.Lengthp() + 4) * advance + 16;
}

// Calls f(i) for the points 1..numpunti in order, or only for those the
// index finds within r when r is active.
template <class F>
void EachPointWithin(const ViewCull::Reach& r, F f) {
    // The index may return points outside r, so f must cope with them.
    std::vector<int32_t> ids;
    const bool indexed = r.active && PointsIn(BoxOf(r), ids);
    EachEntry(indexed, ids, 1, numpunti + 1, f);
}

}  // namespace

void grafpunti() {
    const ViewCull& cull = CurrentCull();
    const bool labels = okgrafnum || okRiferimento || okgrafcoord || okgrafz;
    int64_t offset[2] = {0, 0};
    const int64_t reach = labels ? LabelWidthBound(offset) : 0;
    // Beyond both culls below: the marker's (6 pixels) and the label's
    // (16 pixels past its offset and its reach).
    const ViewCull::Reach far =
        labels ? cull.PixelReach(std::max<int64_t>(6, 16 + reach + offset[1]), std::max<int64_t>(6, 16 + offset[0]))
               : cull.PixelReach(6, 6);
    const auto draw = [&](int32_t i) {
        const puntotNew& p = puntoBlock[i];
        if (far.Beyond(p.x, p.y)) return;
        int64_t h, v;
        // The pixel realtovid gives the marker and the label, worked out once.
        const Point q = realtovid64(p.x, p.y, p.z[0], h, v) ? ClampedPixel(h, v) : Point{0, 0};
        // Marker and label are tested apart because an offset label can be in view while its point
        // is not. The tests use the 64-bit pixels, the drawing the clamped q.
        if (!cull.OutsidePixels(h, v, h, v, 6)) MarkerAt(p, p.marker, q);
        if (!labels) return;
        // The label starts at its offset and runs right of it, less than reach.
        const int64_t lh = h + p.pos[1], lv = v + p.pos[0];
        if (cull.OutsidePixels(lh, lv, lh + reach, lv, 16)) return;
        LabelAt(p, i, q);
    };
    EachPointWithin(far, draw);
    ForeColor(kBlackColor);
}

namespace {

void Edge(const puntotBase& a, const puntotBase& b) { faisegmento(1, a, b, 8); }

// Section vertices are passed on with x and y only, so both elevations are set to zero.
puntotBase At(double x, double y) {
    puntotBase p;
    p.x = x;
    p.y = y;
    p.z[0] = p.z[1] = 0;
    return p;
}

}  // namespace

void markselezionato() {
    if (!puntoSel.selected) return;
    if (puntoSel.several) {
        // The marker's 5 x 5 pixels: the points beyond the reach draw none.
        EachPointWithin(CurrentCull().PixelReach(6, 6), [](int32_t i) {
            if (punto[i]->selected) faimarker(*punto[i], 7);
        });
    } else {
        switch (puntoSel.kind) {
            case 0:
                if (puntoSel.index >= 1 && puntoSel.index <= numpunti)
                    faimarker(*punto[puntoSel.index], 7);
                break;
            case 2:
                // Selection indexes start at 1 while Segm starts at 0: index 1 is Segm[0].
                if (puntoSel.index >= 1 && puntoSel.index <= numsegm) {
                    const SegmentoT& s = Segm[puntoSel.index - 1];
                    Edge(*punto[s.a], *punto[s.b]);
                }
                break;
            case 3:
                MarkGraphicElement(int16_t(puntoSel.index));
                break;
            case 4: {
                const int s = int16_t(puntoSel.index);
                if (s < 1 || s > kMaxSezioni) break;
                SezioneT& sez = Puntosez[s - 1];
                // Vertices are numbered from 1, so three give the sides 1-2 and 2-3, and fewer
                // than two give none.
                const int n = std::min<int>(NumVerticiSez(sez), kMaxVerticiSez);
                for (int i = 1; i < n; ++i)
                    Edge(At(sez[i].x, sez[i].y), At(sez[i + 1].x, sez[i + 1].y));
                break;
            }
            default:
                break;
        }
    }
    PenMode(kPatCopy);
    PenSize(1, 1);
    PenPat(kBlackPat);
    ForeColor(kBlackColor);
}

// Draws in the plan's port whichever port is current, then puts that one back. The view rectangle
// is shifted by the same corner as the origin: a left edge of 15 with corner.h 100 clips from 115.
// The old clip was read before the origin moved, so the origin returns to 0, 0 before it is
// restored.
void MarkSelect2(int16_t window) {
    Port* plan = WindowPort(kPlanWindow);
    if (!plan || window < 1 || window > 3) return;
    Port* before = GetPort();
    SetPort(plan);
    const Region clip = GetClip();
    const Point corner = pagecorner[window - 1];
    SetOrigin(corner.h, corner.v);
    Rect r = myviewrect[window];
    r = Rect{int16_t(r.top + corner.v), int16_t(r.left + corner.h), int16_t(r.bottom + corner.v),
             int16_t(r.right + corner.h)};
    ClipRect(r);
    markselezionato();
    SetOrigin(0, 0);
    SetClip(clip);
    OriginPuntoSel = 0;
    SetPort(before);
}

void DisPictSel(double cornerX, double cornerY, double width, double height) {
    SaveRecord state;
    SaveStato(state);
    ForeColor(kBlackColor);
    PenPat(SysPattern(21));
    PenMode(kPatXor);
    // Orientation 0 swaps the sides: width 20 and height 30 cover 30 along x and 20 along y.
    const double x2 = cornerX + (orientcorrente == 0 ? height : width);
    const double y2 = cornerY + (orientcorrente == 0 ? width : height);
    Point a{0, 0}, b{0, 0};
    realtovid2(cornerX, cornerY, 0, a);
    realtovid2(x2, y2, 0, b);
    // Pixel rows grow downwards while y grows upwards, so the corner with the larger y supplies
    // the top.
    PaintRect(Rect{b.v, a.h, a.v, b.h});
    PenMode(kPatCopy);
    PenPat(kBlackPat);
    RestoreStato(state);
}
