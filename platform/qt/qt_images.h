// Image files through Qt: the decoder of the images wrapped in pictures, and
// the reading of image files for import, both under Qt's allocation limit.
#pragma once

#include <QImage>
#include <QMimeData>
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/image_files.h"
#include "platform/pict.h"

namespace platform::qt {

class QtImageCodec : public ImageCodecService {
public:
    std::optional<Bitmap> Decode(uint32_t codec, const uint8_t* data, size_t size) override;
};

class QtImageFiles : public ImageFileService {
public:
    std::vector<std::string> Extensions() override;
    ImageReadResult Read(const std::string& path, ImportedImage& out, short& ioResult) override;
};

// The system clipboard through QClipboard: images as image/png with pHYs.
class QtClipboard : public ClipboardService {
public:
    void Clear() override;
    void Put(const std::string& mime, const std::vector<uint8_t>& bytes) override;
    void PutImage(const Bitmap& image, double ppi) override;
    void PutText(const std::string& utf8) override;
    void Commit() override;
    bool Get(const std::string& mime, std::vector<uint8_t>& bytes) override;
    ClipboardImage GetImage(Bitmap& image, double& hRes, double& vRes) override;

private:
    QMimeData* pending_ = nullptr;
};

// A 32-bit bitmap of a QImage, composed over white; empty when too large.
Bitmap BitmapFromImage(const QImage& image);
QImage ImageFromBitmap(const Bitmap& bitmap);
// PNG bytes of a bitmap with its resolution (pixels per inch); empty on failure.
QByteArray PngOf(const Bitmap& image, double ppi);
// The first image of the data (any image/ type) with its resolution, as the
// clipboard and drops read it.
ClipboardImage ImageOfMime(const QMimeData* data, Bitmap& out, double& hRes, double& vRes);

// The image decoder, the image-file reader and the clipboard.
void InstallQtImageCodec();

}  // namespace platform::qt
