// Duplicate removal on a triangulated lattice with a near copy (0.02 m off)
// of every tenth point: 50,000 and 500,000 points on the grid path (1 m
// and 20 m apart), the compaction alone, a clustered survey (hashed cells),
// and the pair loop on small surveys for comparison.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "terrain/shell_services.h"
#include "terrain/geometry.h"
#include "terrain/point_deletion.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"

namespace {

bool gFarPoint = false;  // the last point 100 km off

// An m x m lattice (1 m spacing, survey coordinates), two triangles per cell
// with their apexes, then the near copies.
void BuildSurvey(int32_t total, double spacing = 1.0) {
    ResetSurveyCounts();
    const int32_t m = static_cast<int32_t>(std::floor(std::sqrt(total / 1.1)));
    auto id = [m](int32_t i, int32_t j) { return j * m + i + 1; };
    for (int32_t j = 0; j < m; ++j)
        for (int32_t i = 0; i < m; ++i)
            InitNewPoint(*punto[id(i, j)], 5000000.0 + spacing * i, 600000.0 + spacing * (j + 0.3 * (i % 2)),
                         float(i % 7), 0);
    numpunti = m * m;
    // Edges per point: to the right, upwards, diagonal.
    std::vector<int32_t> edge(static_cast<size_t>(numpunti + 1) * 3, -1);
    auto add = [&](int32_t a, int32_t b, int kind) {
        edge[static_cast<size_t>(a) * 3 + kind] = numsegm;
        Segm[numsegm++] = SegmentoT{a, b, 0, 0};
    };
    for (int32_t j = 0; j < m; ++j)
        for (int32_t i = 0; i < m; ++i) {
            if (i + 1 < m) add(id(i, j), id(i + 1, j), 0);
            if (j + 1 < m) add(id(i, j), id(i, j + 1), 1);
            if (i + 1 < m && j + 1 < m) add(id(i, j), id(i + 1, j + 1), 2);
        }
    auto apex = [&](int32_t e, int32_t c) {
        SegmentoT& s = Segm[e];
        (Destra(s.a, s.b, c) ? s.des : s.sin) = c;
    };
    for (int32_t j = 0; j + 1 < m; ++j)
        for (int32_t i = 0; i + 1 < m; ++i) {
            const int32_t p00 = id(i, j), p10 = id(i + 1, j), p01 = id(i, j + 1), p11 = id(i + 1, j + 1);
            const int32_t h0 = edge[size_t(p00) * 3], v0 = edge[size_t(p00) * 3 + 1];
            const int32_t d = edge[size_t(p00) * 3 + 2];
            const int32_t v1 = edge[size_t(p10) * 3 + 1], h1 = edge[size_t(p01) * 3];
            apex(h0, p11), apex(v1, p00), apex(d, p10);
            apex(d, p01), apex(h1, p00), apex(v0, p11);
            Triangolo[NumTriangoli].v[0] = p00, Triangolo[NumTriangoli].v[1] = p10;
            Triangolo[NumTriangoli++].v[2] = p11;
            Triangolo[NumTriangoli].v[0] = p00, Triangolo[NumTriangoli].v[1] = p11;
            Triangolo[NumTriangoli++].v[2] = p01;
        }
    for (int32_t i = 1; i <= m * m && numpunti < total; i += 10) {
        ++numpunti;
        InitNewPoint(*punto[numpunti], punto[i]->x + 0.02, punto[i]->y - 0.02, 0, 0);
    }
    if (gFarPoint) InitNewPoint(*punto[numpunti], 5100000.0, 700000.0, 0, 0);
}

// Builds the survey, then times the compaction alone of the near copies
// (the points after the lattice); the best of runs, in seconds.
double TimeCompaction(int32_t total, int runs) {
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        BuildSurvey(total);
        const int32_t m = static_cast<int32_t>(std::floor(std::sqrt(total / 1.1)));
        std::vector<uint8_t> doomed(numpunti + 1, 0);
        for (int32_t i = m * m + 1; i <= numpunti; ++i) doomed[i] = 1;
        const auto t0 = std::chrono::steady_clock::now();
        DeletePointSet(doomed);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best;
}

// Builds the survey, then times one removal; the best of runs, in seconds.
double Time(int32_t total, DuplicatePath path, int runs, int32_t& removed, int32_t& points,
            double spacing = 1.0) {
    gDuplicatePath = path;
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        BuildSurvey(total, spacing);
        points = numpunti;
        const auto t0 = std::chrono::steady_clock::now();
        removed = RemoveDuplicatePoints();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const bool gridOnly = argc > 1 && std::string(argv[1]) == "grid";
    if (!AllocateSurveyTables({500000, 1000, 10})) return 1;
    ResetShellGlobals();
    orientcorrente = 0;
    std::printf("%-10s %9s %9s %9s %10s\n", "path", "points", "removed", "edges", "seconds");
    double grid[2] = {0, 0};
    const int32_t sizes[2] = {50000, 500000};
    for (int k = 0; k < 2; ++k) {
        int32_t removed = 0, points = 0;
        grid[k] = Time(sizes[k], DuplicatePath::kIndexed, k == 0 ? 21 : 9, removed, points);
        std::printf("%-10s %9d %9d %9d %10.4f\n", "grid", points, removed, numsegm, grid[k]);
        std::printf("%-10s %9d %9d %9d %10.4f\n", " compact", points, removed, numsegm,
                    TimeCompaction(sizes[k], 3));
    }
    std::printf("grid: 10x the points costs %.1fx the time\n", grid[1] / grid[0]);
    // Points 20 m apart: larger cells.
    double hashed[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        int32_t removed = 0, points = 0;
        hashed[k] = Time(sizes[k], DuplicatePath::kIndexed, k == 0 ? 21 : 9, removed, points, 20.0);
        std::printf("%-10s %9d %9d %9d %10.4f\n", "sparse", points, removed, numsegm, hashed[k]);
    }
    std::printf("sparse: 10x the points costs %.1fx the time\n", hashed[1] / hashed[0]);
    // Lattice points 0.2 m apart and one point 100 km away: an array of cells
    // would crowd them, the cells are hashed.
    double clustered[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        int32_t removed = 0, points = 0;
        gFarPoint = true;
        clustered[k] = Time(sizes[k], DuplicatePath::kIndexed, k == 0 ? 21 : 9, removed, points, 0.2);
        gFarPoint = false;
        std::printf("%-10s %9d %9d %9d %10.4f\n", "clustered", points, removed, numsegm, clustered[k]);
    }
    std::printf("clustered: 10x the points costs %.1fx the time\n", clustered[1] / clustered[0]);
    if (gridOnly) return 0;
    double plain[2] = {0, 0};
    const int32_t small[2] = {5000, 20000};
    for (int k = 0; k < 2; ++k) {
        int32_t removed = 0, points = 0;
        plain[k] = Time(small[k], DuplicatePath::kPlainRule, 1, removed, points);
        std::printf("%-10s %9d %9d %9d %10.4f\n", "pair loop", points, removed, numsegm, plain[k]);
    }
    std::printf("pair loop: 4x the points costs %.1fx the time\n", plain[1] / plain[0]);
    return 0;
}
