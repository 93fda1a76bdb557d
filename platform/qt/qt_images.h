// Image files through Qt: the decoder of the images wrapped in pictures, and
// the reading of image files for import, both under Qt's allocation limit.
#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "platform/bitmap.h"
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

// A 32-bit bitmap of a QImage, composed over white; empty when too large.
Bitmap BitmapFromImage(const QImage& image);
QImage ImageFromBitmap(const Bitmap& bitmap);

void InstallQtImageCodec();

}  // namespace platform::qt
