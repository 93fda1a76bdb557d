/*
 * Draws stored texts and pictures in the current plan window and marks the selected one.
 * DispGrafElem walks the list and sends each element by its kind to FaiT or DisPict, while
 * MarkGraphicElement does the same for the highlight. Pictures pass through PictureBox, which
 * works in 64-bit pixels so that a deep zoom does not overflow; coordinates are brought into
 * 16-bit range just before the drawing calls. The routines that change pen, colour or text
 * settings save them first and put them back.
 */
#include "views/graphic_drawing.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_format.h"
#include "params/colour_table.h"
#include "terrain/graphic_elements.h"
#include "views/transforms.h"

namespace {

// Text sizes above this many pixels are drawn at it (the zoom cap gives
// about 840 px for 24 pt).
constexpr int kMaxTextPixels = 2000;

// Limits a 64-bit pixel coordinate to plus or minus kPixelLimit before narrowing, so that a
// far-off edge stays on its own side instead of wrapping round.
int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)); }

// Where drawing can land: the clip, within the port when the port has pixels
// (a picture being recorded has none, and keeps what its clip holds).
PixelBox Drawable() {
    const Rect c = platform::GetClip().Bounds();
    PixelBox b{c.left, c.top, c.right, c.bottom};
    const Rect p = platform::PortBounds();
    // When clip and port do not meet, the intersection comes out with left past right or top past
    // bottom; DrawPictureImage tests for this before it draws.
    if (p.right > p.left && p.bottom > p.top)
        b = PixelBox{std::max<int64_t>(b.left, p.left), std::max<int64_t>(b.top, p.top),
                     std::min<int64_t>(b.right, p.right), std::min<int64_t>(b.bottom, p.bottom)};
    return b;
}

}  // namespace

RGBColor ElementColour(int16_t colour) {
    if (colour < 1 || colour > 100) return RGBColor{0, 0, 0};
    return ArrColori[colour - 1].colore;
}

// With orientcorrente 0 the height runs along x and the width along y; otherwise they are the
// other way round. The corner with the larger y supplies the top, since pixel rows grow downwards
// while y grows upwards.
PixelBox PictureBox(const ElemGrafT& e) {
    const ElemPictT& p = e.pict;
    const double x2 = p.x + (orientcorrente == 0 ? p.altezza : p.larghezza);
    const double y2 = p.y + (orientcorrente == 0 ? p.larghezza : p.altezza);
    int64_t h1 = 0, v1 = 0, h2 = 0, v2 = 0;
    realtovid64(p.x, p.y, 0, h1, v1);
    realtovid64(x2, y2, 0, h2, v2);
    return PixelBox{h1, v2, h2, v1};
}

void DrawPictureImage(const platform::Bitmap& picture, const PixelBox& d) {
    const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = picture.Width(), sh = picture.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    const PixelBox port = Drawable();
    // The visible destination, then the source pixels under it (the same
    // nearest-pixel rule as a whole draw).
    const int64_t l = std::max<int64_t>(d.left, port.left), r = std::min<int64_t>(d.right, port.right);
    const int64_t t = std::max<int64_t>(d.top, port.top), b = std::min<int64_t>(d.bottom, port.bottom);
    if (l >= r || t >= b) return;
    // Within the limit all four edges fit in 16 bits, so DrawBitmap can scale the whole picture
    // itself.
    if (d.left >= -kPixelLimit && d.right <= kPixelLimit && d.top >= -kPixelLimit &&
        d.bottom <= kPixelLimit) {
        platform::DrawBitmap(picture, Rect{0, 0, int16_t(sh), int16_t(sw)},
                             Rect{int16_t(d.top), int16_t(d.left), int16_t(d.bottom), int16_t(d.right)},
                             platform::kSrcCopy);
        return;
    }
    // Beyond the clamp: the visible part scaled here by the same nearest-pixel
    // rule, then drawn one to one.
    platform::Bitmap part(int(r - l), int(b - t));
    // The offset is measured from the full destination, not from the visible part, so the image
    // does not shift as it scrolls. With 100 source columns over 400 pixels, offset 399 gives 399
    // * 100 / 400 = 99, the last column; the division rounds down, so the index stays below the
    // source size.
    for (int64_t y = t; y < b; ++y) {
        const uint32_t* in = picture.Row(int((y - d.top) * sh / dh));
        uint32_t* out = part.Row(int(y - t));
        for (int64_t x = l; x < r; ++x) out[x - l] = in[(x - d.left) * sw / dw];
    }
    platform::DrawBitmap(part, Rect{0, 0, int16_t(b - t), int16_t(r - l)},
                         Rect{int16_t(t), int16_t(l), int16_t(b), int16_t(r)}, platform::kSrcCopy);
}

void DrawPlaceholder(const PixelBox& d) {
    const RGBColor fore = platform::GetForeColor();
    const platform::PenState pen = platform::GetPenState();
    platform::PenNormal();
    platform::RGBForeColor(RGBColor{0x8000, 0x8000, 0x8000});
    const Rect r{Clamp16(d.top), Clamp16(d.left), Clamp16(d.bottom), Clamp16(d.right)};
    platform::FrameRect(r);
    // Right and bottom lie just outside a rectangle, so the diagonals end one pixel before them: a
    // box from 0 to 10 has its last pixel at 9.
    platform::MoveTo(r.left, r.top);
    platform::LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
    platform::MoveTo(r.left, int16_t(r.bottom - 1));
    platform::LineTo(int16_t(r.right - 1), r.top);
    platform::SetPenState(pen);
    platform::RGBForeColor(fore);
}

// Reads the element as a text without testing its kind, so the caller must have done that, as
// DispGrafElem does.
void FaiT(int16_t n) {
    if (n < 1 || n > IndElemGraf) return;
    const ElemGrafT& e = *ArrElemGraf[n - 1];
    if (e.nascosto) return;
    const ElemTestoT& t = e.testo;
    Point p{0, 0};
    realtovid2(xfoglio[0] + t.x * ScalaDisDivCento, yfoglio[0] + t.y * ScalaDisDivCento, 0, p);
    // Rounds to the nearest whole pixel: size 9 at scale 1.5 is 13.5 and becomes 14. A text that
    // rounds to less than 1 is not drawn, and the negated test also turns away a NaN.
    const double size = std::floor(t.size * ScalaTesto + 0.5);
    if (!(size >= 1)) return;
    const platform::TextState saved = platform::GetTextState();
    const RGBColor fore = platform::GetForeColor();
    platform::MoveTo(p.h, p.v);
    platform::RGBForeColor(ElementColour(t.colore));
    platform::TextFace(t.stile);
    platform::TextFont(t.font);
    platform::TextMode(platform::kSrcOr);
    platform::TextSize(int16_t(std::min<double>(size, kMaxTextPixels)));
    // The length is limited in a local copy, so drawing leaves the stored element as it was.
    unsigned char text[41];
    std::copy(std::begin(t.testo), std::end(t.testo), text);
    text[0] = std::min<unsigned char>(text[0], 40);
    platform::DrawString(text);
    platform::SetTextState(saved);
    platform::RGBForeColor(fore);
}

void DisPict(int32_t n) {
    if (n < 1 || n > IndElemGraf) return;
    const ElemGrafT& e = *ArrElemGraf[n - 1];
    const PixelBox d = PictureBox(e);
    const PixelBox port = Drawable();
    // A picture wholly outside the drawable area is dropped before its image is asked for.
    if (d.right <= port.left || d.left >= port.right || d.bottom <= port.top || d.top >= port.bottom)
        return;
    if (const platform::Bitmap* image = PictureImage(e.pict.pict)) {
        DrawPictureImage(*image, d);
        return;
    }
    DrawPlaceholder(d);
}

namespace {

const platform::Pattern& kSelezionePat = platform::kGrayPat;

// Paints r in the selection pattern and colour in exclusive-or, framed when
// asked; the pen and colour are put back.
void XorSelection(const Rect& r, const RGBColor& colour, bool frame) {
    const RGBColor fore = platform::GetForeColor();
    const platform::PenState pen = platform::GetPenState();
    platform::PenNormal();
    platform::RGBForeColor(colour);
    platform::PenPat(kSelezionePat);
    platform::PenMode(platform::kPatXor);
    platform::PaintRect(r);
    // The pen mode is still exclusive-or here, so the frame inverts as well, and a second
    // identical call removes both fill and frame.
    if (frame) {
        platform::PenPat(platform::kBlackPat);
        platform::FrameRect(r);
    }
    platform::SetPenState(pen);
    platform::RGBForeColor(fore);
}

}  // namespace

void MarkGraphicElement(int32_t index) {
    if (index < 1 || index > IndElemGraf) return;
    const ElemGrafT& e = *ArrElemGraf[index - 1];
    if (e.tipo == kElemPict) {
        DisPictSel(index);
        return;
    }
    if (e.tipo != kElemTesto) return;
    const ElemTestoT& t = e.testo;
    Point p{0, 0};
    realtovid2(xfoglio[0] + t.x * ScalaDisDivCento, yfoglio[0] + t.y * ScalaDisDivCento, 0, p);
    const auto px = [](double v) { return int64_t(std::trunc(0.5 + v)); };
    // The text's origin is on its baseline, hence the uneven split. For a scaled height of 20 the
    // box starts trunc(14.5) = 14 pixels above it and ends trunc(6.5) = 6 below.
    XorSelection(Rect{Clamp16(p.v - px(t.altezza * ScalaTesto * 0.7)), p.h,
                      Clamp16(p.v + px(t.altezza * ScalaTesto * 0.3)),
                      Clamp16(p.h + px(t.larghezza * ScalaTesto))},
                 ElementColour(t.colore), true);
}

void DisPictSel(int32_t index) {
    if (index < 1 || index > IndElemGraf || ArrElemGraf[index - 1]->tipo != kElemPict) return;
    const PixelBox d = PictureBox(*ArrElemGraf[index - 1]);
    XorSelection(Rect{Clamp16(d.top), Clamp16(d.left), Clamp16(d.bottom), Clamp16(d.right)},
                 RGBColor{0, 0, 0}, false);
}

// Elements are drawn in list order, so a later one lands on top of an earlier one where they
// overlap.
void DispGrafElem() {
    for (int32_t i = 1; i <= IndElemGraf; ++i) {
        const uint8_t kind = ArrElemGraf[i - 1]->tipo;
        if (kind == kElemTesto)
            FaiT(int16_t(i));
        else if (kind == kElemPict)
            DisPict(i);
    }
}
