// Imports XYZ files of 500,000 points in both layouts, beside a bare
// std::from_chars loop over the same file, and merges files into an existing
// model of 10,000 and 100,000 points (the merge search's growth).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "files/xyz_import.h"
#include "params/xyz_format.h"
#include "platform/files.h"
#include "platform/headless/headless_system.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

uint64_t gSeed = 42;
uint64_t Next() {
    gSeed = gSeed * 6364136223846793005ULL + 1442695040888963407ULL;
    return gSeed >> 16;
}

struct Pt {
    double x, y, z;
};

// UTM-like coordinates with millimetres.
std::vector<Pt> RandomPoints(int n) {
    std::vector<Pt> v(static_cast<size_t>(n));
    for (Pt& p : v) {
        p.x = 5000000 + double(Next() % 2000000000) / 1000;
        p.y = 300000 + double(Next() % 2000000000) / 1000;
        p.z = double(Next() % 3000000) / 1000 - 500;
    }
    return v;
}

std::string Text(const std::vector<Pt>& pts, bool layout13) {
    std::string s;
    s.reserve(pts.size() * 40);
    char buf[96];
    for (const Pt& p : pts) {
        std::snprintf(buf, sizeof buf, layout13 ? "%.3f\t%.3f\t%.3f\r\n" : "%.3f\r\n%.3f\r\n%.3f\r\n", p.x, p.y, p.z);
        s += buf;
    }
    return s;
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
    std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Reads the file and converts every field with std::from_chars.
double BareLoop(const std::string& path, double& checksum) {
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string data;
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, got);
    std::fclose(f);
    const char* p = data.data();
    const char* end = p + data.size();
    checksum = 0;
    while (p < end) {
        while (p < end && (*p == '\t' || *p == '\r' || *p == '\n')) ++p;
        if (p == end) break;
        double v = 0;
        auto r = std::from_chars(p, end, v);
        checksum += v;
        p = r.ptr == p ? p + 1 : r.ptr;
    }
    return Seconds(t0);
}

double Import(const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    ImportXYZFile(path);
    return Seconds(t0);
}

void Reset() {
    ResetSurveyCounts();
    DisposeUndo();
}

// Rows of a 0.5 m grid in file order, as a levelling grid or a DEM comes.
std::vector<Pt> GridPoints(int n, double x0) {
    std::vector<Pt> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = {x0 + (i / 1000) * 0.5, 300000 + (i % 1000) * 0.5, double(Next() % 3000000) / 1000};
    return v;
}

std::vector<Pt> Points(int n, bool coherent, double x0) { return coherent ? GridPoints(n, x0) : RandomPoints(n); }

// Existing model of n points; a file of 4n new points and n points within
// 0.02 m of existing ones (merged). Returns the merge's time.
double Merge(const std::string& folder, int n, bool coherent, int32_t& resultCount) {
    Reset();
    std::vector<Pt> existing = Points(n, coherent, 5000000);
    for (const Pt& p : existing) {
        ++numpunti;
        InitNewPoint(*punto[numpunti], p.x, p.y, float(p.z), float(p.z));
    }
    const std::vector<Pt> fresh = Points(4 * n, coherent, 6000000);
    std::vector<Pt> file;
    for (int i = 0; i < n; ++i) {
        Pt q = existing[size_t(i)];
        q.x += 0.02;
        q.y -= 0.02;
        file.push_back(q);
        file.insert(file.end(), fresh.begin() + 4 * i, fresh.begin() + 4 * i + 4);
    }
    const std::string path = WriteFile(folder, "merge.xyz", Text(file, true));
    TipoForm = 13;
    ImpSupCorrente = 1;
    const double s = Import(path);
    ImpSupCorrente = 0;
    resultCount = numpunti;
    return s;
}

}  // namespace

int main() {
    const std::string folder = platform::MakePrivateTempFolder();
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    if (!AllocateSurveyTables({kMaxPuntiLimite, 20000, 100})) return 1;
    InitializeUndoRedo();
    nowindow[kPlanWindow] = 0;
    XyzFormatDefaults();
    // The headless clock would advance one tick per reading and redraw the
    // status line every tenth point; a real import of a second redraws it
    // six times a second, which costs nothing measurable.
    platform::headless::System().tickStep = 0;

    const int kPoints = 500000;
    const std::vector<Pt> pts = RandomPoints(kPoints);
    for (bool layout13 : {true, false}) {
        const std::string path = WriteFile(folder, layout13 ? "l13.xyz" : "l11.xyz", Text(pts, layout13));
        TipoForm = layout13 ? 13 : 11;
        double best = 1e30, bare = 1e30, checksum = 0;
        for (int run = 0; run < 3; ++run) {
            Reset();
            best = std::min(best, Import(path));
            bare = std::min(bare, BareLoop(path, checksum));
        }
        std::printf("layout %d: %d points read in %.3f s; from_chars loop %.3f s; ratio %.2f (points %d)\n",
                    layout13 ? 13 : 11, kPoints, best, bare, best / bare, int(numpunti));
    }

    for (bool coherent : {false, true}) {
        int32_t small = 0, large = 0;
        const double t10 = Merge(folder, 10000, coherent, small);
        const double t100 = Merge(folder, 100000, coherent, large);
        std::printf("merge, %s: 50,000 into 10,000 points %.3f s (%d points); 500,000 into 100,000 points "
                    "%.3f s (%d points); 10x the points: %.1fx the time\n",
                    coherent ? "grid rows in file order" : "random over 2,000 km", t10, int(small), t100,
                    int(large), t100 / t10);
    }
    // Into a triangulated model the new points are located on its edges and
    // triangles (InserisciInLinea, PuntoInTria) through the lookup index.
    for (int n : {10000, 20000}) {
        Reset();
        std::vector<Pt> grid = GridPoints(n, 5000000);
        for (const Pt& p : grid) {
            ++numpunti;
            InitNewPoint(*punto[numpunti], p.x, p.y, float(p.z), float(p.z));
        }
        PartiDaCapo = 1;
        CalcoloParz = 0;
        Triangoli();
        std::vector<Pt> inside;
        for (int i = 0; i < 2000; ++i)
            inside.push_back({5000000 + 0.25 + double(Next() % (n / 1000 - 1)) * 0.5,
                              300000 + 0.25 + double(Next() % 999) * 0.5, 1});
        const std::string path = WriteFile(folder, "inside.xyz", Text(inside, true));
        TipoForm = 13;
        ImpSupCorrente = 1;
        const int32_t triangles = NumTriangoli;
        const double t = Import(path);
        ImpSupCorrente = 0;
        std::printf("merge into a triangulated model of %d points (%d triangles): 2,000 points inserted in "
                    "%.3f s (%d triangles after)\n",
                    n, int(triangles), t, int(NumTriangoli));
    }
    platform::RemoveFolder(folder);
    return 0;
}
