// Times the triangulation and the contour tracing on generated surveys:
// uniform random points and a lattice, with the default neighbourhood
// (every point every other's neighbour) and a local one, and a DEM-like grid
// at survey coordinates. Where the CGAL headers were found at build time it
// also times CGAL's constrained Delaunay triangulation of the same points and
// prints the ratio. Each run prints a checksum of the edge and triangle
// tables, so two builds can be compared byte for byte.
//
//   triangulation_bench [largest [case | holes [fan threads]]]
//   e.g. triangulation_bench 500000 random-500000-global 1
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/hole_closing.h"
#include "terrain/model_index.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "platform/text_encoding.h"
#include "terrain/undo.h"

#ifdef KELVO_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of this thread, seconds: steadier than the clock on a
// loaded machine.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Timestamps the status texts of the run: the stages of the triangulation.
class StageClock : public ShellHost {
public:
    void DrawStatus() override {
        const std::string text = platform::ToUtf8(StrOperCorr);
        // The point texts name the fans until the check begins; after it they are
        // the fans' text put back between stages.
        if (text.rfind("Checking", 0) == 0) checked_ = true;
        const bool pointText = text.rfind("Triangulating point", 0) == 0;
        const std::string stage = pointText ? (checked_ ? "between stages" : "fans") : text;
        if (stage == current_) return;
        Close();
        current_ = stage;
        start_ = std::chrono::steady_clock::now();
    }
    void Close() {
        if (!current_.empty() && current_ != "between stages")
            stages_ += "  " + current_ + " " + std::to_string(Seconds(start_)).substr(0, 5) + " s;";
        current_.clear();
    }
    std::string Take() {
        Close();
        std::string s;
        s.swap(stages_);
        checked_ = false;
        return s;
    }

private:
    std::string current_, stages_;
    bool checked_ = false;
    std::chrono::steady_clock::time_point start_;
};

StageClock gClock;

// Terrain-like elevation, metres.
float Elevation(double x, double y) {
    return static_cast<float>(100.0 + 20.0 * std::sin(x / 37.0) * std::cos(y / 53.0) + 0.05 * x);
}

enum class Kind { kRandom, kLattice, kDem };

// The DEM-like grid: 344 x 403 nodes 92.46 m x 74.48 m apart, at UTM-sized
// coordinates, with a smooth relief.
constexpr int kDemCols = 344, kDemRows = 403;
constexpr double kDemDx = 92.46, kDemDy = 74.48;

void MakeSurvey(int32_t n, Kind kind, uint32_t seed) {
    ResetSurveyCounts();
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 500.0);
    if (kind == Kind::kDem) {
        for (int r = 0; r < kDemRows; ++r)
            for (int c = 0; c < kDemCols; ++c) {
                ++numpunti;
                const double ex = c * kDemDx, ny = r * kDemDy;
                const float z = static_cast<float>(300.0 + 60.0 * std::sin(ex / 4100.0) * std::cos(ny / 3300.0) +
                                                   0.004 * ex);
                InitNewPoint(*punto[numpunti], 4050000.0 + ex, 700000.0 + ny, z, z - 2.0f);
            }
    } else if (kind == Kind::kLattice) {
        const int side = static_cast<int>(std::sqrt(double(n)));
        const double step = 500.0 / side;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                ++numpunti;
                const double x = 5000000.0 + i * step, y = 600000.0 + j * step;
                InitNewPoint(*punto[numpunti], x, y, Elevation(i * step, j * step), Elevation(j * step, i * step));
            }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            ++numpunti;
            const double x = u(rng), y = u(rng);
            InitNewPoint(*punto[numpunti], 5000000.0 + x, 600000.0 + y, Elevation(x, y), Elevation(y, x));
        }
    }
}

// FNV-1a over the edge and triangle tables.
uint64_t TablesChecksum() {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](const void* data, size_t size) {
        const unsigned char* c = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ c[i]) * 1099511628211ULL;
    };
    mix(Segm, sizeof(SegmentoT) * static_cast<size_t>(numsegm));
    mix(Triangolo, sizeof(TriangoloT) * static_cast<size_t>(NumTriangoli));
    return h;
}

// CGAL's constrained Delaunay triangulation of the survey's points (no
// constraints: the generated surveys have no break lines); 0 without CGAL.
// Also gives the best processor time in cpu.
double ReferenceSeconds(size_t& faces, double& cpu) {
    faces = 0;
    cpu = 0.0;
#ifdef KELVO_BENCH_CGAL
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K>;
    std::vector<K::Point_2> pts;
    pts.reserve(numpunti);
    for (int32_t i = 1; i <= numpunti; ++i) pts.emplace_back(punto[i]->x, punto[i]->y);
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        Cdt cdt;
        cdt.insert(pts.begin(), pts.end());
        best = std::fmin(best, Seconds(t0));
        cpu = run == 0 ? CpuSeconds() - c0 : std::fmin(cpu, CpuSeconds() - c0);
        faces = cdt.number_of_faces();
    }
    return best;
#else
    return 0.0;
#endif
}

const char* KindName(Kind kind) {
    return kind == Kind::kRandom ? "random" : kind == Kind::kLattice ? "lattice" : "dem";
}

void Run(int32_t n, Kind kind, bool local, bool contours) {
    MakeSurvey(n, kind, 42);
    const double spacing = kind == Kind::kDem ? kDemDx : 500.0 / std::sqrt(double(numpunti));
    Intorno = local ? 4.0 * spacing : 1000.0;
    DisposeUndo();
    PartiDaCapo = 1;
    CalcoloParz = 0;
    NumCurve[0] = NumCurve[1] = 0;
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    Triangoli();
    const double tri = Seconds(t0), triCpu = CpuSeconds() - c0;
    std::printf("%-8s %7d points  Intorno %7.2f m: triangulated in %7.3f s, cpu %7.3f s (%d edges, %d triangles, "
                "tables %016llx)",
                KindName(kind), numpunti, Intorno, tri, triCpu, numsegm, NumTriangoli,
                static_cast<unsigned long long>(TablesChecksum()));
    if (contours) {
        VediSup[0] = VediSup[1] = 1;
        double zmin = 1e30, zmax = -1e30;
        for (int32_t i = 1; i <= numpunti; ++i) zmin = std::fmin(zmin, punto[i]->z[0]), zmax = std::fmax(zmax, punto[i]->z[0]);
        Equidist = (zmax - zmin) / 100.0;
        t0 = std::chrono::steady_clock::now();
        isoipse();
        std::printf("; contours (100 levels, 2 surfaces) in %6.2f s (%d + %d lines, %d + %d records)",
                    Seconds(t0), NumCurve[0], NumCurve[1], NumReCPol[0], NumReCPol[1]);
    }
    std::printf("; holes closed %d of %d (%d triangles)", gLastHoleClosing.closed, gLastHoleClosing.faces,
                gLastHoleClosing.triangles);
    std::printf("; peak %.0f MB\n", PeakMegabytes());
    std::printf("   stages:%s\n", gClock.Take().c_str());
    size_t faces = 0;
    double refCpu = 0.0;
    if (const double ref = ReferenceSeconds(faces, refCpu); ref > 0.0)
        std::printf("   CGAL constrained Delaunay: %.3f s, cpu %.3f s (%zu faces); ratio %.1fx, cpu ratio %.1fx\n", ref,
                    refCpu, faces, tri / ref, triCpu / refCpu);
    std::fflush(stdout);
}

ModelIndex* gHoleIndex = nullptr;

// The holes the fans and the check leave in a random survey, and the time the
// closing takes on them (the index built beforehand, as the run has it).
void TimeHoleClosing(int32_t n, uint32_t seed) {
    MakeSurvey(n, Kind::kRandom, seed);
    Intorno = 1000.0;
    DisposeUndo();
    PartiDaCapo = 1;
    CalcoloParz = 0;
    NumCurve[0] = NumCurve[1] = 0;
    gHoleClosingOn = false;
    Triangoli();
    gHoleClosingOn = true;
    gClock.Take();
    const int32_t before = NumTriangoli;
    ModelIndex index;
    index.Build();
    gHoleIndex = &index;
    const auto t0 = std::chrono::steady_clock::now();
    const HoleClosingCount c = CloseHoles(
        {[](int32_t a, int32_t b, int32_t c) { return gHoleIndex->TriangleHoldsPoint(a, b, c); },
         [](int32_t a, int32_t b) {
             const int32_t e = numsegm;
             AggiungiSegm(a, b);
             if (numsegm > e) gHoleIndex->AddEdge(e);
         }});
    const double close = Seconds(t0);
    const auto t1 = std::chrono::steady_clock::now();
    CreaTriangoli();
    const double list = Seconds(t1);
    gHoleIndex = nullptr;
    std::printf("holes    %7d points seed %u: %d triangles from the fans and the check, %d holes, %d closed, "
                "%d triangles made; closing %.3f s, triangle list %.3f s\n",
                numpunti, seed, before, c.faces, c.closed, c.triangles, close, list);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t largest = argc > 1 ? std::atoi(argv[1]) : 500000;
    const std::string only = argc > 2 ? argv[2] : "";
    if (argc > 3) gFanThreads = std::atoi(argv[3]);
    // Contour buffers beyond the memory dialog's 4,000,000 records, so that every line is traced.
    if (!AllocateSurveyTables({500000, 8000000, 100})) return 1;
    GeneralSettingsDefaults();
    SurfaceSettingsDefaults();
    nowindow[kPlanWindow] = 0;  // status texts reach the stage clock
    SetShellHost(&gClock);
    if (only == "holes") {
        for (uint32_t seed : {42u, 7u, 1234u}) TimeHoleClosing(largest, seed);
        return 0;
    }
    auto wanted = [&](Kind kind, int32_t n, bool local) {
        const std::string name = std::string(KindName(kind)) + "-" + std::to_string(n) + (local ? "-local" : "-global");
        return only.empty() || name == only;
    };
    for (int32_t n : {10000, 100000, 500000}) {
        if (n > largest) break;
        for (Kind kind : {Kind::kRandom, Kind::kLattice})
            for (bool local : {false, true})
                if (wanted(kind, n, local)) Run(n, kind, local, n == 500000 || n == largest);
    }
    for (bool local : {false, true})
        if (wanted(Kind::kDem, kDemCols * kDemRows, local)) Run(0, Kind::kDem, local, false);
    return 0;
}
