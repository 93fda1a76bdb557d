// Times the cross-section profile on triangulated lattices, by the plain
// rule and by the indexed path: one straight section across the model and a
// zigzag of 40 short legs. Sizes from the command line (default 10,000 and
// 100,000 points).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "params/general_settings.h"
#include "params/section_settings.h"
#include "terrain/shell_services.h"
#include "terrain/profiles.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Builds a square lattice of side by side points, with the side rounded down: 10,000 gives 100 x
// 100, but 100,000 gives 316 x 316, or 99,856. The extent stays near 500 m whatever n is, so more
// points mean a denser model.
void MakeLattice(int32_t n) {
    ResetSurveyCounts();
    const int side = static_cast<int>(std::sqrt(double(n)));
    const double step = 500.0 / side;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            ++numpunti;
            const double x = i * step, y = j * step;
            // Moves x by 0 to 0.04 m in a repeating pattern, so that the points of a row are not
            // exactly in line. The second height is a plane rising with x from 90 to nearly 115.
            InitNewPoint(*punto[numpunti], 5000000.0 + x + 0.01 * ((i * 7 + j) % 5), 600000.0 + y,
                         float(100 + 20 * std::sin(x / 37) * std::cos(y / 53)), float(90 + 0.05 * x));
        }
}

// Sections are numbered from 1 while their rows in Puntosez start at 0; the vertices themselves
// fill the slots from 1 upwards.
void Section(int16_t s, const std::vector<std::pair<double, double>>& v) {
    NumVerticiSez(Puntosez[s - 1]) = int16_t(v.size());
    for (size_t k = 0; k < v.size(); ++k)
        Puntosez[s - 1][k + 1] = {5000000.0 + v[k].first, 600000.0 + v[k].second};
}

// Mean seconds per calculation of section s by the given path, which stays selected afterwards.
// CalcSez leaves its records in PolSez, so they are copied out before another call replaces them,
// and only after the time is taken.
double Time(int16_t s, ProfilePath path, int repeats, std::vector<PuntoProfiloT>& out) {
    gProfilePath = path;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) CalcSez(s);
    const double t = Seconds(t0) / repeats;
    out.assign(PuntaPolSez, PolSez);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};
    for (int32_t n : sizes) {
        if (!AllocateSurveyTables({n + 10, 1000, 100})) return 1;
        ResetShellGlobals();
        GeneralSettingsDefaults();
        Intorno = 20;
        MakeLattice(n);
        PartiDaCapo = 1;
        CalcoloParz = 0;
        Triangoli();
        RisolSez = 0.2;
        // Starts 10 m before the model and ends 10 m beyond it, so the section crosses both
        // borders. Climbing from 250 to 260, it runs at a slant to the lattice.
        Section(1, {{-10, 250}, {510, 260}});
        std::vector<std::pair<double, double>> zigzag;
        // 41 vertices make the 40 legs: x goes from 100 to 400 in steps of 7.5 while y switches
        // between 270 and 230, so each leg is about 40.7 m long.
        for (int k = 0; k <= 40; ++k) zigzag.push_back({100 + 7.5 * k, k % 2 ? 230.0 : 270.0});
        Section(2, zigzag);
        for (int16_t s = 1; s <= 2; ++s) {
            std::vector<PuntoProfiloT> plain, indexed;
            const double tp = Time(s, ProfilePath::kPlainRule, 3, plain);
            const double ti = Time(s, ProfilePath::kIndexed, 3, indexed);
            // The sizes are compared first, so memcmp runs only on equally long results and cannot
            // read past the shorter one.
            const bool same = plain.size() == indexed.size() &&
                              std::memcmp(plain.data(), indexed.data(), plain.size() * sizeof(PuntoProfiloT)) == 0;
            std::printf("%7d points %8d edges  section %s: %5zu records  plain %8.2f ms  indexed %8.2f ms%s\n",
                        numpunti, numsegm, s == 1 ? "straight" : "zigzag  ", plain.size(), tp * 1e3, ti * 1e3,
                        same ? "" : "  DIFFERENT");
        }
    }
    return 0;
}
