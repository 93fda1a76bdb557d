#include "terrain/point_deletion.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "foundation/number_format.h"
#include "platform/alerts.h"
#include "platform/system.h"
#include "shell/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/undo.h"
#include "views/view_services.h"

DuplicatePath gDuplicatePath = DuplicatePath::kIndexed;

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }

inline bool SamePoint(int32_t i, int32_t j) {
    return std::fabs(P(i).x - P(j).x) < vic && std::fabs(P(i).y - P(j).y) < vic;
}

// A deletion leaves no selection: its numbers would name other points or lines.
void ClearSelection() {
    puntoSel.selected = 0;
    puntoSel.several = 0;
    puntoSel.index = 0;
}

// Renumbers the cut-and-fill polygon through map (0: the point is gone, and
// the polygon with it).
template <typename Map>
void RenumberPolygon(Map map) {
    for (int32_t k = 0; k < PuntiPolc; ++k)
        if (PolMuoviZ[k] < 1 || PolMuoviZ[k] > numpunti || map(PolMuoviZ[k]) == 0) {
            PuntiPolc = 0;
            return;
        }
    for (int32_t k = 0; k < PuntiPolc; ++k) PolMuoviZ[k] = map(PolMuoviZ[k]);
    if (PuntiPolc > 0) PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
}

// Plain rule: the pair loop, one CancellaPunto per duplicate.
int32_t RemoveDuplicatesPlain() {
    int32_t count = 0;
    for (int32_t i = 1; i <= numpunti; ++i)
        for (int32_t j = i + 1; j <= numpunti;) {
            if (SamePoint(i, j)) {
                CancellaPunto(j);
                ++count;
            } else {
                ++j;
            }
        }
    return count;
}

// Grid of cells twice vic wide over the kept points: a point within vic of
// another lies in the same cell or a neighbouring one.
int32_t RemoveDuplicatesIndexed() {
    constexpr double kCell = 2 * vic;
    auto key = [](int64_t ix, int64_t iy) { return (uint64_t(ix) << 32) ^ uint64_t(uint32_t(iy)); };
    std::unordered_map<uint64_t, int32_t> head;
    head.reserve(static_cast<size_t>(numpunti) * 2);
    std::vector<int32_t> next(numpunti + 1, 0);
    std::vector<uint8_t> doomed(numpunti + 1, 0);
    int32_t count = 0;
    for (int32_t j = 1; j <= numpunti; ++j) {
        const int64_t ix = static_cast<int64_t>(std::floor(P(j).x / kCell));
        const int64_t iy = static_cast<int64_t>(std::floor(P(j).y / kCell));
        bool dup = false;
        for (int64_t dx = -1; dx <= 1 && !dup; ++dx)
            for (int64_t dy = -1; dy <= 1 && !dup; ++dy) {
                const auto it = head.find(key(ix + dx, iy + dy));
                if (it == head.end()) continue;
                for (int32_t k = it->second; k != 0 && !dup; k = next[k]) dup = SamePoint(k, j);
            }
        if (dup) {
            doomed[j] = 1;
            ++count;
            continue;
        }
        int32_t& h = head[key(ix, iy)];
        next[j] = h;
        h = j;
    }
    if (count > 0) DeletePointSet(doomed);
    return count;
}

}  // namespace

void CancellaRiferimentiPunto(int32_t n) {
    for (int32_t e = numsegm - 1; e >= 0; --e) {
        if (e >= numsegm || (Segm[e].a != n && Segm[e].b != n)) continue;
        puntoSel.kind = 2;
        puntoSel.index = e + 1;
        CancFissa();
    }
    for (int32_t e = 0; e < numsegm; ++e) {
        SegmentoT& s = Segm[e];
        for (int32_t* apex : {&s.sin, &s.des}) {
            if (*apex > n)
                --*apex;
            else if (*apex == n)
                *apex = 0;
        }
        if (s.a > n) --s.a;
        if (s.b > n) --s.b;
    }
    for (int32_t t = 0; t < NumTriangoli; ++t)
        for (int32_t& v : Triangolo[t].v)
            if (v > n) --v;
    ClearSelection();
    RenumberPolygon([n](int32_t v) { return v == n ? 0 : (v > n ? v - 1 : v); });
}

void CancellaPunto(int32_t n) {
    if (n < 1 || n > numpunti) return;
    CancellaRiferimentiPunto(n);
    for (int32_t i = n; i < numpunti; ++i) *punto[i] = *punto[i + 1];
    --numpunti;
}

void DeletePointSet(const std::vector<uint8_t>& doomed) {
    // New number of every point; a deleted one maps to 0, and below is what
    // a stale triangle vertex naming it becomes (the next slot).
    std::vector<int32_t> map(numpunti + 2, 0), slot(numpunti + 2, 0);
    int32_t kept = 0;
    for (int32_t i = 1; i <= numpunti; ++i) {
        slot[i] = kept + 1;
        if (!doomed[i]) map[i] = ++kept;
    }
    auto gone = [&](int32_t v) { return v >= 1 && v <= numpunti && doomed[v]; };
    auto renumber = [&](int32_t v) { return v >= 1 && v <= numpunti ? map[v] : v; };
    // Edges that go, by their pair of ends.
    auto pair = [](int32_t a, int32_t b) {
        if (a > b) std::swap(a, b);
        return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
    };
    std::unordered_set<uint64_t> goneEdges;
    for (int32_t e = 0; e < numsegm; ++e)
        if (gone(Segm[e].a) || gone(Segm[e].b)) goneEdges.insert(pair(Segm[e].a, Segm[e].b));
    // Triangles holding both ends of a deleted edge go; the others keep their order.
    int32_t nt = 0;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        const int32_t* v = Triangolo[t].v;
        if ((gone(v[0]) || gone(v[1]) || gone(v[2])) &&
            (goneEdges.count(pair(v[0], v[1])) || goneEdges.count(pair(v[1], v[2])) ||
             goneEdges.count(pair(v[0], v[2]))))
            continue;
        TriangoloT& d = Triangolo[nt++];
        if (&d != &Triangolo[t]) d = Triangolo[t];
        for (int32_t& w : d.v) w = gone(w) ? slot[w] : renumber(w);
    }
    NumTriangoli = nt;
    int32_t ne = 0, fixedGone = 0;
    for (int32_t e = 0; e < numsegm; ++e) {
        SegmentoT s = Segm[e];
        if (gone(s.a) || gone(s.b)) {
            if (e < segmfissi) ++fixedGone;
            continue;
        }
        s.a = renumber(s.a);
        s.b = renumber(s.b);
        s.sin = gone(s.sin) ? 0 : renumber(s.sin);
        s.des = gone(s.des) ? 0 : renumber(s.des);
        Segm[ne++] = s;
    }
    numsegm = ne;
    segmfissi -= fixedGone;
    RenumberPolygon([&](int32_t v) { return map[v]; });
    for (int32_t i = 1; i <= numpunti; ++i)
        if (!doomed[i] && map[i] != i) *punto[map[i]] = *punto[i];
    numpunti = kept;
    ClearSelection();
}

int32_t RemoveDuplicatePoints() {
    return gDuplicatePath == DuplicatePath::kIndexed ? RemoveDuplicatesIndexed() : RemoveDuplicatesPlain();
}

void EliminaPuntiDoppi() {
    SetUndo(1);
    platform::System().SetCursor(platform::kClockCursor);
    int32_t count = 0;
    {
        StatusText status(149);
        count = RemoveDuplicatePoints();
    }
    platform::ParamText(formatint(count, 1), PStr255(""), PStr255(""), PStr255(""));
    platform::Alert(155);
    platform::System().SetCursor(platform::kArrowCursor);
}
