// Images wrapped in pictures, decoded through Qt.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "platform/pict.h"
#include "platform/qt/qt_images.h"

using namespace platform;

namespace {

class QtImagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "kelvo_qt_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override { qt::InstallQtImageCodec(); }
    void TearDown() override { SetImageCodecService(nullptr); }

    static std::vector<uint8_t> Encoded(const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

TEST_F(QtImagesTest, WrappedPngDecodesPixelForPixel) {
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    const auto png = Encoded(image, "png");
    const auto pict = WrapImagePict(FourCC("png "), png, 5, 3, 300, 300);
    auto d = DecodePict(pict.data(), pict.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->info.hRes, 300);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(d->pixels.At(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST_F(QtImagesTest, WrappedJpegDecodesAndDamagedBytesDoNot) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    const auto jpeg = Encoded(image, "jpeg");
    const auto pict = WrapImagePict(FourCC("jpeg"), jpeg, 16, 8, 72, 72);
    auto d = DecodePict(pict.data(), pict.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pixels.Width(), 16);
    const uint32_t p = d->pixels.At(8, 4);
    EXPECT_NEAR(int((p >> 16) & 255), 200, 12);
    // The image's own bytes spoiled: no picture, no crash.
    std::vector<uint8_t> bad(jpeg.size(), 0x5A);
    const auto badPict = WrapImagePict(FourCC("jpeg"), bad, 16, 8, 72, 72);
    EXPECT_FALSE(DecodePict(badPict.data(), badPict.size()));
}

}  // namespace
