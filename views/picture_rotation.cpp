/*
 * Draws the picture named by pictRot into an offscreen bitmap, lowers its colour depth, turns it
 * and records the outcome as a new picture. RuotaImmagine runs these steps in that order on the
 * shared pictRot record, which supplies the settings and receives the result. The turned size is
 * worked out first from the four corners, then the target bitmap is filled by asking where in the
 * source each of its pixels comes from. The result handle and the new paper size are stored at the
 * very end, so a failed run leaves the old size in place.
 */
#include "views/picture_rotation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "files/files_resources.h"
#include "platform/alerts.h"
#include "platform/drawing.h"
#include "platform/pict.h"
#include "views/graphic_drawing.h"
#include "terrain/graphic_elements.h"


namespace {

// cos and sin of angles such as pi/2 are off exact values by rounding; snapped,
// a quarter turn is an exact transposition.
double Snap(double v) {
    // The callers truncate products of these values, so a residue near 1e-17 could pull a whole
    // number just below itself and pick the neighbouring pixel.
    if (std::abs(v) < 1e-12) return 0;
    if (std::abs(v - 1) < 1e-12) return 1;
    if (std::abs(v + 1) < 1e-12) return -1;
    return v;
}

// The default 256-colour table: the 6 x 6 x 6 cube, then ramps of red, green,
// blue and grey on the levels the cube lacks.
const std::array<uint32_t, 256>& SystemColours() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        int n = 0;
        // The cube runs from white (5, 5, 5 gives 255 in each channel) down to black, filling
        // entries 0 to 215.
        for (int r = 5; r >= 0; --r)
            for (int g = 5; g >= 0; --g)
                for (int b = 5; b >= 0; --b)
                    t[size_t(n++)] = 0xFF000000u | uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 |
                                     uint32_t(b * 51);
        // The multiples of 17 that are not multiples of 51, leaving out 0 and 255: 10 levels in 4
        // ramps add 40 entries to the cube's 216, exactly 256.
        const int levels[] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
        for (int shift : {16, 8, 0})
            for (int v : levels) t[size_t(n++)] = 0xFF000000u | uint32_t(v) << shift;
        for (int v : levels) t[size_t(n++)] = 0xFF000000u | uint32_t(v) * 0x010101u;
        return t;
    }();
    return table;
}

// Compares squared RGB distances over the whole table; the strict test below makes the lower index
// win a tie.
uint32_t Nearest(uint32_t p) {
    const auto& t = SystemColours();
    int best = 0;
    int64_t bestD = INT64_MAX;
    for (size_t i = 0; i < t.size(); ++i) {
        const int dr = int((p >> 16) & 255) - int((t[i] >> 16) & 255);
        const int dg = int((p >> 8) & 255) - int((t[i] >> 8) & 255);
        const int db = int(p & 255) - int(t[i] & 255);
        const int64_t d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = int(i);
    }
    return t[size_t(best)];
}

}  // namespace

// Gives -1 for a size that is not finite or is huge, before the cast to an integer could go wrong;
// RuotaImmagine then rejects it. 10 cm at 150 ppi is 280 points, and 280 x 150 / 72 gives 583
// pixels.
int64_t RotationPixels(double cm, int resolution) {
    const double points = std::trunc(cm * 28);
    if (!std::isfinite(points) || std::abs(points) > 1e12) return -1;
    return int64_t(points) * resolution / 72;
}

// Turns the corners (0, 0), (w, 0), (0, h) and (w, h) and takes their bounding box. For 100 x 50
// with c = 0, s = 1 the x values are 0, 0, -50, -50 and the y values 0, 100, 0, 100, so x0 = -50,
// y0 = 0 and the size is 50 x 100.
void TurnedExtent(int64_t w, int64_t h, double c, double s, int64_t& x0, int64_t& y0,
                  int64_t& w2, int64_t& h2) {
    const double W = double(w), H = double(h);
    const int64_t xs[4] = {0, int64_t(std::trunc(W * c)), int64_t(std::trunc(-H * s)),
                           int64_t(std::trunc(W * c - H * s))};
    const int64_t ys[4] = {0, int64_t(std::trunc(W * s)), int64_t(std::trunc(H * c)),
                           int64_t(std::trunc(W * s + H * c))};
    x0 = *std::min_element(xs, xs + 4);
    y0 = *std::min_element(ys, ys + 4);
    w2 = *std::max_element(xs, xs + 4) - x0;
    h2 = *std::max_element(ys, ys + 4) - y0;
}

// Walking the target instead of the source leaves no holes between turned pixels. Target pixels
// that fall outside the source keep the colour they had. In the 100 x 50 quarter turn, target
// pixel (1, 0) has xj = -49, yi = 0 and reads source pixel (0, 49).
void TrasformaBitMap4(const platform::Bitmap& source, platform::Bitmap& turned, int64_t x0,
                      int64_t y0, double c, double s) {
    const int64_t w = source.Width(), h = source.Height();
    for (int i = 0; i < turned.Height(); ++i) {
        uint32_t* out = turned.Row(i);
        const double yi = double(y0 + i);
        for (int j = 0; j < turned.Width(); ++j) {
            const double xj = double(x0 + j);
            const int64_t X = int64_t(std::trunc(xj * c + yi * s));
            const int64_t Y = int64_t(std::trunc(yi * c - xj * s));
            if (X >= 0 && X < w && Y >= 0 && Y < h) out[j] = source.At(int(X), int(Y));
        }
    }
}

// Works in place. Code 4 keeps full colour, 3 gives five bits a channel, 2 the system table, and
// other codes black and white. Running it before the turn is enough, because the turn copies
// pixels without blending them.
void ReduceDepth(platform::Bitmap& bitmap, int16_t depthCode) {
    if (depthCode == 4) return;
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = row[x];
            if (depthCode == 3) {
                // The top three bits are repeated in the freed low ones so that white stays white:
                // 255 gives 248 | 7 = 255, and 200 gives 200 | 6 = 206.
                auto five = [](uint32_t c) { return ((c >> 3) << 3) | (c >> 5); };
                row[x] = 0xFF000000u | five((p >> 16) & 255) << 16 | five((p >> 8) & 255) << 8 |
                         five(p & 255);
            } else if (depthCode == 2) {
                row[x] = Nearest(p);
            } else {
                // 1 bit: black below half the luminance.
                const double l = 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) +
                                 0.114 * (p & 255);
                row[x] = l < 127.5 ? platform::kBlackPixel : platform::kWhitePixel;
            }
        }
    }
}

void RuotaImmagine() {
    pictRot.result = 0;
    const int64_t w = RotationPixels(pictRot.width, pictRot.resolution);
    const int64_t h = RotationPixels(pictRot.height, pictRot.resolution);
    // The side limits are tested before the product, which therefore cannot overflow. Both tests
    // matter: 20000 x 6000 passes the sides but is 120 million pixels.
    auto fits = [](int64_t a, int64_t b) {
        return a > 0 && b > 0 && a <= 32767 && b <= 32767 && a * b <= kMaxRotationPixels;
    };
    if (!fits(w, h) || !PictureBytes(pictRot.source)) {
        // A zero, negative or unusable size ends quietly; the alert is for sizes that are positive
        // but too large, or a picture whose bytes are not there.
        if (w > 0 && h > 0) platform::StopAlert(kAlertNoMemoryForPicture);
        return;
    }
    // The source drawn into the working bitmap, as on the plan.
    platform::RasterPort work(static_cast<int>(w), static_cast<int>(h));
    platform::Port* saved = platform::GetPort();
    platform::SetPort(&work);
    if (const platform::Bitmap* image = PictureImage(pictRot.source))
        DrawPictureImage(*image, PixelBox{0, 0, w, h});
    else
        DrawPlaceholder(PixelBox{0, 0, w, h});
    // The caller's port comes back before the pixels are moved out of work, so nothing can draw
    // into an emptied port.
    platform::SetPort(saved);
    platform::Bitmap turned = std::move(work.Pixels());
    ReduceDepth(turned, pictRot.depthCode);
    double width = pictRot.width, height = pictRot.height;
    if (pictRot.angle != 0) {
        const double c = Snap(std::cos(pictRot.angle)), s = Snap(std::sin(pictRot.angle));
        int64_t x0, y0, w2, h2;
        TurnedExtent(w, h, c, s, x0, y0, w2, h2);
        if (!fits(w2, h2)) {
            platform::StopAlert(kAlertNoMemoryForPicture);
            return;
        }
        platform::Bitmap source = std::move(turned);
        turned = platform::Bitmap(int(w2), int(h2));
        TrasformaBitMap4(source, turned, x0, y0, c, s);
        // The paper size is turned in centimetres, not derived from the pixel size, so pixel
        // truncation does not creep into it. 10 x 5 cm at a quarter turn gives 5 x 10 cm.
        const double wx[4] = {0, height * s, width * c + height * s, width * c};
        const double hy[4] = {0, height * c, height * c - width * s, -width * s};
        width = *std::max_element(wx, wx + 4) - *std::min_element(wx, wx + 4);
        height = *std::max_element(hy, hy + 4) - *std::min_element(hy, hy + 4);
    }
    const int16_t mode = pictRot.modeCode == 2   ? platform::kSrcOr
                         : pictRot.modeCode == 3 ? platform::kTransparent
                                                 : platform::kSrcCopy;
    std::vector<uint8_t> pict =
        platform::WritePixelPict(turned, pictRot.resolution, pictRot.resolution, mode);
    // Leaves the result at 0 and pictRot's size untouched.
    if (pict.empty()) return;
    pictRot.result = NewPictureHandle(std::move(pict));
    if (pictRot.angle != 0) {
        pictRot.width = width;
        pictRot.height = height;
    }
}

void RuotaPictImmagine() {
    if (pictRot.source) RuotaImmagine();
}
