#include "files/files_resources.h"
#include "views/picture_rotation.h"

#include <cmath>
#include <random>

#include "platform/headless/headless_alerts.h"
#include "platform/pict.h"
#include "tests/views/view_fixture.h"
#include "terrain/graphic_elements.h"

namespace {

using namespace view_fixture;

class PictureRotationTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        platform::headless::Alerts().Reset();
        pictRot = PictRotT{};
    }
    void TearDown() override {
        for (uint32_t h : {pictRot.source, pictRot.result}) DisposePictureHandle(h);
        pictRot = PictRotT{};
        ViewTest::TearDown();
    }
};

TEST_F(PictureRotationTest, PixelSizesDoNotWrapAt16Bits) {
    struct Case {
        double cm;
        int ppi;
        int64_t pixels;
    } cases[] = {{10, 300, 1166}, {3.9, 300, 454}, {30, 300, 3500}, {300, 300, 35000}, {2, 72, 56}};
    for (const Case& c : cases) EXPECT_EQ(RotationPixels(c.cm, c.ppi), c.pixels) << c.cm;
}

TEST_F(PictureRotationTest, TurningMapsEachPixelByTheInverseRule) {
    Bitmap src(3, 2);
    uint32_t v = 0xFF000001u;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) src.Set(x, y, v++);
    {
        // Angle 0: the same pixels.
        int64_t x0, y0, w2, h2;
        TurnedExtent(3, 2, 1, 0, x0, y0, w2, h2);
        EXPECT_EQ((std::array<int64_t, 4>{x0, y0, w2, h2}), (std::array<int64_t, 4>{0, 0, 3, 2}));
        Bitmap out(3, 2);
        TrasformaBitMap4(src, out, x0, y0, 1, 0);
        EXPECT_TRUE(out == src);
    }
    {
        // A quarter turn: 3 x 2 becomes 2 x 3; (j, i) takes source (i, 2 - j),
        // so the first column falls outside the source and stays white.
        int64_t x0, y0, w2, h2;
        TurnedExtent(3, 2, 0, 1, x0, y0, w2, h2);
        EXPECT_EQ((std::array<int64_t, 4>{x0, y0, w2, h2}), (std::array<int64_t, 4>{-2, 0, 2, 3}));
        Bitmap out(2, 3);
        TrasformaBitMap4(src, out, x0, y0, 0, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out.At(0, i), kWhitePixel);
            EXPECT_EQ(out.At(1, i), src.At(i, 1)) << i;
        }
    }
    {
        // 30 degrees on a 4 x 4 source, by hand: (j, i) -> (trunc(x c + y s), trunc(y c - x s))
        // with x = x0 + j, y = y0 + i, c = 0.866..., s = 0.5.
        Bitmap sq(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) sq.Set(x, y, 0xFF000000u | uint32_t(10 * y + x));
        const double c = std::sqrt(3.0) / 2, s = 0.5;
        int64_t x0, y0, w2, h2;
        TurnedExtent(4, 4, c, s, x0, y0, w2, h2);
        // Corners (0,0) (3,2) (-2,3) (1,5).
        EXPECT_EQ((std::array<int64_t, 4>{x0, y0, w2, h2}), (std::array<int64_t, 4>{-2, 0, 5, 5}));
        Bitmap out(5, 5);
        TrasformaBitMap4(sq, out, x0, y0, c, s);
        // Row 0 (y = 0): x = -2..2 gives X = trunc(0.866 x), Y = trunc(-0.5 x):
        // (-1, 1) out, (0, 0) for x = -1 (Y = trunc(0.5) = 0), (0, 0), (0, 0) for x = 1, (1, -1) out.
        EXPECT_EQ(out.At(0, 0), kWhitePixel);
        EXPECT_EQ(out.At(1, 0), sq.At(0, 0));
        EXPECT_EQ(out.At(2, 0), sq.At(0, 0));
        EXPECT_EQ(out.At(3, 0), sq.At(0, 0));
        EXPECT_EQ(out.At(4, 0), kWhitePixel);
        // (j, i) = (2, 2): x = 0, y = 2: X = trunc(1) = 1, Y = trunc(1.732) = 1.
        EXPECT_EQ(out.At(2, 2), sq.At(1, 1));
        // (0, 3): x = -2, y = 3: X = trunc(-1.732 + 1.5) = 0, Y = trunc(2.598 + 1) = 3.
        EXPECT_EQ(out.At(0, 3), sq.At(0, 3));
    }
}

TEST_F(PictureRotationTest, DepthsKeepWhatTheyShow) {
    Bitmap b(4, 1);
    b.Set(0, 0, 0xFF123456u);
    b.Set(1, 0, 0xFF646464u);
    b.Set(2, 0, 0xFFC8C8C8u);
    b.Set(3, 0, 0xFF0A0A0Au);
    Bitmap b16 = b, b8 = b, b1 = b, b32 = b;
    ReduceDepth(b16, 3);
    EXPECT_EQ(b16.At(0, 0), 0xFF103152u);
    ReduceDepth(b8, 2);
    EXPECT_EQ(b8.At(3, 0), 0xFF111111u);  // the grey ramp, nearer than black
    EXPECT_EQ(b8.At(2, 0), 0xFFCCCCCCu);  // the cube
    ReduceDepth(b1, 1);
    EXPECT_EQ(b1.At(1, 0), kBlackPixel);
    EXPECT_EQ(b1.At(2, 0), kWhitePixel);
    ReduceDepth(b32, 4);
    EXPECT_TRUE(b32 == b);
}

TEST_F(PictureRotationTest, RotationResultAndItsSizes) {
    Bitmap src(4, 2);
    for (int x = 0; x < 4; ++x) src.Set(x, 0, 0xFFFF0000u), src.Set(x, 1, 0xFF0000FFu);
    pictRot.source = NewPictureHandle(platform::WritePixelPict(src, 72, 72));
    pictRot.resolution = 72;
    pictRot.depthCode = 4;
    pictRot.width = 1;     // 28 pixels
    pictRot.height = 0.5;  // 14 pixels
    RuotaPict();
    ASSERT_NE(pictRot.result, 0u);
    auto d = platform::DecodePict(PictureBytes(pictRot.result)->data(), PictureBytes(pictRot.result)->size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pixels.Width(), 28);
    EXPECT_EQ(d->pixels.Height(), 14);
    EXPECT_EQ(d->pixels.At(5, 2), 0xFFFF0000u);
    EXPECT_EQ(d->pixels.At(5, 12), 0xFF0000FFu);
    EXPECT_EQ(pictRot.width, 1);
    DisposePictureHandle(pictRot.result);
    // A quarter turn exchanges the pixel and the paper sizes; the transfer mode is recorded.
    pictRot.angle = M_PI / 2;
    pictRot.modeCode = 3;
    RuotaPict();
    ASSERT_NE(pictRot.result, 0u);
    const auto* bytes = PictureBytes(pictRot.result);
    auto info = platform::ReadPictInfo(bytes->data(), bytes->size());
    EXPECT_EQ(info.frame.right, 14);
    EXPECT_EQ(info.frame.bottom, 28);
    EXPECT_NEAR(pictRot.width, 0.5, 1e-12);
    EXPECT_NEAR(pictRot.height, 1, 1e-12);
}

TEST_F(PictureRotationTest, SizesBeyondTheWorkingBitmapGiveNoResult) {
    pictRot.source = NewPictureHandle(platform::WritePixelPict(Bitmap(2, 2), 72, 72));
    pictRot.width = 300;  // 35,000 pixels at 300 ppi
    pictRot.height = 10;
    RuotaPict();
    EXPECT_EQ(pictRot.result, 0u);
    EXPECT_EQ(platform::headless::Alerts().Ids(), (std::vector<int16_t>{kAlertNoMemoryForPicture}));
}

}  // namespace
