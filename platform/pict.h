// The picture format of documents and of the clipboard's private type: read
// for drawing (the pixel images it can hold), and written for the pictures the
// program makes. The bytes themselves are kept as they are; decoding only
// produces an image to draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/bitmap.h"
#include "platform/qd_types.h"

namespace platform {

// Larger pictures are refused (400 MB at 32 bits).
constexpr int64_t kMaxPictPixels = 100'000'000;

// What the picture says of itself without decoding it.
struct PictInfo {
    Rect frame{0, 0, 0, 0};
    int version = 0;      // 1 or 2; 0 when the header is not readable
    double hRes = 72.0;   // pixels per inch (72 when the picture gives none usable)
    double vRes = 72.0;
};

// A decoded picture: the frame's pixels, white where nothing was drawn.
struct DecodedPict {
    PictInfo info;
    Bitmap pixels;
};

// Decodes the embedded compressed images (JPEG, PNG, TIFF, GIF, BMP) of a
// picture; the Qt program installs one, headless there is none. codec is the
// four-character code as a big-endian number.
class ImageCodecService {
public:
    virtual ~ImageCodecService() = default;
    virtual std::optional<Bitmap> Decode(uint32_t codec, const uint8_t* data, size_t size) = 0;
};
ImageCodecService* ImageCodec();
void SetImageCodecService(ImageCodecService* service);

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// A resolution as pictures and image files give it, made usable: 72 for
// zero, negative, non-finite or outside 1..10,000.
double UsableResolution(double ppi);

PictInfo ReadPictInfo(const uint8_t* data, size_t size);
// The picture's pixels, or nothing when it holds anything but the pixel
// images read here, or is damaged anywhere: the caller draws the placeholder.
std::optional<DecodedPict> DecodePict(const uint8_t* data, size_t size);

// An extended version 2 picture of the pixels as direct 32-bit rows, frame
// (0, 0, height, width), with the resolution given and the transfer mode
// (0 copy, 1 or, 36 transparent) in the pixel opcode. Empty when the bitmap
// is empty or larger than 32,767 pixels on a side.
std::vector<uint8_t> WritePixelPict(const Bitmap& pixels, double hRes, double vRes,
                                    int16_t mode = 0);
// An extended version 2 picture wrapping a compressed image file's own bytes
// (codec 'jpeg' or 'png '), of width x height pixels at the resolution given.
std::vector<uint8_t> WrapImagePict(uint32_t codec, const std::vector<uint8_t>& fileBytes,
                                   int width, int height, double hRes, double vRes);

// PackBits of one row in units of unit bytes (1, or 2 for 16-bit pixels).
std::vector<uint8_t> PackBits(const uint8_t* data, size_t size, int unit = 1);

}  // namespace platform
