/*
 * Holds the installed image reader, with a fallback that fails each read, and finds the resolution
 * stored in PNG and JPEG data. Both resolution functions start from 0, walk the file's blocks by
 * their lengths and stop at the first block that settles the answer.
 */
#include "platform/image_files.h"

#include <algorithm>

namespace platform {

namespace {

class NoImageFiles : public ImageFileService {
public:
    std::vector<std::string> Extensions() override { return {}; }
    ImageReadResult Read(const std::string&, ImportedImage&, short& ioResult) override {
        ioResult = -36;  // ioErr
        return ImageReadResult::FileError;
    }
};

ImageFileService* gImageFiles = nullptr;

uint32_t Be32(const uint8_t* p) {
    // The casts matter: a byte of 128 or more shifted by 24 would not fit a signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

ImageFileService& ImageFiles() {
    static NoImageFiles none;
    return gImageFiles ? *gImageFiles : none;
}

// Only the pointer is kept, so the service must outlive its use here.
void SetImageFileService(ImageFileService* service) { gImageFiles = service; }

void PngResolution(const uint8_t* data, size_t size, double& hRes, double& vRes) {
    hRes = vRes = 0;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 8 || !std::equal(kSignature, kSignature + 8, data)) return;
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = Be32(data + at);
        const uint8_t* type = data + at + 4;
        // A chunk is 12 bytes plus its contents. This test keeps at within size, so size - at
        // cannot wrap.
        if (length > size - at - 12) return;
        if (std::equal(type, type + 4, "pHYs") && length == 9) {
            const uint8_t* p = type + 4;
            if (p[8] == 1) {  // unit: the metre
                // Pixels per metre to pixels per inch: 2835 gives about 72.
                hRes = Be32(p) * 0.0254;
                vRes = Be32(p + 4) * 0.0254;
            }
            return;
        }
        if (std::equal(type, type + 4, "IDAT")) return;  // pHYs comes before the data
        at += 12 + size_t(length);
    }
}

void JpegResolution(const uint8_t* data, size_t size, double& hRes, double& vRes) {
    hRes = vRes = 0;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return;
    size_t at = 2;
    while (size - at >= 4 && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || length > size - at - 2) return;
        const uint8_t* p = data + at + 4;
        // Five bytes are compared, so the zero that ends the name must be there as well.
        if (marker == 0xE0 && length >= 16 && std::equal(p, p + 5, "JFIF")) {
            const int units = p[7];
            const double x = p[8] << 8 | p[9], y = p[10] << 8 | p[11];
            if (units == 1) hRes = x, vRes = y;                      // per inch
            if (units == 2) hRes = x * 2.54, vRes = y * 2.54;        // per centimetre
            return;
        }
        if (marker == 0xDA) return;  // the scan: no header beyond
        // The length counts its own two bytes but not the marker, so a length of 16 moves on by
        // 18.
        at += 2 + length;
    }
}

}  // namespace platform
