// The program's PDF writer: its numbers, and pages drawn through it against
// the same pages drawn through Qt's PDF engine, read back with poppler.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <functional>
#include <string>

#include "foundation/pascal_string.h"
#include "platform/font_table.h"
#include "platform/qt/qt_pdf.h"
#include "platform/qt/qt_printing.h"
#include "tests/support/qt_app.h"

using namespace platform;

namespace {

TEST(PdfTextTest, NumbersAreWrittenWithoutTheLocale) {
    // A locale with a decimal comma must not show in the file.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0 "},          {-0.00001, "0 "},        {1.5, "1.5 "},          {-1.5, "-1.5 "},
                 {0.12345, "0.1235 "}, {0.06, "0.06 "},       {-0.00005, "-0.0001 "}, {540, "540 "},
                 {-32768.25, "-32768.25 "}, {5.390625, "5.3906 "}, {1e9 + 0.5, "1000000000.5 "}, {1e300, "0 "},
                 {0.1 + 0.2, "0.3 "}};
    for (const auto& c : cases) {
        qt::PdfText t;
        t.Num(c.value);
        EXPECT_EQ(t.Out(), c.text) << c.value;
    }
    qt::PdfText t;
    t.Int(0).Int(-7).Int(INT64_MIN).Op("re").Hex4(0x1AF).Raw("|").Hex4(0xFFFF);
    EXPECT_EQ(t.Out(), "0 -7 -9223372036854775808 re\n01AF|FFFF");
    std::setlocale(LC_NUMERIC, before.c_str());
}

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PdfWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt_app::StartWithQtText(); }
    static void TearDownTestSuite() { qt_app::StopQtText(); }
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        format_.paperWidth = 612, format_.paperHeight = 792;
        format_.left = 36, format_.top = 36, format_.right = 576, format_.bottom = 756;
        format_.paperName = "Letter";
    }
    void TearDown() override { SetPort(nullptr); }
    // One page drawn by `draw` into a PDF file through the service.
    QString PrintPage(bool ownWriter, const char* name, const std::function<void()>& draw) {
        qt::QtPrinting printing(ownWriter);
        PrintSettings s;
        s.pdfFile = dir_.filePath(name).toStdString();
        int16_t err = kPrintFailed;
        auto job = printing.BeginDocument("sample", format_, s, err);
        EXPECT_EQ(err, kPrintOk);
        if (!job) return {};
        Port* port = job->BeginPage();
        SetPort(port);
        SetOrigin(0, 0);
        ClipRect(Rect{0, 0, 720, 540});
        PenNormal();
        draw();
        job->EndPage();
        SetPort(nullptr);
        EXPECT_EQ(job->EndDocument(), kPrintOk);
        return QString::fromStdString(s.pdfFile);
    }
    QImage Raster(const QString& pdf, const char* out, bool smooth) {
        QStringList args = smooth ? QStringList{} : QStringList{"-aa", "no", "-aaVector", "no"};
        args << "-r" << "150" << "-png" << "-singlefile" << pdf << dir_.filePath(out);
        RunTool("pdftoppm", args);
        return QImage(dir_.filePath(out) + ".png").convertToFormat(QImage::Format_RGB32);
    }
    // Pixels that differ, and those of them with no pixel of the other
    // raster a pixel away within 40 in every channel.
    static std::pair<int, int> Differences(const QImage& a, const QImage& b) {
        int differ = 0, unmatched = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                if (b.pixel(x, y) == p) continue;
                ++differ;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        if (!b.valid(x + dx, y + dy)) continue;
                        const QRgb q = b.pixel(x + dx, y + dy);
                        near = std::abs(qRed(p) - qRed(q)) <= 40 && std::abs(qGreen(p) - qGreen(q)) <= 40 &&
                               std::abs(qBlue(p) - qBlue(q)) <= 40;
                    }
                unmatched += !near;
            }
        return {differ, unmatched};
    }
    QTemporaryDir dir_;
    PageFormat format_;
};

// Patterns in copy, or and bic over a dark ground, a moved origin, a clip,
// frames, ovals, a polygon, an image in copy and or, an XOR line that
// must not print, and enough lines to cut the page into several streams.
void DrawSample() {
    const Pattern stripes{{0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}};
    RGBForeColor(RGBColor{0x2000, 0x2000, 0x8000});
    PaintRect(Rect{20, 20, 300, 500});
    RGBForeColor(RGBColor{0xFFFF, 0, 0});
    PenPat(stripes);
    PenMode(kPatCopy);
    PaintRect(Rect{40, 40, 120, 200});
    PenMode(kPatOr);
    PaintOval(Rect{40, 220, 120, 380});
    PenMode(kPatBic);
    PaintRect(Rect{40, 400, 120, 480});
    PenMode(kPatCopy);
    PenPat(kGrayPat);
    PenSize(3, 3);
    FrameRect(Rect{140, 40, 200, 200});
    FrameOval(Rect{140, 220, 200, 380});
    MoveTo(400, 150);
    LineTo(480, 190);
    PenNormal();
    ForeColor(kBlueColor);
    const Point poly[] = {{220, 40}, {290, 120}, {230, 200}};
    PaintPoly(poly, 3);
    // A pattern fill with the origin moved: the pattern follows the origin.
    SetOrigin(-7, -5);
    PenPat(stripes);
    ForeColor(kGreenColor);
    PaintRect(Rect{215, 215, 295, 375});
    SetOrigin(0, 0);
    // Clipped to a box.
    ClipRect(Rect{230, 400, 260, 440});
    PenNormal();
    ForeColor(kRedColor);
    PaintOval(Rect{210, 380, 290, 480});
    ClipRect(Rect{0, 0, 720, 540});
    // Images: a checker of white and colour, copied and or-ed.
    Bitmap image(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) image.Data()[y * 8 + x] = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF00A000u;
    DrawBitmap(image, Rect{0, 0, 6, 8}, Rect{320, 40, 380, 120}, kSrcCopy);
    DrawBitmap(image, Rect{0, 0, 6, 8}, Rect{270, 400, 330, 480}, kSrcOr);  // half over the ground
    PenMode(kPatXor);
    PenSize(4, 4);
    MoveTo(320, 240);
    LineTo(520, 380);
    PenNormal();
    // Many short lines: more content than one stream takes.
    ForeColor(kBlackColor);
    for (int i = 0; i < 300000; ++i) {
        const int16_t h = int16_t(20 + i % 500), v = int16_t(400 + (i / 500) % 300);
        MoveTo(h, v);
        LineTo(int16_t(h + (i % 7) - 3), int16_t(v + (i % 5) - 2));
    }
}

TEST_F(PdfWriterTest, DrawingRasterisesAsQtsEngineDrawsIt) {
    const QString own = PrintPage(true, "own.pdf", DrawSample);
    const QString engine = PrintPage(false, "engine.pdf", DrawSample);
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(engine.isEmpty());
    for (bool smooth : {false, true}) {
        const QImage a = Raster(own, "a", smooth), b = Raster(engine, "b", smooth);
        ASSERT_FALSE(a.isNull());
        ASSERT_EQ(a.size(), b.size());
        const auto [differ, unmatched] = Differences(a, b);
        const int unmatchedBack = Differences(b, a).second;
        EXPECT_LT(differ, a.width() * a.height() / 200) << (smooth ? "antialiased" : "");
        EXPECT_LT(std::max(unmatched, unmatchedBack), a.width() * a.height() / 2000) << (smooth ? "antialiased" : "");
        std::printf("%s: %d pixels differ, %d and %d with no match a pixel away\n",
                    smooth ? "antialiased" : "aliased", differ, unmatched, unmatchedBack);
        // The XOR line is not on the page: the white gap right of the images stays white.
        EXPECT_EQ(a.pixel(QPoint(int((36 + 500) * 150 / 72.0), int((36 + 366) * 150 / 72.0))), qRgb(255, 255, 255));
    }
    // The page's content came in several streams.
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression("/Contents\\[((\\d+ 0 R ?)+)\\]").match(QString::fromLatin1(f.readAll()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GE(m.captured(1).count("R"), 2);
}

// Strings in families of each kind of font file installed here (TrueType,
// OpenType with CFF outlines, Type 1), in faces and with characters that
// take the shaping path.
const char* const kFamilies[] = {"DejaVu Serif", "C059", "Nimbus Sans", "URW Gothic", "Noto Sans Mono"};

void DrawTexts() {
    const char* const strings[] = {"Quota 102.35 m", "fiume Pr\x8E", "(100.00;200.00)"};
    // Rows and columns off the positions that fall on a pixel's edge at
    // 150 dpi, where a glyph could land either side.
    int16_t v = 31;
    for (int family = 0; family < 5; ++family)
        for (uint8_t face : {0, 1, 2, 4}) {
            TextFont(int16_t(kFirstFamilyNumber + family));
            TextSize(12);
            TextFace(face);
            int16_t h = 10;
            for (const char* text : strings) {
                MoveTo(h, v);
                DrawString(PStr255(text));
                h = int16_t(h + 168);
            }
            v = int16_t(v + 24);
        }
}

TEST_F(PdfWriterTest, TextsInEveryKindOfFontRasteriseAsQtsEngineDrawsThem) {
    SetFontNumbering(std::vector<std::string>(std::begin(kFamilies), std::end(kFamilies)));
    const QString own = PrintPage(true, "own.pdf", DrawTexts);
    const QString engine = PrintPage(false, "engine.pdf", DrawTexts);
    SetFontNumbering({});
    for (bool smooth : {false, true}) {
        const QImage a = Raster(own, "a", smooth), b = Raster(engine, "b", smooth);
        ASSERT_FALSE(a.isNull());
        ASSERT_EQ(a.size(), b.size());
        const auto [differ, unmatched] = Differences(a, b);
        std::printf("%s: %d pixels differ, %d with no match a pixel away\n", smooth ? "antialiased" : "aliased",
                    differ, unmatched);
        // Type 1 glyphs are drawn as their own outlines here, the engine's
        // as TrueType curves made from them: their edges differ most.
        EXPECT_LT(unmatched, a.width() * a.height() / 800) << (smooth ? "antialiased" : "");
    }
    const QString text = RunTool("pdftotext", {own, "-"});
    EXPECT_GE(text.count("Quota 102.35 m"), 8) << text.toStdString();
    EXPECT_GE(text.count("(100.00;200.00)"), 8) << text.toStdString();
}

// A job dropped before its end leaves no half-written file.
TEST_F(PdfWriterTest, AJobNeverEndedLeavesNoFile) {
    qt::QtPrinting printing(true);
    PrintSettings s;
    s.pdfFile = dir_.filePath("dropped.pdf").toStdString();
    int16_t err = kPrintFailed;
    {
        auto job = printing.BeginDocument("sample", format_, s, err);
        ASSERT_NE(job, nullptr);
        SetPort(job->BeginPage());
        PaintRect(Rect{10, 10, 100, 100});
        SetPort(nullptr);
        job->EndPage();
        EXPECT_TRUE(QFile::exists(QString::fromStdString(s.pdfFile)));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(s.pdfFile)));
}

TEST_F(PdfWriterTest, AFileThatCannotBeMadeFailsTheJob) {
    qt::QtPrinting printing(true);
    PrintSettings s;
    s.pdfFile = dir_.filePath("no such folder/out.pdf").toStdString();
    int16_t err = kPrintOk;
    EXPECT_EQ(printing.BeginDocument("sample", format_, s, err), nullptr);
    EXPECT_EQ(err, kPrintFailed);
}

}  // namespace
