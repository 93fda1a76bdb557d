// Pictures of a sample model drawn with every layer on, saved as PNG files
// beside the test program for a look (run with QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <random>

#include "files/export_file.h"
#include "views/plan_dxf_export.h"
#include "platform/qt/qt_text.h"
#include "tests/views/view_fixture.h"
#include "tests/support/qt_app.h"

using namespace platform;
using namespace view_fixture;

namespace {

// The fixture builds one model and saves each port as a PNG. The checks are loose, on the file
// being written and on the amount of ink, so the look of a picture is left to the eye.
class PlanPictureTest : public ViewTest {
protected:
    static void SetUpTestSuite() { qt_app::StartWithQtText(); }
    static void TearDownTestSuite() { qt_app::StopQtText(); }

    // A hill on a jittered 12 x 9 grid, with a ridge of fixed lines, a
    // section, a measuring polyline and a selected point.
    void SampleModel() {
        SurfaceColoursStartUp();
        // The seed is fixed, so runs with the same library give the same model. Adding a draw or
        // changing the order of draws moves all later points.
        std::mt19937 rng(4);
        std::uniform_real_distribution<double> jitter(-6, 6);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c) {
                const double x = 30 + r * 20 + jitter(rng), y = 25 + c * 20 + jitter(rng);
                // A bell 25 high around (140, 100) stands on a plane rising with x: at its centre
                // 60 + 25 + 0.05 * 140 = 92.
                const double z =
                    60 + 25 * std::exp(-((x - 140) * (x - 140) + (y - 100) * (y - 100)) / 6000) +
                    0.05 * x;
                // The second height lies 2 to 6 below the first, as jitter / 3 stays within 2
                // either way.
                const int32_t n =
                    survey_fixture::AddPoint(x, y, float(z), float(z - 4 + jitter(rng) / 3));
                punto[n]->marker = int16_t(1 + n % 6);
                if (n % 7 == 0) punto[n]->nome = "S";
            }
        // The order counts: the fixed line goes in before Triangoli builds the triangles, and
        // Equidist is set before isoipse traces the contours over them.
        survey_fixture::AddFixed(14, 50);
        Equidist = 2;
        Triangoli();
        isoipse();
        NumVerticiSez(Puntosez[0]) = 3;
        Puntosez[0][1] = {60, 40};
        Puntosez[0][2] = {150, 120};
        Puntosez[0][3] = {230, 150};
        CalcWindow = 1;
        RisCalc.numVertici = 3;
        xspezz[1] = 200, yspezz[1] = 30;
        xspezz[2] = 240, yspezz[2] = 60;
        xspezz[3] = 220, yspezz[3] = 120;
        puntoSel = SelezioneT{.selected = 1, .count = 1, .index = 40};
    }

    void Save(const RasterPort& port, const char* name) {
        const Bitmap& b = port.Pixels();
        // QImage uses the port's own pixels without copying them, so the port must outlive the
        // image. The row length is passed because rows may be padded.
        QImage image(reinterpret_cast<const uchar*>(b.Data()), b.Width(), b.Height(),
                     b.BytesPerLine(), QImage::Format_RGB32);
        const QString path = QCoreApplication::applicationDirPath() + "/" + name;
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        int ink = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) ink += b.At(x, y) != kWhitePixel;
        // More than one pixel in twenty must differ from white: over 26660 for a 620 x 860
        // picture.
        EXPECT_GT(ink, b.Width() * b.Height() / 20);
    }
};

TEST_F(PlanPictureTest, SampleModelWithEveryLayer) {
    SampleModel();
    okGrigCroci = 0;
    okretini = 1;
    OKBezier = 1;
    OKNumTria = 0;
    struct View {
        uint8_t style;
        const char* file;
    } views[] = {{1, "plan_sample_hatching.png"},
                 {0, "plan_sample_patterns.png"},
                 {2, "plan_sample_shaded.png"}};
    for (const View& v : views) {
        RetiniPend = v.style;
        RasterPort port(620, 860);
        SetPort(&port);
        // Rect takes top, left, bottom, right, so height comes before width here, the reverse of
        // RasterPort.
        myviewrect[kPlanWindow] = Rect{0, 0, 860, 620};
        drawdisplay(kPlanWindow);
        Save(port, v.file);
        if (v.style != 1) continue;
        // The same drawing as a 2D DXF file, to look at beside the picture.
        const std::string dxf =
            (QCoreApplication::applicationDirPath() + "/plan_sample_hatching.dxf").toStdString();
        ASSERT_TRUE(BeginExportFile(dxf));
        {
            // The inner block destroys the writer before EndExportFile closes the export.
            DxfWriter w;
            ScriviDXF2D(w, kPlanWindow);
        }
        EXPECT_TRUE(EndExportFile(dxf, "TEXT", "ttxt"));
    }
    // The axonometric view turned by 30 degrees, triangles in depth order.
    RetiniPend = 2;
    RotAng = 30 * Pig / 180;
    CoefRotV = 0.5;
    CentroXRot = 140, CentroYRot = 100;
    ScalaSezAlt = 3;
    Zrifsez = 40;
    scalavid[2] = scalavid[0] * 1.5;
    PlaceSheet(2);
    AggiustaAsso();
    RasterPort axon(900, 700);
    SetPort(&axon);
    myviewrect[kAxonWindow] = Rect{0, 0, 700, 900};
    // realtovid2 is given no window, so WindowCorrente is switched for this one call and then put
    // back.
    WindowCorrente = 3;
    Point centre{0, 0};
    realtovid2(140, 100, 70, centre);
    WindowCorrente = 1;
    // Taking off half the height, 350, and half the width, 450, brings the projected point to the
    // middle of the picture.
    pagecorner[2] = Point{int16_t(centre.v - 350), int16_t(centre.h - 450)};
    drawdisplay(kAxonWindow);
    Save(axon, "axonometric_sample.png");
}

}  // namespace
