#include "terrain/point_deletion.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "foundation/number_format.h"
#include "platform/alerts.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/terrain_resources.h"
#include "terrain/undo.h"
#include "terrain/view_services.h"

DuplicatePath gDuplicatePath = DuplicatePath::kIndexed;

namespace {

inline const puntotNew& P(int32_t i) { return puntoBlock[i]; }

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

// Cell -> the latest kept point of the cell. Either a plain array of cells
// over the points' bounding box (neighbouring points then share memory), or
// open addressing, a slot holding a 32-bit tag of the cell and the point
// number, the cell being that point's own.
class CellGrid {
public:
    // Chooses the cells: an array of at most 8 cells a point, the cells at
    // least 8 vic wide, unless that would crowd a cell (more than 32 points);
    // otherwise hashed cells 8 vic wide.
    explicit CellGrid(int32_t points) {
        cell_ = 8 * vic;
        if (points < 1) return;
        double xmin = P(1).x, xmax = xmin, ymin = P(1).y, ymax = ymin;
        for (int32_t i = 2; i <= points; ++i) {
            const double x = P(i).x, y = P(i).y;
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
        const double maxCells = 8.0 * points + 64;
        const double w = xmax - xmin, h = ymax - ymin;
        double cell = cell_;
        if ((w / cell + 1) * (h / cell + 1) > maxCells) cell = std::sqrt(w * h / maxCells) * 1.5 + (w + h) / maxCells;
        if (std::isfinite(cell) && TryArray(points, cell)) return;
        cell_ = 8 * vic;
        uint64_t size = 16;
        while (size < uint64_t(points) * 2) size <<= 1;
        slots_.assign(size, Slot{0, 0});
        mask_ = size - 1;
    }
    int64_t Index(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }

    // The point of the cell's slot; 0 while the cell is empty. The cell is
    // one of the points'.
    int32_t& Head(int64_t ix, int64_t iy) {
        if (!grid_.empty()) return grid_[static_cast<size_t>((iy - y0_) * nx_ + (ix - x0_))];
        const uint64_t k = Hash(ix, iy);
        const uint32_t tag = Tag(k);
        for (uint64_t h = k & mask_;; h = (h + 1) & mask_) {
            Slot& s = slots_[h];
            if (s.head == 0) {
                s.tag = tag;
                return s.head;
            }
            if (s.tag == tag && InCell(s.head, ix, iy)) return s.head;
        }
    }
    int32_t Find(int64_t ix, int64_t iy) const {
        if (!grid_.empty()) {
            const int64_t gx = ix - x0_, gy = iy - y0_;
            if (gx < 0 || gy < 0 || gx >= nx_ || gy >= ny_) return 0;
            return grid_[static_cast<size_t>(gy * nx_ + gx)];
        }
        const uint64_t k = Hash(ix, iy);
        const uint32_t tag = Tag(k);
        for (uint64_t h = k & mask_;; h = (h + 1) & mask_) {
            const Slot& s = slots_[h];
            if (s.head == 0) return 0;
            if (s.tag == tag && InCell(s.head, ix, iy)) return s.head;
        }
    }

private:
    struct Slot {
        uint32_t tag;
        int32_t head;
    };
    bool TryArray(int32_t points, double cell) {
        cell_ = cell;
        int64_t x0 = Index(P(1).x), x1 = x0, y0 = Index(P(1).y), y1 = y0;
        for (int32_t i = 2; i <= points; ++i) {
            x0 = std::min(x0, Index(P(i).x)), x1 = std::max(x1, Index(P(i).x));
            y0 = std::min(y0, Index(P(i).y)), y1 = std::max(y1, Index(P(i).y));
        }
        const int64_t limit = 8 * int64_t(points) + 64;
        if (x1 - x0 + 1 > limit || y1 - y0 + 1 > limit || (x1 - x0 + 1) * (y1 - y0 + 1) > limit) return false;
        x0_ = x0, y0_ = y0, nx_ = x1 - x0 + 1, ny_ = y1 - y0 + 1;
        grid_.assign(static_cast<size_t>(nx_ * ny_), 0);
        // Count the points a cell (kept in the array for now).
        for (int32_t i = 1; i <= points; ++i)
            if (++Head(Index(P(i).x), Index(P(i).y)) > 32) {
                grid_.clear();
                return false;
            }
        std::fill(grid_.begin(), grid_.end(), 0);
        return true;
    }
    bool InCell(int32_t p, int64_t ix, int64_t iy) const { return Index(P(p).x) == ix && Index(P(p).y) == iy; }
    static uint32_t Tag(uint64_t k) { return uint32_t(k >> 32); }
    static uint64_t Hash(int64_t ix, int64_t iy) {
        uint64_t k = uint64_t(ix) * 0x9E3779B97F4A7C15ULL ^ uint64_t(iy);
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        k *= 0xc4ceb9fe1a85ec53ULL;
        k ^= k >> 33;
        return k;
    }
    double cell_ = 0;
    std::vector<int32_t> grid_;
    int64_t x0_ = 0, y0_ = 0, nx_ = 0, ny_ = 0;
    std::vector<Slot> slots_;
    uint64_t mask_ = 0;
};

// Same kept points as the pair loop: a point goes exactly when an earlier
// kept point lies within vic, looked up in the cells its vic square meets.
int32_t RemoveDuplicatesIndexed() {
    constexpr double kReach = vic * (1 + 1e-6);
    CellGrid cells(numpunti);
    std::vector<int32_t> next(numpunti + 1, 0);
    std::vector<uint8_t> doomed(numpunti + 1, 0);
    int32_t count = 0;
    for (int32_t j = 1; j <= numpunti; ++j) {
        const double x = P(j).x, y = P(j).y;
        const int64_t ix0 = cells.Index(x - kReach), ix1 = cells.Index(x + kReach);
        const int64_t iy0 = cells.Index(y - kReach), iy1 = cells.Index(y + kReach);
        bool dup = false;
        for (int64_t cy = iy0; cy <= iy1 && !dup; ++cy)
            for (int64_t cx = ix0; cx <= ix1 && !dup; ++cx)
                for (int32_t k = cells.Find(cx, cy); k != 0 && !dup; k = next[k]) dup = SamePoint(k, j);
        if (dup) {
            doomed[j] = 1;
            ++count;
            continue;
        }
        int32_t& h = cells.Head(cells.Index(x), cells.Index(y));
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
    for (int32_t i = n; i < numpunti; ++i) AssignPoint(*punto[i], *punto[i + 1]);
    --numpunti;
    aggdati = 1;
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
        if (!doomed[i] && map[i] != i) AssignPoint(*punto[map[i]], *punto[i]);
    numpunti = kept;
    aggdati = 1;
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
        StatusText status(kStrDeletingDuplicates);
        count = RemoveDuplicatePoints();
    }
    platform::ParamText(formatint(count, 1), PStr255(""), PStr255(""), PStr255(""));
    platform::Alert(kAlertDuplicatesDeleted);
    platform::System().SetCursor(platform::kArrowCursor);
}
