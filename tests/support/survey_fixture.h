// Small surveys built in a test: tables, points, fixed lines, settings reset,
// and the checks a sound model passes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/headless/headless_events.h"
#include "platform/headless/headless_system.h"
#include "shell/shell_services.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "tests/support/startup_state.h"
#include "view3d/view3d_services.h"
#include "views/view_services.h"

namespace survey_fixture {

// The start-up state with tables of the capacity given, and the built-in
// settings of a new survey.
inline void ResetAll(int32_t capacity = 2000, int32_t contourRecords = 20000) {
    test_state::ResetToStartUpState({capacity, contourRecords, 100});
    GeneralSettingsDefaults();
    gradcorrente = 1;
    SurfaceSettingsDefaults();
    UnitaDefaults(UnitaMCorrente);
    PartiDaCapo = 1;
    CalcoloParz = 0;
    TriangPol = 0;
    PrimaTriangolazione = 1;
}

inline int32_t AddPoint(double x, double y, float z1 = 0.0f, float z2 = 0.0f) {
    ++numpunti;
    InitNewPoint(*punto[numpunti], x, y, z1, z2);
    return numpunti;
}

// A fixed line a-b (fixed lines come first in the edge table).
inline void AddFixed(int32_t a, int32_t b) {
    Segm[numsegm++] = SegmentoT{a, b, 0, 0};
    segmfissi = numsegm;
}

// The model of the edges given, the first fixedCount of them fixed lines;
// apexes, triangles and slopes found by the check.
inline void BuildModel(std::initializer_list<std::pair<int32_t, int32_t>> edges, int32_t fixedCount = 0) {
    for (auto [a, b] : edges) Segm[numsegm++] = SegmentoT{a, b, 0, 0};
    segmfissi = fixedCount;
    ControTria();
}

// The measuring polygon (xspezz, yspezz and its vertex count in RisCalc).
inline void SetMeasuringPolygon(std::initializer_list<std::pair<double, double>> vertices) {
    int16_t n = 0;
    for (auto [x, y] : vertices) {
        ++n;
        xspezz[n] = x;
        yspezz[n] = y;
    }
    RisCalc.numvertici = n;
}

inline std::vector<SegmentoT> Edges() { return {Segm, Segm + numsegm}; }
inline std::vector<TriangoloT> Triangles() { return {Triangolo, Triangolo + NumTriangoli}; }

inline bool SameEdges(const std::vector<SegmentoT>& a, const std::vector<SegmentoT>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SegmentoT)) == 0);
}
inline bool SameTriangles(const std::vector<TriangoloT>& a, const std::vector<TriangoloT>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TriangoloT)) == 0);
}

// Runs the triangulate command from scratch on the path given.
inline void Triangulate(TriangulationPath path) {
    const test_state::ScopedSwitch use(gTriangulationPath, path);
    PartiDaCapo = 1;
    CalcoloParz = 0;
    Triangoli();
}

// Proper crossing of two segments given by coordinates (exact side signs).
inline bool SegmentsCross(const puntotNew& a, const puntotNew& b, const puntotNew& c, const puntotNew& d) {
    auto side = [](const puntotNew& p, const puntotNew& q, const puntotNew& r) {
        const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return (v > 0) - (v < 0);
    };
    const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// Planarity: no two edges cross except at a shared end, no edge runs through
// a point, no triangle holds another point, and every triangle's edges point
// back to it through their apexes. Returns the first fault found, or "".
inline std::string PlanarityFault() {
    const puntotNew* const* p = punto;
    for (int32_t i = 0; i < numsegm; ++i)
        for (int32_t j = i + 1; j < numsegm; ++j) {
            const SegmentoT &e = Segm[i], &f = Segm[j];
            if (e.a == f.a || e.a == f.b || e.b == f.a || e.b == f.b) continue;
            if (SegmentsCross(*p[e.a], *p[e.b], *p[f.a], *p[f.b]))
                return "edges " + std::to_string(i) + " and " + std::to_string(j) + " cross";
        }
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        const int32_t* v = Triangolo[t].v;
        const puntotNew &A = *p[v[0]], &B = *p[v[1]], &C = *p[v[2]];
        const double area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
        const double sense = area > 0 ? 1 : -1;
        for (int32_t q = 1; q <= numpunti; ++q) {
            if (q == v[0] || q == v[1] || q == v[2]) continue;
            const puntotNew& Q = *p[q];
            bool in = true;
            const puntotNew* tri[3] = {&A, &B, &C};
            for (int k = 0; k < 3 && in; ++k) {
                const puntotNew &u = *tri[k], &w = *tri[(k + 1) % 3];
                in = sense * ((w.x - u.x) * (Q.y - u.y) - (w.y - u.y) * (Q.x - u.x)) >= 0;
            }
            if (in) return "triangle " + std::to_string(t) + " holds point " + std::to_string(q);
        }
        for (int k = 0; k < 3; ++k) {
            const int32_t a = v[k], b = v[(k + 1) % 3], c = v[(k + 2) % 3];
            bool back = false;
            for (int32_t e = 0; e < numsegm && !back; ++e) {
                const SegmentoT& s = Segm[e];
                if (((s.a == a && s.b == b) || (s.a == b && s.b == a)) && (s.sin == c || s.des == c))
                    back = true;
            }
            if (!back) return "triangle " + std::to_string(t) + " not in the apexes of its edges";
        }
    }
    return "";
}

// Euler's relation of the edge graph as drawn: faces traced around each
// point in angular order, part by part; V - E + F = 2 for each connected part
// holds only for a crossing-free drawing. Returns the sum of the defects.
inline int64_t EulerDefect() {
    const int32_t n = numpunti, m = numsegm;
    std::vector<std::vector<int32_t>> out(n + 1);  // half-edges 2e (a->b), 2e+1 (b->a)
    auto from = [](int32_t h) { return h & 1 ? Segm[h >> 1].b : Segm[h >> 1].a; };
    auto to = [](int32_t h) { return h & 1 ? Segm[h >> 1].a : Segm[h >> 1].b; };
    for (int32_t h = 0; h < 2 * m; ++h) out[from(h)].push_back(h);
    std::vector<int32_t> rank(2 * m);
    for (int32_t v = 1; v <= n; ++v) {
        auto& hs = out[v];
        std::sort(hs.begin(), hs.end(), [&](int32_t a, int32_t b) {
            const double aa = std::atan2(punto[to(a)]->y - punto[v]->y, punto[to(a)]->x - punto[v]->x);
            const double ab = std::atan2(punto[to(b)]->y - punto[v]->y, punto[to(b)]->x - punto[v]->x);
            return aa < ab;
        });
        for (size_t k = 0; k < hs.size(); ++k) rank[hs[k]] = static_cast<int32_t>(k);
    }
    std::vector<char> seen(2 * m, 0);
    int64_t faces = 0;
    for (int32_t h0 = 0; h0 < 2 * m; ++h0) {
        if (seen[h0]) continue;
        ++faces;
        for (int32_t h = h0; !seen[h];) {
            seen[h] = 1;
            const int32_t twin = h ^ 1;
            const auto& hs = out[to(h)];
            h = hs[(rank[twin] + 1) % hs.size()];
        }
    }
    // Connected parts.
    std::vector<int32_t> parent(n + 1);
    for (int32_t v = 0; v <= n; ++v) parent[v] = v;
    std::function<int32_t(int32_t)> find = [&](int32_t v) { return parent[v] == v ? v : parent[v] = find(parent[v]); };
    for (int32_t e = 0; e < m; ++e) parent[find(Segm[e].a)] = find(Segm[e].b);
    int64_t parts = 0;
    for (int32_t v = 1; v <= n; ++v) parts += find(v) == v;
    // Traced part by part, each part with edges has V - E + F = 2, a lone point 1.
    int64_t lone = 0;
    for (int32_t v = 1; v <= n; ++v) lone += out[v].empty();
    return int64_t(n) - m + faces - 2 * (parts - lone) - lone;
}

}  // namespace survey_fixture
