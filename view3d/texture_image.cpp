/*
 * Turns the stored picture bytes into texture pixels, brings in new pictures from image files, and
 * lets the user shift the texture by dragging in the plan. TexturePixels is the shared decoder:
 * the geometry code reaches it through PictureFileToPixmap, and the dialog preview calls it
 * directly. It decodes anew on each call and keeps no copy. A drag changes only offsetX and
 * offsetY, then refreshes the 3D view at each mouse movement, so the result is seen while the
 * button is still down.
 */
#include "view3d/texture_image.h"

#include <algorithm>
#include <optional>

#include "files/files_resources.h"
#include "files/texture.h"
#include "files/view3d_records.h"
#include "foundation/file_errors.h"
#include "foundation/number_format.h"
#include "platform/alerts.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/drawing.h"
#include "platform/image_files.h"
#include "platform/pict.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/view3d_services.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"
#include "view3d/engine3d.h"
#include "view3d/terrain_geometry.h"
#include "views/picture_import.h"
#include "views/transforms.h"
#include "views/zoom_scroll.h"

namespace {

bool Window3DOpen() { return !nowindow[k3DWindow]; }

}  // namespace

bool TextureSize(int w, int h, double hRes, double vRes, int& outW, int& outH) {
    hRes = platform::UsableResolution(hRes);
    vRes = platform::UsableResolution(vRes);
    // A 3000 x 2000 picture at 300 per inch becomes 720 x 480. Fractions are cut off, so 3 pixels
    // at 300 per inch give 0 and the size is refused.
    int64_t W = int64_t(double(w) * 72 / hRes), H = int64_t(double(h) * 72 / vRes);
    if (W <= 0 || H <= 0) return false;
    const int64_t longer = std::max(W, H);
    if (longer > kMaxTextureSide) {
        // Both sides shrink by the same ratio: 20000 x 10000 becomes 8192 x 4096. The floor of 1
        // keeps a very thin picture from losing its short side.
        W = std::max<int64_t>(1, W * kMaxTextureSide / longer);
        H = std::max<int64_t>(1, H * kMaxTextureSide / longer);
    }
    outW = int(W);
    outH = int(H);
    return true;
}

bool TexturePixels(platform::Bitmap& out) {
    if (!OKTexture || thePicture.empty()) return false;
    const platform::PictInfo info = platform::ReadPictInfo(thePicture.data(), thePicture.size());
    if (info.version == 0) return false;
    int w = 0, h = 0;
    const Rect f = info.frame;
    if (!TextureSize(f.right - f.left, f.bottom - f.top, info.hRes, info.vRes, w, h)) return false;
    // The decoded frame and the texture, in 64 bits.
    const uint64_t bytes = (uint64_t(f.right - f.left) * uint64_t(f.bottom - f.top) + uint64_t(w) * uint64_t(h)) * 4;
    // Tested before decoding, so neither image is allocated when the two together would not fit.
    if (bytes > platform::System().FreeMemoryBytes()) {
        platform::StopAlert(kAlertNoMemoryForPicture);
        return false;
    }
    const std::optional<platform::DecodedPict> d = platform::DecodePict(thePicture.data(), thePicture.size());
    if (!d || d->pixels.Width() <= 0 || d->pixels.Height() <= 0) return false;
    const platform::Bitmap& src = d->pixels;
    out.Resize(w, h);
    // Nearest pixel of the source for each texel's centre.
    for (int y = 0; y < h; ++y) {
        // Doubling keeps the half-texel centre in whole numbers: from 8 source rows to 4, y = 0
        // reads row 1 and y = 3 reads row 7. The result stays below the source height, so no clamp
        // is needed.
        const int sy = int((int64_t(y) * 2 + 1) * src.Height() / (int64_t(h) * 2));
        uint32_t* row = out.Row(y);
        for (int x = 0; x < w; ++x) {
            const int sx = int((int64_t(x) * 2 + 1) * src.Width() / (int64_t(w) * 2));
            row[x] = src.At(sx, sy) | 0xFF000000u;
        }
    }
    return true;
}

void GetPICTTextFile() {
    std::string path;
    if (!ChooseImageFile(path)) return;
    platform::ImportedImage image;
    short io = 0;
    switch (platform::ImageFiles().Read(path, image, io)) {
        case platform::ImageReadResult::Ok: MyInsertTexture(std::move(image.pict)); return;
        case platform::ImageReadResult::TooLarge: platform::StopAlert(kAlertNoMemoryForPicture); break;
        // An io that is not negative carries no error code, so -36 is reported in its place.
        case platform::ImageReadResult::FileError: ioerr2(io < 0 ? io : short(-36)); break;
    }
    // A file that cannot be made a picture turns the texture off.
    ClearTexturePicture();
    AggiornaFinestraQD3D();
}

void view3d::MoveTexture() {
    if (!OKTexture || !Window3DOpen()) return;
    platform::Delay(platform::GetDblTime() / 2);
    // A button released within half the double-click time was a click, not a drag, and changes
    // nothing.
    if (!platform::Button()) return;
    SaveRecord state;
    SaveStato(state);
    platform::System().SetCursor(platform::kMoveCursor);
    platform::SetOrigin(0, 0);
    // In this mode drawing the same line twice restores the pixels beneath, which is how the drag
    // line is erased below.
    platform::PenMode(platform::kPatXor);
    platform::PenPat(platform::kBlackPat);
    platform::PenSize(1, 1);
    platform::ClipRect(myviewrect[kPlanWindow]);
    const float startX = offsetX, startY = offsetY;
    {
        platform::TrackingSession session(thewindow[kPlanWindow]);
        session.Poll();
        Point S{0, 0};
        GetMouseQD3D(S);
        const Rect& r = myviewrect[kPlanWindow];
        if (S.h >= r.left && S.h < r.right && S.v >= r.top && S.v < r.bottom) {
            auto world = [](Point p) {
                puntotBase w;
                w.x = w.y = 0;
                vidToReal(1, p, w);
                return w;
            };
            const puntotBase P0 = world(S);
            Point last = S;
            // Draws the first, one-point line, so that the first erasing pass in the loop has
            // something to cancel.
            platform::MoveTo(S.h, S.v);
            platform::LineTo(S.h, S.v);
            while (session.StillDown()) {
                Point M{0, 0};
                GetMouseQD3D(M);
                if (M.h == last.h && M.v == last.v) continue;
                platform::MoveTo(S.h, S.v);
                platform::LineTo(last.h, last.v);
                // The old line is erased before the plan can scroll and the new one drawn after,
                // since exclusive-or only cancels over unchanged pixels.
                Autoscroll(kPlanWindow, M, S);
                platform::MoveTo(S.h, S.v);
                platform::LineTo(M.h, M.v);
                last = M;
                const puntotBase P = world(M);
                // Scene axes: x to the right of the plan, y up it.
                const double dx = orientcorrente == 0 ? P.y - P0.y : P.x - P0.x;
                const double dy = orientcorrente == 0 ? P.x - P0.x : P.y - P0.y;
                // Subtracted because a coordinate is scale * (X + offset): after a drag of 10 m to
                // the right, the point at X + 10 gets the value X had, so the picture follows the
                // mouse. Working from the starting offsets avoids piling up rounding.
                offsetX = float(startX - dx);
                offsetY = float(startY - dy);
                platform::Port* plan = platform::GetPort();
                // Polygon sets can have their texture coordinates rewritten in place.
                // PolyMoveTexture skips other kinds of geometry, so those need the model made
                // again.
                if (Vista3D.geometryMode == 0) {
                    Flush3DRebuild();
                    PolyMoveTexture(gDocumento3D);
                    VisualizzaDocumento3D(&gDocumento3D);
                } else {
                    RicreaModello3D();
                    UpdateVistaQD3D();
                }
                // Refreshing the 3D view may change the current port, and the next line must be
                // drawn in the plan.
                platform::SetPort(plan);
            }
            platform::MoveTo(S.h, S.v);
            platform::LineTo(last.h, last.v);
        }
    }
    RestoreStato(state);
    platform::System().SetCursor(platform::kArrowCursor);
}

void DrawTexturePreview(platform::Dialog& dialog, int16_t item) {
    using Op = platform::DialogDrawOp;
    const Rect r = dialog.ItemRect(item);
    platform::Bitmap pixels;
    std::vector<Op> ops;
    if (TexturePixels(pixels)) {
        // Blocks of 4 x 4 screen pixels, each the colour of the texel under its centre.
        constexpr int kBlock = 4;
        const int w = r.right - r.left, h = r.bottom - r.top;
        for (int y = 0; y < h; y += kBlock)
            for (int x = 0; x < w; x += kBlock) {
                const int sx = int(int64_t(x + kBlock / 2) * pixels.Width() / std::max(1, w));
                const int sy = int(int64_t(y + kBlock / 2) * pixels.Height() / std::max(1, h));
                // The last block's centre can lie past the edge: in a rectangle 101 wide with 800
                // texels, x = 100 gives 807, which is held to 799.
                const uint32_t p = pixels.At(std::min(sx, pixels.Width() - 1), std::min(sy, pixels.Height() - 1));
                // Widens 8 bits to 16 over the full range: 255 * 257 is 65535.
                auto c16 = [](uint32_t v) { return uint16_t((v & 0xFF) * 257); };
                const RGBColor c{c16(p >> 16), c16(p >> 8), c16(p)};
                ops.push_back({Op::Fill,
                               Rect{int16_t(r.top + y), int16_t(r.left + x), int16_t(std::min(r.top + y + kBlock, int(r.bottom))),
                                    int16_t(std::min(r.left + x + kBlock, int(r.right)))},
                               c, {}, {}, ""});
            }
    }
    // Added with or without a texture, so an empty preview still shows its frame.
    ops.push_back({Op::Frame, r, {0, 0, 0}, {}, {}, ""});
    dialog.SetItemDrawing(item, std::move(ops));
}
