// The printer port against the plain way of drawing a page: a small survey
// with every layer on prints to PDF pages that rasterise alike, and the
// file keeps each pattern's tile once.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "params/colour_table.h"
#include "platform/qt/qt_printing.h"
#include "shell/printing.h"
#include "terrain/contours.h"
#include "terrain/shell_services.h"
#include "tests/platform/qt/plain_painter_port.h"
#include "tests/support/qt_app.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PagesOf(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression("Pages:\\s+(\\d+)").match(Run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage PageImage(const QString& pdf, int page, const QString& out, QStringList options = {}) {
    options << "-r" << "150" << "-f" << QString::number(page) << "-l" << QString::number(page)
            << "-png" << "-singlefile" << pdf << out;
    Run("pdftoppm", options);
    return QImage(out + ".png").convertToFormat(QImage::Format_RGB32);
}

// The file's tile images, each as its colours' stream and its mask's (the
// tile's 0 bits), one entry per image object.
std::vector<QByteArray> ImagesOf(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    auto streamOf = [&](qsizetype from) {
        const qsizetype start = data.indexOf("stream\n", from), end = data.indexOf("endstream", start);
        return start < 0 || end < 0 ? QByteArray() : data.mid(start, end - start);
    };
    std::vector<QByteArray> images;
    const QRegularExpression mask("/Mask (\\d+) 0 R");
    for (qsizetype at = data.indexOf("/Subtype /Image"); at >= 0; at = data.indexOf("/Subtype /Image", at + 1)) {
        const QByteArray head = data.mid(at, data.indexOf("stream\n", at) - at);
        const QRegularExpressionMatch m = mask.match(QString::fromLatin1(head));
        if (!m.hasMatch()) continue;
        const qsizetype object = data.indexOf("\n" + m.captured(1).toLatin1() + " 0 obj");
        images.push_back(streamOf(at) + streamOf(object));
    }
    return images;
}

struct Difference {
    int pixels = 0;   // pixels that differ at all
    int largest = 0;  // the largest difference of one channel
};

Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (ra[x] == rb[x]) continue;
            ++d.pixels;
            d.largest = std::max({d.largest, std::abs(qRed(ra[x]) - qRed(rb[x])),
                                  std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                  std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
        }
    }
    return d;
}

// Pixels of a with no pixel of b within one pixel of them that matches in
// every channel within the tolerance.
int Unmatched(const QImage& a, const QImage& b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            if (b.pixel(x, y) == p) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    if (!b.valid(x + dx, y + dy)) continue;
                    const QRgb q = b.pixel(x + dx, y + dy);
                    near = std::abs(qRed(p) - qRed(q)) <= tolerance &&
                           std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
                           std::abs(qBlue(p) - qBlue(q)) <= tolerance;
                }
            count += !near;
        }
    return count;
}

class PrinterPortTest : public ViewTest {
protected:
    static void SetUpTestSuite() { qt_app::StartWithQtText(); }
    static void TearDownTestSuite() { qt_app::StopQtText(); }
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        EverySurveyLayer();
        PageFormat f;  // letter, half-inch margins: the plan spans two columns of pages
        f.paperWidth = 612, f.paperHeight = 792;
        f.left = 36, f.top = 36, f.right = 576, f.bottom = 756;
        f.paperName = "Letter";
        hPageFormat = f;
    }
    void TearDown() override {
        SetPrintService(nullptr);
        ViewTest::TearDown();
    }
    // A hill of 12 x 12 points 10 m apart with its triangles in six slope
    // classes (patterns in six colours), contours and their bands, fixed
    // lines, point labels and every other layer of the plan.
    static void EverySurveyLayer() {
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 12; ++c) {
                const double x = 100 + 10 * r + (c % 3) * 0.7, y = 100 + 10 * c + (r % 2) * 0.9;
                survey_fixture::AddPoint(x, y, 20 + 8 * std::sin(x / 30) * std::cos(y / 40), 5);
                punto[numpunti]->marker = int16_t(1 + numpunti % 6);
                punto[numpunti]->colore = int16_t(1 + numpunti % 7);
            }
        // Names that are not plain ASCII strings: a ligature, an accent.
        punto[14]->nome = "fiume";
        punto[15]->nome = "Pr\x8E 7";
        survey_fixture::AddFixed(1, 144);
        survey_fixture::AddFixed(12, 133);
        Triangoli();
        for (int32_t t = 0; t < NumTriangoli; ++t)
            Triangolo[t].classe[1] = Triangolo[t].classe[2] = int16_t(1 + t % 6);
        ColoriPresenti = 7;
        for (int16_t n = 1; n <= 7; ++n) ArrColori[n - 1] = ColoreFisso(n);
        SetSwitches(1);
        VediSup[0] = 1, VediSup[1] = 0;
        Equidist = 2;
        isoipse();
    }
    QString Print(PrintService& service, const char* name) {
        SetPrintService(&service);
        PrintSettings s;
        s.pdfFile = dir_.filePath(name).toStdString();
        hPrintSettings = s;
        EXPECT_EQ(DoPrint(kPlanWindow), kPrintOk);
        SetPrintService(nullptr);
        return QString::fromStdString(s.pdfFile);
    }
    // Page `page` of both files as pdftoppm rasterises it, antialiased or not.
    std::pair<QImage, QImage> PagePair(const QString& pdf, const QString& reference, int page, bool smooth) {
        const QStringList aa = smooth ? QStringList{} : QStringList{"-aa", "no", "-aaVector", "no"};
        return {PageImage(pdf, page, dir_.filePath("a"), aa), PageImage(reference, page, dir_.filePath("b"), aa)};
    }
    QTemporaryDir dir_;
};

// The port shares brushes, sets state only when it changes and strokes
// patterned lines itself; none of that may move a pixel. Compared with and
// without antialiasing, so that a shape drawn in another order or as
// another path would show.
TEST_F(PrinterPortTest, PagesRasteriseAsThePlainPortDrawsThem) {
    qt::QtPrinting printing(false);
    plain_print::PlainPrinting plain;
    const QString pdf = Print(printing, "port.pdf"), reference = Print(plain, "plain.pdf");
    const int pages = PagesOf(reference);
    ASSERT_EQ(pages, 4);
    ASSERT_EQ(PagesOf(pdf), pages);
    for (int page = 1; page <= pages; ++page)
        for (bool smooth : {false, true}) {
            const auto [a, b] = PagePair(pdf, reference, page, smooth);
            ASSERT_FALSE(a.isNull());
            ASSERT_EQ(a.size(), b.size());
            const Difference d = Compare(a, b);
            EXPECT_EQ(d.pixels, 0) << "page " << page << (smooth ? " antialiased" : "") << ": largest "
                                   << d.largest;
        }
}

// Each pattern tile is one image in the file, whatever the number of fills
// and pages that use it.
TEST_F(PrinterPortTest, EachTileImageIsStoredOnce) {
    qt::QtPrinting printing(false);
    plain_print::PlainPrinting plain;
    const std::vector<QByteArray> port = ImagesOf(Print(printing, "port.pdf"));
    const std::vector<QByteArray> reference = ImagesOf(Print(plain, "plain.pdf"));
    const std::set<QByteArray> distinct(port.begin(), port.end());
    EXPECT_EQ(distinct.size(), port.size());
    EXPECT_EQ(distinct, std::set<QByteArray>(reference.begin(), reference.end()));
    EXPECT_GT(reference.size(), 10 * port.size());  // the plain port's fills each bring their own
}

// The characters of a text, sorted, without its blanks and line ends.
std::string SortedCharacters(const QString& text) {
    std::string chars;
    for (QChar c : text)
        if (!c.isSpace()) chars += c.toLatin1();
    std::sort(chars.begin(), chars.end());
    return chars;
}

// The program's own PDF writer against Qt's PDF engine, both drawing the
// survey: lines, fills and patterns rasterise alike, up to single pixels
// along edges where the files' numbers round apart (the engine writes
// 1200 dpi units, the writer points). Glyphs differ along their edges:
// the engine embeds the font rescaled to 2048 units an em, the writer the
// font's own outlines; the text read back is the same.
TEST_F(PrinterPortTest, OwnPdfWriterPagesRasteriseAsQtsEngineDoes) {
    for (bool texts : {false, true}) {
        if (!texts)
            for (uint8_t* s : {&okgrafnum, &okgrafcoord, &okgrafz, &okRiferimento, &OKNumTria, &OKTestiPend})
                *s = 0;
        else
            SetSwitches(1);
        qt::QtPrinting own(true), engine(false);
        const QString pdf = Print(own, "own.pdf"), reference = Print(engine, "engine.pdf");
        ASSERT_EQ(PagesOf(reference), 4);
        ASSERT_EQ(PagesOf(pdf), 4);
        for (int page = 1; page <= 4; ++page)
            for (bool smooth : {false, true}) {
                const auto [a, b] = PagePair(pdf, reference, page, smooth);
                ASSERT_FALSE(a.isNull());
                ASSERT_EQ(a.size(), b.size());
                const Difference d = Compare(a, b);
                const int unmatched = std::max(Unmatched(a, b, 40), Unmatched(b, a, 40));
                const std::string where = std::string(texts ? "with texts" : "no texts") + ", page " +
                                          std::to_string(page) + (smooth ? " antialiased" : "") + ": " +
                                          std::to_string(d.pixels) + " pixels differ (largest " +
                                          std::to_string(d.largest) + "), " + std::to_string(unmatched) +
                                          " with no match a pixel away";
                std::printf("%s\n", where.c_str());
                // Edges that fall exactly on a pixel's centre go either way:
                // the engine's numbers are truncated, the writer's exact.
                const int all = a.width() * a.height();
                EXPECT_LT(d.pixels, all / (texts ? 25 : 500)) << where;
                EXPECT_LT(unmatched, all / (texts ? 1000 : 2000)) << where;
            }
        if (texts) {
            EXPECT_EQ(SortedCharacters(::Run("pdftotext", {pdf, "-"})),
                      SortedCharacters(::Run("pdftotext", {reference, "-"})));
            const QString fonts = ::Run("pdffonts", {pdf});
            EXPECT_TRUE(fonts.contains(QRegularExpression("CID TrueType\\s+Identity-H\\s+yes\\s+no\\s+yes")))
                << fonts.toStdString();
        }
    }
}

}  // namespace
