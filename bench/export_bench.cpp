// Writes a model of about 500,000 points and 1,000,000 triangles as 3D DXF
// faces and polylines, GDL, and the text report's point list, each beside a
// bare std::to_chars + fwrite loop writing the same numbers.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_grid.h"
#include "files/dxf3d_export.h"
#include "files/gdl_export.h"
#include "files/text_report.h"
#include "platform/files.h"
#include "platform/headless/headless_file_dialogs.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"

namespace {

using bench::Seconds;

// Times each export of one shared grid model against a loop that writes only the numbers. A row of
// the table in main pairs an export with a number of decimals and one of three value generators.
// BareLoop hands the generator a function that takes one number at a time, so values go straight
// from the survey tables into its buffer without an intermediate list. The tables must be
// allocated before the grid is built, and the model then serves all rows.
double FileSize(const std::string& path) { return bench::FileSize(path.c_str()); }

// The bare loop: values with decimals each, one per line, CR-ended, fwrite in 1 MB blocks.
template <typename Values>
double BareLoop(const std::string& path, int decimals, Values values) {
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    size_t used = 0;
    values([&](double v) {
        // A double in fixed notation needs at most 309 digits before the point, which with sign,
        // point and 13 decimals makes 324 characters. Keeping 400 bytes free leaves room for any
        // number and its CR, so the result of to_chars needs no check.
        if (buf.size() - used < 400) std::fwrite(buf.data(), 1, used, f), used = 0;
        char* e = std::to_chars(buf.data() + used, buf.data() + buf.size(), v, std::chars_format::fixed, decimals).ptr;
        *e++ = '\r';
        used = static_cast<size_t>(e - buf.data());
    });
    // Writes the last, partly filled block.
    std::fwrite(buf.data(), 1, used, f);
    std::fclose(f);
    return Seconds(t0);
}

template <typename Run>
double Export(const std::string& path, Run run) {
    // The exports take no path; each run queues its own answer for the file dialog before
    // starting.
    platform::headless::FileDialogs().answers.push_back(path);
    const auto t0 = std::chrono::steady_clock::now();
    // A failed export is reported but its time is still returned, so the message has to be read
    // together with the ratio.
    if (!run()) std::printf("export failed\n");
    return Seconds(t0);
}

}  // namespace

int main() {
    const std::string folder = platform::MakePrivateTempFolder();
    if (!AllocateSurveyTables({kMaxPuntiLimite, 20000, 100})) return 1;
    bench::GridPlan(707);
    VediSup[0] = 1, VediSup[1] = 0;
    nomed = "bench";
    const std::string out = folder + "/out", bare = folder + "/bare";

    // The numbers of the faces: 4 corners of x, y, z per triangle.
    auto faceValues = [](auto put) {
        for (int32_t t = 0; t < NumTriangoli; ++t)
            for (int k = 0; k < 4; ++k) {
                // The corners taken are 0, 1, 2 and 2 again, which gives 12 numbers per triangle.
                const puntotNew& p = *punto[Triangolo[t].v[k < 3 ? k : 2]];
                put(p.y), put(p.x), put(double(p.z[0]));
            }
    };
    auto polyValues = [](auto put) {
        for (int32_t t = 0; t < NumTriangoli; ++t)
            for (int k = 0; k < 3; ++k) {
                // Three corners without the repetition, so 9 numbers per triangle.
                const puntotNew& p = *punto[Triangolo[t].v[k]];
                put(p.y), put(p.x), put(double(p.z[0]));
            }
    };
    auto pointValues = [](auto put) {
        for (int32_t i = 1; i <= numpunti; ++i) {
            const puntotNew& p = *punto[i];
            put(p.x), put(p.y), put(double(p.z[0])), put(double(p.z[1]));
        }
    };
    // run is a plain function pointer; the lambdas capture nothing, so they convert to it and
    // supply the argument of FaiDXF. decimals affects only the bare loop, and which selects its
    // generator: 0 faces, 1 triangle corners, 2 points. GDL is measured against the triangle
    // corners too.
    struct Row {
        const char* name;
        bool (*run)();
        int decimals;
        int which;
    } rows[] = {
        {"3D DXF faces", [] { return FaiDXF(0); }, 13, 0},
        {"3D DXF polylines", [] { return FaiDXF(1); }, 13, 1},
        {"GDL", FaiGDL, 3, 1},
        {"text report", EsportaTesto, 3, 2},
    };
    std::printf("%d points, %d triangles, one surface\n", int(numpunti), int(NumTriangoli));
    for (const Row& r : rows) {
        double best = 1e30, bestBare = 1e30;
        for (int run = 0; run < 3; ++run) {
            best = std::min(best, Export(out, r.run));
            bestBare = std::min(bestBare, r.which == 0   ? BareLoop(bare, r.decimals, faceValues)
                                          : r.which == 1 ? BareLoop(bare, r.decimals, polyValues)
                                                         : BareLoop(bare, r.decimals, pointValues));
        }
        // Both files are overwritten by each run, so the sizes are those of the last one, while
        // the rate uses the fastest time.
        const double mb = FileSize(out) / 1e6;
        std::printf("%-17s %7.1f MB in %.3f s (%.0f MB/s); bare loop %.1f MB in %.3f s; ratio %.2f\n", r.name, mb,
                    best, mb / best, FileSize(bare) / 1e6, bestBare, best / bestBare);
    }
    platform::RemoveFolder(folder);
    return 0;
}
