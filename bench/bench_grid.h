// Shared by the export benchmarks: a stopwatch, file sizes and a grid model
// of n x n UTM-like points with its edges and triangles.
#pragma once

#include <chrono>
#include <cstdio>

#include "terrain/survey_tables.h"

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// n x n UTM-like points 2 m apart, three edges and two triangles per cell.
inline void GridPlan(int n) {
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

inline double FileSize(const char* path) {
    FILE* f = std::fopen(path, "rb");
    std::fseek(f, 0, SEEK_END);
    const double n = static_cast<double>(std::ftell(f));
    std::fclose(f);
    return n;
}

}  // namespace bench
