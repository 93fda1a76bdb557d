// The current port, its drawing state, and the calls that dispatch to the
// port or to the picture being recorded.
#include "platform/drawing.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/drawing_glyphs.h"
#include "platform/drawing_recorder.h"

namespace platform {

const Pattern kBlackPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kWhitePat{{0, 0, 0, 0, 0, 0, 0, 0}};
const Pattern kGrayPat{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern kLtGrayPat{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
const Pattern kDkGrayPat{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};

Pattern SysPattern(int16_t item) {
    switch (item) {
        case 1: return Pattern{{0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE}};  // near solid
        case 2: return Pattern{{0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55}};  // dense stripes
        case 3: return Pattern{{0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}};  // wide diagonals
        case 4: return Pattern{{0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}};  // square grid
        case 20: return Pattern{{0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}};  // sparse dots
        case 21:
            return Pattern{{0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}};  // selection stripes
        case 22: return Pattern{{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}};  // light dots
        case 23:
            return Pattern{{0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}};  // thin diagonals
        case 26:
            return Pattern{{0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}};  // dotted grid lines
        default: return kGrayPat;
    }
}

RGBColor StdColorRGB(int32_t color) {
    switch (color) {
        case kWhiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
        case kRedColor: return {0xDDDD, 0x0000, 0x0000};
        case kGreenColor: return {0x0000, 0x9999, 0x0000};
        case kBlueColor: return {0x0000, 0x0000, 0xDDDD};
        case kCyanColor: return {0x0000, 0xBBBB, 0xDDDD};
        case kMagentaColor: return {0xDDDD, 0x0000, 0xBBBB};
        case kYellowColor: return {0xEEEE, 0xCCCC, 0x0000};
        // kBlackColor has no case of its own, so it gets its black here, as an unlisted number
        // does.
        default: return {0, 0, 0};
    }
}

namespace {

PenState NormalPen(Point loc) { return PenState{loc, Point{1, 1}, kPatCopy, kBlackPat}; }

// Built on first use and kept to program end. State set while no port is current collects here and
// is still there the next time no port is current.
NullPort& DefaultPort() {
    static NullPort port;
    return port;
}

// Not owned. Null stands for DefaultPort, a swap made in GetPort, so code here should go through
// GetPort rather than read this.
Port* gPort = nullptr;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the shape to the other side of the plane.
int16_t Clamp16(int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); }

}  // namespace

// Only the size of bounds is kept; the origin starts at (0, 0) whatever its top-left is. Bounds
// turned inside out give a size of 0.
Port::Port(Rect bounds)
    : pen_(NormalPen(Point{0, 0})),
      width_(int16_t(std::max(0, bounds.right - bounds.left))),
      height_(int16_t(std::max(0, bounds.bottom - bounds.top))) {}

// A dying current port resets gPort, so GetPort falls back to DefaultPort instead of returning a
// dangling pointer. Recorders left open are deleted from the newest back, stopping at one the port
// owns itself, since a unique_ptr frees that.
Port::~Port() {
    if (gPort == this) gPort = nullptr;
    while (recorder_ && !recorder_->IsPortOwn()) {
        PictureRecorder* previous = recorder_->Previous();
        delete recorder_;
        recorder_ = previous;
    }
}

Rect Port::PortRect() const {
    // With the origin at h = 100 and a width of 500 this runs from left 100 to right 600; far
    // edges past the 16-bit range stick at its limit.
    return Rect{origin_.v, origin_.h, Clamp16(origin_.v + height_), Clamp16(origin_.h + width_)};
}

// Reaches the port's state and hooks, recording instead while a picture is open.
struct PortAccess {
    static Port& P() { return *GetPort(); }
    static void Line(Port& p, Point a, Point b) {
        if (p.recorder_)
            p.recorder_->Line(p, a, b);
        else
            p.DoLine(a, b);
    }
    // Every op but Rect ends up in DoOval on the drawing path, so callers may pass only Rect or
    // Oval.
    static void Shape(Port& p, Picture::Op op, int verb, const Rect& r) {
        if (p.recorder_)
            p.recorder_->Shape(p, op, verb, r);
        else if (op == Picture::Op::Rect)
            p.DoRect(verb, r);
        else
            p.DoOval(verb, r);
    }
    static void Poly(Port& p, int verb, const Point* pts, int n) {
        if (p.recorder_)
            p.recorder_->Poly(p, verb, pts, n);
        else
            p.DoPoly(verb, pts, n);
    }
    // The text's width when the port had it at hand, else -1.
    static int Text(Port& p, Point at, const uint8_t* chars, int n) {
        // Recording yields -1, which makes DrawString measure the text itself to move the pen.
        if (!p.recorder_) return p.DoText(at, chars, n);
        p.recorder_->Text(p, at, chars, n);
        return -1;
    }
    static void Comment(Port& p, int16_t kind, const uint8_t* data, int size) {
        if (p.recorder_)
            p.recorder_->Comment(p, kind, data, size);
        else
            p.DoComment(kind, data, size);
    }
    // shared is the owning pointer when the bitmap comes out of a picture, null when it is a
    // caller's own. Only the recorder gets it; direct drawing needs just src.
    static void Bits(Port& p, const Bitmap& src, std::shared_ptr<const Bitmap> shared,
                     const Rect& s, const Rect& d, int16_t mode) {
        if (p.recorder_)
            p.recorder_->Bits(p, src, std::move(shared), s, d, mode);
        else
            p.DoBitmap(src, s, d, mode);
    }
    static Region Scroll(Port& p, const Rect& r, int dh, int dv) {
        if (p.recorder_) return {};
        return p.DoScroll(r, dh, dv);
    }
    static Point Origin(Port& p) { return p.origin_; }
    static Region Clip(Port& p) { return p.clip_; }
    // The pen, colours and text come back as references, so the setters below write straight into
    // the port. Clip and origin have setters of their own because changing them must also raise
    // stateSerial_.
    static PenState& Pen(Port& p) { return p.pen_; }
    static RGBColor& Fore(Port& p) { return p.fore_; }
    static RGBColor& Back(Port& p) { return p.back_; }
    static TextState& Txt(Port& p) { return p.text_; }
    static void SetOrigin(Port& p, int16_t h, int16_t v) {
        // Point holds v first, while the arguments come h first.
        p.origin_ = Point{v, h};
        ++p.stateSerial_;
    }
    static void SetClip(Port& p, Region clip) {
        p.clip_ = std::move(clip);
        ++p.stateSerial_;
    }

    // Pictures.
    static Picture* Open(Port& p, const Rect& frame) {
        auto* picture = new Picture(frame);
        // The new recorder keeps the one open before it, so pictures nest: drawing goes to the
        // innermost until Close brings the previous one back.
        p.recorder_ = new PictureRecorder(picture, p.origin_, p.recorder_);
        return picture;
    }
    static void Close(Port& p) {
        PictureRecorder* r = p.recorder_;
        // An unmatched close does nothing, and a port's own recorder cannot be popped this way.
        if (!r || r->IsPortOwn()) return;
        p.recorder_ = r->Previous();
        delete r;
    }
    static void Replay(Port& p, const Picture& pic, const Rect& dst);
};

namespace {

// floor(a * num / den) for den > 0.
int ScaleFloor(int a, int num, int den) {
    // Widened first, because the product of two coordinate spans can pass 32 bits: 65535 * 65535
    // is over 4 billion.
    int64_t x = int64_t(a) * num;
    int64_t q = x / den;
    // Division truncates toward zero, so negative inexact results need one less: -7 * 1 / 2 gives
    // -3 with remainder -1, corrected to -4. Without it, points left of or above the frame's
    // corner would round the other way from the rest.
    if ((x % den != 0) && (x < 0)) --q;
    return int(q);
}

// A nonzero size stays at least 1 when scaled down.
int16_t ScaleSize(int16_t size, int num, int den) {
    // Zero and negative sizes pass through unchanged, so text that draws nothing at its recorded
    // size still draws nothing when scaled.
    if (size <= 0) return size;
    return Clamp16(std::max(1, ScaleFloor(size, num, den)));
}

}  // namespace

// Plays the items in recorded order through the same dispatchers as live drawing, so replaying
// while another picture is open records the scaled operations into that one. The port's pen,
// colours, text state and clip are overwritten along the way and put back at the end; the origin
// is not touched.
void PortAccess::Replay(Port& p, const Picture& pic, const Rect& dst) {
    const Rect f = pic.Frame();
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // The frame's sides are divisors in the mapping, so an empty frame must leave here; an empty
    // destination has nothing to show.
    if (fw <= 0 || fh <= 0 || dw <= 0 || dh <= 0) return;
    if (p.recorder_ && p.recorder_->Records(&pic)) return;  // would feed on itself
    const PenState pen = p.pen_;
    const RGBColor fore = p.fore_, back = p.back_;
    const TextState text = p.text_;
    const Region clip = p.clip_;

    // Offsets from the frame's corner are scaled, then moved to dst's. With a frame from 0 to 100
    // and dst from 50 to 250, h = 30 becomes 50 + 30 * 200 / 100 = 110.
    auto mapPt = [&](Point q) {
        return Point{Clamp16(dst.top + ScaleFloor(q.v - f.top, dh, fh)),
                     Clamp16(dst.left + ScaleFloor(q.h - f.left, dw, fw))};
    };
    // Maps both corners rather than a corner and a size, so rectangles sharing an edge still share
    // it after rounding. Shrinking 3 pixels to 2 sends edges 0, 1, 2, 3 to 0, 0, 1, 2: the first
    // column vanishes, and no gap or overlap appears.
    auto mapRect = [&](const Rect& r) {
        Point a = mapPt(Point{r.top, r.left}), b = mapPt(Point{r.bottom, r.right});
        return Rect{a.v, a.h, b.v, b.h};
    };

    std::vector<Point> pts;
    // Matches no real state index, so the first item always loads its state.
    uint32_t current = UINT32_MAX;
    for (const Picture::Item& item : pic.Items()) {
        // Items drawn in the same state share an index, so the state is loaded, and the clip
        // mapped, only when the index changes.
        if (item.state != current) {
            current = item.state;
            const Picture::State& st = pic.StateOf(item);
            p.pen_.pnSize = Point{ScaleSize(st.pnSize.v, dh, fh), ScaleSize(st.pnSize.h, dw, fw)};
            p.pen_.pnMode = st.pnMode;
            p.pen_.pnPat = st.pnPat;
            p.fore_ = st.fore;
            p.back_ = st.back;
            p.text_ = st.text;
            // Text has a single size, which follows the vertical scale; a dst stretched only
            // sideways spreads the strings apart but does not widen their letters.
            p.text_.size = ScaleSize(st.text.size, dh, fh);
            if (st.clip < 0) {
                // An item recorded without a clip still obeys the clip the caller had set.
                SetClip(p, clip);
            } else {
                Region mapped;
                // Region::Add demands rectangles that do not overlap. The source ones are disjoint
                // and the mapping never reverses order, so the mapped ones stay disjoint.
                for (const Rect& r : pic.Clips()[size_t(st.clip)].Rects()) mapped.Add(mapRect(r));
                // Intersecting with the caller's saved clip keeps the picture inside it, whatever
                // was recorded.
                SetClip(p, mapped.Intersect(clip));
            }
        }
        switch (item.op) {
            case Picture::Op::Line: Line(p, mapPt(item.From()), mapPt(item.To())); break;
            case Picture::Op::Rect:
            case Picture::Op::Oval: Shape(p, item.op, item.verb, mapRect(item.r)); break;
            case Picture::Op::Poly: {
                const Point* src = pic.PointsOf(item);
                pts.resize(item.count);
                for (uint32_t i = 0; i < item.count; ++i) pts[i] = mapPt(src[i]);
                Poly(p, item.verb, pts.data(), int(item.count));
                break;
            }
            case Picture::Op::Text:
                // The returned width is dropped: each text item carries its own pen position, so
                // replay never advances the pen.
                Text(p, mapPt(item.From()), pic.BytesOf(item), int(item.count));
                break;
            case Picture::Op::Comment:
                Comment(p, item.kind, pic.BytesOf(item), int(item.count));
                break;
            case Picture::Op::Bitmap: {
                const Picture::Bits& bits = pic.bitmaps_[item.first];
                Bits(p, *bits.bitmap, bits.bitmap, bits.src, mapRect(item.r), item.kind);
            } break;
        }
    }
    p.pen_ = pen;
    p.fore_ = fore;
    p.back_ = back;
    p.text_ = text;
    // Goes through SetClip rather than assigning, so that stateSerial_ changes along with the
    // clip.
    SetClip(p, clip);
}

void DrawPicture(const Picture* picture, const Rect& dst) {
    if (picture) PortAccess::Replay(PortAccess::P(), *picture, dst);
}

void SetPort(Port* port) { gPort = port; }
Port* GetPort() { return gPort ? gPort : &DefaultPort(); }

void SetOrigin(int16_t h, int16_t v) { PortAccess::SetOrigin(PortAccess::P(), h, v); }
Point GetOrigin() { return PortAccess::Origin(PortAccess::P()); }
Rect PortBounds() { return PortAccess::P().PortRect(); }

Point GlobalToLocal(Point global) {
    Port& p = PortAccess::P();
    Point o = PortAccess::Origin(p), g = p.GlobalTopLeft();
    // Takes off the port's global corner, then adds the origin. With the corner at h = 300 and the
    // origin at 100, global 350 is local 150; LocalToGlobal turns it back into 350.
    return Point{Clamp16(global.v - g.v + o.v), Clamp16(global.h - g.h + o.h)};
}

Point LocalToGlobal(Point local) {
    Port& p = PortAccess::P();
    Point o = PortAccess::Origin(p), g = p.GlobalTopLeft();
    return Point{Clamp16(local.v - o.v + g.v), Clamp16(local.h - o.h + g.h)};
}

void ClipRect(const Rect& r) { PortAccess::SetClip(PortAccess::P(), Region::FromRect(r)); }
void SetClip(const Region& clip) { PortAccess::SetClip(PortAccess::P(), clip); }
Region GetClip() { return PortAccess::Clip(PortAccess::P()); }

void PenSize(int16_t width, int16_t height) {
    PortAccess::Pen(PortAccess::P()).pnSize = Point{height, width};
}
void PenMode(int16_t mode) { PortAccess::Pen(PortAccess::P()).pnMode = mode; }
void PenPat(const Pattern& pat) { PortAccess::Pen(PortAccess::P()).pnPat = pat; }
void PenNormal() {
    PenState& pen = PortAccess::Pen(PortAccess::P());
    // Resets size, mode and pattern but keeps the pen where it is.
    pen = NormalPen(pen.pnLoc);
}
PenState GetPenState() { return PortAccess::Pen(PortAccess::P()); }
void SetPenState(const PenState& state) { PortAccess::Pen(PortAccess::P()) = state; }
Point GetPen() { return PortAccess::Pen(PortAccess::P()).pnLoc; }

void ForeColor(int32_t stdColor) { PortAccess::Fore(PortAccess::P()) = StdColorRGB(stdColor); }
void RGBForeColor(const RGBColor& color) { PortAccess::Fore(PortAccess::P()) = color; }
RGBColor GetForeColor() { return PortAccess::Fore(PortAccess::P()); }
void BackColor(int32_t stdColor) { PortAccess::Back(PortAccess::P()) = StdColorRGB(stdColor); }
void RGBBackColor(const RGBColor& color) { PortAccess::Back(PortAccess::P()) = color; }
RGBColor GetBackColor() { return PortAccess::Back(PortAccess::P()); }

void MoveTo(int16_t h, int16_t v) { PortAccess::Pen(PortAccess::P()).pnLoc = Point{v, h}; }

// Hands the line over before moving the pen. The pen ends at the new point even when the line was
// recorded or the port draws nothing, so later relative moves come out the same on any port.
void LineTo(int16_t h, int16_t v) {
    Port& p = PortAccess::P();
    Point from = PortAccess::Pen(p).pnLoc, to{v, h};
    PortAccess::Line(p, from, to);
    PortAccess::Pen(p).pnLoc = to;
}

void Line(int16_t dh, int16_t dv) {
    Point at = GetPen();
    LineTo(int16_t(at.h + dh), int16_t(at.v + dv));
}

void FrameRect(const Rect& r) { PortAccess::Shape(PortAccess::P(), Picture::Op::Rect, kFrame, r); }
void PaintRect(const Rect& r) { PortAccess::Shape(PortAccess::P(), Picture::Op::Rect, kPaint, r); }
void EraseRect(const Rect& r) { PortAccess::Shape(PortAccess::P(), Picture::Op::Rect, kErase, r); }
void InvertRect(const Rect& r) {
    PortAccess::Shape(PortAccess::P(), Picture::Op::Rect, kInvert, r);
}
void FrameOval(const Rect& r) { PortAccess::Shape(PortAccess::P(), Picture::Op::Oval, kFrame, r); }
void PaintOval(const Rect& r) { PortAccess::Shape(PortAccess::P(), Picture::Op::Oval, kPaint, r); }

void FramePoly(const Point* pts, int n) {
    // A polyline needs two points to have a side; fewer are dropped before they reach the port or
    // a recorder.
    if (n >= 2) PortAccess::Poly(PortAccess::P(), kFrame, pts, n);
}

void PaintPoly(const Point* pts, int n) {
    // Fewer than three points enclose no area.
    if (n >= 3) PortAccess::Poly(PortAccess::P(), kPaint, pts, n);
}

void TextFont(int16_t font) { PortAccess::Txt(PortAccess::P()).font = font; }
void TextFace(uint8_t face) { PortAccess::Txt(PortAccess::P()).face = face; }
void TextSize(int16_t size) { PortAccess::Txt(PortAccess::P()).size = size; }
void TextMode(int16_t mode) { PortAccess::Txt(PortAccess::P()).mode = mode; }
TextState GetTextState() { return PortAccess::Txt(PortAccess::P()); }
void SetTextState(const TextState& state) { PortAccess::Txt(PortAccess::P()) = state; }

void DrawString(const unsigned char* pstr) {
    Port& p = PortAccess::P();
    // The first byte is the length, so a string holds at most 255 characters and needs no
    // terminator.
    int n = pstr[0];
    const TextState& t = PortAccess::Txt(p);
    // Returns before anything is drawn or recorded, leaving the pen in place.
    if (n == 0 || t.size <= 0) return;
    Point at = PortAccess::Pen(p).pnLoc;
    const int drawn = PortAccess::Text(p, at, pstr + 1, n);
    // Uses the width the port found while drawing, sparing a second walk over the glyphs, and
    // measures only on -1. From h = 10, a drawn width of 45 leaves the pen at 55.
    PortAccess::Pen(p).pnLoc.h = Clamp16(at.h + (drawn >= 0 ? drawn : TextWidth(t, pstr + 1, n)));
}

int16_t StringWidth(const unsigned char* pstr) {
    return Clamp16(TextWidth(PortAccess::Txt(PortAccess::P()), pstr + 1, pstr[0]));
}

void DrawBitmap(const Bitmap& src, const Rect& srcRect, const Rect& dst, int16_t mode) {
    // No owning pointer is passed because src belongs to the caller.
    PortAccess::Bits(PortAccess::P(), src, nullptr, srcRect, dst, mode);
}

Region ScrollRect(const Rect& r, int16_t dh, int16_t dv) {
    return PortAccess::Scroll(PortAccess::P(), r, dh, dv);
}

Picture* OpenPicture(const Rect& frame) { return PortAccess::Open(PortAccess::P(), frame); }
void ClosePicture() { PortAccess::Close(PortAccess::P()); }
void KillPicture(Picture* picture) { delete picture; }

// Null data or a negative size becomes an empty comment: its kind is still passed on, with a size
// of 0.
void PicComment(int16_t kind, int16_t size, const void* data) {
    PortAccess::Comment(PortAccess::P(), kind, static_cast<const uint8_t*>(data),
                        data ? std::max<int16_t>(size, 0) : 0);
}

std::vector<int16_t> Picture::Comments() const {
    std::vector<int16_t> kinds;
    for (const Item& item : items_)
        if (item.op == Op::Comment) kinds.push_back(item.kind);
    return kinds;
}

// The port's own recorder is the bottom of the chain, with no previous one. Pictures opened on
// this port stack above it, and what is drawn while they are open goes to them.
PicturePort::PicturePort(Rect bounds)
    : NullPort(bounds), picture_(std::make_unique<Picture>(bounds)) {
    own_ = std::make_unique<PictureRecorder>(picture_.get(), origin_, nullptr, true);
    recorder_ = own_.get();
}

// Closes pictures still open, down to the port's own recorder.
PicturePort::~PicturePort() {
    while (recorder_ && recorder_ != own_.get()) PortAccess::Close(*this);
    // own_ is destroyed after this body but before ~Port runs. ~Port looks at recorder_, so it
    // must be null by then or it would point at a freed recorder.
    recorder_ = nullptr;
}

const Picture& PicturePort::Recorded() const { return *picture_; }

}  // namespace platform
