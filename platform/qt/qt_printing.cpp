/*
 * Prints through a port that turns drawing calls into QPainter calls on a QPrinter, and runs the
 * page setup and print dialogs. The port remembers the pen, brush, font, origin and clip it last
 * set and touches the painter only when one differs. Strings are gathered into a glyph run, which
 * must be drawn before the pen, font, origin or clip changes. Brushes live in a cache shared by
 * the pages of a job and are compared by address. BeginDocument loads format and settings into one
 * kept printer, then starts a painter job or hands a PDF file to the direct writer.
 */
#include "platform/qt/qt_printing.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/qt/qt_page_rules.h"
#include "platform/qt/qt_pdf.h"
#include "platform/qt/qt_text.h"
#include "platform/text_encoding.h"

namespace platform::qt {

namespace {

// Keeps the high byte of each 16-bit channel: 0x8000 becomes 128.
QColor ColorOf(const RGBColor& c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); }

// The pattern's 1 bits in the colour, its 0 bits clear.
QBrush PatternBrush(const Pattern& p, const QColor& color) {
    if (SolidPattern(p)) return QBrush(color);
    // Bit 7 of a row is its leftmost pixel, so a row of 0x80 sets only x = 0. The alpha format
    // lets the 0 bits stay clear.
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (p.pat[y] >> (7 - x)) & 1 ? color.rgba() : 0u);
    return QBrush(tile);
}

}  // namespace

// Hands out one brush per pattern and colour. Nothing is erased, so a brush's address holds for
// the life of the cache, and PainterPort relies on that to tell brushes apart by pointer.
struct BrushCache::Table {
    // A pattern's eight rows and a colour's 24 bits in one key.
    struct Key {
        uint64_t bits;
        uint32_t rgb;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.bits * 0x9E3779B97F4A7C15ull ^ k.rgb);
        }
    };
    std::unordered_map<Key, QBrush, Hash> brushes;  // nodes keep their address

    const QBrush& Of(const Pattern& p, const RGBColor& c) {
        const QColor color = ColorOf(c);
        // The key takes the colour after its reduction to 8 bits a channel, so colours that differ
        // only in their low bytes share a brush.
        Key key{0, uint32_t(color.rgb() & 0xFFFFFF)};
        std::memcpy(&key.bits, p.pat, sizeof key.bits);
        auto it = brushes.find(key);
        if (it == brushes.end()) it = brushes.emplace(key, PatternBrush(p, color)).first;
        return it->second;
    }
};

BrushCache::BrushCache() : table_(std::make_unique<Table>()) {}
BrushCache::~BrushCache() = default;

// Uses the same table as the patterned brushes, so asking Of for kBlackPat in this colour gives
// the same address.
const QBrush& BrushCache::Solid(const RGBColor& color) { return table_->Of(kBlackPat, color); }

const QBrush& BrushCache::Of(const Pattern& pattern, const RGBColor& color) {
    return table_->Of(pattern, color);
}

// Rect holds 16-bit sides, so sizes are clamped: 40000 becomes 32767. The painter's transform at
// this moment is kept as the base for each later origin, so the caller must have scaled it
// already. Without a cache passed in, the port makes its own, which lasts only as long as the
// port.
PainterPort::PainterPort(QPainter& painter, int width, int height, BrushCache* brushes)
    : Port(Rect{0, 0, int16_t(std::clamp(height, 0, 32767)), int16_t(std::clamp(width, 0, 32767))}),
      painter_(painter),
      own_(brushes ? nullptr : std::make_unique<BrushCache>()),
      brushes_(brushes ? *brushes : *own_),
      base_(painter.transform()) {}

PainterPort::~PainterPort() {
    // Text may still be waiting here, so the port must go while the painter is active and still on
    // its page.
    glyphs_.Flush(painter_);
    // The painter goes on to the next page: leave it no patterned brush to
    // write out again there.
    if (stateKnown_) UseBrush(nullptr);
}

namespace {

bool Patterned(const QBrush* brush) { return brush && brush->style() == Qt::TexturePattern; }

}  // namespace

void PainterPort::DropPatternBrush() {
    // The PDF engine writes the brush out again with every change of pen,
    // clip or transform: a patterned one each time as a new pattern.
    if (stateKnown_ && Patterned(brushSet_)) UseBrush(nullptr);
}

// Waiting glyphs were added under the old pen, so they are drawn before it changes. On a fresh
// port UseBrush resets penSet_ to the empty key, so it has to run before penSet_ takes the new
// one. An empty key means no pen.
void PainterPort::UsePen(const PenKey& key) {
    if (stateKnown_ && key == penSet_) return;
    glyphs_.Flush(painter_);
    if (key.brush) DropPatternBrush();
    if (!stateKnown_) UseBrush(nullptr);
    penSet_ = key;
    if (key.brush)
        painter_.setPen(QPen(*key.brush, key.width, Qt::SolidLine, Qt::SquareCap,
                             Qt::PenJoinStyle(key.join)));
    else
        painter_.setPen(Qt::NoPen);
}

void PainterPort::UseBrush(const QBrush* brush) {
    // Compares addresses, not contents: brushes must come from the cache or be null for none.
    if (stateKnown_ && brush == brushSet_) return;
    if (!stateKnown_) {
        // A fresh port: the painter's pen is whatever the last page left.
        stateKnown_ = true;
        penSet_ = PenKey{};
        painter_.setPen(Qt::NoPen);
    }
    brushSet_ = brush;
    if (brush)
        painter_.setBrush(*brush);
    else
        painter_.setBrush(Qt::NoBrush);
}

// Goes before each drawing: it draws waiting text, brings the painter's origin and clip up to
// date, and returns false when nothing should be drawn. On false for XOR it has touched neither
// the text nor the painter.
bool PainterPort::Prepare(const Rect& bounds, bool text) {
    // Only the low two bits of the mode count, so modes 2 and 10 act alike.
    const int mode = pen_.pnMode & 3;
    if (mode == kSrcXor) return false;  // the selection highlight is never printed
    // Strings wait for the next string; anything else draws them first.
    if (!text || stateSerial_ != appliedSerial_) glyphs_.Flush(painter_);
    if (stateSerial_ != appliedSerial_) {
        // The origin and the clip change seldom: set them only when they did.
            DropPatternBrush();
        appliedSerial_ = stateSerial_;
        // Starts again from the base so that origins do not add up. With the origin at (100, 50),
        // port point (100, 50) lands on the page's corner. The clip follows the translation
        // because its rectangles are in port coordinates.
        painter_.setTransform(base_);
        painter_.translate(-origin_.h, -origin_.v);
        bool clipped = true;
        visible_ = VisiblePart(PortRect(), clip_, clipped);
        if (clip_.Empty()) {
            // An empty clip must hide everything, so it gets an empty rectangle; switching
            // clipping off would do the opposite.
            painter_.setClipRect(QRect(0, 0, 0, 0));
        } else if (clipped) {
            QRegion region;
            for (const Rect& r : clip_.Rects())
                region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            painter_.setClipRegion(region);
        } else {
            painter_.setClipping(false);
        }
        painter_.setBrushOrigin(0, 0);
    }
    // Most of a sheet lies off any one page: what cannot touch it is left out.
    return Touches(bounds, visible_);
}

void PainterPort::FillWith(const QBrush& brush, const QPainterPath& path) {
    // The pen goes first, or the path would be outlined as well as filled.
    UsePen(PenKey{});
    UseBrush(&brush);
    painter_.drawPath(path);
}

// Erase and Bic fill the whole shape in the back colour, whatever the pattern. Copy with a
// patterned pen takes two passes, the back colour over the shape and then the 1 bits in the fore
// colour; with an empty pattern only the first pass remains. Or leaves out the first pass.
void PainterPort::Fill(int verb, const QPainterPath& path) {
    const bool bic = (pen_.pnMode & 3) == kSrcBic;
    if (verb == kErase || bic) {
        FillWith(brushes_.Solid(back_), path);
        return;
    }
    // Copy paints the pattern's 0 bits in the back colour; or leaves them.
    if ((pen_.pnMode & 3) == kSrcCopy && !SolidPattern(pen_.pnPat)) FillWith(brushes_.Solid(back_), path);
    if (!EmptyPattern(pen_.pnPat)) FillWith(brushes_.Of(pen_.pnPat, fore_), path);
}

PainterPort::PenKey PainterPort::StrokeKey() {
    const bool bic = (pen_.pnMode & 3) == kSrcBic;
    return PenKey{bic ? &brushes_.Solid(back_) : &brushes_.Of(pen_.pnPat, fore_),
                  PrintedPenWidth(pen_, widthScale_),
                  int(Qt::MiterJoin)};
}

void PainterPort::DoLine(Point from, Point to) {
    const Point ends[2] = {from, to};
    // The pen hangs right of and below its points, so the bounds are grown by its larger side plus
    // one before the test against the page.
    if (pen_.pnSize.h <= 0 || pen_.pnSize.v <= 0 ||
        !Prepare(BoundsOf(ends, 2, std::max(pen_.pnSize.h, pen_.pnSize.v) + 1)))
        return;
    // An empty pattern has no 1 bits to draw, but Bic ignores the pattern and uses the back
    // colour.
    if (EmptyPattern(pen_.pnPat) && (pen_.pnMode & 3) != kSrcBic) return;
    // The painter centres its pen on the line, so the line is moved by half the pen. A 1 by 1 pen
    // from (10, 10) to (20, 10) becomes a line at y = 10.5 from x = 10.5 to 20.5; with square caps
    // and a width of 1 it covers x from 10 to 21.
    const double dx = pen_.pnSize.h / 2.0, dy = pen_.pnSize.v / 2.0;
    const QLineF line(QPointF(from.h + dx, from.v + dy), QPointF(to.h + dx, to.v + dy));
    const PenKey key = StrokeKey();
    if (!Patterned(key.brush)) {
        UsePen(key);
        painter_.drawLine(line);
        return;
    }
    // The PDF engine fills a patterned pen's outline in a pattern of its own
    // for each line; filled here in the job's brush, the pattern is shared.
    QPainterPathStroker stroker;
    stroker.setWidth(key.width);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    QPainterPath path(line.p1());
    path.lineTo(line.p2());
    FillWith(*key.brush, stroker.createStroke(path));
}

void PainterPort::Shape(int verb, const Rect& r, bool oval) {
    if (verb == kInvert || r.right <= r.left || r.bottom <= r.top || !Prepare(r)) return;
    const QRectF box(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (verb == kFrame) {
        // The pen lies inside the shape.
        const double dx = pen_.pnSize.h / 2.0, dy = pen_.pnSize.v / 2.0;
        PenKey key = StrokeKey();
        key.brush = &brushes_.Of(pen_.pnPat, fore_);
        UsePen(key);
        // Without this the painter would fill the inside with the last brush.
        UseBrush(nullptr);
        if (oval)
            painter_.drawEllipse(box.adjusted(dx, dy, -dx, -dy));
        else
            painter_.drawRect(box.adjusted(dx, dy, -dx, -dy));
    } else {
        QPainterPath path;
        if (oval)
            path.addEllipse(box);
        else
            path.addRect(box);
        Fill(verb, path);
    }
}

void PainterPort::DoRect(int verb, const Rect& r) { Shape(verb, r, false); }

void PainterPort::DoOval(int verb, const Rect& r) { Shape(verb, r, true); }

void PainterPort::DoPoly(int verb, const Point* pts, int n) {
    if (n < 2 || verb == kInvert) return;
    if (verb == kFrame) {
        // Draws only the lines between the points given, so a closed outline must repeat its first
        // point. Each line does its own Prepare.
        for (int i = 1; i < n; ++i) DoLine(pts[i - 1], pts[i]);
        return;
    }
    if (!Prepare(BoundsOf(pts, n, 1))) return;
    QPainterPath path;
    // Odd-even: where the polygon overlaps itself twice, a hole is left.
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(pts[0].h, pts[0].v);
    for (int i = 1; i < n; ++i) path.lineTo(pts[i].h, pts[i].v);
    path.closeSubpath();
    Fill(verb, path);
}

// Flush draws with the font held here, so waiting glyphs must be flushed before this call. Glyph
// numbers and advances belong to one font, so what was known of the characters is forgotten.
void GlyphTable::Use(const QFont& font, uint8_t face) {
    raw_ = QRawFont::fromFont(font);
    underline_ = face & 4;
    italic_ = face & 2;
    known_.reset();
    usable_.reset();
}

// Looks a character up once per font and keeps a refusal too. Only printable ASCII is tried; other
// codes send their string to drawText.
bool GlyphTable::Usable(uint8_t ch) {
    if (!known_[ch]) {
        known_[ch] = true;
        // Ligatures start at f; a glyph the font lacks comes from another font.
        if (ch >= 0x20 && ch < 0x7F && ch != 'f' && raw_.isValid()) {
            const QList<quint32> g = raw_.glyphIndexesForString(QString(QChar(ch)));
            // Glyph 0 stands for a character missing from the font.
            if (g.size() == 1 && g[0] != 0) {
                glyph_[ch] = g[0];
                advance_[ch] = raw_.advancesForGlyphIndexes(g).value(0).x();
                usable_[ch] = true;
            }
        }
    }
    return usable_[ch];
}

// Adds the whole string or nothing: each refusal comes before the first change, so the caller can
// flush and try again. Flush sets no underline on its run, so underlined text is refused.
bool GlyphTable::Add(QPointF at, const uint8_t* chars, int n) {
    if (underline_) return false;
    for (int i = 0; i < n; ++i)
        if (!Usable(chars[i])) return false;
    // The engine places each glyph by its step from the one before, written
    // with nine digits: steps under 1000 points stay exact (1/64 of a point).
    // A slanted face is slanted by each glyph's height in the run: one string
    // per run then.
    if (!glyphs_.isEmpty()) {
        // The step runs from the last waiting glyph to the new string. With the origin at (50,
        // 100) and the last glyph 200 to its right, a string at (50, 112) steps by (-200, 12) and
        // joins the run.
        const QPointF step = at - origin_ - positions_.back();
        if (italic_ || std::abs(step.x()) >= 1000 || std::abs(step.y()) >= 1000) return false;
    } else {
        origin_ = at;
    }
    // Positions are kept relative to the first string's start, which Flush passes as the run's
    // origin.
    double x = at.x() - origin_.x();
    const double y = at.y() - origin_.y();
    for (int i = 0; i < n; ++i) {
        glyphs_.push_back(glyph_[chars[i]]);
        positions_.push_back(QPointF(x, y));
        x += advance_[chars[i]];
    }
    return true;
}

// Draws with the pen, clip and transform in force now, so callers flush before changing those.
// Does nothing when no glyph waits.
void GlyphTable::Flush(QPainter& painter) {
    if (glyphs_.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    painter.drawGlyphRun(origin_, run);
    glyphs_.clear();
    positions_.clear();
}

int PainterPort::DoText(Point at, const uint8_t* chars, int n) {
    if (n <= 0 || text_.size <= 0 || (text_.mode & 3) == kSrcXor) return -1;
    if (!Prepare(TextBounds(at, text_.size, n), true)) return -1;
    // The last field is held at 0, so only font, size and face decide whether the font is set
    // again.
    const TextState font{text_.font, text_.size, text_.face, 0};
    if (!fontKnown_ || !(font == fontSet_)) {
        glyphs_.Flush(painter_);
        fontKnown_ = true;
        fontSet_ = font;
        painter_.setFont(FontOf(text_.font, text_.size, text_.face));
        glyphs_.Use(painter_.font(), text_.face);
    }
    // As a pen of the colour alone: 1 wide with bevel joins.
    UsePen(PenKey{&brushes_.Solid((text_.mode & 3) == kSrcBic ? back_ : fore_), 1.0,
                  int(Qt::BevelJoin)});
    // The first try joins the waiting run. A refusal may be due to a long step or a slanted face,
    // which flushing cures, so the string is tried again on an empty table. A second refusal means
    // an underline or a character the table cannot use, and drawText lays the string out instead.
    if (glyphs_.Add(QPointF(at.h, at.v), chars, n)) return -1;
    glyphs_.Flush(painter_);
    if (glyphs_.Add(QPointF(at.h, at.v), chars, n)) return -1;
    const std::string utf8 = MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(chars), n));
    painter_.drawText(QPointF(at.h, at.v), QString::fromStdString(utf8));
    return -1;
}

void PainterPort::DoComment(int16_t kind, const uint8_t* data, int size) {
    // Changes only the scale that StrokeKey applies to the line widths that follow.
    ReadWidthComment(kind, data, size, widthScale_);
}

void PainterPort::DoBitmap(const Bitmap& src, const Rect& s, const Rect& d, int16_t mode) {
    if (src.Width() <= 0 || src.Height() <= 0 || d.right <= d.left || d.bottom <= d.top) return;
    const QImage whole(reinterpret_cast<const uchar*>(src.Data()), src.Width(), src.Height(),
                       src.Width() * 4, QImage::Format_RGB32);
    // Takes a copy of its own, so the pixels changed below are not the source bitmap's.
    QImage part = whole.copy(QRect(s.left, s.top, s.right - s.left, s.bottom - s.top));
    if (mode == kSrcOr || mode == kTransparent) {
        // White source pixels leave the page as it is.
        part = part.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < part.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
        }
    }
    if (!Prepare(d)) return;
    // The painter scales the part to the destination, so source and destination sizes may differ.
    painter_.drawImage(QRectF(d.left, d.top, d.right - d.left, d.bottom - d.top), part);
}

struct QtPrinting::Printer {
    QPrinter printer{QPrinter::HighResolution};
};

namespace {

// Gives sizes in points, with right and bottom measured from the paper's top-left and not as
// margins: Letter with margins of 18 has left 18 and right 594.
PageFormat FormatOf(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    PageFormat f;
    f.paperWidth = full.width();
    f.paperHeight = full.height();
    f.left = paint.left();
    f.top = paint.top();
    f.right = paint.right();
    f.bottom = paint.bottom();
    f.landscape = layout.orientation() == QPageLayout::Landscape;
    f.paperName = layout.pageSize().name().toStdString();
    return f;
}

void ApplyFormat(QPrinter& printer, const PageFormat& f) {
    const QPageLayout::Orientation orientation =
        f.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The format holds the paper as turned, while QPageSize wants it upright: landscape 792 by 612
    // goes in as 612 by 792, and the orientation turns it back.
    const QSizeF portrait = f.landscape ? QSizeF(f.paperHeight, f.paperWidth)
                                        : QSizeF(f.paperWidth, f.paperHeight);
    const QPageSize size(portrait, QPageSize::Point, QString::fromStdString(f.paperName),
                         QPageSize::FuzzyMatch);
    // Right and bottom edges become margins again, 612 - 594 = 18. An edge beyond the paper gives
    // 0 and not a negative margin.
    const QMarginsF margins(f.left, f.top, std::max(0.0, f.paperWidth - f.right),
                            std::max(0.0, f.paperHeight - f.bottom));
    printer.setPageLayout(QPageLayout(size, orientation, margins, QPageLayout::Point));
}

void ApplySettings(QPrinter& printer, const PrintSettings& s) {
    if (!s.pdfFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(s.pdfFile));
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        // An empty name leaves the printer chosen before.
        if (!s.printer.empty()) printer.setPrinterName(QString::fromStdString(s.printer));
    }
    printer.setCopyCount(std::max<int>(1, s.copies));
}

// Used as Begin, then BeginPage and EndPage for each page, then EndDocument or Abort. It holds
// only a reference to the printer, which must outlive it.
class QtJob : public PrintJob {
public:
    QtJob(QPrinter& printer, const PageFormat& format) : printer_(printer), format_(format) {}
    bool Begin() {
        if (!painter_.begin(&printer_)) return false;
        // Pattern tiles and images kept exact: as JPEG, a pure red tile
        // prints a dull brown-red.
        painter_.setRenderHint(QPainter::LosslessImageRendering);
        // Device pixels per point, so that ports work in points: 600 dots per inch gives about
        // 8.33.
        scale_ = printer_.resolution() / 72.0;
        return true;
    }
    Port* BeginPage() override {
        // Beginning the painter has opened the first page. EndPage must come before the next call,
        // or the old port's waiting text would be drawn after the page has turned.
        if (pages_++ > 0) printer_.newPage();
        // The last port left its origin in the transform and the scale would multiply, so each
        // page starts afresh. The port takes this scaled transform as its base, so it is made
        // after it.
        painter_.resetTransform();
        painter_.scale(scale_, scale_);
        port_ = std::make_unique<PainterPort>(painter_, int(format_.right - format_.left),
                                              int(format_.bottom - format_.top), &brushes_);
        return port_.get();
    }
    void EndPage() override { port_.reset(); }
    int16_t EndDocument() override {
        // The port's last text needs a painter that is still active.
        port_.reset();
        return painter_.end() ? kPrintOk : kPrintFailed;
    }
    void Abort() override {
        port_.reset();
        printer_.abort();
        painter_.end();
    }

private:
    QPrinter& printer_;
    PageFormat format_;
    QPainter painter_;
    double scale_ = 1.0;
    int pages_ = 0;
    BrushCache brushes_;  // before the port, which uses it
    std::unique_ptr<PainterPort> port_;
};

}  // namespace

QtPrinting::QtPrinting(bool ownPdfWriter) : ownPdfWriter_(ownPdfWriter) {}
QtPrinting::~QtPrinting() = default;

// The dialogs and jobs share this printer, so whatever a call does not set stays from the call
// before.
QPrinter& QtPrinting::Kept() {
    // Made on first use, once the application runs; kept to the end of the
    // process, since a printer must not outlive the application object.
    if (!printer_) printer_ = new Printer;
    return printer_->printer;
}

int16_t QtPrinting::DefaultFormat(PageFormat& format) {
    // A new printer and not the kept one, whose layout earlier calls may have changed.
    QPrinter fresh(QPrinter::HighResolution);
    format = FormatOf(fresh);
    return kPrintOk;
}

int16_t QtPrinting::DefaultSettings(PrintSettings& settings) {
    settings = PrintSettings();
    return kPrintOk;
}

int16_t QtPrinting::PageSetupDialog(PageFormat& format) {
    QPrinter& printer = Kept();
    ApplyFormat(printer, format);
    QPageSetupDialog dialog(&printer);
    // Cancelling leaves the caller's format as it was, though the kept printer has been given it.
    if (dialog.exec() != QDialog::Accepted) return kPrintCancelled;
    format = FormatOf(printer);
    return kPrintOk;
}

int16_t QtPrinting::PrintDialog(const PageFormat& format, PrintSettings& settings) {
    QPrinter& printer = Kept();
    ApplyFormat(printer, format);
    ApplySettings(printer, settings);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, 9999);
    if (dialog.exec() != QDialog::Accepted) return kPrintCancelled;
    // Starts from defaults, so without a page range the first and last page keep theirs. A range
    // typed as 5 to 3 becomes 5 to 5. On cancel the caller's settings are not touched.
    PrintSettings s;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        s.firstPage = printer.fromPage();
        s.lastPage = std::max(printer.fromPage(), printer.toPage());
    }
    s.copies = int16_t(std::clamp(printer.copyCount(), 1, 999));
    // Either the file or the printer is filled in, and ApplySettings later picks the output by
    // whether the file is empty.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        s.pdfFile = printer.outputFileName().toStdString();
    else
        s.printer = printer.printerName().toStdString();
    settings = s;
    return kPrintOk;
}

// Returns null with err set when the painter cannot start; on the direct PDF path err is left to
// BeginPdfJob.
std::unique_ptr<PrintJob> QtPrinting::BeginDocument(const std::string& jobName,
                                                    const PageFormat& format,
                                                    const PrintSettings& settings, int16_t& err) {
    QPrinter& printer = Kept();
    ApplyFormat(printer, format);
    ApplySettings(printer, settings);
    // The pages are chosen by the program; the printer takes every one it gets.
    printer.setPrintRange(QPrinter::AllPages);
    // The kept printer still holds the range from the print dialog, which would otherwise apply to
    // this job.
    printer.setFromTo(0, 0);
    printer.setDocName(QString::fromStdString(jobName));
    // Puts the painter's origin at the printable area's corner, where the port's coordinates
    // start.
    printer.setFullPage(false);
    if (ownPdfWriter_ && !settings.pdfFile.empty()) {
        // The page's printable area where the painter would put it: its
        // corner on the printer's device pixels.
        const QPageLayout layout = printer.pageLayout();
        const QRectF paper = layout.fullRect(QPageLayout::Point);
        const double dpi = printer.resolution();
        // Taken in whole pixels and turned back into points: a left edge at 151 pixels and 600
        // dots per inch is 18.12 points.
        const QRect paint = layout.paintRectPixels(int(dpi));
        return BeginPdfJob(settings.pdfFile, jobName, format, paper.width(), paper.height(),
                           paint.left() * 72.0 / dpi, paint.top() * 72.0 / dpi, err);
    }
    auto job = std::make_unique<QtJob>(printer, format);
    if (!job->Begin()) {
        err = kPrintFailed;
        return nullptr;
    }
    err = kPrintOk;
    return job;
}

void InstallQtPrinting() {
    // Static, so the pointer handed over stays valid after the call, and calling again registers
    // the same object.
    static QtPrinting printing;
    SetPrintService(&printing);
}

}  // namespace platform::qt
