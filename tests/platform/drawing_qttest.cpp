// The Qt glyphs through a raster port (run with QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>

#include "foundation/pascal_string.h"
#include "platform/drawing.h"
#include "platform/font_table.h"
#include "platform/qt/qt_text.h"
#include "tests/support/qt_app.h"
#include "tests/support/startup_state.h"

using namespace platform;

namespace {

class QtTextTest : public ::testing::Test {
protected:
    // Qt's application object may exist only once in a process, so it is started for the whole
    // suite, not for each test.
    static void SetUpTestSuite() { qt_app::StartWithQtText(); }
    static void TearDownTestSuite() { qt_app::StopQtText(); }
    void SetUp() override {
        test_state::ResetToStartUpState();
        // Drawing goes to the current port, so this has to follow the reset and come before any
        // text call.
        SetPort(&port);
    }
    // The port is a member and dies with the fixture; it must not stay the current one after that.
    void TearDown() override { SetPort(nullptr); }

    // Rows and columns holding ink.
    void InkBox(int& left, int& top, int& right, int& bottom) const {
        // Right and bottom are one past the last ink pixel. With no ink at all the box stays
        // inverted, with left far greater than right.
        left = top = 1 << 30;
        right = bottom = -1;
        const Bitmap& bm = port.Pixels();
        for (int y = 0; y < bm.Height(); ++y)
            for (int x = 0; x < bm.Width(); ++x)
                if (bm.At(x, y) != kWhitePixel) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
    }

    RasterPort port{200, 60};
};

TEST_F(QtTextTest, GlyphsAreOneBitInTheForeColour) {
    TextFont(4);
    TextSize(12);
    ForeColor(kRedColor);
    MoveTo(5, 30);
    DrawString(PStr255("Quota 123.45 m"));
    const uint32_t red = PixelOf(StdColorRGB(kRedColor));
    int ink = 0;
    const Bitmap& bm = port.Pixels();
    for (int y = 0; y < bm.Height(); ++y)
        for (int x = 0; x < bm.Width(); ++x) {
            const uint32_t p = bm.At(x, y);
            // Any blend of red and white would fail here: smoothed edges could not be undone by
            // drawing in XOR mode.
            ASSERT_TRUE(p == kWhitePixel || p == red) << std::hex << p;
            ink += p == red;
        }
    // A blank port would pass the colour check above, so some ink is required as well.
    EXPECT_GT(ink, 50);
    int left, top, right, bottom;
    InkBox(left, top, right, bottom);
    // The tolerance is 4 pixels below the baseline for descenders and the comma-like parts, and 14
    // above it for 12-point capitals.
    EXPECT_LE(bottom, 30 + 4);  // baseline-left anchor: ink above the baseline
    EXPECT_GE(top, 30 - 14);
    EXPECT_GE(left, 5);
    // Drawing moves the pen by exactly the measured width, so text drawn next continues without
    // gap or overlap.
    EXPECT_EQ(GetPen().h, 5 + StringWidth(PStr255("Quota 123.45 m")));
}

TEST_F(QtTextTest, FontFourIsMonospacedAndOthersAreNot) {
    TextSize(12);
    TextFont(4);
    // Four narrow and four wide letters are equally wide only if every glyph has the same advance.
    EXPECT_EQ(StringWidth(PStr255("iiii")), StringWidth(PStr255("WWWW")));
    TextFont(0);
    EXPECT_LT(StringWidth(PStr255("iiii")), StringWidth(PStr255("WWWW")));
}

TEST_F(QtTextTest, FamilyNumbersDrawTheirFamily) {
    const std::vector<std::string> families = qt::QtFontFamilies();
    ASSERT_FALSE(families.empty());
    // A fixed-pitch family of this system, by its number.
    std::string mono;
    for (const std::string& f : families)
        if (QFontDatabase::isFixedPitch(QString::fromStdString(f))) {
            mono = f;
            break;
        }
    if (mono.empty()) GTEST_SKIP() << "no fixed-pitch family installed";
    // The numbering is global; it is put back at the end so that later tests find the families
    // they expect.
    const std::vector<std::string> kept = FontNumbering();
    // Measured first under other numbers: a renumbering takes effect at once.
    SetFontNumbering({mono, families.front()});
    TextSize(12);
    // The second number means families.front() now and the fixed-pitch family after the swap.
    // Measuring before the swap would expose a font remembered under its old number.
    TextFont(kFirstFamilyNumber + 1);
    StringWidth(PStr255("iiii"));
    SetFontNumbering({families.front(), mono});
    TextFont(kFirstFamilyNumber + 1);
    EXPECT_EQ(StringWidth(PStr255("iiii")), StringWidth(PStr255("WWWW"))) << mono;
    TextFont(kFirstFamilyNumber);
    EXPECT_LT(StringWidth(PStr255("iiii")), StringWidth(PStr255("WWWW"))) << families.front();
    // Only two families are numbered, so this is the first number past the list.
    TextFont(kFirstFamilyNumber + 2);  // no such family: the default sans
    const int unknown = StringWidth(PStr255("Contour"));
    TextFont(0);
    EXPECT_EQ(unknown, StringWidth(PStr255("Contour")));
    SetFontNumbering(kept);
}

TEST_F(QtTextTest, SizeAndFaceChangeTheGlyphs) {
    TextFont(0);
    TextSize(9);
    const int small = StringWidth(PStr255("Contour"));
    TextSize(18);
    const int large = StringWidth(PStr255("Contour"));
    // Doubling the size should about double the width; asking for more than one and a half times
    // leaves room for rounding of the advances.
    EXPECT_GT(large, small * 3 / 2);

    MoveTo(5, 40);
    DrawString(PStr255("H"));
    // A copy is needed, since the port is cleared and drawn on again below.
    const Bitmap plain = port.Pixels();
    // Without clearing, the second H would land on the first, and the two images could differ for
    // that reason alone.
    port.Pixels().Fill(kWhitePixel);
    TextFace(kItalic);
    MoveTo(5, 40);
    DrawString(PStr255("H"));
    EXPECT_NE(port.Pixels(), plain);
}

TEST_F(QtTextTest, XorTextDrawnTwiceRestoresEveryPixel) {
    ForeColor(kBlueColor);
    // The patterned background makes the test stricter than plain white would: the text crosses
    // pixels of both kinds and each must come back.
    PenPat(SysPattern(4));
    PaintRect(Rect{0, 0, 60, 120});
    const Bitmap before = port.Pixels();
    TextFont(4);
    TextSize(9);
    TextMode(kSrcXor);
    for (uint8_t face : {uint8_t(0), uint8_t(kBold | kUnderline), uint8_t(kItalic | kOutline)}) {
        TextFace(face);
        for (int pass = 0; pass < 2; ++pass) {
            // The pen has moved on after the first pass; the second must start at the same point
            // to cancel it.
            MoveTo(3, 20);
            DrawString(PStr255("P12 = 104.37"));
        }
        // The port is not repainted between faces, so a pixel left wrong by one face would also
        // fail the next.
        EXPECT_EQ(port.Pixels(), before) << int(face);
    }
}

TEST_F(QtTextTest, ABitmapWrapsAsAQImageWithoutCopying) {
    // Colour components have 16 bits and the pixel keeps the high byte: 0x1200 becomes 0x12.
    RGBForeColor(RGBColor{0x1200, 0x3400, 0x5600});
    // The order is top, left, bottom, right, with the last two excluded: columns 3 and 4 of rows 2
    // and 3 are filled. Pixel (3, 2) is therefore coloured and (5, 2) still white.
    PaintRect(Rect{2, 3, 4, 5});
    const Bitmap& bm = port.Pixels();
    // This constructor borrows the memory, so the image is valid only as long as the bitmap's
    // pixels are. The row length is passed explicitly, as QImage would otherwise assume its own
    // alignment.
    const QImage image(reinterpret_cast<const uchar*>(bm.Data()), bm.Width(), bm.Height(),
                       bm.BytesPerLine(), QImage::Format_RGB32);
    EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar*>(bm.Data()));
    EXPECT_EQ(image.pixel(3, 2), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(image.pixel(5, 2), qRgb(0xFF, 0xFF, 0xFF));
}

}  // namespace
