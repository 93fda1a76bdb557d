// A 32-bit pixel buffer: the backing store of a window or an offscreen image.
// Pixels are 0xAARRGGBB with alpha always 0xFF, rows `stride` pixels apart,
// so a Qt window can wrap Data() as a QImage (Format_RGB32) without copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

constexpr uint32_t kWhitePixel = 0xFFFFFFFFu;
constexpr uint32_t kBlackPixel = 0xFF000000u;

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, uint32_t fill = kWhitePixel) { Resize(width, height, fill); }

    // Reallocates and fills; Data() may move.
    void Resize(int width, int height, uint32_t fill = kWhitePixel);
    void Fill(uint32_t pixel);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_; }  // pixels per row
    int BytesPerLine() const { return width_ * 4; }

    uint32_t* Data() { return pixels_.data(); }
    const uint32_t* Data() const { return pixels_.data(); }
    uint32_t* Row(int y) { return pixels_.data() + size_t(y) * size_t(width_); }
    const uint32_t* Row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
    // No bounds check.
    uint32_t At(int x, int y) const { return Row(y)[x]; }
    void Set(int x, int y, uint32_t pixel) { Row(y)[x] = pixel; }

    bool operator==(const Bitmap& other) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace platform
