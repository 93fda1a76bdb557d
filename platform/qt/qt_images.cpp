/*
 * Moves pictures between Qt's image classes and the program's bitmaps, for three services:
 * decoding image data, importing image files, and the clipboard. Reading follows one pattern: the
 * size in the header is checked before any decoding, and the decoded image is checked again
 * because a reader may not know its size beforehand. BitmapFromImage and PngOf are the shared
 * conversions in either direction. Clipboard content gathers in pending_ until Commit passes it to
 * Qt.
 */
#include "platform/qt/qt_images.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <cstring>
#include <limits>

namespace platform::qt {

Bitmap BitmapFromImage(const QImage& image) {
    // The product is taken in 64 bits so that large sides can't overflow it. A null image and one
    // over the limit both give an empty bitmap, which callers detect by its zero width.
    if (image.isNull() || int64_t(image.width()) * image.height() > kMaxPictPixels) return {};
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    }
    Bitmap out(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        uint32_t* row = out.Row(y);
        // The top byte of an RGB32 pixel carries no colour; setting it makes each pixel opaque, so
        // 0x00123456 becomes 0xFF123456.
        for (int x = 0; x < rgb.width(); ++x) row[x] = in[x] | 0xFF000000u;
    }
    return out;
}

QImage ImageFromBitmap(const Bitmap& bitmap) {
    // Rows are copied one at a time because each side finds its own row starts. An empty bitmap
    // gives a null image, which PngOf then fails to write.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.Row(y), size_t(bitmap.BytesPerLine()));
    return image;
}

std::optional<Bitmap> QtImageCodec::Decode(uint32_t codec, const uint8_t* data, size_t size) {
    if (size > size_t(std::numeric_limits<int>::max())) return std::nullopt;
    // fromRawData doesn't copy: the caller's bytes must stay in place until the read below is
    // done.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const char* format = codec == FourCC("jpeg")   ? "jpeg"
                         : codec == FourCC("png ") ? "png"
                         : codec == FourCC("tiff") ? "tiff"
                         : codec == FourCC("gif ") ? "gif"
                         : codec == FourCC("BMPf") ? "bmp"
                                                   : nullptr;
    // The format is named to the reader instead of being detected, so a codec outside the list
    // above is refused before any data is read.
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

std::vector<std::string> QtImageFiles::Extensions() {
    std::vector<std::string> out;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        out.push_back("." + f.toLower().toStdString());
    return out;
}

// ioResult is set only together with FileError; TooLarge and Ok leave it as the caller had it.
ImageReadResult QtImageFiles::Read(const std::string& path, ImportedImage& out, short& ioResult) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ioResult = file.exists() ? -54 : -43;  // permission error, file not found
        return ImageReadResult::FileError;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ioResult = -36;
        return ImageReadResult::FileError;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // Beyond the pixel count, each side must fit a signed 16-bit coordinate. A strip of 40000 by
    // 10 has few pixels but is still refused.
    if (size.isValid() && (int64_t(size.width()) * size.height() > kMaxPictPixels ||
                           size.width() > 32767 || size.height() > 32767))
        return ImageReadResult::TooLarge;
    const QImage image = reader.read();  // under Qt's allocation limit
    if (image.isNull()) {
        ioResult = -39;  // damaged or not an image
        return ImageReadResult::FileError;
    }
    if (image.width() > 32767 || image.height() > 32767) return ImageReadResult::TooLarge;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    // Qt keeps dots per metre: 2835 times 0.0254 is 72.009 dots per inch.
    double h = image.dotsPerMeterX() * 0.0254, v = image.dotsPerMeterY() * 0.0254;
    out.width = image.width();
    out.height = image.height();
    if (format == "png" || format == "jpeg" || format == "jpg") {
        // The file's own bytes, wrapped: no new compression.
        const bool png = format == "png";
        if (png)
            PngResolution(data, n, h, v);
        else
            JpegResolution(data, n, h, v);
        out.hRes = UsableResolution(h);
        out.vRes = UsableResolution(v);
        out.pict = WrapImagePict(png ? FourCC("png ") : FourCC("jpeg"),
                                 std::vector<uint8_t>(data, data + n), out.width, out.height,
                                 out.hRes, out.vRes);
    } else {
        out.hRes = UsableResolution(h);
        out.vRes = UsableResolution(v);
        // Formats other than PNG and JPEG are stored as pixels, so transparent parts become white
        // here.
        const Bitmap pixels = BitmapFromImage(image);
        if (pixels.Width() == 0) return ImageReadResult::TooLarge;
        out.pict = WritePixelPict(pixels, out.hRes, out.vRes);
    }
    if (out.pict.empty()) return ImageReadResult::TooLarge;
    return ImageReadResult::Ok;
}

void QtClipboard::Clear() {
    // Content that was never committed still belongs to this object and is freed. After a commit
    // pending_ is null, so the clipboard's data isn't touched.
    delete pending_;
    pending_ = new QMimeData;
}

void QtClipboard::Put(const std::string& mime, const std::vector<uint8_t>& bytes) {
    // A put without a Clear starts a new set; further puts add types to the same set.
    if (!pending_) Clear();
    pending_->setData(QString::fromStdString(mime),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

void QtClipboard::PutImage(const Bitmap& image, double ppi) {
    if (!pending_) Clear();
    const QByteArray png = PngOf(image, ppi);
    // If the PNG can't be written, the other types already gathered stay as they are.
    if (!png.isEmpty()) pending_->setData("image/png", png);
}

void QtClipboard::PutText(const std::string& utf8) {
    if (!pending_) Clear();
    pending_->setText(QString::fromStdString(utf8));
}

void QtClipboard::Commit() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard the pending data is kept, so a later Commit can still deliver it.
    if (!clipboard || !pending_) return;
    clipboard->setMimeData(pending_);  // the clipboard owns it now
    pending_ = nullptr;
}

bool QtClipboard::Get(const std::string& mime, std::vector<uint8_t>& bytes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const QString type = QString::fromStdString(mime);
    if (!data || !data->hasFormat(type)) return false;
    // The mime data belongs to the clipboard, so the bytes are copied out. When the type is
    // missing, the caller's vector is left unchanged.
    const QByteArray b = data->data(type);
    bytes.assign(b.begin(), b.end());
    return true;
}

ClipboardImage QtClipboard::GetImage(Bitmap& out, double& hRes, double& vRes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return ImageOfMime(clipboard ? clipboard->mimeData() : nullptr, out, hRes, vRes);
}

QByteArray PngOf(const Bitmap& image, double ppi) {
    QImage qimage = ImageFromBitmap(image);
    // PNG stores whole dots per metre: 72 per inch is 2834.6 and becomes 2835.
    const int dpm = int(std::lround(ppi / 0.0254));
    qimage.setDotsPerMeterX(dpm);
    qimage.setDotsPerMeterY(dpm);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(qimage)) return {};
    return png;
}

ClipboardImage ImageOfMime(const QMimeData* data, Bitmap& out, double& hRes, double& vRes) {
    if (!data) return ClipboardImage::None;
    // The order of the offered formats decides. An image type that Qt can't decode is passed over
    // for the next one, but an image that is too large ends the search.
    for (const QString& format : data->formats()) {
        if (!format.startsWith("image/")) continue;
        QByteArray bytes = data->data(format);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid() && (int64_t(size.width()) * size.height() > kMaxPictPixels ||
                               size.width() > 32767 || size.height() > 32767))
            return ClipboardImage::TooLarge;
        const QImage image = reader.read();  // under Qt's allocation limit
        if (image.isNull()) continue;
        if (image.width() > 32767 || image.height() > 32767) return ClipboardImage::TooLarge;
        out = BitmapFromImage(image);
        if (out.Width() == 0) return ClipboardImage::TooLarge;
        double h = 0, v = 0;
        if (format == "image/png")
            PngResolution(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), h, v);
        else if (format == "image/jpeg")
            JpegResolution(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), h, v);
        else
            h = image.dotsPerMeterX() * 0.0254, v = image.dotsPerMeterY() * 0.0254;
        hRes = UsableResolution(h);
        vRes = UsableResolution(v);
        return ClipboardImage::Ok;
    }
    return ClipboardImage::None;
}

void InstallQtImageCodec() {
    // The services are static because they are registered by address and must outlive every use.
    static QtImageCodec codec;
    static QtImageFiles files;
    static QtClipboard clipboard;
    SetImageCodecService(&codec);
    SetImageFileService(&files);
    SetClipboardService(&clipboard);
}

}  // namespace platform::qt
