/*
 * Checks that the 3D window's snapshot, taken as a picture, copied to the clipboard or dragged
 * out, matches a direct rendering of the document pixel for pixel. The reference borrows the
 * camera, lights, renderer and clear colour of the window's view, so the window must be open
 * before it is made. Snapshots cover the whole port, 30 pixels taller than the pane passed to
 * OpenWindow. Each test starts with the same square and an empty clipboard store.
 */
#include "view3d/snapshot3d.h"

#include "platform/clipboard.h"
#include "platform/pict.h"
#include "terrain/shell_services.h"
#include "tests/view3d/engine3d_test_support.h"
#include "platform/drag.h"
#include "views/clipboard_pictures.h"
#include "views/drag_out.h"
#include "views/pick_hooks.h"

namespace {

using namespace scene3d;

// A 40 m square seen from above, filling part of the pane.
void Square() {
    survey_fixture::AddPoint(1000, 2000, 10, 10);
    survey_fixture::AddPoint(1000, 2040, 10, 10);
    survey_fixture::AddPoint(1040, 2040, 10, 10);
    survey_fixture::AddPoint(1040, 2000, 10, 10);
    // Point numbers count from 1. Four pairs close the outline and {1, 3} is the diagonal that
    // splits it into two triangles.
    survey_fixture::BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
}

// The document rendered straight into a pixmap of W x H through a copy of
// the window's camera framed for it.
platform::Bitmap DirectRender(int W, int H) {
    View view;
    // A copy, because FrameForPane changes the camera it is given; framing the shared one would
    // alter the window's own view.
    auto camera = std::make_shared<Camera>(*gVista3D->GetCamera());
    FrameForPane(*camera, W, H);
    view.SetCamera(camera);
    view.SetLightGroup(gVista3D->GetLightGroup());
    view.SetRenderer(gVista3D->GetRenderer());
    auto context = std::make_shared<PixmapDrawContext>(W, H);
    // The background must match as well, since the bitmaps are compared whole.
    context->clearColor = gVista3D->GetDrawContext()->clearColor;
    view.SetDrawContext(context);
    view.StartRendering();
    // The styles go in ahead of the model they apply to, and one that is not set is skipped.
    for (const auto& s : {gDocumento3D.interpolationStyleObject, gDocumento3D.backfacingStyleObject,
                          gDocumento3D.fillStyleObject})
        if (s) view.Submit(s);
    view.Submit(std::make_shared<Transform>(Matrix4::Identity()));
    view.Submit(gDocumento3D.modelGroup);
    view.EndRendering();
    return context->Pixmap();
}

class Snapshot3DTest : public Engine3DTest {
protected:
    void SetUp() override {
        Engine3DTest::SetUp();
        Square();
        platform::HeadlessClipboardStore().data.clear();
        platform::HeadlessClipboardStore().image = platform::Bitmap();
    }
};

}  // namespace

TEST_F(Snapshot3DTest, PictureIsOneImageEqualToADirectRenderOfTheWholePort) {
    for (auto kind : {kCameraOrth, kCameraVana}) {
        CameraAbove(1020, 2020, 80);
        CameraKelvo.cameraType = kind;
        if (kind == kCameraVana) CameraKelvo.fieldOfView = 1.0;
        OpenWindow(400, 270);  // a port of 400 x 300
        // Kept to show afterwards that the snapshot gave the window back these same objects, not
        // equal copies.
        const auto windowContext = gVista3D->GetDrawContext();
        const auto windowCamera = gVista3D->GetCamera();
        Rect frame{};
        platform::Picture* picture = CreaPictQD3D(frame);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(frame.top == 0 && frame.left == 0 && frame.bottom == 300 && frame.right == 400);
        EXPECT_EQ(picture->Frame().bottom, 300);
        EXPECT_EQ(picture->Frame().right, 400);
        EXPECT_EQ(picture->Items().size(), 1u);
        // At 72 dots per inch one picture unit is one pixel, so the raster is 400 x 300 like the
        // direct rendering. It is made before the picture is released.
        const platform::Bitmap shot = RasterOfPicture(*picture, 72);
        platform::KillPicture(picture);
        const platform::Bitmap direct = DirectRender(400, 300);
        EXPECT_TRUE(shot == direct);
        // The terrain is in the picture: the camera is of the record's kind.
        EXPECT_NE(direct.At(200, 150), direct.At(2, 2));
        // The window has its own drawing area and camera back.
        EXPECT_EQ(gVista3D->GetDrawContext(), windowContext);
        EXPECT_EQ(gVista3D->GetCamera(), windowCamera);
        EXPECT_EQ(windowCamera->kind, kind == kCameraOrth ? CameraKind::kOrthographic : CameraKind::kViewAngle);
        // The pane's ratio is 400 / 270, about 1.48, against 1.33 for the picture, so a camera
        // left framed for the snapshot would show here.
        if (kind == kCameraVana) {
            EXPECT_FLOAT_EQ(windowCamera->aspectRatioXToY, 400.0f / 270.0f);  // the pane's, not the picture's
        }
        for (auto& n : nowindow) n = 1;
    }
}

TEST_F(Snapshot3DTest, CopyWithTheWindowInFrontPutsTheImage) {
    CameraAbove(1020, 2020, 80);
    OpenWindow(64, 48);
    // PutPicScrap reaches the snapshot code through this hook. It is global, so it is cleared
    // again before the checks.
    PutQD3DScrapHook = PutQD3DScrap;
    PutPicScrap();
    PutQD3DScrapHook = nullptr;
    const auto& clip = platform::HeadlessClipboardStore();
    EXPECT_EQ(clip.image.Width(), 64);
    // The pane's 48 rows plus the port's other 30.
    EXPECT_EQ(clip.image.Height(), 78);
    EXPECT_TRUE(clip.image == DirectRender(64, 78));
    EXPECT_EQ(clip.data.count(platform::kPictMime), 1u);
}

TEST_F(Snapshot3DTest, NothingWhileTheWindowIsClosed) {
    Rect frame{};
    EXPECT_EQ(CreaPictQD3D(frame), nullptr);
    PutQD3DScrap();
    EXPECT_EQ(platform::HeadlessClipboardStore().image.Width(), 0);
    EXPECT_TRUE(platform::HeadlessClipboardStore().data.empty());
}

TEST_F(Snapshot3DTest, DragOutOfTheWindowCarriesTheSnapshot) {
    CameraAbove(1020, 2020, 80);
    OpenWindow(64, 48);
    platform::HeadlessDragStore() = platform::HeadlessDrag();
    DragSources().view3D = SnapshotPicture;
    ASSERT_TRUE(MyDoStartDrag(platform::EventRecord{}, k3DWindow));
    // The drag carries a function rather than finished pixels, so this checks only that one was
    // supplied.
    ASSERT_TRUE(platform::HeadlessDragStore().last.picture);
    std::vector<uint8_t> pict;
    platform::Bitmap raster;
    double ppi = 0;
    // Made when the receiver asks, like the window's picture.
    ASSERT_TRUE(platform::HeadlessDragStore().last.picture(pict, raster, ppi));
    EXPECT_TRUE(raster == DirectRender(64, 78));
    EXPECT_EQ(ppi, 72);
    EXPECT_FALSE(pict.empty());
    // The drag source and the store are shared by the whole program, so both are put back for the
    // tests that follow.
    DragSources().view3D = nullptr;
    platform::HeadlessDragStore() = platform::HeadlessDrag();
}
