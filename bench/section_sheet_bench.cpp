// Times the section sheet's drawing (a full 15,000-record profile and the
// profile of a straight section across a 500,000-point lattice, into a
// 1600 x 1000 raster) and the data window's page at the first and the last
// page of 500,000 points.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "params/general_settings.h"
#include "params/section_settings.h"
#include "platform/drawing.h"
#include "terrain/shell_services.h"
#include "terrain/profiles.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "views/data_text.h"
#include "views/plan_drawing.h"
#include "views/section_sheet.h"
#include "views/transforms.h"

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Calls f repeats times and keeps the shortest time in milliseconds. State that f changes carries
// over to the next call and to the code after it.
template <class F>
double Best(int repeats, F f) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, Ms(t0));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t n = argc > 1 ? std::atoi(argv[1]) : 500000;
    if (!AllocateSurveyTables({n + 10, 1000, 100})) return 1;
    ResetShellGlobals();
    GeneralSettingsDefaults();
    Intorno = 20;
    // Rounded down, so the lattice never exceeds the table: 500000 gives a side of 707 and 499,849
    // points.
    const int side = int(std::sqrt(double(n)));
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            InitNewPoint(*punto[++numpunti], i * 1.0 + 0.01 * ((i * 7 + j) % 5), j * 1.0,
                         float(100 + 20 * std::sin(i / 37.0)), float(95 + 0.01 * j));
    PartiDaCapo = 1;
    CalcoloParz = 0;
    Triangoli();
    RisolSez = 0.2;
    VediSup[0] = VediSup[1] = 1;
    ScalaSezAlt = 10;
    Zrifsez = 80;
    scaladis[1] = 1000;
    scalavid[1] = 2.8;
    origleft[1] = origtop[1] = 0;
    ComputeSectionLayout();

    platform::RasterPort port(1600, 1000);
    platform::SetPort(&port);
    SezCorrente = 1;
    NumVerticiSez(Puntosez[0]) = 2;
    // The line overshoots the lattice by about 5 at both ends and is slightly tilted. With a side
    // of 707 it climbs from y = 353.8 to 354.2, crossing the row at 354 instead of running along
    // it.
    Puntosez[0][1] = {-5, side / 2.0 + 0.3};
    Puntosez[0][2] = {side + 5.0, side / 2.0 + 0.7};
    const double calc = Best(3, [] { CalcSez(1); });
    const double draw = Best(5, [] { drawdisp(kSectionWindow); });
    std::printf("%d points: straight section of %d records: profile %.2f ms, sheet drawn %.2f ms\n",
                numpunti, NumRecSez + 1, calc, draw);
    // A full buffer.
    for (int r = 0; r < kMaxRecSez; ++r)
        PuntaPolSez[r] = PuntoProfiloT{float(r * 0.1), {100.0f + r % 17, 95.0f + r % 5}, {0, 0}, {0, 0}};
    // PolSez goes one past the last record while NumRecSez is the last index, hence the + 1 in the
    // printout above. Both must agree with the records filled in by hand, as CalcSez is not run
    // again.
    PolSez = PuntaPolSez + kMaxRecSez;
    NumRecSez = kMaxRecSez - 1;
    // Moves the section's end to suit the distances just written, which step by 0.1 up to nearly
    // 1500.
    Puntosez[0][2] = {1500, side / 2.0};
    const double full = Best(5, [] { drawdisp(kSectionWindow); });
    std::printf("full profile of %d records: sheet drawn %.2f ms\n", kMaxRecSez, full);

    nowindow[kDataWindow] = 0;
    // Pages hold 500 points and the division rounds up: 499,849 points give page 1000 as the last.
    for (int16_t page : {int16_t(1), int16_t((numpunti + 499) / 500)}) {
        NumDatiCorr = page;
        const double t = Best(5, [] { faitedati(); });
        std::printf("data window page %d of %d points: %.2f ms\n", page, numpunti, t);
    }
    return 0;
}
