#include "platform/pict.h"

#include <gtest/gtest.h>

#include <random>

using platform::Bitmap;
using platform::DecodePict;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// Pictures built byte by byte from the format's tables, not by our writer.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(int v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(int v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    Bytes& rect(int t, int l, int bo, int r) { return u16(t).u16(l).u16(bo).u16(r); }
    Bytes& raw(std::initializer_list<int> v) {
        for (int x : v) u8(x);
        return *this;
    }
    Bytes& pad() {
        if (b.size() & 1) u8(0);
        return *this;
    }
};

Bytes V1(int w, int h) {
    Bytes p;
    p.u16(0).rect(0, 0, h, w).raw({0x11, 0x01});
    return p;
}

Bytes V2(int w, int h, int hres = 72, int vres = 72) {
    Bytes p;
    p.u16(0).rect(0, 0, h, w).u16(0x0011).u16(0x02FF).u16(0x0C00);
    p.u16(0xFFFE).u16(0).u32(uint32_t(hres) << 16).u32(uint32_t(vres) << 16);
    p.rect(0, 0, h, w).u32(0);
    return p;
}

// Pixmap fields after the bounds.
void PixMap(Bytes& p, int packType, int pixelType, int pixelSize, int cmpCount, int cmpSize) {
    p.u16(0).u16(packType).u32(0).u32(72 << 16).u32(72 << 16);
    p.u16(pixelType).u16(pixelSize).u16(cmpCount).u16(cmpSize).u32(0).u32(0).u32(0);
}

std::vector<uint32_t> PixelsOf(const Bitmap& b) {
    std::vector<uint32_t> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) v.push_back(b.At(x, y));
    return v;
}

Bytes IndexedPacked8() {
    // 0x0098, 8-bit indexed, 10 x 2, rowBytes 10 (packed with u8 counts),
    // a colour table of three entries.
    Bytes p = V2(10, 2);
    p.u16(0x0098).u16(0x8000 | 10).rect(0, 0, 2, 10);
    PixMap(p, 0, 0, 8, 1, 8);
    p.u32(0).u16(0).u16(2);  // seed, flags, three entries
    p.u16(0).u16(0xFFFF).u16(0).u16(0);
    p.u16(1).u16(0).u16(0xFFFF).u16(0);
    p.u16(2).u16(0).u16(0).u16(0xFFFF);
    p.rect(0, 0, 2, 10).rect(0, 0, 2, 10).u16(0);
    // Row 0: a run of five 0s, then five literal bytes 1 2 1 2 1.
    p.u8(8).raw({0xFC, 0, 4, 1, 2, 1, 2, 1});
    // Row 1: ten 2s.
    p.u8(2).raw({0xF7, 2});
    p.pad().u16(0x00FF);
    return p;
}

Bytes Direct32Packed() {
    // 0x009A, 32-bit, packType 4, three planes, 70 x 1 (rowBytes 280: u16 counts).
    Bytes p = V2(70, 1);
    p.u16(0x009A).u32(0xFF).u16(0x8000 | 280).rect(0, 0, 1, 70);
    PixMap(p, 4, 16, 32, 3, 8);
    p.rect(0, 0, 1, 70).rect(0, 0, 1, 70).u16(0);
    // red plane all 255, green 0, blue: 35 x 0 then 35 x 255
    Bytes row;
    row.raw({0xBB, 255});       // run of 70
    row.raw({0xBB, 0});         // run of 70 zeros
    row.raw({0xDE, 0});         // 35 zeros
    row.raw({0xDE, 255});       // 35 x 255
    p.u16(int(row.b.size()));
    p.b.insert(p.b.end(), row.b.begin(), row.b.end());
    p.pad().u16(0x00FF);
    return p;
}

class FakeCodec : public platform::ImageCodecService {
public:
    std::optional<Bitmap> Decode(uint32_t codec, const uint8_t* data, size_t size) override {
        seen.assign(data, data + size);
        if (codec != platform::FourCC("png ")) return std::nullopt;
        Bitmap b(2, 1);
        b.Set(0, 0, kRed);
        b.Set(1, 0, kBlue);
        return b;
    }
    std::vector<uint8_t> seen;
};

}  // namespace

TEST(PictDecoder, Version1BitMapRawRows) {
    // 0x0090 bit map, rowBytes 2 (raw rows), 9 x 2, drawn at (1,1) of a 10 x 3 frame.
    Bytes p = V1(10, 3);
    p.u8(0x90).u16(2).rect(0, 0, 2, 9).rect(0, 0, 2, 9).rect(1, 1, 3, 10).u16(0);
    p.raw({0xA0, 0x80, 0x00, 0x80});  // row 0: x 0, 2, 8; row 1: x 8
    p.u8(0xFF);
    auto d = DecodePict(p.b.data(), p.b.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->info.version, 1);
    ASSERT_EQ(d->pixels.Width(), 10);
    ASSERT_EQ(d->pixels.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool black = (y == 1 && (x == 1 || x == 3 || x == 9)) || (y == 2 && x == 9);
            EXPECT_EQ(d->pixels.At(x, y), black ? kBlack : kWhite) << x << "," << y;
        }
}

TEST(PictDecoder, IndexedPackBitsWithColourTable) {
    Bytes p = IndexedPacked8();
    auto d = DecodePict(p.b.data(), p.b.size());
    ASSERT_TRUE(d);
    std::vector<uint32_t> want = {kRed,  kRed,   kRed,  kRed,   kRed,  kGreen, kBlue,
                                  kGreen, kBlue, kGreen};
    want.insert(want.end(), 10, kBlue);
    EXPECT_EQ(PixelsOf(d->pixels), want);
}

TEST(PictDecoder, MaskRegionFormAndSkippedOpcodes) {
    // 0x0099 with a rectangular mask region, behind a clip region, comments,
    // a highlight default, a reserved opcode with its length in the opcode, and
    // a reserved 32-bit-length opcode.
    Bytes p = V2(4, 1);
    p.u16(0x0001).u16(10).rect(0, 0, 1, 4);
    p.u16(0x00A0).u16(100);
    p.u16(0x00A1).u16(200).u16(3).raw({1, 2, 3}).pad();
    p.u16(0x001E);
    p.u16(0x0200).u32(0xDEADBEEF);
    p.u16(0x8100).u32(3).raw({9, 9, 9}).pad();
    p.u16(0x0099).u16(0x8000 | 4).rect(0, 0, 1, 4);
    PixMap(p, 0, 0, 8, 1, 8);
    p.u32(0).u16(0x8000).u16(1);  // device table: entries by position
    p.u16(0).u16(0).u16(0).u16(0xFFFF);
    p.u16(0).u16(0xFFFF).u16(0xFFFF).u16(0xFFFF);
    p.rect(0, 0, 1, 4).rect(0, 0, 1, 4).u16(0);
    p.u16(10).rect(0, 0, 1, 4);  // mask region
    p.raw({0, 1, 1, 0});         // rowBytes 4 < 8: raw
    p.pad().u16(0x00FF);
    auto d = DecodePict(p.b.data(), p.b.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(PixelsOf(d->pixels), (std::vector<uint32_t>{kBlue, kWhite, kWhite, kBlue}));
}

TEST(PictDecoder, DirectPixelForms) {
    {
        Bytes p = Direct32Packed();
        auto d = DecodePict(p.b.data(), p.b.size());
        ASSERT_TRUE(d);
        for (int x = 0; x < 70; ++x)
            EXPECT_EQ(d->pixels.At(x, 0), x < 35 ? kRed : 0xFFFF00FFu) << x;
    }
    {
        // 16 bits, packType 3 (PackBits on words), 5 x 1, rowBytes 10.
        Bytes p = V2(5, 1);
        p.u16(0x009A).u32(0xFF).u16(0x8000 | 10).rect(0, 0, 1, 5);
        PixMap(p, 3, 16, 16, 3, 5);
        p.rect(0, 0, 1, 5).rect(0, 0, 1, 5).u16(0);
        // a run of three 0x7C00 (red), then two literal words 0x03E0 0x0010
        p.u8(8).raw({0xFE, 0x7C, 0x00, 0x01, 0x03, 0xE0, 0x00, 0x10});
        p.pad().u16(0x00FF);
        auto d = DecodePict(p.b.data(), p.b.size());
        ASSERT_TRUE(d);
        EXPECT_EQ(PixelsOf(d->pixels),
                  (std::vector<uint32_t>{kRed, kRed, kRed, kGreen, 0xFF000084u}));
    }
    {
        // 32 bits, packType 2 (RGB without the pad byte), 3 x 1.
        Bytes p = V2(3, 1);
        p.u16(0x009A).u32(0xFF).u16(0x8000 | 12).rect(0, 0, 1, 3);
        PixMap(p, 2, 16, 32, 3, 8);
        p.rect(0, 0, 1, 3).rect(0, 0, 1, 3).u16(0);
        p.raw({255, 0, 0, 0, 255, 0, 1, 2, 3});
        p.pad().u16(0x00FF);
        auto d = DecodePict(p.b.data(), p.b.size());
        ASSERT_TRUE(d);
        EXPECT_EQ(PixelsOf(d->pixels), (std::vector<uint32_t>{kRed, kGreen, 0xFF010203u}));
    }
    {
        // 32 bits raw (rowBytes < 8), scaled from 1 x 1 onto 2 x 2, four components.
        Bytes p = V2(2, 2);
        p.u16(0x009B).u32(0xFF).u16(0x8000 | 4).rect(0, 0, 1, 1);
        PixMap(p, 1, 16, 32, 4, 8);
        p.rect(0, 0, 1, 1).rect(0, 0, 2, 2).u16(0).u16(10).rect(0, 0, 2, 2);
        p.raw({0, 0, 0, 255});
        p.pad().u16(0x00FF);
        auto d = DecodePict(p.b.data(), p.b.size());
        ASSERT_TRUE(d);
        EXPECT_EQ(PixelsOf(d->pixels), (std::vector<uint32_t>(4, kBlue)));
    }
}

TEST(PictDecoder, CompressedImageGoesThroughTheCodec) {
    FakeCodec codec;
    platform::SetImageCodecService(&codec);
    // Our writer's wrapper: a 2 x 1 image at 144 x 72 ppi, shown 2 x 1.
    const std::vector<uint8_t> file = {1, 2, 3, 4, 5};
    auto pict = platform::WrapImagePict(platform::FourCC("png "), file, 2, 1, 144, 72);
    auto d = DecodePict(pict.data(), pict.size());
    platform::SetImageCodecService(nullptr);
    ASSERT_TRUE(d);
    EXPECT_EQ(codec.seen, file);
    EXPECT_EQ(d->info.hRes, 144);
    EXPECT_EQ(d->info.vRes, 72);
    EXPECT_EQ(PixelsOf(d->pixels), (std::vector<uint32_t>{kRed, kBlue}));
    // Without a codec (headless) the picture is not drawable.
    EXPECT_FALSE(DecodePict(pict.data(), pict.size()));
}

TEST(PictDecoder, WhatIsNotReadGivesNothing) {
    struct Case {
        const char* what;
        Bytes pict;
    };
    std::vector<Case> cases;
    {
        Bytes p = V2(4, 4);
        p.u16(0x0020).rect(0, 0, 3, 3).u16(0x00FF);  // a line
        cases.push_back({"vector opcode", p});
    }
    cases.push_back({"no image", V2(4, 4).u16(0x00FF)});
    {
        Bytes p = IndexedPacked8();
        p.b.resize(p.b.size() - 2);
        cases.push_back({"no end", p});
    }
    {
        Bytes p = V1(4, 4);
        p.u8(0x31).rect(0, 0, 2, 2).u8(0xFF);  // a painted rectangle
        cases.push_back({"version 1 shape", p});
    }
    {
        Bytes p;
        p.u16(0).rect(0, 0, 0, 4).raw({0x11, 0x01, 0xFF});
        cases.push_back({"empty frame", p});
    }
    {
        Bytes p = V2(4, 4);
        p.u16(0x8201).u32(0).u16(0x00FF);
        cases.push_back({"uncompressed movie frame", p});
    }
    for (const Case& c : cases) EXPECT_FALSE(DecodePict(c.pict.b.data(), c.pict.b.size())) << c.what;
}

TEST(PictWriter, PixelPictRoundTripsThroughTheDecoder) {
    std::mt19937 rng(7);
    // 4,001 pixels wide is written as two strips; 1 and 2 wide as raw rows.
    for (auto [w, h] : {std::pair{1, 3}, {2, 2}, {63, 5}, {4001, 2}}) {
        Bitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.Set(x, y, (rng() % 3 == 0) ? kWhite : (0xFF000000u | (rng() & 0xFFFFFFu)));
        auto pict = platform::WritePixelPict(b, 300, 150);
        auto d = DecodePict(pict.data(), pict.size());
        ASSERT_TRUE(d) << w;
        EXPECT_TRUE(d->pixels == b) << w;
        EXPECT_EQ(d->info.hRes, 300);
        EXPECT_EQ(d->info.vRes, 150);
        EXPECT_EQ(pict[0] << 8 | pict[1], int(pict.size() & 0xFFFF));
    }
    EXPECT_TRUE(platform::WritePixelPict(Bitmap(32768, 1), 72, 72).empty());
}

TEST(PictWriter, ResolutionGuard) {
    for (double r : {0.0, -5.0, 1e9, std::nan("")}) EXPECT_EQ(platform::UsableResolution(r), 72);
    EXPECT_EQ(platform::UsableResolution(300), 300);
    auto pict = platform::WritePixelPict(Bitmap(2, 2), 0, 144);
    auto info = platform::ReadPictInfo(pict.data(), pict.size());
    EXPECT_EQ(info.hRes, 72);
    EXPECT_EQ(info.vRes, 144);
}

TEST(PictWriter, PackBitsRoundTrip) {
    std::mt19937 rng(3);
    for (int n : {1, 2, 3, 127, 128, 129, 300, 1000}) {
        std::vector<uint8_t> row(size_t(n) * 2);
        for (auto& v : row) v = uint8_t(rng() % 3);
        for (int unit : {1, 2}) {
            auto packed = platform::PackBits(row.data(), row.size(), unit);
            // The worst case of the format: one flag byte per 128 literal units.
            const size_t units = row.size() / size_t(unit);
            EXPECT_LE(packed.size(), row.size() + (units + 127) / 128) << n;
        }
    }
}

// Damaged pictures: every truncation and random changes of bytes give either a
// picture or nothing, never a read past the data (run under the sanitizers).
TEST(PictDecoder, DamagedDataNeverReadsPastTheEnd) {
    FakeCodec codec;
    platform::SetImageCodecService(&codec);
    Bitmap b(9, 4);
    b.Set(3, 1, kRed);
    std::vector<std::vector<uint8_t>> samples = {
        IndexedPacked8().b, Direct32Packed().b, platform::WritePixelPict(b, 72, 72),
        platform::WrapImagePict(platform::FourCC("png "), {1, 2, 3}, 2, 1, 72, 72)};
    std::mt19937 rng(11);
    for (const auto& s : samples) {
        for (size_t n = 0; n < s.size(); ++n) {
            // A copy of exactly n bytes, so ASan sees any read beyond.
            std::vector<uint8_t> cut(s.begin(), s.begin() + std::ptrdiff_t(n));
            auto d = DecodePict(cut.data(), cut.size());
            if (d) {
                EXPECT_GT(d->pixels.Width(), 0);
            }
        }
        for (int k = 0; k < 3000; ++k) {
            std::vector<uint8_t> bad = s;
            const int changes = 1 + int(rng() % 4);
            for (int c = 0; c < changes; ++c) bad[rng() % bad.size()] = uint8_t(rng());
            if (rng() % 4 == 0) bad.resize(rng() % bad.size());
            auto d = DecodePict(bad.data(), bad.size());
            if (d) {
                EXPECT_LE(int64_t(d->pixels.Width()) * d->pixels.Height(), platform::kMaxPictPixels);
            }
        }
    }
    // Pure noise.
    for (int k = 0; k < 2000; ++k) {
        std::vector<uint8_t> noise(rng() % 200);
        for (auto& v : noise) v = uint8_t(rng());
        if (noise.size() > 12) noise[10] = 0, noise[11] = 0x11;
        DecodePict(noise.data(), noise.size());
    }
    platform::SetImageCodecService(nullptr);
}
