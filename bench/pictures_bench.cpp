// Pictures: drawing a 4000 x 3000 picture at several zooms, decoding it, and
// turning a 30 cm picture at 300 ppi by 45 degrees.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/drawing.h"
#include "platform/pict.h"
#include "views/graphic_drawing.h"
#include "views/picture_rotation.h"

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    platform::Bitmap big(4000, 3000);
    // Opaque pixels whose colour changes from one to the next. Both products stay below 65,536, so
    // only the low 16 colour bits vary.
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 4000; ++x) big.Set(x, y, 0xFF000000u | (uint32_t((x * 7) ^ (y * 13)) & 0xFFFFFFu));
    auto t0 = std::chrono::steady_clock::now();
    const auto pict = platform::WritePixelPict(big, 300, 300);
    std::printf("write 4000x3000 picture: %.1f ms, %zu bytes\n", Ms(t0), pict.size());
    t0 = std::chrono::steady_clock::now();
    auto d = platform::DecodePict(pict.data(), pict.size());
    std::printf("decode 4000x3000 picture (once, then cached): %.1f ms\n", Ms(t0));
    platform::RasterPort port(1280, 900);
    platform::SetPort(&port);
    for (double zoom : {0.1, 0.3, 1.0, 10.0, 1000.0}) {
        const int64_t w = int64_t(4000 * zoom), h = int64_t(3000 * zoom);
        // A third of the picture lies left of and above the port's origin. At zoom 1 the box runs
        // from -1333, -1000 to 2667, 2000 and covers the port; at 0.1 it ends at 267, 200 and
        // fills only a corner.
        const PixelBox box{-w / 3, -h / 3, -w / 3 + w, -h / 3 + h};
        t0 = std::chrono::steady_clock::now();
        const int rounds = 20;
        for (int i = 0; i < rounds; ++i) DrawPictureImage(d->pixels, box);
        std::printf("draw at zoom %g into 1280x900: %.2f ms\n", zoom, Ms(t0) / rounds);
    }
    // The rest works on bitmaps alone, so no port is left current.
    platform::SetPort(nullptr);
    // 30 cm at 300 ppi is 3,500 pixels; 45 degrees gives about 4,950 square.
    platform::Bitmap src(3500, 3500);
    int64_t x0, y0, w2, h2;
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    // Fills in the origin and size of the turned picture. The target has to be made from this
    // size, and the turn must get the same origin, cosine and sine.
    TurnedExtent(3500, 3500, c, s, x0, y0, w2, h2);
    platform::Bitmap turned(static_cast<int>(w2), static_cast<int>(h2));
    // The clock starts after both bitmaps are allocated, so only the turning is timed.
    t0 = std::chrono::steady_clock::now();
    TrasformaBitMap4(src, turned, x0, y0, c, s);
    std::printf("turn 3500x3500 by 45 degrees into %lldx%lld: %.1f ms\n", (long long)w2,
                (long long)h2, Ms(t0));
    return 0;
}
