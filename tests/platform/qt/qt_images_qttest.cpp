// Images wrapped in pictures, decoded through Qt.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "platform/pict.h"
#include "platform/qt/qt_images.h"

using namespace platform;

namespace {

// Installs the Qt codec before each test and takes it out afterwards, so that DecodePict can open
// the wrapped images and later suites do not inherit the codec. The application object is made
// once for the suite if none exists, is needed for the clipboard, and is not deleted.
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

    // Encodes in memory through a buffer that writes into bytes. A format Qt has no writer for
    // gives an empty vector.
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
    // Red follows x and green follows y, so each pixel has its own colour and swapped axes or a
    // shifted row would show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    const auto png = Encoded(image, "png");
    const auto pict = WrapImagePict(FourCC("png "), png, 5, 3, 300, 300);
    auto d = DecodePict(pict.data(), pict.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->info.hRes, 300);
    // Compares the whole 32-bit value, including the opaque alpha that qRgb sets.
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
    // JPEG is lossy, so the red of a pixel in the middle need only come within 12 of 200.
    EXPECT_NEAR(int((p >> 16) & 255), 200, 12);
    // The image's own bytes spoiled: no picture, no crash.
    std::vector<uint8_t> bad(jpeg.size(), 0x5A);
    // The wrapper is as well formed as before, so the refusal has to come from decoding the image.
    const auto badPict = WrapImagePict(FourCC("jpeg"), bad, 16, 8, 72, 72);
    EXPECT_FALSE(DecodePict(badPict.data(), badPict.size()));
}

}  // namespace

namespace {

// The checksum PNG uses, worked bit by bit with the low bit first. It starts from all ones and is
// inverted at the end.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, which applies
        // the polynomial without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Appends one PNG chunk: length, type, data, checksum, with numbers high byte first. The length
// counts the data alone, so 13 bytes give 00 00 00 0D, while the checksum covers type and data;
// that is why start is taken after the length is written.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    auto be = [&](uint32_t v) {
        for (int k = 3; k >= 0; --k) png.push_back(uint8_t(v >> (8 * k)));
    };
    be(uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be(Crc32(png.data() + start, png.size() - start));
}

// The file is closed when f goes out of scope, so its bytes are written out before the caller
// reads the path. An earlier file of the same name is overwritten.
std::string WriteTemp(const std::vector<uint8_t>& bytes, const char* name) {
    const std::string path = std::string(testing::TempDir()) + name;
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return path;
}

}  // namespace

TEST_F(QtImagesTest, ImageFilesBecomePicturesWithTheirResolution) {
    qt::QtImageFiles files;
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image.setPixel(x, y, qRgb(30 * x, 50 * y, 90));
    image.setDotsPerMeterX(11811);  // 300 ppi
    image.setDotsPerMeterY(5906);   // 150 ppi
    struct Case {
        const char* format;
        const char* name;
        double hRes, vRes;
        // False for JPEG, whose pixels change in encoding; its size and resolution are still
        // checked.
        bool exact;
    } cases[] = {{"png", "a.png", 300, 150, true},
                 {"jpeg", "a.jpg", 300, 150, false},
                 {"bmp", "a.bmp", 300, 150, true},
                 {"tiff", "a.tif", 300, 150, true}};
    for (const Case& c : cases) {
        ImportedImage out;
        short io = 0;
        const std::string path = WriteTemp(Encoded(image, c.format), c.name);
        ASSERT_EQ(files.Read(path, out, io), ImageReadResult::Ok) << c.format;
        EXPECT_EQ(out.width, 6);
        EXPECT_EQ(out.height, 4);
        // Whole dots per metre cannot hold these values exactly: 11811 x 0.0254 is 299.9994 and
        // 5906 x 0.0254 is 150.0124, hence the tolerance.
        EXPECT_NEAR(out.hRes, c.hRes, 0.1) << c.format;
        EXPECT_NEAR(out.vRes, c.vRes, 0.1) << c.format;
        auto d = DecodePict(out.pict.data(), out.pict.size());
        ASSERT_TRUE(d) << c.format;
        if (!c.exact) continue;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(d->pixels.At(x, y), image.pixel(x, y)) << c.format << x << y;
    }
}

TEST_F(QtImagesTest, PngWithoutResolutionAndRefusedFiles) {
    qt::QtImageFiles files;
    // A PNG made by hand without pHYs: 72 ppi.
    QImage one(2, 2, QImage::Format_RGB32);
    one.fill(Qt::red);
    std::vector<uint8_t> full = Encoded(one, "png");
    // The 8-byte PNG signature comes before the first chunk.
    std::vector<uint8_t> bare(full.begin(), full.begin() + 8);
    // Twelve is the size of an empty chunk: length, type and checksum at 4 bytes each. A header
    // with 13 data bytes takes 25, so the walk goes from 8 to 33. The other chunks are copied
    // whole with their checksums, which stay right because each covers only its own chunk.
    for (size_t at = 8; at + 12 <= full.size();) {
        const uint32_t n = uint32_t(full[at]) << 24 | full[at + 1] << 16 | full[at + 2] << 8 | full[at + 3];
        if (std::string(full.begin() + at + 4, full.begin() + at + 8) != "pHYs")
            bare.insert(bare.end(), full.begin() + at, full.begin() + at + 12 + n);
        at += 12 + n;
    }
    ImportedImage out;
    short io = 0;
    ASSERT_EQ(files.Read(WriteTemp(bare, "bare.png"), out, io), ImageReadResult::Ok);
    EXPECT_EQ(out.hRes, 72);
    EXPECT_EQ(out.vRes, 72);
    // 100,000 x 100,000 pixels declared: refused for its size before decoding.
    std::vector<uint8_t> huge = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 0x000186A0 is 100,000, given for width and then height. Chunk adds correct checksums, so the
    // file is not turned away as damaged before its size is looked at.
    Chunk(huge, "IHDR", {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0});
    Chunk(huge, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    Chunk(huge, "IEND", {});
    EXPECT_EQ(files.Read(WriteTemp(huge, "huge.png"), out, io), ImageReadResult::TooLarge);
    // Not an image, and no file.
    EXPECT_EQ(files.Read(WriteTemp({1, 2, 3, 4}, "junk.png"), out, io), ImageReadResult::FileError);
    EXPECT_LT(io, 0);
    EXPECT_EQ(files.Read("/nonexistent/x.png", out, io), ImageReadResult::FileError);
    EXPECT_EQ(io, -43);
}

TEST_F(QtImagesTest, ClipboardCarriesPngWithItsResolutionAndThePrivateType) {
    qt::QtClipboard clip;
    Bitmap b(30, 20);
    // A single odd pixel away from the diagonal, so a mirrored or transposed image would not
    // compare equal.
    b.Set(3, 4, 0xFF00FF00u);
    clip.Clear();
    clip.PutImage(b, 300);
    clip.Put(kPictMime, WritePixelPict(b, 300, 300));
    clip.Commit();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    EXPECT_TRUE(data->hasFormat(kPictMime));
    const QByteArray png = data->data("image/png");
    double h = 0, v = 0;
    // Reads the resolution from the PNG bytes themselves. PNG stores whole pixels per metre, so
    // 300 comes back as about 299.9994.
    PngResolution(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size()), h, v);
    EXPECT_NEAR(h, 300, 0.05);
    Bitmap back;
    ASSERT_EQ(clip.GetImage(back, h, v), ClipboardImage::Ok);
    EXPECT_TRUE(back == b);
    EXPECT_NEAR(h, 300, 0.05);
    std::vector<uint8_t> pict;
    // The private type has to come back as a picture that decodes to the same pixels, apart from
    // the PNG beside it.
    ASSERT_TRUE(clip.Get(kPictMime, pict));
    auto d = DecodePict(pict.data(), pict.size());
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->pixels == b);
}

TEST_F(QtImagesTest, ClipboardCarriesPlainText) {
    qt::QtClipboard clip;
    clip.Clear();
    // Leading and double spaces, a non-ASCII letter and the final newline must all survive. The
    // literal is split because the c of "cke" would otherwise be read as another hex digit of the
    // escape before it.
    clip.PutText("  1  Br\xC3\xBC" "cke\n  2\n");
    clip.Commit();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("  1  Br\xC3\xBC" "cke\n  2\n"));
    // The clipboard is shared by the whole process, so an image left by an earlier test must be
    // gone too.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
}
