// Times the 3D view: a full frame of a 1,000,000-triangle terrain at
// 1600 x 1000 in each shading mode on 1 and 6 threads, and the rebuild of the
// terrain geometry from a 500,000-point model in either geometry mode.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "params/surface_settings.h"
#include "platform/scene3d/scene3d.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "platform/drawing.h"
#include "shell/windows.h"
#include "view3d/engine3d.h"
#include "view3d/navigation.h"
#include "view3d/terrain_geometry.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"

using namespace scene3d;

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A 708 x 708 lattice of rolling ground: 1,000,000 triangles.
constexpr int kGrid = 708;

// Fills the survey tables by hand. Points go in row by row from number 1, so node (j, i) is point
// j * kGrid + i + 1, and the triangle loop relies on that order. The generator has a fixed seed,
// so each run builds the same terrain and the printed hashes can be compared between runs.
void FillSurvey() {
    AllocateSurveyTables({kGrid * kGrid + 10, 1000, 100});
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    numpunti = 0;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // Nodes are 1.0 apart and the jitter is at most 0.3 either way, so neighbours in a row
            // stay at least 0.4 apart and never change places. A larger jitter could fold the
            // triangles over one another.
            const double x = 5123000 + j * 1.0 + jitter(rng), y = 612000 + i * 1.0 + jitter(rng);
            const float z = float(200 + 15 * std::sin(i * 0.02) * std::cos(j * 0.015) + jitter(rng));
            InitNewPoint(*punto[++numpunti], x, y, z, z);
        }
    NumTriangoli = 0;
    for (int j = 0; j + 1 < kGrid; ++j)
        for (int i = 0; i + 1 < kGrid; ++i) {
            // For j = 0, i = 0 this gives a = 1, and the cell's corners are points 1, 2, 710 and
            // 709. The cell is split along the diagonal 1-710 into (1, 2, 710) and (1, 710, 709),
            // both wound the same way round.
            const int a = j * kGrid + i + 1;
            for (auto [b, c] : {std::pair{a + 1, a + kGrid + 1}, std::pair{a + kGrid + 1, a + kGrid}}) {
                TriangoloT& t = Triangolo[NumTriangoli++];
                t = TriangoloT{};
                t.v[0] = a, t.v[1] = b, t.v[2] = c;
                // The classes run from 0 to 6 in diagonal bands, so neighbouring cells differ in
                // class. Slot 0 keeps the zero from the reset above.
                t.classe[1] = t.classe[2] = int16_t((i + j) % 7);
            }
        }
}

// Draws the same group runs times into one pixmap and returns the shortest time in milliseconds.
// The view, camera and lights are built once, outside the timing. Coverage and hash are taken from
// the image the last run leaves.
double Frame(const GroupRef& terrain, int threads, int interpolation, bool near, int runs) {
    SetRenderThreads(threads);
    auto view = std::make_shared<View>();
    auto context = std::make_shared<PixmapDrawContext>(1600, 1000);
    view->SetDrawContext(context);
    view->SetRenderer(NewRenderer(FourCC("ctwn")));
    auto cam = std::make_shared<Camera>(CameraKind::kViewAngle);
    const BoundingBox b = View::GroupBounds(*terrain);
    const Vec3 c{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, b.min.z};
    // The ground is about 707 across, so 700 back from its centre on both axes puts the far camera
    // outside it. At 300 the near camera stands over the terrain and looks at a point short of the
    // centre.
    cam->location = near ? Vec3{c.x - 300, c.y - 300, c.z + 250} : Vec3{c.x - 700, c.y - 700, c.z + 600};
    cam->pointOfInterest = near ? Vec3{c.x - 60, c.y - 60, c.z} : c;
    cam->upVector = {0, 0, 1};
    cam->hither = 1;
    cam->yon = 5000;
    cam->fieldOfView = 1.0f;
    // Must match the 1600 x 1000 pixmap, or the picture is stretched.
    cam->aspectRatioXToY = 1.6f;
    view->SetCamera(cam);
    auto lights = std::make_shared<LightGroup>();
    auto amb = std::make_shared<Light>(LightKind::kAmbient);
    amb->brightness = 0.4f;
    auto dir = std::make_shared<Light>(LightKind::kDirectional);
    dir->brightness = 0.4f;
    dir->direction = {-1, -1, -1};
    lights->Add(amb);
    lights->Add(dir);
    view->SetLightGroup(lights);
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        view->StartRendering();
        view->Submit(NewStyle(StyleKind::kInterpolation, interpolation));
        view->Submit(NewStyle(StyleKind::kBackfacing, 2));
        view->Submit(NewStyle(StyleKind::kFill, 0));
        view->Submit(terrain);
        view->EndRendering();
        best = std::min(best, Ms(t0));
    }
    int covered = 0;
    uint64_t hash = 1469598103934665603ull;  // FNV-1a of the pixels: equal images, equal sums
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1600; ++x) {
            const uint32_t pixel = context->Pixmap().At(x, y);
            // Opaque white is taken as background, so a terrain pixel of exactly that colour would
            // not be counted. With 1,600,000 pixels, dividing by 16000 gives a percentage: 800,000
            // covered pixels print as 50%.
            covered += pixel != 0xFFFFFFFFu;
            hash = (hash ^ pixel) * 1099511628211ull;
        }
    // The dump is written after the timing, so it does not affect the result. The file is opened
    // afresh on each call, so when several frames run it holds the last one.
    if (const char* dump = std::getenv("FRAME_DUMP")) {
        std::FILE* f = std::fopen(dump, "wb");
        std::fprintf(f, "P6 1600 1000 255\n");
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1600; ++x) {
                const uint32_t pixel = context->Pixmap().At(x, y);
                // PPM wants red, green, blue in that order; the top byte of the pixel is dropped.
                const unsigned char rgb[3] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    std::printf("  %-9s %-5s %d thread%s: %7.1f ms (%.0f%% of the pixels, image %016llx)\n",
                interpolation == 0 ? "flat" : interpolation == 1 ? "gouraud" : "per-pixel", near ? "near" : "far",
                threads, threads == 1 ? " " : "s", best, covered / 16000.0, (unsigned long long)hash);
    return best;
}

// Navigation steps in the 3D window: each a move of the camera in double,
// its narrowing into the record and one frame, without a geometry rebuild.
void NavigationSteps() {
    platform::RasterPort port(1600, 1000 + kStrip3DHeight);
    ShellRecorder().ports[k3DWindow] = &port;
    myviewrect[k3DWindow] = ViewRectFor(k3DWindow, port.PortRect());
    for (auto& n : nowindow) n = 1;
    InizializzaViste3D();
    Vista3D.geometryMode = 1;
    ShellRecorder().frontWindow = k3DWindow;
    ComandoCreaVista3D();
    SistemaCamera3D(5);
    UpdateVistaQD3D();
    for (int threads : {1, 6}) {
        SetRenderThreads(threads);
        double best = 1e9, total = 0;
        const int steps = 10;
        // The camera is not put back between thread counts, so the second series carries on from
        // where the first ended.
        for (int i = 0; i < steps; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            _ControlMoveRecord frame;
            MyMoveCameraZ(&frame, 1);
            AggiornaCamera3D(1);
            const double ms = Ms(t0);
            best = std::min(best, ms);
            total += ms;
        }
        std::printf("navigation step (move and frame, triangle mesh) %d thread%s: best %.1f ms, mean %.1f ms\n", threads,
                    threads == 1 ? " " : "s", best, total / steps);
    }
}

// FNV-1a of the bytes of every array of the group's triangle sets.
uint64_t GeometryHash(const Group& g) {
    uint64_t hash = 1469598103934665603ull;
    // The hash runs on through all arrays, so their order matters. It works on raw bytes: even 0.0
    // against -0.0 changes it. Array lengths are not mixed in.
    auto bytes = [&hash](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    };
    for (const ObjectRef& o : g.Objects())
        if (auto* set = dynamic_cast<const TriangleSet*>(o.get())) {
            bytes(&set->origin, sizeof set->origin);
            for (const std::vector<float>* v : {&set->positions, &set->faceNormals, &set->vertexNormals,
                                                &set->colours, &set->uv})
                bytes(v->data(), v->size() * sizeof(float));
            bytes(set->indices.data(), set->indices.size() * sizeof(uint32_t));
        }
    return hash;
}

// The best of runs rebuilds of the geometry, and the last one's hash.
double BestRebuild(int runs, uint64_t& hash) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        // A new group for each run, so that every rebuild starts empty. Hashing comes after the
        // time is taken.
        Group g;
        const auto t0 = std::chrono::steady_clock::now();
        SuperficiQD3D(g);
        best = std::min(best, Ms(t0));
        hash = GeometryHash(g);
    }
    return best;
}

}  // namespace

int main() {
    FillSurvey();
    SurfaceColoursStartUp();  // the slope classes' colours (black without them)
    InizializzaVista3D();
    arrotondaSup = 1;
    VediSup[0] = 1;
    VediSup[1] = 0;
    // FRAME_ONLY=<mode><interpolation><near><threads>, e.g. 1101: one frame, for
    // profiling; FRAME_ONLY=nav: the navigation steps alone.
    const char* only = std::getenv("FRAME_ONLY");
    if (only && std::strcmp(only, "nav") == 0) {
        NavigationSteps();
        return 0;
    }
    // FRAME_ONLY=rebuild1 / rebuild0: 20 rebuilds of the triangle mesh / polygons alone.
    if (only && std::strncmp(only, "rebuild", 7) == 0) {
        // Only '0' selects polygons; any other character, or none after "rebuild", selects the
        // triangle mesh.
        Vista3D.geometryMode = only[7] == '0' ? 0 : 1;
        uint64_t hash = 0;
        const double best = BestRebuild(20, hash);
        std::printf("rebuild (%s): %.1f ms (geometry %016llx)\n", Vista3D.geometryMode ? "triangle mesh, smoothed" : "polygons",
                    best, (unsigned long long)hash);
        return 0;
    }
    std::printf("rebuild of %d points, %d triangles (best of 5):\n", numpunti, NumTriangoli);
    for (int mode : {1, 0}) {
        if (only) break;
        Vista3D.geometryMode = mode;
        uint64_t hash = 0;
        const double best = BestRebuild(5, hash);
        std::printf("  %s: %.1f ms (geometry %016llx)\n", mode ? "triangle mesh, smoothed" : "polygons", best,
                    (unsigned long long)hash);
    }
    for (int mode : {1, 0}) {
        Vista3D.geometryMode = mode;
        // Built once per mode and shared by all its frames, so the frame times hold no rebuild.
        auto terrain = std::make_shared<Group>();
        terrain->Add(std::make_shared<IlluminationShader>(IlluminationModel::kLambert));
        SuperficiQD3D(*terrain);
        std::printf("frame 1600 x 1000, %s (best of 5):\n", mode ? "triangle mesh" : "polygons");
        for (int interpolation : {1, 0, 2})
            for (bool near : {false, true})
                for (int threads : {1, 6}) {
                    // The mesh (1), gouraud (1), far (0), one thread (1) give "1101". The match is
                    // exact, so a name outside these combinations draws no frame.
                    const char want[5] = {char('0' + mode), char('0' + interpolation), char('0' + near),
                                          char('0' + threads % 10), 0};
                    if (only && std::strcmp(only, want) != 0) continue;
                    // FRAME_RUNS counts only together with FRAME_ONLY. It defaults to 1, and text
                    // that is not a number becomes 0 and is raised to 1.
                    Frame(terrain, threads, interpolation, near, only ? std::max(1, std::atoi(std::getenv("FRAME_RUNS") ? std::getenv("FRAME_RUNS") : "1")) : 5);
                }
    }
    if (!only) NavigationSteps();
    return 0;
}
