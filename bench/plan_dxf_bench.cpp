// Writes the 2D DXF of a plan of about 500,000 points, 1,500,000 edges and
// 1,000,000 triangles with every layer on (outlines, hatching, slope values,
// numbers, grid, edges, contours, points and labels), beside a bare
// std::to_chars + fwrite loop writing as many numbers with the same decimals.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_grid.h"
#include "views/plan_dxf_export.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "platform/files.h"
#include "platform/headless/headless_file_dialogs.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/view_state.h"

namespace {

using bench::GridPlan;
using bench::Seconds;

// The real values of the file: the value lines after the groups of coordinates, heights and angles.
size_t RealValues(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> buf(1 << 20);
    size_t n = 0, got;
    // The unfinished line, the last group code and the code/value state live outside the read
    // loop, so a line cut by the end of a 1 MB block carries on in the next.
    std::string line, code;
    bool value = false;
    while ((got = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        for (size_t i = 0; i < got; ++i) {
            // A carriage return ends a line; every other byte belongs to the line's text.
            if (buf[i] != '\r') {
                line += buf[i];
                continue;
            }
            // Lines alternate between group code and value, starting with a code. A value counts
            // when its code is from 10 to 50: one after 10 or 40 does, one after 8 or 62 does not.
            if (value) {
                const int c = std::atoi(code.c_str());
                n += (c >= 10 && c <= 50);
            } else {
                code = line;
            }
            value = !value;
            line.clear();
        }
    std::fclose(f);
    return n;
}

// Gives the baseline: seconds to format and write count numbers, with opening and closing the file
// included.
double BareLoop(const std::string& path, size_t count) {
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    size_t used = 0;
    for (size_t k = 0; k < count; ++k) {
        // Three numbers per point: k = 0, 1, 2 give y, x and z of point 1, and k = 3 moves on to
        // point 2. Past the last point it wraps round to the first.
        const puntotNew& p = *punto[1 + int32_t(k / 3 % size_t(numpunti))];
        const double v = k % 3 == 0 ? p.y : k % 3 == 1 ? p.x : double(p.z[0]);
        // The longest double in fixed notation with 13 decimals takes 324 characters: a sign, 309
        // digits, the point and the decimals. With 400 bytes free, the number and its carriage
        // return always fit.
        if (buf.size() - used < 400) std::fwrite(buf.data(), 1, used, f), used = 0;
        char* e = std::to_chars(buf.data() + used, buf.data() + buf.size(), v, std::chars_format::fixed, 13).ptr;
        *e++ = '\r';
        used = static_cast<size_t>(e - buf.data());
    }
    // Writes what is left since the last flush; without it the tail of the numbers would be lost.
    std::fwrite(buf.data(), 1, used, f);
    std::fclose(f);
    return Seconds(t0);
}

// Size in bytes, read as the position after seeking to the end.
double FileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const double n = static_cast<double>(std::ftell(f));
    std::fclose(f);
    return n;
}

}  // namespace

int main() {
    const std::string folder = platform::MakePrivateTempFolder();
    if (!AllocateSurveyTables({kMaxPuntiLimite, 4000000, 100})) return 1;
    GridPlan(707);
    VediSup[0] = 1, VediSup[1] = 0;
    nomed = "bench";
    okgrafnum = okgrafcoord = okgrafz = okRiferimento = oktriangoli = okisoipse = okpunti = okgriglia = 1;
    okGrigCroci = OKBezier = OKFisse = OKNumTria = OKPendenze = OKSpigPend = OKPendTratteggio = OKTestiPend = 1;
    RetiniPend = 1;
    scaladis[0] = 500;
    for (ClassePendT& c : Pendtria) c.passo = 0.1, c.angolo = 0.7;  // 0.5 m
    xfoglio[0] = 4999900, yfoglio[0] = 599900;
    // Sheet sides are in centimetres, so 400 at 1:500 makes 2 km on the ground, measured from the
    // corner set above, 100 m before 5,000,000 and 600,000.
    largfoglio[0] = altfoglio[0] = 400;
    intgriglia = 100;
    // Comes after the scale, corner and size are set, since the sheet is derived from them.
    DeriveSheet(true);
    Equidist = 1;
    const auto tc = std::chrono::steady_clock::now();
    isoipse();
    std::printf("%d points, %d edges, %d triangles, %d contour lines (traced in %.2f s)\n", int(numpunti),
                int(numsegm), int(NumTriangoli), int(NumCurve[0]), Seconds(tc));
    ShellRecorder().frontWindow = kPlanWindow;
    const std::string out = folder + "/out.dxf", bare = folder + "/bare";
    // The export asks for its file through a dialog, so the answer has to be queued before the
    // call.
    platform::headless::FileDialogs().answers.push_back(out);
    const auto t0 = std::chrono::steady_clock::now();
    if (!FaiDXF2D()) std::printf("export failed\n");
    const double t = Seconds(t0);
    // Counted after the export's clock has stopped. The bare loop then writes exactly as many
    // numbers, which makes the two times comparable.
    const size_t values = RealValues(out);
    const double tb = BareLoop(bare, values);
    const double mb = FileSize(out) / 1e6;
    // Megabytes are millions of bytes. A ratio of 2 means that the export took twice as long as
    // the bare loop.
    std::printf("2D DXF plan %.1f MB, %zu real values, in %.3f s (%.0f MB/s); bare loop %.1f MB in %.3f s; ratio %.2f\n",
                mb, values, t, mb / t, FileSize(bare) / 1e6, tb, t / tb);
    platform::RemoveFolder(folder);
    return 0;
}
