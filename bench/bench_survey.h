// Shared by the plan benchmarks: the survey tables at their largest, the
// settings at their defaults, and a jittered rows x cols lattice 5 m apart
// on a smooth hill (about 500,000 points at 625 x 800).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"

namespace bench {

// False (and said) when the tables cannot be had. With markers, point n
// gets marker 1 + n % 6.
inline bool StartLatticeSurvey(int rows, int cols, bool markers) {
    if (!AllocateSurveyTables({kMaxPuntiLimite, 320000, 100})) {
        std::printf("no memory for the tables\n");
        return false;
    }
    ResetShellGlobals();
    GeneralSettingsDefaults();
    SurfaceSettingsDefaults();
    SurfaceColoursStartUp();
    UnitaDefaults(UnitaMCorrente);
    InitializeUndoRedo();
    orientcorrente = 0;
    Equidist = 2;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double x = 1000 + r * 5.0 + jitter(rng), y = 2000 + c * 5.0 + jitter(rng);
            const double z = 100 + 40 * std::sin(x / 300) * std::cos(y / 250) + 0.01 * (x - 1000);
            ++numpunti;
            InitNewPoint(*punto[numpunti], x, y, float(z), float(z - 3));
            if (markers) punto[numpunti]->marker = int16_t(1 + numpunti % 6);
        }
    PartiDaCapo = 1;
    return true;
}

}  // namespace bench
