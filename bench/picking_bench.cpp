// Picking on the plan of a 500,000-point triangulated model with contours:
// point picks and misses through the index and by the plain scan, an edge
// miss, a contour snap, the deselection, the status read-out per mouse move,
// a rubber band over 10% of the model and one frame of a label drag.
// Prints microseconds per operation.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/drawing.h"
#include "platform/headless/headless_tracking.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "views/label_drag.h"
#include "views/pick_index.h"
#include "views/rect_selection.h"
#include "views/selection.h"
#include "views/snapping.h"
#include "views/transforms.h"
#include "views/zoom_scroll.h"

using namespace platform;

namespace {

constexpr int kSide = 707;  // 499,849 points, 2 m apart

// Mean microseconds per call of f. The run number is passed in so that each call can take another
// input; a lambda that indexes an array with it needs at least that many entries. Whatever a first
// call sets up is spread over all runs.
template <class F>
double Micros(F f, int runs) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) f(i);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / runs;
}

puntotBase At(double x, double y) {
    puntotBase p;
    p.x = x, p.y = y;
    p.z[0] = p.z[1] = 0;
    return p;
}

// Results go into a volatile so that the compiler has to keep the picks being timed.
volatile int32_t gSink;

}  // namespace

int main() {
    if (!AllocateSurveyTables({kMaxPuntiLimite, 320000, 100})) return 1;
    ResetShellGlobals();
    GeneralSettingsDefaults();
    SurfaceSettingsDefaults();
    UnitaDefaults(UnitaMCorrente);
    InitializeUndoRedo();
    // A fixed seed gives the same lattice and the same picks on every execution, so timings can be
    // compared.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            // Steps of 2 m with at most 0.4 m of jitter either way keep neighbours in a row or
            // column at least 1.2 m apart, so no two points coincide.
            const double x = 5000000 + r * 2.0 + jitter(rng), y = 600000 + c * 2.0 + jitter(rng);
            // The count goes up first because points are numbered from 1: the new point is
            // punto[numpunti].
            ++numpunti;
            InitNewPoint(*punto[numpunti], x, y, float(100 + 20 * std::sin(x / 90) * std::cos(y / 70)), 0);
        }
    PartiDaCapo = 1;
    Triangoli();
    Equidist = 1;
    isoipse();
    okpunti = oktriangoli = OKFisse = okisoipse = 1;
    okgrafnum = 1;
    okTestiPunti = 1;
    VediSup[0] = 1;
    LarghIcone = 0;
    scaladis[0] = 500;
    largfoglio[0] = 84.1, altfoglio[0] = 118.9;
    xfoglio[0] = 5000000, yfoglio[0] = 600000;
    DeriveSheet(true);
    nowindow[kPlanWindow] = 0;
    ShellRecorder().frontWindow = kPlanWindow;
    // Height comes before width here, but width before height in the RasterPort constructor; both
    // describe 1600 across and 1000 down.
    myviewrect[kPlanWindow] = Rect{0, 0, 1000, 1600};
    RasterPort port(1600, 1000);
    // The recorder and the current port both hold the address of this local, so it has to live as
    // long as anything draws.
    ShellRecorder().ports[kPlanWindow] = &port;
    SetPort(&port);
    std::printf("model: %d points, %d edges, %d contour lines; intcerca %.3f m\n", numpunti, numsegm,
                NumCurve[0], intcerca);

    std::uniform_real_distribution<double> ux(5000000, 5000000 + 2.0 * kSide), uy(600000, 600000 + 2.0 * kSide);
    std::vector<puntotBase> hits, misses;
    // 2000 inputs match the largest run count below, where the lambdas index hits and misses by
    // run number.
    for (int i = 0; i < 2000; ++i) {
        const int32_t n = 1 + int32_t(rng() % numpunti);
        // The pick lands 0.1 m off the point on both axes, so it counts as a hit only while
        // intcerca, printed above, covers that offset.
        hits.push_back(At(punto[n]->x + 0.1, punto[n]->y - 0.1));
        misses.push_back(At(ux(rng) + 0.3, uy(rng) + 0.9));  // between lattice points, mostly
    }
    TablesChanged();
    // One run each, since a second pick would find the index already built and pull the mean down.
    // These picks also leave the indexes ready for the loop below.
    const double build = Micros([](int) { gSink = PickFirstPoint(5000001, 600001, intcerca); }, 1);
    const double edgeBuild = Micros([](int) { gSink = PickFirstEdge(At(5000001, 600001)); }, 1);
    const double isoBuild = Micros([](int) { gSink = PickFirstContourLine(1, 5000001, 600001, intcerca); }, 1);
    std::printf("indexes built on the first pick after a change: points %.0f us, edges %.0f us, contours %.0f us\n",
                build, edgeBuild, isoBuild);
    for (PickPath path : {PickPath::kIndexed, PickPath::kPlainRule}) {
        gPickPath = path;
        const char* name = path == PickPath::kIndexed ? "indexed" : "plain";
        // The plain scan uses only the first 50 of the inputs that the indexed path goes through,
        // so its means rest on a smaller sample.
        const int runs = path == PickPath::kIndexed ? 2000 : 50;
        // The order in which C++ evaluates these four timings is unspecified. That does no harm as
        // long as none of them relies on another having run first.
        std::printf("%s: point pick hit %.2f us, miss %.2f us; edge pick %.2f us; contour snap %.2f us\n", name,
                    Micros([&](int i) {
                        int32_t n;
                        AttaccaPunto(hits[i], n);
                        gSink = n;
                    }, runs),
                    Micros([&](int i) {
                        int32_t n;
                        AttaccaPunto(misses[i], n);
                        gSink = n;
                    }, runs),
                    Micros([&](int i) { gSink = PickFirstEdge(misses[i]); }, runs),
                    Micros([&](int i) {
                        // The snap gets a copy, so the stored misses stay the same for the second
                        // path.
                        puntotBase p = misses[i];
                        uint8_t found = 0;
                        AttaccaIsoipse(p, found);
                        gSink = found;
                    }, runs));
    }
    gPickPath = PickPath::kIndexed;

    // Deselection after selecting 100 points, with the list and by the whole table.
    auto select100 = [] {
        // Marks points 4000, 8000 and so on up to 400,000, all within the 499,849 of the model.
        for (int32_t n = 1; n <= 100; ++n) MarkPoint(n * 4000);
        puntoSel.count = 100;
    };
    // Both figures include marking the 100 points again, which each run needs in order to have
    // something to deselect.
    std::printf("deselection of 100 marked points: %.2f us (the whole table after a change: %.0f us)\n",
                Micros([&](int) {
                    select100();
                    DeselezionaTutto();
                }, 200),
                Micros([&](int) {
                    select100();
                    // Falls between marking and deselecting so that the deselection meets changed
                    // tables and takes the slow way.
                    TablesChanged();
                    DeselezionaTutto();
                }, 20));

    // The status read-out, the mouse moving a pixel each time.
    auto& t = headless::Tracking();
    std::printf("status read-out per mouse move: %.2f us\n", Micros([&](int i) {
                    // The two coordinates repeat after 200 and 300 moves, so a position comes back
                    // only after 600 and never equals the one just before it.
                    t.mouse.where = Point16{int16_t(300 + i % 200), int16_t(400 + i % 300)};
                    DrawCoordinate();
                }, 20000));
    ShellRecorder().statusTexts.clear();

    // A rubber band over 10% of the model's area.
    const double side = 2.0 * kSide * std::sqrt(0.1);
    RettCalcolo = RettCalcoloT{5000100, 600100, 5000100 + side, 600100 + side};
    const double band = Micros([&](int) {
        // Every run starts from an empty selection, so the deselection is part of the time. The
        // last run's selection stays in place for the count printed below.
        DeselezionaTutto();
        puntoSel = SelezioneT{};
        SelezionaPunti();
    }, 5);
    std::printf("rubber band over 10%% of the model: %.0f us (%d points)\n", band, puntoSel.count);
    DeselezionaTutto();

    // A label dragged over 200 mouse moves.
    const int32_t n = numpunti / 2 + kSide / 3;
    Point q{0, 0};
    realtovid(1, *punto[n], q);
    // Moves the page so that the chosen point falls at 500, 800, the centre of the port, where the
    // scripted mouse starts.
    pagecorner[0] = Point{int16_t(q.v - 500), int16_t(q.h - 800)};
    t.Reset();
    t.mouse = MouseState{Point16{500, 800}, true, 0};
    t.script.push_back({nullEvent, Point16{500, 800}, 0, 0, 0});
    // The first coordinate runs from 500 to 539 and jumps back every 40 moves, while the second
    // advances steadily from 800 to 999.
    for (int i = 0; i < 200; ++i) t.script.push_back({nullEvent, Point16{int16_t(500 + i % 40), int16_t(800 + i)}, 0, 0, 0});
    t.script.push_back({mouseUp, Point16{540, 1000}, 0, 0, 0});
    int32_t colour = 0;
    const PStr255 text = TestoCoord(*punto[n], n, colour);
    const double drag = Micros([&](int) { TrascinaTesto(*punto[n], text, colour, 1); }, 1);
    int64_t ink = 0;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1600; ++x) ink += port.Pixels().Row(y)[x] != kWhitePixel;
    // The whole drag is divided by its 200 moves, so the opening event and the release are shared
    // out among them.
    std::printf("label drag: %.2f us per frame (200 frames; %lld pixels of ink left)\n", drag / 200,
                (long long)ink);
    return 0;
}
