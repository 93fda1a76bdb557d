/*
 * Checks the conversions between native and big-endian order for records, reals and pixel words.
 * Results are compared as bytes in memory or as bit patterns, because a swapped real is no longer
 * a meaningful number and may be a NaN, which does not equal itself.
 */
#include "foundation/endian_convert.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

template <class T>
std::vector<uint8_t> BytesOf(const T& v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

TEST(EndianConvert, RecordsTurnBigEndianFieldByField) {
    EXPECT_EQ(BytesOf(EndiansRGB_NtoB({1, 2, 3})), (std::vector<uint8_t>{0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(BytesOf(EndiansRect_NtoB({1, -1, 0x0203, 4})),
              (std::vector<uint8_t>{0, 1, 0xFF, 0xFF, 2, 3, 0, 4}));
    EXPECT_EQ(BytesOf(EndiansPoint_NtoB({0x0102, 0x0304})), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(BytesOf(EndiansDouble_NtoB(1.0)), (std::vector<uint8_t>{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(EndiansFloat_NtoB(1.0f)), (std::vector<uint8_t>{0x3F, 0x80, 0, 0}));
    // The two 16-bit halves are swapped each on its own and keep their places: 0x0001 and 0x0002
    // become 0x0100 and 0x0200. Reversing all four bytes would give 0x02000100.
    EXPECT_EQ(BytesOf(EndiansFixed_NtoB(0x00010002)), BytesOf(int32_t(0x01000200)));
    const TQ3BoundingBox box{{1, 2, 3}, {4, 5, 6}, 0x00000001};
    const auto b = BytesOf(EndiansTQ3BoundingBox_NtoB(box));
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), (std::vector<uint8_t>{0x3F, 0x80, 0, 0}));
    // Six floats of 4 bytes fill offsets 0 to 23, so the flag starts at 24.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 24, b.end()), BytesOf(uint32_t(1)));  // flag kept
}

TEST(EndianConvert, NaNPatternsSurviveBothWays) {
    for (uint64_t pattern : {0x7FF0000000000001ULL, 0xFFF8000000000000ULL, 0x7FF4DEADBEEF0001ULL}) {
        const double there = EndiansDouble_NtoB(std::bit_cast<double>(pattern));
        EXPECT_EQ(std::bit_cast<uint64_t>(EndiansDouble_BtoN(there)), pattern);
    }
    // The last pattern reverses to 0x7F800001, so here the swapped side holds the signalling NaN.
    for (uint32_t pattern : {0x7F800001u, 0xFFC00000u, 0x7FA00ABCu, 0x0100807Fu}) {
        const float there = EndiansFloat_NtoB(std::bit_cast<float>(pattern));
        EXPECT_EQ(std::bit_cast<uint32_t>(EndiansFloat_BtoN(there)), pattern);
    }
    const TQ3Vector3D v{std::bit_cast<float>(0x7F800001u), 2, 3};
    EXPECT_EQ(std::bit_cast<uint32_t>(EndiansTQ3Vector3D_BtoN(EndiansTQ3Vector3D_NtoB(v)).x),
              0x7F800001u);
}

TEST(EndianConvert, BitmapPixelWordsAreReversed) {
    uint32_t pixels[3] = {0x11223344, 0xAABBCCDD, 0x01020304};
    EndiansBitMapFlip_BtoN(8, 4, pixels);  // two pixels of 4 bytes
    EXPECT_EQ(pixels[0], 0x44332211u);
    EXPECT_EQ(pixels[1], 0xDDCCBBAAu);
    // Lies past the 8 bytes given, so it must stay as it was.
    EXPECT_EQ(pixels[2], 0x01020304u);
    EndiansBitMapFlip_NtoB(8, 4, pixels);
    EXPECT_EQ(pixels[0], 0x11223344u);
    EndiansBitMapFlip_BtoN(12, 1, pixels);  // other sizes: unchanged
    EXPECT_EQ(pixels[0], 0x11223344u);
}

}  // namespace
