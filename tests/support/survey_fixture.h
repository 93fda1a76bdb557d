// Small surveys built in a test: tables, points, fixed lines, settings reset,
// and the checks a sound model passes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "platform/headless/headless_events.h"
#include "platform/headless/headless_system.h"
#include "shell/shell_services.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "view3d/view3d_services.h"
#include "views/view_services.h"

namespace survey_fixture {

inline void ResetAll(int32_t capacity = 2000) {
    ASSERT_TRUE(AllocateSurveyTables({capacity, 20000, 100}));
    ResetShellGlobals();
    GeneralSettingsDefaults();
    gradcorrente = 1;
    SurfaceSettingsDefaults();
    orientcorrente = 0;
    PartiDaCapo = 1;
    CalcoloParz = 0;
    TriangPol = 0;
    PrimaTriangolazione = 1;
    NumCurve[0] = NumCurve[1] = 0;
    RicalcTestiIso = 1;
    InitializeUndoRedo();
    gTriangulationPath = TriangulationPath::kIndexed;
    gContourPath = ContourPath::kIndexed;
    platform::headless::Events().Reset();
    platform::headless::System().Reset();
    View3DRecorder().Reset();
    ViewServiceCalls().clear();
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

inline std::vector<SegmentoT> Edges() { return {Segm, Segm + numsegm}; }
inline std::vector<TriangoloT> Triangles() { return {Triangolo, Triangolo + NumTriangoli}; }

inline bool SameEdges(const std::vector<SegmentoT>& a, const std::vector<SegmentoT>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SegmentoT)) == 0;
}
inline bool SameTriangles(const std::vector<TriangoloT>& a, const std::vector<TriangoloT>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TriangoloT)) == 0;
}

// Runs the triangulate command from scratch on the path given.
inline void Triangulate(TriangulationPath path) {
    gTriangulationPath = path;
    PartiDaCapo = 1;
    CalcoloParz = 0;
    Triangoli();
    gTriangulationPath = TriangulationPath::kIndexed;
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

// Euler's relation of a planar triangulation with one outer face, when every
// point is joined: V - E + F = 1 over the inner faces.
inline int64_t EulerCharacteristic() { return int64_t(numpunti) - numsegm + NumTriangoli; }

}  // namespace survey_fixture
