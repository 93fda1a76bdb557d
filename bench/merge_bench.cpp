// Merges 10,000, 100,000 and 500,000 random points (XYZ file, layout 13)
// into a triangulated model of 100,000 random points: each new point is
// located on the model's edges and triangles and inserted into them. Then
// merges into a triangulated grid a second grid offset by half a cell, every
// point on a diagonal edge, and a mix of points on edges, near vertices and
// inside triangles (--grid N: only these, on a grid of side N; 316 by default;
// --deferred or --one-by-one: that way alone); then polylines across the grid.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "files/xyz_import.h"
#include "params/general_settings.h"
#include "params/xyz_format.h"
#include "platform/files.h"
#include "platform/headless/headless_system.h"
#include "terrain/shell_services.h"
#include "terrain/model_lookup.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

uint64_t gSeed = 7;
uint64_t Next() {
    gSeed = gSeed * 6364136223846793005ULL + 1442695040888963407ULL;
    return gSeed >> 16;
}

// A 2 km square at UTM-like coordinates, millimetres.
double Coord(double base) { return base + double(Next() % 2000000) / 1000; }

void Model(int n) {
    ResetSurveyCounts();
    DisposeUndo();
    gSeed = 7;
    for (int i = 0; i < n; ++i) {
        ++numpunti;
        const double x = Coord(5000000), y = Coord(300000);
        InitNewPoint(*punto[numpunti], x, y, float(Next() % 100000) / 1000, 0);
    }
    PartiDaCapo = 1;
    CalcoloParz = 0;
    Intorno = 100;
    Triangoli();
}

// FNV-1a over the points, edges and triangles with their counts.
uint64_t TablesHash() {
    uint64_t h = 1469598103934665603ULL;
    auto add = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ULL;
    };
    add(&numpunti, 4), add(&numsegm, 4), add(&segmfissi, 4), add(&NumTriangoli, 4);
    add(puntoBlock, sizeof(puntotNew) * size_t(numpunti + 1));
    add(Segm, sizeof(SegmentoT) * size_t(numsegm));
    add(Triangolo, sizeof(TriangoloT) * size_t(NumTriangoli));
    return h;
}

std::string File(const std::string& folder, int n) {
    std::string s;
    char buf[96];
    for (int i = 0; i < n; ++i) {
        const double x = Coord(5000000), y = Coord(300000);
        std::snprintf(buf, sizeof buf, "%.3f\t%.3f\t%.3f\n", x, y, double(Next() % 100000) / 1000);
        s += buf;
    }
    const std::string path = folder + "/merge.xyz";
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

// A side x side grid, 2 m cells, triangulated.
void GridModel(int side) {
    ResetSurveyCounts();
    DisposeUndo();
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            ++numpunti;
            InitNewPoint(*punto[numpunti], 5000000.0 + 2.0 * i, 300000.0 + 2.0 * j, float((i * 7 + j * 3) % 50), 0);
        }
    PartiDaCapo = 1;
    CalcoloParz = 0;
    Intorno = 100;
    Triangoli();
}

// The cell centres (each on a diagonal) or, mixed, a quarter each of
// centres, midpoints of the cell sides, points 1 mm off a vertex and random
// points inside the cells; shuffled.
std::string GridFile(const std::string& folder, int side, bool mixed) {
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j) {
            double dx = 1, dy = 1;
            if (mixed) switch (Next() % 4) {
                case 1: dx = 1, dy = 0; break;
                case 2: dx = 0.001, dy = 0; break;
                case 3: dx = 0.1 + double(Next() % 1800) / 1000, dy = 0.1 + double(Next() % 1800) / 1000; break;
                default: break;
                }
            at.emplace_back(5000000.0 + 2.0 * i + dx, 300000.0 + 2.0 * j + dy);
        }
    for (size_t k = at.size(); k > 1; --k) std::swap(at[k - 1], at[Next() % k]);
    std::string s;
    char buf[96];
    for (const auto& [x, y] : at) {
        std::snprintf(buf, sizeof buf, "%.3f\t%.3f\t%.3f\n", x, y, double(Next() % 100000) / 1000);
        s += buf;
    }
    const std::string path = folder + "/grid.xyz";
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = platform::MakePrivateTempFolder();
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    // 600,000 points after the largest merge: more than the program's own
    // limit of 500,000, so the tables are sized here directly.
    if (!AllocateSurveyTables({620000, 20000, 100})) return 1;
    InitializeUndoRedo();
    nowindow[kPlanWindow] = 0;
    XyzFormatDefaults();
    platform::headless::System().tickStep = 0;
    const bool plain = argc > 1 && std::string(argv[1]) == "--plain";
    int side = 316;
    bool gridOnly = false, runDeferred = true, runOneByOne = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--grid" && i + 1 < argc) side = std::atoi(argv[i + 1]), gridOnly = true;
        if (a == "--deferred") runOneByOne = false;
        if (a == "--one-by-one") runDeferred = false;
    }
    if (plain) gLookupPath = LookupPath::kPlainRule;
    const int kModel = 100000;
    const auto t0 = std::chrono::steady_clock::now();
    Model(gridOnly ? 0 : kModel);
    if (!gridOnly)
        std::printf("model: %d points triangulated in %.2f s: %d edges, %d triangles\n", kModel, Seconds(t0),
                    int(numsegm), int(NumTriangoli));
    const std::vector<SegmentoT> edges(Segm, Segm + numsegm);
    const std::vector<TriangoloT> triangles(Triangolo, Triangolo + NumTriangoli);
    const std::vector<puntotNew> points(puntoBlock, puntoBlock + numpunti + 1);
    double previous = 0;
    int previousN = 0;
    for (int n : {10000, 100000, 500000}) {
        if ((plain && n > 10000) || gridOnly) break;
        ResetSurveyCounts();
        DisposeUndo();
        numpunti = int32_t(points.size()) - 1;
        for (int32_t i = 0; i <= numpunti; ++i) puntoBlock[i] = points[size_t(i)];
        numsegm = int32_t(edges.size());
        NumTriangoli = int32_t(triangles.size());
        std::copy(edges.begin(), edges.end(), Segm);
        std::copy(triangles.begin(), triangles.end(), Triangolo);
        const std::string path = File(folder, n);
        TipoForm = 13;
        ImpSupCorrente = 1;
        const auto t1 = std::chrono::steady_clock::now();
        ImportXYZFile(path);
        const double s = Seconds(t1);
        std::printf("merge of %d points: %.2f s (%.1f us a point); %d points, %d edges, %d triangles", n, s,
                    1e6 * s / n, int(numpunti), int(numsegm), int(NumTriangoli));
        if (previous > 0) std::printf("; %.0fx the points: %.1fx the time", double(n) / previousN, s / previous);
        std::printf("\n");
        previous = s;
        previousN = n;
    }
    // Each case also one by one (every deletion closing the tables up at
    // once, as single edits do), beside the deferred run up to a side of 240
    // (about a minute).
    for (bool mixed : {false, true})
        for (bool deferred : {true, false}) {
            if (deferred ? !runDeferred : (!runOneByOne || (runDeferred && side > 240))) continue;
            gSeed = 11;
            GridModel(side);
            const int32_t modelEdges = numsegm;
            const std::string path = GridFile(folder, side, mixed);
            TipoForm = 13;
            ImpSupCorrente = 1;
            gDeferDeletions = deferred;
            const auto t1 = std::chrono::steady_clock::now();
            ImportXYZFile(path);
            const double s = Seconds(t1);
            std::printf("%s merge into a %d x %d grid (%d edges), %s: %.2f s; %d points, %d edges, %d triangles; "
                        "tables %016llx\n",
                        mixed ? "mixed" : "on-edge", side, side, int(modelEdges), deferred ? "deferred" : "one by one",
                        s, int(numpunti), int(numsegm), int(NumTriangoli), (unsigned long long)TablesHash());
        }
    // Polylines across the grid: each crossed edge is flipped or split as
    // the fixed line goes in (no point is merged).
    for (int lines : {side / 8, side / 4})
        for (bool deferred : {true, false}) {
        if (deferred ? !runDeferred : !runOneByOne) continue;
        gDeferDeletions = deferred;
        gSeed = 13;
        GridModel(side);
        std::string text;
        const int32_t n = numpunti;
        for (int k = 0; k < lines; ++k)
            text += "POLY\n2\n" + std::to_string(1 + Next() % uint64_t(n)) + "\n" + std::to_string(1 + Next() % uint64_t(n)) + "\n";
        const std::string path = folder + "/lines.xyz";
        std::ofstream(path, std::ios::binary) << text;
        TipoForm = 13;
        ImpSupCorrente = 0;
        const auto t1 = std::chrono::steady_clock::now();
        ImportXYZFile(path);
        std::printf("%d polylines across a %d x %d grid, %s: %.2f s; %d points, %d edges (%d fixed), %d triangles; "
                    "tables %016llx\n",
                    lines, side, side, deferred ? "deferred" : "one by one", Seconds(t1), int(numpunti), int(numsegm),
                    int(segmfissi), int(NumTriangoli), (unsigned long long)TablesHash());
    }
    platform::RemoveFolder(folder);
    return 0;
}
