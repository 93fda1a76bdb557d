#include "files/texture.h"
#include "view3d/texture_image.h"

#include "platform/headless/headless_system.h"
#include "platform/headless/headless_tracking.h"
#include "platform/pict.h"
#include "tests/view3d/engine3d_test_support.h"
#include "platform/headless/headless_dialogs.h"
#include "view3d/dialogs3d.h"
#include "view3d/terrain_geometry.h"
#include "terrain/view_state.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

class TextureTest : public Engine3DTest {
protected:
    void SetUp() override {
        Engine3DTest::SetUp();
        platform::headless::System().Reset();
        textureScale = 0.05f, offsetX = offsetY = 0;
    }
    void TearDown() override {
        ClearTexturePicture();
        textureScale = 0.05f, offsetX = offsetY = 0;
        Engine3DTest::TearDown();
    }
    // A 2 x 2 picture: red, green on the top row, blue, white below.
    static void FourColours(double ppi = 72) {
        platform::Bitmap b(2, 2);
        b.Row(0)[0] = kRed, b.Row(0)[1] = kGreen, b.Row(1)[0] = kBlue, b.Row(1)[1] = kWhite;
        thePicture = platform::WritePixelPict(b, ppi, ppi);
        OKTexture = 1;
    }
    // A flat 40 m square (north 1000..1040, east 2000..2040), seen straight down.
    void Square() {
        survey_fixture::AddPoint(1000, 2000, 10, 10);
        survey_fixture::AddPoint(1000, 2040, 10, 10);
        survey_fixture::AddPoint(1040, 2040, 10, 10);
        survey_fixture::AddPoint(1040, 2000, 10, 10);
        Triangolo[0] = TriangoloT{};
        Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 4;
        Triangolo[1] = TriangoloT{};
        Triangolo[1].v[0] = 2, Triangolo[1].v[1] = 3, Triangolo[1].v[2] = 4;
        NumTriangoli = 2;
        CameraAbove(1020, 2020, 40);
        // The up vector is taken in scene axes: scene y (north) up the pane, east to the right.
        CameraKelvo.upVector = {0, 1, 0};
        OpenWindow(40, 40);
    }
    // The colour of the pane's quadrant centred at (x, y) in 40 x 40.
    uint32_t At(int x, int y) const { return Pane(x, y); }
};

TEST_F(TextureTest, SizeAtSeventyTwoPerInchCappedAndIn64Bits) {
    struct Case {
        int w, h;
        double ppi;
        int outW, outH;
    };
    for (const Case& c : {Case{3000, 1500, 300, 720, 360}, Case{100, 50, 0, 100, 50}, Case{100, 50, -5, 100, 50},
                          Case{32768, 32768, 72, 8192, 8192}, Case{20000, 5000, 72, 8192, 2048}}) {
        int w = 0, h = 0;
        ASSERT_TRUE(TextureSize(c.w, c.h, c.ppi, c.ppi, w, h)) << c.w;
        EXPECT_EQ(w, c.outW) << c.w << " at " << c.ppi;
        EXPECT_EQ(h, c.outH) << c.w << " at " << c.ppi;
    }
    // Too little memory for the pixels (64-bit count): ALRT 130, no image.
    FourColours();
    platform::headless::System().freeMemory = 16;
    platform::Bitmap out;
    EXPECT_FALSE(TexturePixels(out));
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{130});
}

// One copy of the picture over the square: each quadrant takes its colour
// (v runs up the picture, so its top row lies north); two copies repeat it;
// an offset of half a copy swaps the quadrants.
TEST_F(TextureTest, ATwoByTwoPictureColoursTheQuadrantsOfAFlatSquare) {
    FourColours();
    Illuminazione.illuminationModel = 2;
    Square();
    struct Case {
        float scale, offX, offY;
        uint32_t nw, ne, sw, se;  // pane quadrants at (10, 10), (30, 10), (10, 30), (30, 30)
    };
    const Case cases[] = {
        {1 / 40.0f, 0, 0, kRed, kGreen, kBlue, kWhite},
        {1 / 40.0f, 20, 20, kWhite, kBlue, kGreen, kRed},  // half a copy each way
    };
    for (const Case& c : cases) {
        textureScale = c.scale, offsetX = c.offX, offsetY = c.offY;
        AggiornaFinestraQD3D();
        UpdateVistaQD3D();
        EXPECT_EQ(At(10, 10), c.nw) << c.scale << " " << c.offX;
        EXPECT_EQ(At(30, 10), c.ne) << c.scale << " " << c.offX;
        EXPECT_EQ(At(10, 30), c.sw) << c.scale << " " << c.offX;
        EXPECT_EQ(At(30, 30), c.se) << c.scale << " " << c.offX;
    }
    // Two copies: 10 m texels, the picture again from 20 m on.
    textureScale = 1 / 20.0f, offsetX = offsetY = 0;
    AggiornaFinestraQD3D();
    UpdateVistaQD3D();
    EXPECT_EQ(At(5, 5), kRed);
    EXPECT_EQ(At(15, 5), kGreen);
    EXPECT_EQ(At(25, 5), kRed);
    EXPECT_EQ(At(5, 15), kBlue);
    EXPECT_EQ(At(35, 35), kWhite);
}

// A huge scale gives coordinates beyond a float: mapped to 0, one texel's colour, no NaN.
TEST_F(TextureTest, AHugeScaleMapsToOneTexel) {
    FourColours();
    Square();
    textureScale = 1e30f;
    AggiornaFinestraQD3D();
    UpdateVistaQD3D();
    EXPECT_EQ(At(10, 10), At(30, 30));
    EXPECT_NE(At(10, 10), 0xFFFFFFFFu & 0);  // drawn
}

// Dragging 10 m right and 10 m up the plan lowers both offsets by 10, in
// both orientations; polygons get new coordinates without a rebuild, a mesh
// is rebuilt.
TEST_F(TextureTest, TheDragMovesTheOffsetsByThePlanDistance) {
    for (int32_t mode : {0, 1}) {
        for (uint8_t orient : {0, 1}) {
            Start();
            orientcorrente = orient;
            Vista3D.geometryMode = mode;
            FourColours();
            Square();
            // The plan: 10 pixels a metre, the origin at the window's bottom left.
            scalavid[0] = 10;
            origleft[0] = 0;
            origtop[0] = 400;
            pagecorner[0] = Point{0, 0};
            myviewrect[kPlanWindow] = Rect{0, 0, 400, 600};
            nowindow[kPlanWindow] = 0;
            View3DRecorder().Reset();
            auto& tr = platform::headless::Tracking();
            tr.Reset();
            // Right 100 px (10 m) and up 100 px (10 m).
            tr.ScriptDrag({{300, 100}, {300, 100}, {250, 150}, {200, 200}});
            view3d::MoveTexture();
            EXPECT_FLOAT_EQ(offsetX, -10) << mode << " " << int(orient);
            EXPECT_FLOAT_EQ(offsetY, -10) << mode << " " << int(orient);
            if (mode == 1)
                EXPECT_GT(View3DRecorder().rebuilds, 0);
            else
                EXPECT_EQ(View3DRecorder().rebuilds, 0);
        }
    }
    orientcorrente = 0;
}

TEST_F(TextureTest, AQuickPressDoesNotMoveTheTexture) {
    FourColours();
    Square();
    platform::headless::Tracking().Reset();  // the button is up after the wait
    view3d::MoveTexture();
    EXPECT_EQ(offsetX, 0);
    EXPECT_EQ(offsetY, 0);
}

}  // namespace

namespace {

// Apply in the lighting or view dialog with the 3D window open rebuilds the
// scene once, at once; the dialog stays open until OK.
TEST_F(TextureTest, ApplyWithTheWindowOpenRebuildsTheScene) {
    OpenWindow();
    for (auto run : {view3d::paramIlluminazione, view3d::paramVista3D}) {
        View3DRecorder().Reset();
        auto& script = platform::headless::Dialogs();
        script.Reset();
        script.Click(run == view3d::paramIlluminazione ? kLightApply : kViewApply);
        script.Click(2);
        run();
        EXPECT_EQ(View3DRecorder().rebuilds, 1);
        EXPECT_EQ(script.shown.size(), 1u);
    }
}

}  // namespace
