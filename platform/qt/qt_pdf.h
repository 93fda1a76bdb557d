// A PDF file written directly: each page's content operators formatted by
// the program itself and compressed on worker threads while the next page is
// drawn; patterns as shared tiling patterns, text in the embedded fonts the
// printer port draws with (glyph ids, Identity-H), images as image objects.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/printing.h"

class QImage;

namespace platform::qt {

// Appends numbers and operators to PDF content, without the locale.
class PdfText {
public:
    std::string& Out() { return out_; }
    PdfText& Int(int64_t v);
    // Fixed with up to four decimals, trailing zeros dropped.
    PdfText& Num(double v);
    PdfText& Op(const char* op);  // a blank before it
    PdfText& Raw(const char* s) {
        out_ += s;
        return *this;
    }
    PdfText& Raw(const std::string& s) {
        out_ += s;
        return *this;
    }
    PdfText& Hex4(unsigned v);

private:
    std::string out_;
};

class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // The paper and the page's printable area's top-left, in points.
    bool Open(const std::string& path, double paperWidth, double paperHeight, double left, double top,
              const std::string& title);
    // The content of the new page, starting in points from the printable
    // area's top-left with y running down.
    PdfText& BeginPage();
    // Hands the page's content so far to compression (between operators).
    void Spill();
    void EndPage();
    // False when anything failed to be written.
    bool Finish();

    // The name ("/Pn") of the pattern of the 1 bits in a colour (24 bits)
    // anchored at the port origin (h, v).
    const std::string& PatternName(const uint8_t bits[8], uint32_t rgb, int originH, int originV);
    // A font drawn with: its index ("/Fn").
    int FontOf(const QRawFont& raw);
    // False for a font whose file cannot go in the PDF (neither TrueType nor
    // OpenType outlines): its glyphs are drawn as shapes.
    bool Embeddable(int font) const;
    // Marks a glyph used in the font (its width goes in the file), with the
    // text it stands for (0 for none known).
    void UseGlyph(int font, uint32_t glyph, char32_t unicode);
    // The glyph's advance in the font's design units per em.
    double GlyphWidth(int font, uint32_t glyph);
    // An image object's name ("/In"); white pixels clear when asked.
    std::string ImageName(const QImage& image, bool whiteClear);

private:
    struct Font;
    struct Chunk {
        int object;
        std::future<std::string> compressed;
    };
    int Reserve();
    void StartObject(int object);
    void Write(const std::string& s);
    void WriteStream(int object, const std::string& dict, const std::string& data, bool compressed);
    void WriteFinishedChunks(bool all);
    void WriteFonts();

    std::FILE* file_ = nullptr;
    std::string path_;
    bool ok_ = true;
    uint64_t written_ = 0;
    std::vector<uint64_t> offsets_;  // of object n at n - 1
    double width_ = 0, height_ = 0, left_ = 0, top_ = 0;
    std::string title_;
    int pagesObject_ = 0, resourcesObject_ = 0, stateObject_ = 0;
    std::vector<int> pageObjects_;
    std::deque<Chunk> pending_;
    std::vector<int> pageChunks_;  // the page's content streams
    std::unique_ptr<PdfText> page_;
    std::map<std::tuple<uint64_t, uint32_t, int, int>, std::pair<std::string, int>> patterns_;
    std::map<std::pair<uint64_t, uint32_t>, int> tiles_;  // tile images
    std::map<uint64_t, int> masks_;                        // their masks
    std::vector<std::unique_ptr<Font>> fonts_;
    std::map<std::tuple<QString, QString, QByteArray>, int> fontIndex_;
    std::vector<std::pair<std::string, int>> images_;
};

// The glyphs and advances of a font at a size for each character, and the
// font's index in the document; kept for the whole job.
struct PdfFace {
    QFont qfont;
    QRawFont raw;
    int font = -1;
    bool underline = false;
    bool slanted = false;  // an italic the font lacks: its upright glyphs sheared
    double emboldened = 0; // a bold the font lacks: drawn twice, this far apart
    double underlinePos = 0, underlineWidth = 0;
    bool known[256] = {}, usable[256] = {};
    uint32_t glyph[256] = {};
    double advance[256] = {};
};

using PdfFaceKey = std::tuple<int16_t, int16_t, uint8_t>;  // font, size, face

// A page of a PDF document as a port in points: what the painter port draws,
// written as PDF operators. XOR and invert are not drawn; picture comment
// 182 scales the line widths.
class PdfPort : public Port {
public:
    PdfPort(PdfDocument& document, PdfText& out, std::map<PdfFaceKey, PdfFace>& faces, int width,
            int height);
    ~PdfPort() override;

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
    bool Prepare(const Rect& bounds, bool text = false);
    void EndText();
    void FillColor(const RGBColor& c);
    void StrokeColor(const RGBColor& c);
    void FillPattern(const Pattern& p, const RGBColor& c);
    void LineWidth(double w);
    // Fills the path written by `path` as the pen's mode and pattern ask.
    template <class Path>
    void Fill(int verb, Path path, const char* op);
    PdfFace& Face();
    // Glyphs at their x positions on one baseline, from (x, y).
    void Glyphs(int font, const QRawFont& raw, double x, double y, const uint32_t* glyphs,
                const double* xs, int n, double size, bool slanted);
    PdfDocument& doc_;
    PdfText& out_;
    std::map<PdfFaceKey, PdfFace>& faces_;
    uint32_t appliedSerial_ = 0;
    Rect visible_{0, 0, 0, 0};
    double widthScale_ = 1.0;
    // What the content has set since the last state block began.
    enum class FillKind : uint8_t { None, Solid, Patterned };
    FillKind fillKind_ = FillKind::None;
    uint32_t fillRgb_ = 0;
    const std::string* fillPattern_ = nullptr;
    bool strokeKnown_ = false;
    uint32_t strokeRgb_ = 0;
    double lineWidth_ = -1;
    bool inText_ = false;
    int textFont_ = -1;
    double textSize_ = 0;
    double charSpacing_ = 0;  // Tc, in points
    std::vector<double> gaps_;
    bool faceKnown_ = false;
    TextState faceSet_;
    PdfFace* face_ = nullptr;
    std::vector<uint32_t> glyphs_;
    std::vector<double> xs_;
};

// A print job to a PDF file written by PdfDocument; null (err set) when the
// file cannot be made.
std::unique_ptr<PrintJob> BeginPdfJob(const std::string& path, const std::string& title,
                                      const PageFormat& format, double paperWidth,
                                      double paperHeight, double left, double top, int16_t& err);

}  // namespace platform::qt
