// Writes the Sketra drawing of a model of about 500,000 points, 1,000,000
// triangles and 1,500,000 edges with the triangle, edge and point layers on
// (about 6,000,000 records), beside a bare fwrite loop of as many 84-byte
// records.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_grid.h"
#include "views/sketra_export.h"
#include "params/colour_table.h"
#include "params/drawing_settings.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "platform/files.h"
#include "platform/headless/headless_file_dialogs.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"

namespace {

using bench::FileSize;
using bench::Seconds;

// The bare loop: count records of 84 bytes, each with a few doubles set, in 1 MB blocks.
double BareLoop(const std::string& path, int64_t count) {
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<unsigned char> buf(1 << 20);
    size_t used = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (buf.size() - used < 84) std::fwrite(buf.data(), 1, used, f), used = 0;
        double v[3] = {double(i), double(i) * 0.5, 1.0};
        std::memcpy(buf.data() + used + 28, v, sizeof v);
        used += 84;
    }
    std::fwrite(buf.data(), 1, used, f);
    std::fclose(f);
    return Seconds(t0);
}

}  // namespace

int main() {
    const std::string folder = platform::MakePrivateTempFolder();
    if (!AllocateSurveyTables({kMaxPuntiLimite, 20000, 100})) return 1;
    bench::GridPlan(707);
    for (int32_t i = 1; i <= numpunti; ++i) punto[i]->colore = 1;
    VediSup[0] = 1, VediSup[1] = 0;
    scaladis[0] = 2000, largfoglio[0] = 84.1, altfoglio[0] = 118.9;
    xfoglio[0] = 4999990, yfoglio[0] = 599990;
    // The triangle, edge and point layers alone: no slope texts, no labels.
    OKPendenze = 1, oktriangoli = 1, okpunti = 1;
    OKTestiPend = OKPendTratteggio = OKNumTria = okisoipse = OKBezier = OKFisse = okgriglia = 0;
    okgrafnum = okgrafcoord = okgrafz = okRiferimento = oklineasez = OKGrafTesti = 0;
    ColoriPresenti = 7;
    for (int16_t n = 1; n <= 7; ++n) ArrColori[n - 1] = ColoreFisso(n);
    gNavServicesExists = 1;
    const std::string out = folder + "/out.skt", bare = folder + "/bare";
    std::printf("%d points, %d triangles, %d edges, one surface\n", int(numpunti), int(NumTriangoli),
                int(numsegm));
    double best = 1e30, bestBare = 1e30;
    for (int run = 0; run < 3; ++run) {
        platform::headless::FileDialogs().answers.push_back(out);
        const auto t0 = std::chrono::steady_clock::now();
        if (!FaiSketra5()) std::printf("export failed\n");
        best = std::min(best, Seconds(t0));
        const int64_t records = int64_t((FileSize(out.c_str()) - 19 - 108 - 2 - 7 * 30) / 84);
        bestBare = std::min(bestBare, BareLoop(bare, records));
    }
    const double mb = FileSize(out.c_str()) / 1e6;
    std::printf("Sketra drawing %7.1f MB in %.3f s (%.0f MB/s); bare record loop %.3f s; ratio %.2f\n", mb,
                best, mb / best, bestBare, best / bestBare);
    platform::RemoveFolder(folder);
    return 0;
}
