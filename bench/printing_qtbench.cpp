// Prints a plan of about 500,000 points with every layer on (triangles,
// slope classes and texts, edges, contours, points with their labels) to a
// PDF file through Qt, and reports the time and the process's peak memory.
// Run with QT_QPA_PLATFORM=offscreen; an argument n prints an n x n grid
// instead (a smaller model for profiling), a second one names the PDF to keep,
// a third ("qt") prints through Qt's PDF engine rather than the program's writer.
#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_grid.h"
#include "params/colour_table.h"
#include "params/drawing_settings.h"
#include "platform/files.h"
#include "platform/qt/qt_printing.h"
#include "platform/qt/qt_text.h"
#include "shell/printing.h"
#include "terrain/contours.h"
#include "terrain/settings.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"
#include "views/transforms.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    platform::qt::InstallQtText();
    // A third argument "qt" prints through the painter's PDF engine instead.
    const bool qtEngine = argc > 3 && std::string(argv[3]) == "qt";
    platform::qt::QtPrinting printing(!qtEngine);
    platform::SetPrintService(&printing);
    if (!AllocateSurveyTables({kMaxPuntiLimite, 20000, 320000})) return 1;
    const int n = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, 707) : 707;
    bench::GridPlan(n);
    for (int32_t i = 1; i <= numpunti; ++i) punto[i]->colore = 1;
    ColoriPresenti = 7;
    for (int16_t n = 1; n <= 7; ++n) ArrColori[n - 1] = ColoreFisso(n);
    VediSup[0] = 1, VediSup[1] = 0;
    for (uint8_t* s : {&okgrafnum, &okgrafz, &oktriangoli, &okisoipse, &okpunti, &OKFisse, &OKNumTria,
                       &OKPendenze, &OKSpigPend, &OKPendTratteggio, &OKTestiPend, &okgriglia})
        *s = 1;
    Equidist = 1;
    const auto t0 = std::chrono::steady_clock::now();
    isoipse();
    std::printf("contours traced: %.2f s\n", bench::Seconds(t0));
    // The grid (1.5 km a side) on an A0 sheet at 1:2000, tiled on letter pages.
    scaladis[0] = 2000, largfoglio[0] = 84.1, altfoglio[0] = 118.9;
    xfoglio[0] = 4999990, yfoglio[0] = 599990;
    DeriveSheet(true);
    platform::PageFormat f;
    f.paperWidth = 612, f.paperHeight = 792;
    f.left = 36, f.top = 36, f.right = 576, f.bottom = 756;
    hPageFormat = f;
    platform::PrintSettings s;
    const std::string pdf = argc > 2 ? std::string(argv[2]) : platform::MakePrivateTempFolder() + "/plan.pdf";
    s.pdfFile = pdf;
    hPrintSettings = s;
    const auto t1 = std::chrono::steady_clock::now();
    const int16_t err = DoPrint(kPlanWindow);
    const double seconds = bench::Seconds(t1);
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    std::printf("printed %d points to PDF: %.2f s, %.1f MB, error %d, peak memory %.0f MB\n", numpunti,
                seconds, bench::FileSize(pdf.c_str()) / 1e6, err, use.ru_maxrss / 1024.0);
    return err == 0 ? 0 : 1;
}
