// Printing through Qt: the page set-up and print dialogs on one printer kept
// for the run (a real printer or a PDF file), and pages drawn as vectors with
// a QPainter in points.
#pragma once

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QTransform>
#include <bitset>
#include <memory>

#include "platform/printing.h"

class QBrush;
class QPainter;
class QPrinter;
class QPainterPath;

namespace platform::qt {

// The brushes of a print job: a solid one per colour, and per pattern and
// colour one texture of the pattern's 1 bits in the colour. Made once and
// reused across fills and pages, so that the PDF engine stores each tile
// image once and a run of fills in one brush sets it once.
class BrushCache {
public:
    BrushCache();
    ~BrushCache();
    BrushCache(const BrushCache&) = delete;
    BrushCache& operator=(const BrushCache&) = delete;
    const QBrush& Solid(const RGBColor& color);
    // A solid pattern gives the solid brush.
    const QBrush& Of(const Pattern& pattern, const RGBColor& color);

private:
    struct Table;
    std::unique_ptr<Table> table_;
};

// The glyphs and advances of the printable ASCII characters in one font, so
// that plain strings go to the painter as glyph runs without being shaped
// again each time; consecutive strings in one font and colour make one run.
// Strings that shaping could change (a possible ligature, a glyph from
// another font, underlining) are left to the painter.
class GlyphTable {
public:
    // The painter's font; the run must have been flushed.
    void Use(const QFont& font, uint8_t face);
    // Adds a plain string to the run; false (nothing added) when it is not
    // plain or cannot join the run.
    bool Add(QPointF at, const uint8_t* chars, int n);
    void Flush(QPainter& painter);

private:
    bool Usable(uint8_t ch);
    QRawFont raw_;
    bool underline_ = false, italic_ = false;
    std::bitset<256> known_, usable_;
    quint32 glyph_[256] = {};
    double advance_[256] = {};
    QPointF origin_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;  // from origin_
};

// A port that draws with a painter whose units are points: lines, shapes and
// text stay vectors. XOR and invert (the selection highlight) are not drawn;
// picture comment 182 scales the line widths as the printed views ask.
// The painter's pen, brush and font are set only when they change.
class PainterPort : public Port {
public:
    // Brushes from the job's cache, or from the port's own without one.
    PainterPort(QPainter& painter, int width, int height, BrushCache* brushes = nullptr);
    ~PainterPort() override;

protected:
    void DoLine(Point from, Point to) override;
    void DoRect(int verb, const Rect& r) override;
    void DoOval(int verb, const Rect& r) override;
    void DoPoly(int verb, const Point* pts, int n) override;
    int DoText(Point at, const uint8_t* chars, int n) override;
    void DoComment(int16_t kind, const uint8_t* data, int size) override;
    void DoBitmap(const Bitmap& src, const Rect& srcRect, const Rect& dst, int16_t mode) override;
    Region DoScroll(const Rect&, int, int) override { return {}; }

private:
    // The pen the painter was given: its brush (null for none), width and join.
    struct PenKey {
        const QBrush* brush = nullptr;
        double width = 0;
        int join = 0;
        bool operator==(const PenKey&) const = default;
    };
    // Sets the clip and transform when they changed; false when nothing is
    // drawn (XOR, or bounds off the page and its clip).
    bool Prepare(const Rect& bounds, bool text = false);
    void Fill(int verb, const QPainterPath& path);
    void FillWith(const QBrush& brush, const QPainterPath& path);
    void Shape(int verb, const Rect& r, bool oval);
    // The stroke of lines and frames in the pen's pattern (white for bic).
    PenKey StrokeKey();
    void UsePen(const PenKey& key);
    void UseBrush(const QBrush* brush);  // null for none
    void DropPatternBrush();
    QPainter& painter_;
    std::unique_ptr<BrushCache> own_;
    BrushCache& brushes_;
    QTransform base_;              // points on the page
    uint32_t appliedSerial_ = 0;   // the state serial the painter was set for
    Rect visible_{0, 0, 0, 0};     // the page within the clip, local
    double widthScale_ = 1.0;
    bool stateKnown_ = false;      // pen and brush below are the painter's
    PenKey penSet_;
    const QBrush* brushSet_ = nullptr;
    bool fontKnown_ = false;
    TextState fontSet_;
    GlyphTable glyphs_;
};

class QtPrinting : public PrintService {
public:
    // PDF files are written by the program's own writer unless the painter's
    // PDF engine is asked for (printers always go through the painter).
    explicit QtPrinting(bool ownPdfWriter = true);
    ~QtPrinting() override;
    int16_t DefaultFormat(PageFormat& format) override;
    int16_t DefaultSettings(PrintSettings& settings) override;
    int16_t PageSetupDialog(PageFormat& format) override;
    int16_t PrintDialog(const PageFormat& format, PrintSettings& settings) override;
    std::unique_ptr<PrintJob> BeginDocument(const std::string& jobName, const PageFormat& format,
                                            const PrintSettings& settings, int16_t& err) override;

private:
    struct Printer;
    QPrinter& Kept();
    Printer* printer_ = nullptr;
    bool ownPdfWriter_;
};

// Makes Printing() the Qt one (one for the whole run).
void InstallQtPrinting();

}  // namespace platform::qt
