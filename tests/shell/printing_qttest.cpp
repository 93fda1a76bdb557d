// Printing through Qt to a PDF file, read back with poppler's tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/qt/qt_printing.h"
#include "platform/qt/qt_text.h"
#include "shell/printing.h"
#include "terrain/shell_services.h"
#include "tests/views/view_fixture.h"
#include "tests/support/qt_app.h"

using namespace platform;
using namespace view_fixture;

namespace {

// Prints through the real Qt service into a temporary folder. Qt's text support is started once
// for the whole suite, while the folder, the service and the survey are made anew for each test.
class QtPrintingTest : public ViewTest {
protected:
    static void SetUpTestSuite() { qt_app::StartWithQtText(); }
    static void TearDownTestSuite() { qt_app::StopQtText(); }
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        SetPrintService(&printing_);
        SquareSurvey();
        UseLetterPdf();
    }
    // The printable area is 576 - 36 = 540 by 756 - 36 = 720 points. Naming a PDF file in the
    // settings fixes where the output goes. A test that resets the views calls this again before
    // it prints.
    void UseLetterPdf() {
        PageFormat f;  // letter, half-inch margins
        f.paperWidth = 612, f.paperHeight = 792;
        f.left = 36, f.top = 36, f.right = 576, f.bottom = 756;
        f.paperName = "Letter";
        hPageFormat = f;
        PrintSettings s;
        s.pdfFile = Pdf();
        hPrintSettings = s;
    }
    void TearDown() override {
        // The service is a member of this fixture, so it is withdrawn before the fixture is
        // destroyed.
        SetPrintService(nullptr);
        ViewTest::TearDown();
    }
    std::string Pdf() const { return dir_.filePath("print.pdf").toStdString(); }
    // Returns the program's standard output, or an empty string if it could not start, ran past 30
    // seconds or ended with an error code. Callers that need the output check for an empty result
    // first.
    static QString Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir dir_;
    qt::QtPrinting printing_;
};

TEST_F(QtPrintingTest, PlanPrintsToPdfPagesWithVectorText) {
    ASSERT_EQ(DoPrint(kPlanWindow), kPrintOk);
    const QString info = Run("pdfinfo", {QString::fromStdString(Pdf())});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo could not read the file";
    // The sheet of 595 by 842 points needs two columns of 540 and two rows of 720, hence 4 pages.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+4\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains("612 x 792")) << info.toStdString();
    // Text stays text: the point's label can be read back out of page 1.
    const QString text =
        Run("pdftotext", {"-f", "1", "-l", "1", QString::fromStdString(Pdf()), "-"});
    EXPECT_TRUE(text.contains("(100.00;100.00;10.00)")) << text.toStdString();
    // The red sheet frame (a grey pattern in red) is on the page.
    const QString png = dir_.filePath("page");
    // At 36 dots per inch the page is only 306 by 396 pixels, enough for a colour count. With
    // singlefile the output is named page.png, without a page number.
    Run("pdftoppm", {"-r", "36", "-f", "1", "-l", "1", "-png", "-singlefile",
                     QString::fromStdString(Pdf()), png});
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Red has to exceed both green and blue by more than 40, so black text and grey pixels
            // add nothing.
            red += c.red() - c.green() > 40 && c.red() - c.blue() > 40;
        }
    EXPECT_GT(red, 20);
}

// A 100 m line at 1:1000 is 100 mm on the printed page.
TEST_F(QtPrintingTest, ALineMeasuresItsLengthAtTheDrawingScale) {
    survey_fixture::ResetAll();
    ResetViews();
    UseLetterPdf();
    SetSwitches(0);
    OKFisse = 1;
    VediSup[0] = 1;
    nowindow[kPlanWindow] = 0;
    // Along the second axis, 150 m north of the sheet's corner: a level line on the page.
    survey_fixture::AddPoint(150, 50, 10, 10);
    survey_fixture::AddPoint(150, 150, 10, 10);
    // Joins the two points, which differ only by 100 in the second coordinate.
    survey_fixture::AddFixed(1, 2);
    ASSERT_EQ(DoPrint(kPlanWindow), kPrintOk);
    const QString png = dir_.filePath("line");
    // At 300 dots per inch, 100 mm are about 1181 pixels, so one pixel is under a tenth of a
    // millimetre and the tolerance of 0.5 mm is about 6 pixels.
    Run("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile",
                     QString::fromStdString(Pdf()), png});
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    // The longest run of ink on a row away from the sheet frame, and the
    // line's thickness: the caps add half the thickness at each end.
    int longest = 0, rows = 0;
    for (int y = page.height() / 4; y < page.height() * 3 / 4; ++y) {
        int run = 0, best = 0;
        for (int x = page.width() / 8; x < page.width() * 7 / 8; ++x) {
            // A light pixel ends the run. The limit of 200 still counts the greyed edge pixels of
            // the line as ink.
            run = qGray(page.pixel(x, y)) < 200 ? run + 1 : 0;
            best = std::max(best, run);
        }
        // A row with a run of over 600 pixels can only belong to the line, so the number of such
        // rows is its thickness.
        if (best > 600) ++rows;
        longest = std::max(longest, best);
    }
    // Half the thickness at each end makes one whole thickness to take off: a run of 1185 pixels
    // over 4 rows gives 1181 * 25.4 / 300 = 99.99 mm.
    const double mm = (longest - rows) * 25.4 / 300;
    EXPECT_NEAR(mm, 100.0, 0.5) << longest << " px, " << rows << " rows";
}

TEST_F(QtPrintingTest, DataTextPrintsItsLines) {
    nowindow[kDataWindow] = 0;
    homevid(kDataWindow);
    for (int i = 1; i <= 70; ++i) writelnvid(PStr255(("line " + std::to_string(i)).c_str()));
    ASSERT_EQ(DoPrint(kDataWindow), kPrintOk);
    const QString info = Run("pdfinfo", {QString::fromStdString(Pdf())});
    // A page takes 61 lines, so 70 lines fill one page and put 9 on a second.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    const QString text = Run("pdftotext", {QString::fromStdString(Pdf()), "-"});
    EXPECT_TRUE(text.contains("line 1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("line 70")) << text.toStdString();
}

TEST_F(QtPrintingTest, XorDrawingIsNeverPrinted) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qt::PainterPort port(painter, 40, 40);
        SetPort(&port);
        PenMode(kPatXor);
        MoveTo(5, 5);
        LineTo(30, 5);
        InvertRect(Rect{10, 10, 20, 20});
        // The first pixel lies on the line and the second inside the rectangle; both must still be
        // white.
        EXPECT_EQ(image.pixel(15, 5), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(15, 15), qRgb(255, 255, 255));
        // A line in copy mode through the same port must leave ink, which shows that the white
        // pixels above come from the mode and not from a port that draws nothing.
        PenMode(kPatCopy);
        MoveTo(5, 30);
        LineTo(30, 30);
        // The port is local to this block, so it must not stay the current one.
        SetPort(nullptr);
    }
    EXPECT_NE(image.pixel(15, 30), qRgb(255, 255, 255));
}

}  // namespace
