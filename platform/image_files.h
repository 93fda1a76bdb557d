// Image files read as pictures (PNG, JPEG, TIFF, BMP and whatever else the
// platform reads): the program's picture bytes, the pixel size and the
// resolution. Headless there is no reader unless a test installs one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ImportedImage {
    std::vector<uint8_t> pict;  // the picture bytes to store
    int width = 0, height = 0;  // pixels
    double hRes = 72, vRes = 72;  // pixels per inch, already made usable
};

enum class ImageReadResult { Ok, FileError, TooLarge };

class ImageFileService {
public:
    virtual ~ImageFileService() = default;
    // The name endings offered by the open dialog (".png"...).
    virtual std::vector<std::string> Extensions() = 0;
    // FileError sets ioResult to the file error (ioerr2's number).
    virtual ImageReadResult Read(const std::string& path, ImportedImage& out, short& ioResult) = 0;
};

ImageFileService& ImageFiles();
void SetImageFileService(ImageFileService* service);  // null restores the headless one

// The resolution a PNG's pHYs chunk or a JPEG's JFIF header gives, in pixels
// per inch; 0 when the file gives none (or only an aspect ratio).
void PngResolution(const uint8_t* data, size_t size, double& hRes, double& vRes);
void JpegResolution(const uint8_t* data, size_t size, double& hRes, double& vRes);

}  // namespace platform
