// Draws 1,000,000 short lines and 300,000 painted triangles into a 1600 x 1000
// raster port, then 100,000 labels, and records and replays the lines and
// triangles as a picture; then a 500,000-point mesh fitted to the port (about
// 1,000,000 triangles and 1,500,000 edges) as a stand-in for a full plan
// redraw. Prints milliseconds for each.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "foundation/pascal_string.h"
#include "platform/drawing.h"

using namespace platform;

namespace {

constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kLines = 1000000, kTriangles = 300000, kLabels = 100000;

// Every position is made before the timing starts, so the random generator does not weigh on the
// figures.
struct Scene {
    std::vector<Point> lines;      // pairs
    std::vector<Point> triangles;  // triples
    std::vector<Point> labels;
};

// The fixed seed gives the same scene at each start, so that times can be compared between builds.
Scene MakeScene() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), d(-12, 12);
    Scene s;
    for (int i = 0; i < kLines; ++i) {
        int h = x(rng), v = y(rng);
        s.lines.push_back(Point{int16_t(v), int16_t(h)});
        // Point takes v before h. The far end lies up to 12 pixels away and may fall outside the
        // port, so some lines need clipping.
        s.lines.push_back(Point{int16_t(v + d(rng)), int16_t(h + d(rng))});
    }
    for (int i = 0; i < kTriangles; ++i) {
        int h = x(rng), v = y(rng);
        s.triangles.push_back(Point{int16_t(v), int16_t(h)});
        // The halved offset is -6 to 6, so this corner lies 0 to 12 pixels to the right of the
        // first, and the next one 2 to 14 below it.
        s.triangles.push_back(Point{int16_t(v + d(rng)), int16_t(h + 6 + d(rng) / 2)});
        s.triangles.push_back(Point{int16_t(v + 8 + d(rng) / 2), int16_t(h + d(rng))});
    }
    for (int i = 0; i < kLabels; ++i) s.labels.push_back(Point{int16_t(y(rng)), int16_t(x(rng))});
    return s;
}

void DrawLines(const Scene& s) {
    ForeColor(kMagentaColor);
    PenPat(kGrayPat);
    // Two points make a line, so the list must hold an even number of them.
    for (size_t i = 0; i < s.lines.size(); i += 2) {
        MoveTo(s.lines[i].h, s.lines[i].v);
        LineTo(s.lines[i + 1].h, s.lines[i + 1].v);
    }
    PenNormal();
}

void DrawTriangles(const Scene& s) {
    const int16_t classes[] = {20, 22, 23, 4, 3, 2, 1};
    for (size_t i = 0; i < s.triangles.size(); i += 3) {
        // The pattern changes with every triangle and repeats after seven, the colour after two:
        // triangle 7 has class 20 again, but in blue where triangle 0 was green.
        PenPat(SysPattern(classes[(i / 3) % 7]));
        ForeColor((i / 3) % 2 ? kBlueColor : kGreenColor);
        PaintPoly(&s.triangles[i], 3);
    }
    PenNormal();
}

// The label at every place, in the views' font.
void DrawLabels(const std::vector<Point>& places, const char* text) {
    TextFont(4);
    TextSize(9);
    ForeColor(kBlackColor);
    // Converted once, outside the loop, so that only the drawing is repeated for each place.
    const PStr255 label(text);
    for (Point p : places) {
        MoveTo(p.h, p.v);
        DrawString(label);
    }
}

// A jittered grid of kMeshW x kMeshH points over the port, two triangles per cell.
constexpr int kMeshW = 1000, kMeshH = 500;

struct Mesh {
    std::vector<Point> pts;
    std::vector<int> tri;  // triples of point indices
};

Mesh MakeMesh() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    Mesh m;
    for (int j = 0; j < kMeshH; ++j)
        for (int i = 0; i < kMeshW; ++i)
            m.pts.push_back(Point{int16_t((j + 0.5 + jitter(rng)) * kHeight / kMeshH),
                                  int16_t((i + 0.5 + jitter(rng)) * kWidth / kMeshW)});
    for (int j = 0; j + 1 < kMeshH; ++j)
        for (int i = 0; i + 1 < kMeshW; ++i) {
            // The points were added row by row, so the next row is kMeshW further on: the first
            // cell has 0, 1, 1000 and 1001. DrawMesh relies on the order of these six indices.
            int a = j * kMeshW + i, b = a + 1, c = a + kMeshW, d = c + 1;
            m.tri.insert(m.tri.end(), {a, b, d, a, d, c});
        }
    return m;
}

// Triangles by class, their edges, a label at every point.
void DrawMesh(const Mesh& m) {
    const int16_t classes[] = {20, 22, 23, 4, 3, 2, 1};
    for (size_t t = 0; t < m.tri.size(); t += 3) {
        // Gathered into an array because PaintPoly wants the corners one after another.
        const Point tri[] = {m.pts[m.tri[t]], m.pts[m.tri[t + 1]], m.pts[m.tri[t + 2]]};
        PenPat(SysPattern(classes[(t / 3) % 7]));
        ForeColor(kBlueColor);
        PaintPoly(tri, 3);
    }
    // The edges come after all the triangles, which would otherwise paint over them.
    PenPat(kGrayPat);
    ForeColor(kMagentaColor);
    for (size_t t = 0; t < m.tri.size(); t += 6) {  // three edges per cell
        // Six indices are one cell, a b d a d c, so c is the sixth. The right and bottom borders
        // of the mesh belong to no cell's three edges and are not drawn.
        const Point a = m.pts[m.tri[t]], b = m.pts[m.tri[t + 1]], d = m.pts[m.tri[t + 2]],
                    c = m.pts[m.tri[t + 5]];
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
        MoveTo(a.h, a.v);
        LineTo(d.h, d.v);
        MoveTo(a.h, a.v);
        LineTo(c.h, c.v);
    }
    PenNormal();
}

// Runs f three times and keeps the shortest, the one least disturbed by other work. f must
// therefore be repeatable.
template <class F>
double Millis(F f) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main() {
    const Scene scene = MakeScene();
    RasterPort port(kWidth, kHeight);
    SetPort(&port);
    std::printf("1600 x 1000 raster port, best of 3 runs\n");
    std::printf("%9d short lines, grey pattern    %8.1f ms\n", kLines,
                Millis([&] { DrawLines(scene); }));
    PenMode(kPatXor);
    std::printf("%9d short lines, XOR             %8.1f ms\n", kLines,
                Millis([&] { DrawLines(scene); }));
    PenMode(kPatCopy);
    std::printf("%9d painted triangles, patterns  %8.1f ms\n", kTriangles,
                Millis([&] { DrawTriangles(scene); }));
    PenPat(kBlackPat);
    std::printf("%9d labels of 9 characters       %8.1f ms\n", kLabels,
                Millis([&] { DrawLabels(scene.labels, "1234 = P7"); }));

    Picture* pic = nullptr;
    double record = Millis([&] {
        // Each run replaces the picture of the run before; the last one is kept for the count and
        // the replay below.
        if (pic) KillPicture(pic);
        pic = OpenPicture(Rect{0, 0, kHeight, kWidth});
        DrawLines(scene);
        DrawTriangles(scene);
        ClosePicture();
    });
    std::printf("record lines and triangles as a picture %8.1f ms (%zu operations)\n", record,
                pic->Items().size());
    std::printf("replay the picture on the raster port   %8.1f ms\n", Millis([&] {
                    // The same rectangle as the picture's frame, so the replay is not scaled.
                    DrawPicture(pic, Rect{0, 0, kHeight, kWidth});
                }));
    KillPicture(pic);

    const Mesh mesh = MakeMesh();
    // Clears what the earlier tests drew, so that the mesh starts on white.
    port.Pixels().Fill(kWhitePixel);
    std::printf("mesh of %d points: %zu triangles painted and their edges %8.1f ms\n",
                kMeshW * kMeshH, mesh.tri.size() / 3, Millis([&] { DrawMesh(mesh); }));
    std::printf("mesh of %d points: a 4-character label at each    %8.1f ms\n", kMeshW * kMeshH,
                Millis([&] { DrawLabels(mesh.pts, "1234"); }));
    // The port is a local of main and must not stay current once it is destroyed.
    SetPort(nullptr);
    return 0;
}
