// The triangle list rebuilt from the apexes, centroids, slopes and classes.
#include <cmath>
#include <cstring>
#include <vector>

#include "terrain/settings.h"
#include "terrain/shell_services.h"
#include "terrain/model_index.h"
#include "terrain/parallel_for.h"
#include "terrain/terrain_resources.h"
#include "terrain/triangulation.h"
#include "terrain/view_services.h"

// Number of edges from which CreaTriangoli, on the indexed path, builds the list on threads.
int32_t gListOnThreadsFrom = 200000;

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }


// Appends (a, b, c) with both facing flags set and its centroid; slopes 0.
bool Append(int32_t a, int32_t b, int32_t c) {
    if (NumTriangoli >= MaxTriangoli) return false;
    TriangoloT& t = Triangolo[NumTriangoli];
    std::memset(&t, 0, sizeof t);
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    t.facing[0] = t.facing[1] = 1;
    CalcCentroTria(NumTriangoli);
    ++NumTriangoli;
    return true;
}

// The list of a large model on threads, to the same list: each triangle at
// its first side in edge order (the left apex before the right), up to the
// table's room or an abort.
void ListOnThreads() {
    const int64_t places = 2 * static_cast<int64_t>(numsegm);
    // A place numbers one side of one edge: twice the edge index, plus 1 for the right apex. Place
    // 7 is the right apex of edge 3.
    auto apexAt = [](int64_t place) { return place & 1 ? Segm[place >> 1].des : Segm[place >> 1].sin; };
    int64_t noted = 0;
    for (int64_t place = 0; place < places; ++place) noted += apexAt(place) != 0;
    TriangleFirsts firsts(noted);
    ParallelFor(places, 200000, [&](int64_t from, int64_t to) {
        for (int64_t place = from; place < to; ++place)
            if (const int32_t c = apexAt(place)) firsts.Note(Segm[place >> 1].a, Segm[place >> 1].b, c, place);
    });
    // One byte per place, so threads can write neighbouring entries without touching each other's.
    std::vector<uint8_t> first(static_cast<size_t>(places));
    ParallelFor(places, 200000, [&](int64_t from, int64_t to) {
        for (int64_t place = from; place < to; ++place) {
            const int32_t c = apexAt(place);
            // The same triangle can be noted from up to three edges; only the place that First
            // returns for it is kept, so it is listed once.
            first[place] = c != 0 && firsts.First(Segm[place >> 1].a, Segm[place >> 1].b, c) == place;
        }
    });
    std::vector<int64_t> listed;
    // Runs on the calling thread in edge order, which fixes the order of the list whatever the
    // threads did before. An abort keeps the places gathered so far.
    for (int32_t e = 0; e < numsegm && !checkuscita(); ++e)
        for (int64_t place : {2 * int64_t(e), 2 * int64_t(e) + 1})
            if (first[place] && NumTriangoli + static_cast<int64_t>(listed.size()) < MaxTriangoli) listed.push_back(place);
    const int32_t start = NumTriangoli;
    ParallelFor(static_cast<int64_t>(listed.size()), 100000, [&](int64_t from, int64_t to) {
        for (int64_t k = from; k < to; ++k) {
            const SegmentoT& s = Segm[listed[k] >> 1];
            TriangoloT& t = Triangolo[start + k];
            std::memset(&t, 0, sizeof t);
            t.v[0] = s.a;
            t.v[1] = s.b;
            t.v[2] = apexAt(listed[k]);
            t.facing[0] = t.facing[1] = 1;
            CalcCentroTria(static_cast<int32_t>(start + k));
        }
    });
    NumTriangoli = start + static_cast<int32_t>(listed.size());
}

}  // namespace

void CalcCentroTria(int32_t t) {
    TriangoloT& tr = Triangolo[t];
    tr.xc = (P(tr.v[0]).x + P(tr.v[1]).x + P(tr.v[2]).x) / 3.0;
    tr.yc = (P(tr.v[0]).y + P(tr.v[1]).y + P(tr.v[2]).y) / 3.0;
}

// Compares the vertices in any order, so (3, 1, 2) matches a listed (1, 2, 3). It scans the whole
// list, which makes the path without the hash slow on large models.
bool InTriang(int32_t a, int32_t b, int32_t c) {
    for (int32_t i = 0; i < NumTriangoli; ++i) {
        const int32_t* v = Triangolo[i].v;
        const bool ha = v[0] == a || v[1] == a || v[2] == a;
        const bool hb = v[0] == b || v[1] == b || v[2] == b;
        const bool hc = v[0] == c || v[1] == c || v[2] == c;
        if (ha && hb && hc) return true;
    }
    return false;
}

void AggiungiTriangolo(int32_t a, int32_t b, int32_t c) {
    // Append has already counted the triangle, hence the - 1. With a full table nothing is added
    // and no slope is computed.
    if (Append(a, b, c)) CalcPend(NumTriangoli - 1);
}

void CreaTriangoli() {
    StatusText status(kStrBuildingTriangleList);
    NumTriangoli = 0;
    const bool indexed = gTriangulationPath == TriangulationPath::kIndexed;
    if (indexed && numsegm >= gListOnThreadsFrom) {
        ListOnThreads();
        return;
    }
    // Static, so it outlives the call; Reset must come before the first Insert of each run or
    // triangles of the previous list would count as listed.
    static TriangleSet listed;  // the hash of InTriang on the indexed path
    if (indexed) listed.Reset(MaxTriangoli);
    // Below the limit Append always succeeds: the set takes the triple first.
    auto listOnce = [&](int32_t a, int32_t b, int32_t c) {
        if (NumTriangoli >= MaxTriangoli) return;
        if (indexed ? !listed.Insert(a, b, c) : InTriang(a, b, c)) return;
        Append(a, b, c);
    };
    // The edges' points and set slots are fetched some edges ahead.
    constexpr int32_t kAhead = 8;
    // Works in two stages because a record's address must itself be read from punto: the pointer
    // is fetched 16 edges ahead, the record it leads to 8 ahead.
    auto fetch = [&](int32_t e, bool records) {
        if (!indexed || e >= numsegm) return;
        const SegmentoT& s = Segm[e];
        for (const int32_t v : {s.a, s.b, s.sin, s.des}) {
            if (v == 0) continue;
            if (records)
                __builtin_prefetch(punto[v]);
            else
                __builtin_prefetch(&punto[v]);
        }
        if (records) {
            if (s.sin != 0) listed.Prefetch(s.a, s.b, s.sin);
            if (s.des != 0) listed.Prefetch(s.a, s.b, s.des);
        }
    };
    for (int32_t e = 0; e < numsegm; ++e) {
        if (checkuscita()) break;
        fetch(e + 2 * kAhead, false);
        fetch(e + kAhead, true);
        const SegmentoT& s = Segm[e];
        if (s.sin != 0) listOnce(s.a, s.b, s.sin);
        if (s.des != 0) listOnce(s.a, s.b, s.des);
    }
}

// Takes the plane's normal as the cross product of two sides; the slope is the angle whose tangent
// is its horizontal length over its vertical part. For (0,0,0), (10,0,0), (0,10,10) the normal is
// (0, -100, 100), so the slope is atan(1), about 0.785 radians.
void CalcPend(int32_t t) {
    TriangoloT& tr = Triangolo[t];
    const puntotNew &v1 = P(tr.v[0]), &v2 = P(tr.v[1]), &v3 = P(tr.v[2]);
    const double ux = v2.x - v1.x, uy = v2.y - v1.y;
    const double vx = v3.x - v1.x, vy = v3.y - v1.y;
    // Where both surfaces rise alike the second gives what the first does.
    const bool alike = v2.z[1] - v1.z[1] == v2.z[0] - v1.z[0] && v3.z[1] - v1.z[1] == v3.z[0] - v1.z[0];
    for (int s = 0; s < 2; ++s) {
        // Surface 2 may lie higher or lower; only equal rises matter. If it is surface 1 raised by
        // 5 m, the slope and class are copied.
        if (s == 1 && alike) {
            tr.pend[1] = tr.pend[0];
            tr.classe[2] = tr.classe[1];
            break;
        }
        const float uz = v2.z[s] - v1.z[s];
        const float vz = v3.z[s] - v1.z[s];
        double nx = uy * vz - uz * vy;
        double ny = vx * uz - ux * vz;
        float nz = static_cast<float>(ux * vy - vx * uy);
        // A clockwise triangle gives a downward normal; turning it up makes the slope independent
        // of the vertex order.
        if (nz < 0) {
            nx = -nx;
            ny = -ny;
            nz = -nz;
        }
        const double len = std::sqrt(nx * nx + ny * ny);
        tr.lavoro = len;
        // The test for 0 gives a flat triangle slope 0 and avoids 0 / 0 when all three points
        // coincide.
        const float slope = len == 0.0 ? 0.0f : static_cast<float>(std::atan(len / nz));
        // Takes the first class whose limit is at least the slope, so the limits are expected to
        // ascend. With limits 0.1, 0.2 and so on, a slope of 0.2 falls in class 1; a slope above
        // all six stays in class 6.
        int16_t cls = 6;
        for (int16_t j = 0; j < 6; ++j)
            if (Pendtria[j].limite >= slope) {
                cls = j;
                break;
            }
        tr.pend[s] = slope;
        tr.classe[s + 1] = cls;
    }
    tr.facing[0] = tr.facing[1] = 1;
}

void CalcPendenza() {
    StatusText status(kStrComputingSlopes);
    // The triangles' points are fetched some triangles ahead; a large list
    // is shared among threads (each triangle is its own).
    constexpr int32_t kAhead = 8;
    ParallelFor(NumTriangoli, 100000, [](int64_t from, int64_t to) {
        for (int32_t t = static_cast<int32_t>(from); t < to; ++t) {
            if (t + 2 * kAhead < to)
                for (const int32_t v : Triangolo[t + 2 * kAhead].v) __builtin_prefetch(&punto[v]);
            if (t + kAhead < to)
                for (const int32_t v : Triangolo[t + kAhead].v) __builtin_prefetch(punto[v]);
            // Writes only to triangle t and just reads the points, which is what lets the ranges
            // run side by side.
            CalcPend(t);
        }
    });
    // Sorting has to follow the slopes, because CalcPend overwrites lavoro, the field that also
    // serves as the depth key.
    if (!nowindow[kAxonWindow]) OrdinaTria();
    invalfinestre();
}
