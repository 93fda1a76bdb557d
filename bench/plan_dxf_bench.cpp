// Writes the 2D DXF of a plan of about 500,000 points, 1,500,000 edges and
// 1,000,000 triangles with every layer on (outlines, hatching, slope values,
// numbers, grid, edges, contours, points and labels), beside a bare
// std::to_chars + fwrite loop writing as many numbers with the same decimals.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// n x n UTM-like points 2 m apart, three edges and two triangles per cell.
void GridPlan(int n) {
    numpunti = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            puntotNew& p = *punto[++numpunti];
            p.x = 5000000.0 + i * 2.137 + j * 0.001;
            p.y = 600000.0 + j * 2.071 + i * 0.003;
            p.z[0] = static_cast<float>(100.0 + 0.013 * i + 0.007 * j + 0.3 * ((i * 7 + j * 3) % 5));
            p.z[1] = p.z[0] - 1.5f;
            p.nome = "P";
            p.marker = static_cast<int16_t>(1 + (i + j) % 6);
            p.colore = 13;
        }
    NumTriangoli = numsegm = 0;
    segmfissi = 0;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int32_t a = i * n + j + 1, b = a + 1, c = a + n, d = c + 1;
            Segm[numsegm++] = SegmentoT{a, b, 0, 0};
            Segm[numsegm++] = SegmentoT{a, c, 0, 0};
            Segm[numsegm++] = SegmentoT{a, d, 0, 0};
            auto tri = [&](int32_t p, int32_t q, int32_t r) {
                TriangoloT& t = Triangolo[NumTriangoli++];
                t.v[0] = p, t.v[1] = q, t.v[2] = r;
                t.xc = (punto[p]->x + punto[q]->x + punto[r]->x) / 3;
                t.yc = (punto[p]->y + punto[q]->y + punto[r]->y) / 3;
                t.classe[1] = t.classe[2] = static_cast<int16_t>(1 + NumTriangoli % 6);
                t.pend[0] = t.pend[1] = 0.1f;
            };
            tri(a, b, d);
            tri(a, d, c);
        }
}

// The real values of the file: the value lines after the groups of coordinates, heights and angles.
size_t RealValues(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> buf(1 << 20);
    size_t n = 0, got;
    std::string line, code;
    bool value = false;
    while ((got = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        for (size_t i = 0; i < got; ++i) {
            if (buf[i] != '\r') {
                line += buf[i];
                continue;
            }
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

double BareLoop(const std::string& path, size_t count) {
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    size_t used = 0;
    for (size_t k = 0; k < count; ++k) {
        const puntotNew& p = *punto[1 + int32_t(k / 3 % size_t(numpunti))];
        const double v = k % 3 == 0 ? p.y : k % 3 == 1 ? p.x : double(p.z[0]);
        if (buf.size() - used < 400) std::fwrite(buf.data(), 1, used, f), used = 0;
        char* e = std::to_chars(buf.data() + used, buf.data() + buf.size(), v, std::chars_format::fixed, 13).ptr;
        *e++ = '\r';
        used = static_cast<size_t>(e - buf.data());
    }
    std::fwrite(buf.data(), 1, used, f);
    std::fclose(f);
    return Seconds(t0);
}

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
    largfoglio[0] = altfoglio[0] = 400;
    intgriglia = 100;
    DeriveSheet(true);
    Equidist = 1;
    const auto tc = std::chrono::steady_clock::now();
    isoipse();
    std::printf("%d points, %d edges, %d triangles, %d contour lines (traced in %.2f s)\n", int(numpunti),
                int(numsegm), int(NumTriangoli), int(NumCurve[0]), Seconds(tc));
    ShellRecorder().frontWindow = kPlanWindow;
    const std::string out = folder + "/out.dxf", bare = folder + "/bare";
    platform::headless::FileDialogs().answers.push_back(out);
    const auto t0 = std::chrono::steady_clock::now();
    if (!FaiDXF2D()) std::printf("export failed\n");
    const double t = Seconds(t0);
    const size_t values = RealValues(out);
    const double tb = BareLoop(bare, values);
    const double mb = FileSize(out) / 1e6;
    std::printf("2D DXF plan %.1f MB, %zu real values, in %.3f s (%.0f MB/s); bare loop %.1f MB in %.3f s; ratio %.2f\n",
                mb, values, t, mb / t, FileSize(bare) / 1e6, tb, t / tb);
    platform::RemoveFolder(folder);
    return 0;
}
