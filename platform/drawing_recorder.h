// Records the operations of a port into a picture, with the state of each.
#pragma once

#include <algorithm>
#include <climits>

#include "platform/drawing.h"

namespace platform {

// Turns drawing calls made on a port into picture items, shifting coordinates to the origin the
// port had when recording began. The public recording methods first call Add, which stores the
// clip and pen state if they changed and appends an item. They then fill that item, placing
// points, bytes or bitmaps in the picture's side lists and keeping an index and a count. Recorders
// chain through previous_, so one recording can interrupt another. The picture and the previous
// recorder are held by plain pointer and never deleted here, so both must outlive this object.
class PictureRecorder {
public:
    PictureRecorder(Picture* picture, Point origin, PictureRecorder* previous, bool portOwn = false)
        : picture_(picture), origin0_(origin), previous_(previous), portOwn_(portOwn) {}

    PictureRecorder* Previous() const { return previous_; }
    bool IsPortOwn() const { return portOwn_; }
    // Whether this recorder or one it interrupted records into picture.
    bool Records(const Picture* picture) const {
        // Walks from the innermost recording outward; a null previous_ ends the chain.
        for (const PictureRecorder* r = this; r; r = r->previous_)
            if (r->picture_ == picture) return true;
        return false;
    }

    void Line(const Port& p, Point a, Point b) {
        // The reference points into items_, so no second item may be added before this one is
        // filled.
        Picture::Item& item = Add(p, Picture::Op::Line);
        const Point from = Map(p, a), to = Map(p, b);
        // The rectangle holds the two end points in drawing order, not sorted: a line from (v 9, h
        // 9) to (v 2, h 2) keeps top 9 and bottom 2.
        item.r = Rect{from.v, from.h, to.v, to.h};
    }
    void Shape(const Port& p, Picture::Op op, int verb, const Rect& r) {
        Picture::Item& item = Add(p, op);
        item.verb = uint8_t(verb);
        item.r = Map(p, r);
    }
    void Poly(const Port& p, int verb, const Point* pts, int n) {
        Picture::Item& item = Add(p, Picture::Op::Poly);
        item.verb = uint8_t(verb);
        // The index is taken before the points are appended, so first names the item's own first
        // point.
        item.first = uint32_t(picture_->points_.size());
        item.count = uint32_t(n);
        for (int i = 0; i < n; ++i) picture_->points_.push_back(Map(p, pts[i]));
    }
    void Text(const Port& p, Point at, const uint8_t* chars, int n) {
        Picture::Item& item = Add(p, Picture::Op::Text);
        const Point pen = Map(p, at);
        // Text has only a pen position, stored as a rectangle of no size.
        item.r = Rect{pen.v, pen.h, pen.v, pen.h};
        AddBytes(item, chars, n);
    }
    void Comment(const Port& p, int16_t kind, const uint8_t* data, int size) {
        Picture::Item& item = Add(p, Picture::Op::Comment);
        item.kind = kind;
        AddBytes(item, data, size);
    }
    // shared, when not null, is src already held by a picture.
    void Bits(const Port& p, const Bitmap& src, std::shared_ptr<const Bitmap> shared, const Rect& s,
              const Rect& d, int16_t mode) {
        Picture::Item& item = Add(p, Picture::Op::Bitmap);
        item.kind = mode;
        item.r = Map(p, d);
        item.first = uint32_t(picture_->bitmaps_.size());
        item.count = 1;
        // Without a shared bitmap src is copied into a new one owned by the picture. The source
        // rectangle s is stored unmapped, since it refers to the bitmap and not to the port.
        picture_->bitmaps_.push_back(
            Picture::Bits{shared ? std::move(shared) : std::make_shared<const Bitmap>(src), s});
    }

private:
    static int16_t Clamp16(int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); }

    // Local coordinates of now to those of the port when the picture opened.
    Point Map(const Port& p, Point q) const {
        // With an opening origin of v 0 and a present one of v 10, local v 15 is recorded as 5.
        // The sum is made in int and clamped, so a far point sticks to the edge of the 16-bit
        // range instead of wrapping round.
        return Point{Clamp16(q.v - p.origin_.v + origin0_.v),
                     Clamp16(q.h - p.origin_.h + origin0_.h)};
    }
    Rect Map(const Port& p, const Rect& r) const {
        Point a = Map(p, Point{r.top, r.left}), b = Map(p, Point{r.bottom, r.right});
        return Rect{a.v, a.h, b.v, b.h};
    }

    void AddBytes(Picture::Item& item, const uint8_t* data, int n) {
        item.first = uint32_t(picture_->bytes_.size());
        item.count = uint32_t(n);
        if (n > 0) picture_->bytes_.insert(picture_->bytes_.end(), data, data + n);
    }

    Picture::Item& Add(const Port& p, Picture::Op op) {
        // The clip is converted again only when the port's serial differs from the last one seen;
        // otherwise clip_ still names the right entry.
        if (p.stateSerial_ != clipSerial_) {
            clipSerial_ = p.stateSerial_;
            const Region wide = Region::WideOpen();
            // An unclipped port is recognised before any shift, because an offset would trim it:
            // moved by 10, a left edge of -32768 becomes -32758 while the right edge stays clamped
            // at 32767. Index -1 stands for no clip.
            if (p.clip_.Rects().size() == 1 && p.clip_.Rects()[0].top == wide.Rects()[0].top &&
                p.clip_.Rects()[0].left == wide.Rects()[0].left &&
                p.clip_.Rects()[0].bottom == wide.Rects()[0].bottom &&
                p.clip_.Rects()[0].right == wide.Rects()[0].right) {
                clip_ = -1;
            } else {
                Region c = p.clip_;
                // The same shift that Map gives to points, so clip and shapes stay aligned.
                c.Offset(origin0_.h - p.origin_.h, origin0_.v - p.origin_.v);
                clip_ = int32_t(picture_->clips_.size());
                picture_->clips_.push_back(std::move(c));
            }
        }
        Picture::State s{p.pen_.pnSize, p.pen_.pnMode, p.pen_.pnPat, p.fore_,
                         p.back_,       p.text_,       clip_};
        // Runs of items drawn with equal settings share one state. Only the last state is
        // compared, so returning to an earlier setting stores it again.
        if (picture_->states_.empty() || !Same(picture_->states_.back(), s))
            picture_->states_.push_back(s);
        Picture::Item item{};
        item.op = op;
        item.state = uint32_t(picture_->states_.size() - 1);
        picture_->items_.push_back(item);
        return picture_->items_.back();
    }

    static bool Same(const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
    static bool Same(const Picture::State& a, const Picture::State& b) {
        return a.pnSize.h == b.pnSize.h && a.pnSize.v == b.pnSize.v && a.pnMode == b.pnMode &&
               a.pnPat == b.pnPat && Same(a.fore, b.fore) && Same(a.back, b.back) &&
               a.text == b.text && a.clip == b.clip;
    }

    Picture* picture_;
    Point origin0_;
    PictureRecorder* previous_;
    bool portOwn_;
    uint32_t clipSerial_ = 0;
    int32_t clip_ = -1;
};

}  // namespace platform
