// The plain way of drawing a page with a painter, for tests to compare the
// printer port against: every operation goes straight to the painter with
// its own pen or brush (a new texture per patterned fill), in the order drawn.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPageLayout>
#include <QPrinter>
#include <algorithm>
#include <memory>
#include <string>

#include "platform/printing.h"
#include "platform/qt/qt_printing.h"
#include "platform/qt/qt_text.h"
#include "platform/text_encoding.h"

namespace plain_print {

using namespace platform;

// Each drawing call runs Prepare first, which sets the painter's transform and clip from the
// port's state and tells whether there is anything to draw. Filled shapes then go on to Fill,
// while lines, frames, text and bitmaps use the painter themselves. The painter must already be
// scaled when the port is made, because its transform at that moment serves as the base for the
// port's whole life.
class PlainPainterPort : public Port {
public:
    PlainPainterPort(QPainter& painter, int width, int height)
        : Port(Rect{0, 0, int16_t(height), int16_t(width)}), painter_(painter), base_(painter.transform()) {}

protected:
    // Channels are 16 bits wide and keep their high byte, so 0x8000 becomes 128.
    static QColor ColorOf(const RGBColor& c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); }
    static bool Solid(const Pattern& p) {
        return std::all_of(std::begin(p.pat), std::end(p.pat), [](uint8_t b) { return b == 0xFF; });
    }
    static bool Empty(const Pattern& p) {
        return std::all_of(std::begin(p.pat), std::end(p.pat), [](uint8_t b) { return b == 0; });
    }
    static QBrush PatternBrush(const Pattern& p, const QColor& color) {
        if (Solid(p)) return QBrush(color);
        QImage tile(8, 8, QImage::Format_ARGB32);
        // Bit 7 of a row is its leftmost pixel: 0x88 colours x = 0 and x = 4. Clear bits stay
        // transparent, so a caller that wants a ground under the pattern has to paint it first, as
        // Fill does.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, (p.pat[y] >> (7 - x)) & 1 ? color.rgba() : 0u);
        return QBrush(tile);
    }
    // Reads pts[0] without asking, so n must be at least 1. Sums are made in int and clamped after
    // padding: an edge at 32760 with a pad of 10 gives 32767 instead of wrapping to a negative
    // coordinate.
    static Rect BoundsOf(const Point* pts, int n, int pad) {
        int top = pts[0].v, left = pts[0].h, bottom = top, right = left;
        for (int i = 1; i < n; ++i) {
            top = std::min<int>(top, pts[i].v), bottom = std::max<int>(bottom, pts[i].v);
            left = std::min<int>(left, pts[i].h), right = std::max<int>(right, pts[i].h);
        }
        auto c = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
        return Rect{c(top - pad), c(left - pad), c(bottom + pad), c(right + pad)};
    }

    bool Prepare(const Rect& bounds) {
        if ((pen_.pnMode & 3) == kSrcXor) return false;
        // Starting from base_ again keeps the translations of successive operations from adding
        // up. The clip comes after this, since Qt reads clip coordinates in the current transform.
        // With an origin of h = -7, a point at h = 0 lands 7 units to the right.
        painter_.setTransform(base_);
        painter_.translate(-origin_.h, -origin_.v);
        const Rect wide = Region::WideOpen().Bounds();
        const Rect b = clip_.Bounds();
        Rect visible = PortRect();
        // An empty clip has to reach the painter as an empty rectangle; switching clipping off, as
        // for the wide-open region, would let everything through.
        if (clip_.Empty()) {
            visible = Rect{0, 0, 0, 0};
            painter_.setClipRect(QRect(0, 0, 0, 0));
        } else if (!(b.top == wide.top && b.left == wide.left && b.bottom == wide.bottom &&
                     b.right == wide.right)) {
            QRegion region;
            for (const Rect& r : clip_.Rects())
                region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            painter_.setClipRegion(region);
            visible = Rect{std::max(visible.top, b.top), std::max(visible.left, b.left),
                           std::min(visible.bottom, b.bottom), std::min(visible.right, b.right)};
        } else {
            painter_.setClipping(false);
        }
        painter_.setBrushOrigin(0, 0);
        // Edges that merely touch count as visible, so this quick test errs towards drawing and
        // leaves the exact cut to the painter's clip where one is set.
        return bounds.right >= visible.left && bounds.left <= visible.right &&
               bounds.bottom >= visible.top && bounds.top <= visible.bottom;
    }
    // Expects Prepare to have returned true. Erasing and bic cover the whole path with the
    // background colour, whatever the pattern. Otherwise the pattern's set bits go on in the
    // foreground colour, and copy mode first lays the background under a pattern with gaps. An
    // all-zero pattern thus gives a plain background area in copy mode and nothing in or mode.
    void Fill(int verb, const QPainterPath& path) {
        if (verb == kErase || (pen_.pnMode & 3) == kSrcBic) {
            painter_.fillPath(path, ColorOf(back_));
            return;
        }
        if ((pen_.pnMode & 3) == kSrcCopy && !Solid(pen_.pnPat)) painter_.fillPath(path, ColorOf(back_));
        if (!Empty(pen_.pnPat)) painter_.fillPath(path, PatternBrush(pen_.pnPat, ColorOf(fore_)));
    }
    void DoLine(Point from, Point to) override {
        const Point ends[2] = {from, to};
        if (pen_.pnSize.h <= 0 || pen_.pnSize.v <= 0 ||
            !Prepare(BoundsOf(ends, 2, std::max(pen_.pnSize.h, pen_.pnSize.v) + 1)))
            return;
        // The pen hangs below and to the right of its point, hence the shift by half its size. A 1
        // by 1 pen from (0,0) to (10,0) runs from x = 0.5 to 10.5, and the square caps stretch
        // that to 0 and 11.
        const double dx = pen_.pnSize.h / 2.0, dy = pen_.pnSize.v / 2.0;
        // The floor keeps the width above zero, which Qt would take as a cosmetic pen one pixel
        // wide at any scale.
        const double width = std::max(0.05, std::max(pen_.pnSize.h, pen_.pnSize.v) * widthScale_);
        const bool bic = (pen_.pnMode & 3) == kSrcBic;
        if (Empty(pen_.pnPat) && !bic) return;
        painter_.setPen(QPen(bic ? QBrush(ColorOf(back_)) : PatternBrush(pen_.pnPat, ColorOf(fore_)),
                             width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter_.drawLine(QPointF(from.h + dx, from.v + dy), QPointF(to.h + dx, to.v + dy));
    }
    void Shape(int verb, const Rect& r, bool oval) {
        if (verb == kInvert || r.right <= r.left || r.bottom <= r.top || !Prepare(r)) return;
        const QRectF box(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (verb == kFrame) {
            // Moving in by half the pen keeps the stroke inside the rectangle: sides at 40 and 200
            // with a pen of 3 put the centre lines at 41.5 and 198.5, so the ink ends at 40 and
            // 200 while widthScale_ is 1.
            const double dx = pen_.pnSize.h / 2.0, dy = pen_.pnSize.v / 2.0;
            painter_.setPen(QPen(PatternBrush(pen_.pnPat, ColorOf(fore_)),
                                 std::max(0.05, std::max(pen_.pnSize.h, pen_.pnSize.v) * widthScale_),
                                 Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter_.setBrush(Qt::NoBrush);
            if (oval)
                painter_.drawEllipse(box.adjusted(dx, dy, -dx, -dy));
            else
                painter_.drawRect(box.adjusted(dx, dy, -dx, -dy));
            return;
        }
        QPainterPath path;
        if (oval)
            path.addEllipse(box);
        else
            path.addRect(box);
        Fill(verb, path);
    }
    void DoRect(int verb, const Rect& r) override { Shape(verb, r, false); }
    void DoOval(int verb, const Rect& r) override { Shape(verb, r, true); }
    void DoPoly(int verb, const Point* pts, int n) override {
        if (n < 2 || verb == kInvert) return;
        if (verb == kFrame) {
            // The outline is not closed here: three points give two sides unless the caller
            // repeats the first point at the end.
            for (int i = 1; i < n; ++i) DoLine(pts[i - 1], pts[i]);
            return;
        }
        if (!Prepare(BoundsOf(pts, n, 1))) return;
        QPainterPath path;
        // Areas that a self-crossing outline encloses twice stay unpainted.
        path.setFillRule(Qt::OddEvenFill);
        path.moveTo(pts[0].h, pts[0].v);
        for (int i = 1; i < n; ++i) path.lineTo(pts[i].h, pts[i].v);
        path.closeSubpath();
        Fill(verb, path);
    }
    int DoText(Point at, const uint8_t* chars, int n) override {
        if (n <= 0 || text_.size <= 0 || (text_.mode & 3) == kSrcXor) return -1;
        // An estimate, not a measurement: two sizes above the baseline, one below, one to the left
        // and n + 1 to the right. Fourteen characters of size 12 at h = 10 span -2 to 190.
        const Rect box{int16_t(std::max(-32768, at.v - 2 * text_.size)),
                       int16_t(std::max(-32768, at.h - text_.size)), int16_t(std::min(32767, at.v + text_.size)),
                       int16_t(std::min(32767, at.h + n * text_.size + text_.size))};
        if (!Prepare(box)) return -1;
        painter_.setFont(qt::FontOf(text_.font, text_.size, text_.face));
        painter_.setPen(ColorOf((text_.mode & 3) == kSrcBic ? back_ : fore_));
        const std::string utf8 = MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(chars), n));
        painter_.drawText(QPointF(at.h, at.v), QString::fromStdString(utf8));
        return -1;
    }
    void DoComment(int16_t kind, const uint8_t* data, int size) override {
        if (kind != 182 || size < 4 || !data) return;
        // Two signed 16-bit numbers, high byte first: 00 01 00 04 gives 0.25, so a pen of 2 then
        // draws 0.5 wide. The ratio replaces the earlier one and holds until the next; a zero or
        // negative part leaves it unchanged.
        const int num = int16_t(data[0] << 8 | data[1]), den = int16_t(data[2] << 8 | data[3]);
        if (num > 0 && den > 0) widthScale_ = double(num) / den;
    }
    void DoBitmap(const Bitmap& src, const Rect& s, const Rect& d, int16_t mode) override {
        if (src.Width() <= 0 || src.Height() <= 0 || d.right <= d.left || d.bottom <= d.top) return;
        // This image only views the bitmap's memory. The copy below owns its pixels, so clearing
        // the white ones does not write into the caller's bitmap.
        const QImage whole(reinterpret_cast<const uchar*>(src.Data()), src.Width(), src.Height(),
                           src.Width() * 4, QImage::Format_RGB32);
        QImage part = whole.copy(QRect(s.left, s.top, s.right - s.left, s.bottom - s.top));
        if (mode == kSrcOr || mode == kTransparent) {
            // RGB32 ignores alpha, so without this conversion the zeroed pixels would come out
            // black instead of clear.
            part = part.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < part.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
                for (int x = 0; x < part.width(); ++x)
                    if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
            }
        }
        if (!Prepare(d)) return;
        painter_.drawImage(QRectF(d.left, d.top, d.right - d.left, d.bottom - d.top), part);
    }
    Region DoScroll(const Rect&, int, int) override { return {}; }

private:
    // Borrowed from the job, and must outlive the port.
    QPainter& painter_;
    QTransform base_;
    double widthScale_ = 1.0;
};

// Prints to a PDF file through the plain port; the dialogs are Qt's.
class PlainPrinting : public qt::QtPrinting {
public:
    std::unique_ptr<PrintJob> BeginDocument(const std::string&, const PageFormat& format,
                                            const PrintSettings& settings, int16_t& err) override {
        auto job = std::make_unique<Job>(format, settings.pdfFile);
        // A job whose painter could not begin is destroyed on return, and the caller gets null
        // together with kPrintFailed.
        err = job->Started() ? kPrintOk : kPrintFailed;
        return err == kPrintOk ? std::move(job) : nullptr;
    }

private:
    class Job : public PrintJob {
    public:
        Job(const PageFormat& f, const std::string& pdf) : format_(f) {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(QString::fromStdString(pdf));
            // Qt wants margin widths where the format gives edges: a right edge of 576 on paper
            // 612 wide becomes a margin of 36.
            printer_.setPageLayout(QPageLayout(
                QPageSize(QSizeF(f.paperWidth, f.paperHeight), QPageSize::Point), QPageLayout::Portrait,
                QMarginsF(f.left, f.top, f.paperWidth - f.right, f.paperHeight - f.bottom), QPageLayout::Point));
            started_ = painter_.begin(&printer_);
            painter_.setRenderHint(QPainter::LosslessImageRendering);
        }
        bool Started() const { return started_; }
        Port* BeginPage() override {
            // Beginning the painter already opened the first page, so only later pages ask for a
            // new one.
            if (pages_++ > 0) printer_.newPage();
            // Without the reset the second page would be scaled twice. The scaling makes one unit
            // a point (at 1200 dpi, 16.67 dots) and has to come before the port is made, which
            // stores it as its base.
            painter_.resetTransform();
            painter_.scale(printer_.resolution() / 72.0, printer_.resolution() / 72.0);
            port_ = std::make_unique<PlainPainterPort>(painter_, int(format_.right - format_.left),
                                                       int(format_.bottom - format_.top));
            return port_.get();
        }
        void EndPage() override { port_.reset(); }
        int16_t EndDocument() override {
            port_.reset();
            return painter_.end() ? kPrintOk : kPrintFailed;
        }
        void Abort() override {
            port_.reset();
            printer_.abort();
            painter_.end();
        }

    private:
        PageFormat format_;
        // The order of these members matters: they are destroyed last to first, so the port goes
        // before the painter it draws with, and the painter before the printer it paints on.
        QPrinter printer_{QPrinter::HighResolution};
        QPainter painter_;
        bool started_ = false;
        int pages_ = 0;
        std::unique_ptr<PlainPainterPort> port_;
    };
};

}  // namespace plain_print
