// Small surveys built in a test: tables, points, fixed lines, settings reset,
// and the checks a sound model passes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/headless/headless_events.h"
#include "platform/headless/headless_system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "tests/support/startup_state.h"
#include "terrain/view3d_services.h"
#include "terrain/view_services.h"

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
    RisCalc.numVertici = n;
}

// Points, edges, triangles and sections with their counts, as bytes.
inline std::vector<uint8_t> AllTables() {
    std::vector<uint8_t> b;
    auto add = [&](const void* p, size_t n) {
        b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    add(&numpunti, 4), add(&numsegm, 4), add(&segmfissi, 4), add(&NumTriangoli, 4);
    add(puntoBlock, sizeof(puntotNew) * (numpunti + 1));
    add(Segm, sizeof(SegmentoT) * numsegm);
    add(Triangolo, sizeof(TriangoloT) * NumTriangoli);
    for (int s = 0; s < kMaxSezioni; ++s) add(Puntosez[s], sizeof(PuntoSezT) * (NumVerticiSez(Puntosez[s]) + 1));
    return b;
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

// The half-edges 2e (a->b) and 2e+1 (b->a) leaving each point in
// counterclockwise order of direction, and each one's place there.
struct HalfEdgeFans {
    std::vector<std::vector<int32_t>> out;
    std::vector<int32_t> rank;
    static int32_t From(int32_t h) { return h & 1 ? Segm[h >> 1].b : Segm[h >> 1].a; }
    static int32_t To(int32_t h) { return h & 1 ? Segm[h >> 1].a : Segm[h >> 1].b; }
};

inline HalfEdgeFans AngularFans() {
    HalfEdgeFans f;
    f.out.resize(numpunti + 1);
    f.rank.resize(2 * numsegm);
    for (int32_t h = 0; h < 2 * numsegm; ++h) f.out[HalfEdgeFans::From(h)].push_back(h);
    for (int32_t v = 1; v <= numpunti; ++v) {
        auto& hs = f.out[v];
        auto angle = [&](int32_t h) {
            const puntotNew& w = *punto[HalfEdgeFans::To(h)];
            return std::atan2(w.y - punto[v]->y, w.x - punto[v]->x);
        };
        std::sort(hs.begin(), hs.end(), [&](int32_t a, int32_t b) { return angle(a) < angle(b); });
        for (size_t k = 0; k < hs.size(); ++k) f.rank[hs[k]] = static_cast<int32_t>(k);
    }
    return f;
}

// Bounded faces of the edge graph as drawn that are not a triangle of the
// list: areas inside the survey with no triangle. Faces are traced around
// each point in angular order with the face on the left; a bounded one runs
// counterclockwise.
inline int32_t OpenBoundedFaces() {
    const int32_t m = numsegm;
    const HalfEdgeFans fans = AngularFans();
    const auto& out = fans.out;
    const auto& rank = fans.rank;
    auto from = HalfEdgeFans::From;
    auto to = HalfEdgeFans::To;
    std::vector<std::array<int32_t, 3>> listed;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        std::array<int32_t, 3> v = {Triangolo[t].v[0], Triangolo[t].v[1], Triangolo[t].v[2]};
        std::sort(v.begin(), v.end());
        listed.push_back(v);
    }
    std::sort(listed.begin(), listed.end());
    std::vector<char> seen(2 * m, 0);
    int32_t open = 0;
    for (int32_t h0 = 0; h0 < 2 * m; ++h0) {
        if (seen[h0]) continue;
        std::vector<int32_t> face;
        for (int32_t h = h0; !seen[h];) {
            seen[h] = 1;
            face.push_back(from(h));
            const auto& hs = out[to(h)];
            h = hs[(rank[h ^ 1] + hs.size() - 1) % hs.size()];
        }
        double area = 0;
        const puntotNew& o = *punto[face[0]];
        for (size_t k = 0; k < face.size(); ++k) {
            const puntotNew &a = *punto[face[k]], &b = *punto[face[(k + 1) % face.size()]];
            area += (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
        }
        if (!(area > 0)) continue;
        if (face.size() == 3) {
            std::array<int32_t, 3> v = {face[0], face[1], face[2]};
            std::sort(v.begin(), v.end());
            if (std::binary_search(listed.begin(), listed.end(), v)) continue;
        }
        ++open;
    }
    return open;
}

// Whether a model may keep bounded faces with no triangle: a triangulation
// may not; an aborted run, a full table or an edit that cuts triangles out may.
enum class Holes { kNone, kAllowed };

// Planarity: no two edges cross except at a shared end, no edge runs through
// a point, no triangle holds another point, every triangle's edges point back
// to it through their apexes, and (unless allowed) no bounded face is left
// without its triangle. Returns the first fault found, or "".
inline std::string PlanarityFault(Holes holes = Holes::kNone) {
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
    if (holes == Holes::kNone)
        if (const int32_t open = OpenBoundedFaces()) return std::to_string(open) + " bounded faces are not triangles";
    return "";
}

// Euler's relation of the edge graph as drawn: faces traced around each
// point in angular order, part by part; V - E + F = 2 for each connected part
// holds only for a crossing-free drawing. Returns the sum of the defects.
inline int64_t EulerDefect() {
    const int32_t n = numpunti, m = numsegm;
    const HalfEdgeFans fans = AngularFans();
    const auto& out = fans.out;
    const auto& rank = fans.rank;
    auto to = HalfEdgeFans::To;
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
