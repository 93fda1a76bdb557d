#include "platform/qt/qt_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <cstring>
#include <limits>

namespace platform::qt {

Bitmap BitmapFromImage(const QImage& image) {
    if (image.isNull() || int64_t(image.width()) * image.height() > kMaxPictPixels) return {};
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    }
    Bitmap out(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        uint32_t* row = out.Row(y);
        for (int x = 0; x < rgb.width(); ++x) row[x] = in[x] | 0xFF000000u;
    }
    return out;
}

QImage ImageFromBitmap(const Bitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.Row(y), size_t(bitmap.BytesPerLine()));
    return image;
}

std::optional<Bitmap> QtImageCodec::Decode(uint32_t codec, const uint8_t* data, size_t size) {
    if (size > size_t(std::numeric_limits<int>::max())) return std::nullopt;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const char* format = codec == FourCC("jpeg")   ? "jpeg"
                         : codec == FourCC("png ") ? "png"
                         : codec == FourCC("tiff") ? "tiff"
                         : codec == FourCC("gif ") ? "gif"
                         : codec == FourCC("BMPf") ? "bmp"
                                                   : nullptr;
    if (!format) return std::nullopt;
    QImageReader reader(&buffer, format);
    const QSize s = reader.size();
    if (s.isValid() && int64_t(s.width()) * s.height() > kMaxPictPixels) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    Bitmap out = BitmapFromImage(image);
    if (out.Width() == 0) return std::nullopt;
    return out;
}

void InstallQtImageCodec() {
    static QtImageCodec codec;
    SetImageCodecService(&codec);
}

}  // namespace platform::qt
