// Times the area and cut/fill volume of a measuring polygon covering about
// 10% of a 500,000-point grid model (about 100,000 of its 1,000,000
// triangles), by the indexed path and by the plain rule.
#include <chrono>
#include <cstdio>

#include "bench/bench_grid.h"
#include "terrain/areas_volumes.h"
#include "terrain/shell_services.h"
#include "terrain/terrain_resources.h"
#include "terrain/survey_tables.h"
#include "terrain/view_services.h"

int main() {
    if (!AllocateSurveyTables({kMaxPuntiLimite, 20000, 100})) return 1;
    bench::GridPlan(707);  // about 1.5 km a side from (5,000,000, 600,000)
    VediSup[0] = VediSup[1] = 1;
    // A pentagon over about a tenth of the model.
    const double cx = 5000000 + 750, cy = 600000 + 730, r = 300;
    const double dx[5] = {0, 0.95, 0.59, -0.59, -0.95}, dy[5] = {1, 0.31, -0.81, -0.81, 0.31};
    for (int i = 0; i < 5; ++i) xspezz[i + 1] = cx + r * dx[i], yspezz[i + 1] = cy + r * dy[i];
    RisCalc.numVertici = 5;
    for (AreaPath path : {AreaPath::kIndexed, AreaPath::kPlainRule}) {
        gAreaPath = path;
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            CalcoloArea([](const PStr255&) {});
            best = std::min(best, bench::Seconds(t0) * 1000);
        }
        std::printf("area and volumes of a polygon over 10%% of %d points (%s): %.1f ms, plan area %.0f m2\n",
                    numpunti, path == AreaPath::kIndexed ? "indexed" : "plain rule", best,
                    RisCalc.registro[kRegPlanArea]);
    }
    return 0;
}
