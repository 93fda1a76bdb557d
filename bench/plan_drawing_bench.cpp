// Draws the plan of a 500,000-point triangulated model with its contours
// into a 1600 x 1000 raster port with every layer on: the whole model, then
// zoomed in so that 1% of it is visible. Prints milliseconds per redraw,
// banded on worker threads and drawn straight. DRAWING_THREADS=n and
// DRAWING_BANDS=n set the threads and bands of the banded drawing.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/number_format.h"
#include "bench/bench_survey.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/drawing.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "views/plan_drawing.h"
#include "views/plan_index.h"
#include "views/point_marks.h"
#include "views/transforms.h"
#include "views/contour_drawing.h"
#include "views/triangle_drawing.h"
#include "views/zoom_scroll.h"

using namespace platform;

namespace {

constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kCols = 800, kRows = 625;  // 500,000 points, 5 m apart

template <class F>
double Millis(F f, int runs = 3) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

void AllLayersOn() {
    for (uint8_t* s : {&okgrafnum, &okgrafcoord, &okgrafz, &okRiferimento, &oktriangoli, &okisoipse,
                       &okretini, &okpunti, &okgriglia, &OKBezier, &OKFisse, &OKNumTria,
                       &OKPendenze, &OKSpigPend, &OKPendTratteggio, &OKTestiPend, &oklineasez})
        *s = 1;
    okGrigCroci = 0;
}

// FNV-1a of the port's pixels: equal pictures, equal sums.
unsigned long long PixelHash() {
    const Bitmap& b = static_cast<RasterPort*>(GetPort())->Pixels();
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) hash = (hash ^ b.At(x, y)) * 1099511628211ull;
    return (unsigned long long)hash;
}

// Each layer alone at the current view, fill style 1.
void LayerTimes() {
    RetiniPend = 1;
    SetOrigin(pagecorner[0].h, pagecorner[0].v);
    ClipRect(PortBounds());
    WindowCorrente = 1;
    SetUpCull(1);
    struct Layer {
        const char* name;
        void (*draw)();
    } layers[] = {{"triangles", [] { GrafTriangoli(1); }},
                  {"numbers", GrafNumTria},
                  {"edges", GrafSegm},
                  {"contours", Grafisoipse},
                  {"smoothed", GrafBezier},
                  {"points", grafpunti},
                  {"grid", [] { FaiGriglia(1); }}};
    for (const Layer& l : layers) {
        // Each run a drawing of its own, as drawdisp begins one.
        const auto run = [&] {
            NewPlanDrawing();
            l.draw();
        };
        const double indexed = Millis(run, 3);
        gPlanWalk = PlanWalk::kEveryEntry;
        const double walked = Millis(run, 3);
        gPlanWalk = PlanWalk::kIndexed;
        std::printf("  %-10s %.1f ms (every entry walked: %.1f ms)\n", l.name, indexed, walked);
    }
    SetOrigin(0, 0);
    ClipRect(PortBounds());
    WindowCorrente = 1;
}

// The text layers (triangle numbers, slope values, point labels) off and on.
void TextLayers(uint8_t on) {
    OKNumTria = OKTestiPend = on;
    okgrafnum = okgrafcoord = okgrafz = okRiferimento = on;
}

}  // namespace

int main() {
    if (!bench::StartLatticeSurvey(kRows, kCols, true)) return 1;
    if (const char* threads = std::getenv("DRAWING_THREADS")) gDrawingThreads = std::atoi(threads);
    if (const char* bands = std::getenv("DRAWING_BANDS")) gDrawingBands = std::atoi(bands);
    const double tri = Millis([] { Triangoli(); }, 1);
    const double iso = Millis([] { isoipse(); }, 1);
    std::printf(
        "model: %d points, %d triangles, %d edges, %d contour lines (triangulation %.0f ms, "
        "contours %.0f ms)\n",
        numpunti, NumTriangoli, numsegm, NumCurve[0], tri, iso);

    AllLayersOn();
    LarghIcone = 0;
    scaladis[0] = 20000;
    largfoglio[0] = 29.7, altfoglio[0] = 21;
    xfoglio[0] = 900, yfoglio[0] = 1900;
    DeriveSheet(true);
    nowindow[kPlanWindow] = 0;
    ShellRecorder().frontWindow = kPlanWindow;
    myviewrect[kPlanWindow] = Rect{0, 0, kHeight, kWidth};
    RasterPort port(kWidth, kHeight);
    SetPort(&port);
    FaiZoom(8);  // the survey fitted to the port

    const bool zoomedOnly = std::getenv("ZOOMED_ONLY") != nullptr;
    if (const char* runs = std::getenv("FULL_RUNS")) {
        // For a profiler: the full redraw alone, over and over.
        RetiniPend = 1;
        for (int k = std::atoi(runs); k > 0; --k) drawdisplay(kPlanWindow);
        return 0;
    }
    for (int styles = 0; styles < 3 && !zoomedOnly; ++styles) {
        RetiniPend = uint8_t(styles);
        const double full = Millis([] { drawdisplay(kPlanWindow); });
        const unsigned long long banded = PixelHash();
        const int threads = gDrawingThreads;
        gDrawingThreads = 0;
        const double straight = Millis([] { drawdisplay(kPlanWindow); });
        gDrawingThreads = threads;
        std::printf("full redraw, fill style %d, surface 1: %.0f ms (pixels %016llx; drawn straight: "
                    "%.0f ms, pixels %016llx)\n",
                    styles, full, banded, straight, PixelHash());
    }
    RetiniPend = 1;
    VediSup[1] = 1;
    if (!zoomedOnly) {
        const double ms = Millis([] { drawdisplay(kPlanWindow); });
        std::printf("full redraw, hatching, both surfaces: %.0f ms (pixels %016llx)\n", ms, PixelHash());
    }
    VediSup[1] = 0;
    if (!zoomedOnly) {
        LayerTimes();
        TextLayers(0);
        std::printf("full redraw without the text layers: %.0f ms\n",
                    Millis([] { drawdisplay(kPlanWindow); }));
        TextLayers(1);
    }

    // The scale at which the port shows 1% of the model's area, about its centre.
    puntotBase centre;
    centre.x = 1000 + kRows * 5.0 / 2, centre.y = 2000 + kCols * 5.0 / 2;
    const double area = (kRows * 5.0) * (kCols * 5.0);
    scalavid[0] = std::sqrt(double(kWidth) * kHeight / (0.01 * area));
    PlaceSheet(0);
    DerivePlanQuantities();
    Point p{0, 0};
    realtovid2(centre.x, centre.y, 0, p);
    pagecorner[0] = Point{int16_t(p.v - kHeight / 2), int16_t(p.h - kWidth / 2)};
    if (const char* runs = std::getenv("ZOOMED_RUNS")) {
        // For a profiler: the zoomed redraw alone, over and over.
        RetiniPend = 1;
        for (int k = std::atoi(runs); k > 0; --k) drawdisplay(kPlanWindow);
        return 0;
    }
    for (int styles = 0; styles < 3; ++styles) {
        RetiniPend = uint8_t(styles);
        const double ms = Millis([] { drawdisplay(kPlanWindow); }, 5);
        const unsigned long long indexed = PixelHash();
        gPlanWalk = PlanWalk::kEveryEntry;
        const double walked = Millis([] { drawdisplay(kPlanWindow); }, 5);
        gPlanWalk = PlanWalk::kIndexed;
        std::printf("zoomed-in redraw (1%% visible), fill style %d: %.1f ms (pixels %016llx; every entry "
                    "walked: %.1f ms, pixels %016llx)\n",
                    styles, ms, indexed, walked, PixelHash());
        const int threads = gDrawingThreads;
        gDrawingThreads = 0;
        const double straight = Millis([] { drawdisplay(kPlanWindow); }, 5);
        gDrawingThreads = threads;
        std::printf("  drawn straight: %.1f ms (pixels %016llx)\n", straight, PixelHash());
    }
    {
        // After a change of the tables the first zoomed redraw walks them, the
        // second builds the indexes.
        RetiniPend = 1;
        TablesChanged();
        const double first = Millis([] { drawdisplay(kPlanWindow); }, 1);
        const double second = Millis([] { drawdisplay(kPlanWindow); }, 1);
        std::printf("zoomed-in redraw, fill style 1, after a change of the tables: first %.1f ms, "
                    "second (building the indexes) %.1f ms\n", first, second);
    }
    LayerTimes();
    TextLayers(0);
    std::printf("zoomed-in redraw without the text layers: %.1f ms\n",
                Millis([] { drawdisplay(kPlanWindow); }, 5));
    TextLayers(1);
    gViewCulling = false;
    std::printf("zoomed-in redraw without culling: %.1f ms\n",
                Millis([] { drawdisplay(kPlanWindow); }, 1));
    return 0;
}
