/*
 * Renders the 3D document once into an offscreen image and hands it on as a recorded picture, as
 * drag data or to the clipboard. All three go through Snapshot, which refuses a closed window and
 * takes the size from the window's port. MyDrawOffScreen does the drawing by lending the
 * document's own view a temporary draw context and camera.
 */
#include "view3d/snapshot3d.h"

#include "platform/clipboard.h"
#include "platform/pict.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"

using namespace scene3d;

platform::Bitmap MyDrawOffScreen(_documentRecord* doc, int W, int H) {
    if (!doc || !doc->view || !doc->modelGroup || !doc->view->GetCamera() || W <= 0 || H <= 0) return {};
    View& view = *doc->view;
    const DrawContextRef windowContext = view.GetDrawContext();
    const CameraRef windowCamera = view.GetCamera();
    auto offscreen = std::make_shared<PixmapDrawContext>(W, H);
    if (windowContext) offscreen->clearColor = windowContext->clearColor;
    offscreen->doubleBuffer = false;
    // The window's camera, kind and placement alike, framed for the picture.
    auto camera = std::make_shared<Camera>(*windowCamera);
    // Works on the copy made above, so framing for W x H leaves the window's own camera untouched.
    FrameForPane(*camera, W, H);
    view.SetDrawContext(offscreen);
    view.SetCamera(camera);
    VisualizzaDocumento3D(doc);
    view.SetDrawContext(windowContext);
    view.SetCamera(windowCamera);
    // The offscreen goes with this function: nothing is kept per snapshot.
    return std::move(offscreen->Pixmap());
}

namespace {

// One render of window 5's document at the size of its port.
bool Snapshot(Rect& frame, platform::Bitmap& pixels) {
    if (!gQuickDraw3DOk || nowindow[k3DWindow]) return false;
    Flush3DRebuild();
    platform::Port* window = WindowPort(k3DWindow);
    if (!window) return false;
    frame = window->PortRect();
    pixels = MyDrawOffScreen(&gDocumento3D, frame.right - frame.left, frame.bottom - frame.top);
    // MyDrawOffScreen answers with an empty image when it cannot draw, so a width of 0 means no
    // snapshot.
    return pixels.Width() > 0;
}

}  // namespace

platform::Picture* CreaPictQD3D(Rect& frame) {
    platform::Bitmap pixels;
    if (!Snapshot(frame, pixels)) return nullptr;
    const int W = pixels.Width(), H = pixels.Height();
    platform::NullPort port;
    platform::Port* saved = platform::GetPort();
    // The picture is recorded through a private port, and the caller's port is put back once the
    // recording is closed.
    platform::SetPort(&port);
    platform::ClipRect(frame);
    platform::Picture* picture = platform::OpenPicture(frame);
    platform::DrawBitmap(pixels, Rect{0, 0, int16_t(H), int16_t(W)}, frame, platform::kSrcCopy);
    platform::ClosePicture();
    platform::SetPort(saved);
    return picture;
}

bool SnapshotPicture(std::vector<uint8_t>& pict, platform::Bitmap& raster, double& ppi) {
    Rect frame{};
    if (!Snapshot(frame, raster)) return false;
    ppi = 72;
    pict = platform::WritePixelPict(raster, ppi, ppi);
    return true;
}

void PutQD3DScrap() {
    platform::System().SetCursor(platform::kClockCursor);
    Rect frame{};
    platform::Bitmap pixels;
    // The picture would be this one image: its pixels go as they were rendered.
    if (Snapshot(frame, pixels)) {
        platform::ClipboardService& clip = platform::Clipboard();
        // Reached only with a finished image, so a failed snapshot leaves the clipboard's contents
        // alone. Both forms are put in before the single Commit.
        clip.Clear();
        clip.PutImage(pixels, 72);
        clip.Put(platform::kPictMime, platform::WritePixelPict(pixels, 72, 72));
        clip.Commit();
    }
    platform::System().SetCursor(platform::kArrowCursor);
}
