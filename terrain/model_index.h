// Indexes over the survey tables that let the triangulation reach the plain
// rule's results without its whole-table scans: a uniform grid of the points,
// a grid of the edges by the cells they pass through, per-point edge
// adjacency (newest edge first) and a set of listed triangles.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "terrain/geometry.h"
#include "terrain/survey_tables.h"

// IntersezioneAt where every coordinate is a finite number, inline: the
// same tests in the same order. For numbers the boxes compare alike whether
// fmin and fmax or plain comparisons give the bounds.
inline bool IntersezioneFinite(int32_t a, int32_t b, int32_t c, int32_t d, const PlanXY& A, const PlanXY& B,
                               const PlanXY& C, const PlanXY& D) {
    auto lo = [](double u, double v) { return u < v ? u : v; };
    auto hi = [](double u, double v) { return u > v ? u : v; };
    if (!(hi(A.x, B.x) >= lo(C.x, D.x) && hi(C.x, D.x) >= lo(A.x, B.x) && hi(A.y, B.y) >= lo(C.y, D.y) &&
          hi(C.y, D.y) >= lo(A.y, B.y)))
        return false;
    if (a == c || a == d || b == c || b == d) return false;
    const bool shortAB = std::fabs(A.x - B.x) < vic && std::fabs(A.y - B.y) < vic;
    const bool shortCD = std::fabs(C.x - D.x) < vic && std::fabs(C.y - D.y) < vic;
    if (shortAB && shortCD) return false;
    // On the line counts as the positive side.
    auto positive = [](const PlanXY& u, const PlanXY& w, const PlanXY& q) {
        return (w.y - u.y) * (q.x - u.x) + (u.x - w.x) * (q.y - u.y) >= 0.0;
    };
    if (positive(C, D, A) == positive(C, D, B)) return false;
    return positive(A, B, C) != positive(A, B, D);
}

class ModelIndex {
public:
    // Indexes points 1..numpunti and edges 0..numsegm-1.
    void Build();
    // Indexes edge e (0-based), just appended.
    void AddEdge(int32_t e);
    template <typename F>
    void ForGridCells(int32_t a, int32_t b, F f) const {
        ForSegmentCells(xy_[a].x, xy_[a].y, xy_[b].x, xy_[b].y, f);
    }
    // AddEdge for edges indexed side by side on several threads, in the
    // cells ForGridCells gives for their ends as appended: no two of them
    // may share a cell or an end. Room for them is made first, on one thread.
    void MakeRoom(int32_t edges, int32_t newEdges);
    void AddEdgeShared(int32_t e, const int32_t* cells, size_t count);

    // Lowest-numbered edge joining v and w (1-based; 0 when none), as
    // attaccati finds it; forward 1 when stored v->w.
    int32_t FindEdge(int32_t v, int32_t w, uint8_t& forward) const;
    // The same edge, 0-based (-1 when none), without reading the edge table.
    int32_t FindPair(int32_t v, int32_t w) const;
    // Some edge crosses a-b properly (Intersezione); with freeOrApex > 0 only
    // edges with a free side or that point as an apex count (Interseca2).
    bool Crosses(int32_t a, int32_t b, int32_t freeOrApex) const {
        return CrossesWith(a, b, freeOrApex, [](int32_t e) -> const SegmentoT& { return Segm[e]; }, [](int32_t) {});
    }
    // The same, reading edge e as seg(e) gives it, and telling visit(cell)
    // of every cell walked.
    template <typename Seg, typename Visit>
    bool CrossesWith(int32_t a, int32_t b, int32_t freeOrApex, Seg seg, Visit visit) const;
    // Some point lies on the join a-b (PointOnJoin).
    bool JoinBlocked(int32_t a, int32_t b);
    // Some edge crosses the join a-b where both are short (ShortSegmentsCross).
    bool ShortCrosses(int32_t a, int32_t b) const {
        return ShortCrossesWith(a, b, [](int32_t e) -> const SegmentoT& { return Segm[e]; }, [](int32_t) {});
    }
    // The same, reading the edges through seg and telling visit(cell) of
    // every cell walked (an edge met twice is tested twice, to one answer).
    template <typename Seg, typename Visit>
    bool ShortCrossesWith(int32_t a, int32_t b, Seg seg, Visit visit) const;
    // f(cell) for the cells of both ends of a-b and every cell the edge
    // grid would list a-b in.
    template <typename F>
    void ForEdgeCells(int32_t a, int32_t b, F f) const {
        f(CellOf(xy_[a].x, xy_[a].y));
        f(CellOf(xy_[b].x, xy_[b].y));
        ForSegmentCells(xy_[a].x, xy_[a].y, xy_[b].x, xy_[b].y, f);
    }
    // Some point lies in the closed triangle a, b, c (PointInClosedTriangle),
    // apart from a point at a vertex position that ends no edge.
    bool TriangleHoldsPoint(int32_t a, int32_t b, int32_t c);

    // Adjacency: first slot of point p, next slot, edge of a slot (0-based),
    // the edge's other end (a reversal keeps it).
    int32_t FirstSlot(int32_t p) const { return head_[p]; }
    int32_t NextSlot(int32_t s) const { return links_[s].next; }
    int32_t SlotOther(int32_t s) const { return links_[s].other; }
    static int32_t SlotEdge(int32_t s) { return s >> 1; }

    // Which points the searches below visit (by point number, 1 to take);
    // every point after Build.
    void SetSearchable(const std::vector<uint8_t>& byPoint);

    // Hints to the processor that point p's neighbourhood is wanted soon:
    // stage 0 its own records, stage 1 (later) its cells' points. (Fetching
    // the cells' edge entries or its edges as well measured slower: the
    // fetches queue behind each other.)
    void Prefetch(int32_t p, int stage) const;

    // The position of point p as the index keeps it.
    const PlanXY& XY(int32_t p) const { return xy_[p]; }
    // IntersezioneAt on positions the index keeps (inline while all are numbers).
    bool Crossing(int32_t a, int32_t b, int32_t c, int32_t d, const PlanXY& A, const PlanXY& B, const PlanXY& C,
                  const PlanXY& D) const {
        return finite_ ? IntersezioneFinite(a, b, c, d, A, B, C, D) : IntersezioneAt(a, b, c, d, A, B, C, D);
    }

    // Grid geometry.
    int32_t CellOf(double x, double y) const;
    int32_t CellCount() const { return nx_ * ny_; }
    // The cell's rectangle, inflated to hold every point assigned to it
    // (unbounded on the grid's outer sides).
    struct CellBox {
        double x0, y0, x1, y1;
    };
    CellBox CellRect(int32_t ix, int32_t iy) const;
    // Distance from (x, y) to the box, a lower bound for the cell's points.
    static double BoxDistance(const CellBox& b, double x, double y) {
        const double dx = x < b.x0 ? b.x0 - x : (x > b.x1 ? x - b.x1 : 0.0);
        const double dy = y < b.y0 ? b.y0 - y : (y > b.y1 ? y - b.y1 : 0.0);
        return std::sqrt(dx * dx + dy * dy) * (1.0 - 1e-12);
    }
    const int32_t* CellPointsBegin(int32_t c) const { return cellPoints_.data() + cellStart_[c]; }
    const int32_t* CellPointsEnd(int32_t c) const { return cellPoints_.data() + cellStart_[c + 1]; }

    // Every point of the cells within span cells of (x, y)'s lies within
    // half of (x, y) and of (ox, oy), in x and in y: FirstAround's block is
    // inside both squares (false where that is not sure).
    bool BlockInsideSquares(double x, double y, int32_t span, double ox, double oy, double half) const {
        if (nx_ >= 4096 || ny_ >= 4096) return false;
        const double reach = (span + 1) * cell_ + 2.0 * inflate_ + 1e-9;
        const double slack = std::fmax(std::fabs(ox - x), std::fabs(oy - y));
        return reach + slack < half * (1.0 - 1e-12) - 1e-9;
    }

    // Visits the points in ascending (key, point number) order, expanding cells
    // from start by their lower bound (8-neighbour flood): bound(box) < 0
    // leaves a cell out, key(r, x, y) < 0 a point (x, y its position, kept beside the
    // cell's list). Returns the first point accept(r) takes, 0 when none with a
    // key up to limit does.
    template <typename Bound, typename Key, typename Accept>
    int32_t FirstInOrder(int32_t start, Bound bound, Key key, Accept accept, double limit);

    // The same answer where every point with a key up to limit lies in the
    // box x0..x1, y0..y1: the box's points sorted, no flood. Declines (returns
    // -1) when the box spans more than maxCells cells. With rarelyAny (accept
    // a pure test, mostly refusing all) every point is tried unsorted first,
    // and the box sorted only when one is taken.
    template <typename Key, typename Accept>
    int32_t FirstInBox(double x0, double y0, double x1, double y1, Key key, Accept accept, double limit,
                       int32_t maxCells, bool rarelyAny = false);

    // The first point accept takes among the cells within span cells of
    // (x, y)'s (3 x 3 for span 1), in ascending (key, point number), its key
    // in found; 0 when none. outside is a lower bound of the distance from
    // (x, y) to any point beyond those cells.
    template <typename Key, typename Accept>
    int32_t FirstAround(double x, double y, int32_t span, Key key, Accept accept, double& found, double& outside);

private:
    struct Entry {
        double key;
        int32_t kind;  // 0 a cell, 1 a point: cells first on equal keys
        int32_t id;
        bool operator>(const Entry& o) const {
            if (key != o.key) return key > o.key;
            if (kind != o.kind) return kind > o.kind;
            return id > o.id;
        }
    };
    struct Keyed {
        double key;
        int32_t id;
        bool operator<(const Keyed& o) const { return key != o.key ? key < o.key : id < o.id; }
    };
    // The searches' work space, one per thread: searches run side by side
    // on one index.
    struct Scratch {
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> order;
        std::vector<Keyed> boxed;
        std::vector<uint32_t> cellStamp;
        uint32_t cellCounter = 0;
    };
    static Scratch& Work() {
        thread_local Scratch work;
        return work;
    }
    // The first of boxed in ascending order that accept takes (its place,
    // -1 when none): the lowest picks picked one by one (where the first is
    // mostly taken), the rest sorted once those are refused.
    template <typename Accept>
    static int32_t FirstAccepted(std::vector<Keyed>& boxed, Accept accept, size_t picks);

    void CellRange(double x0, double y0, double x1, double y1, int32_t& ix0, int32_t& iy0,
                   int32_t& ix1, int32_t& iy1) const;
    template <typename F>
    void ForSegmentCells(double xa, double ya, double xb, double yb, F f) const;
    static uint32_t NextStamp(std::vector<uint32_t>& stamps, uint32_t& counter);

    double minx_ = 0, miny_ = 0, cell_ = 1, inflate_ = 0;
    int32_t nx_ = 1, ny_ = 1;
    std::vector<int32_t> cellStart_, cellPoints_;
    struct Position {
        double x, y;
    };
    std::vector<Position> cellXY_;  // beside cellPoints_
    std::vector<uint8_t> cellIn_;   // beside cellPoints_: searchable
    std::vector<PlanXY> xy_;        // by point number
    bool finite_ = true;            // every coordinate a finite number
    // Edge grid: per cell the edges passing it, each with its ends' positions
    // (u that of end a as it was added), kept together so that a walk reads
    // them in sequence.
    struct GridEntry {
        PlanXY u, v;
        int32_t edge, a;
    };
    std::vector<std::vector<GridEntry>> cellEdges_;
    // Adjacency slots 2e (in a's list) and 2e + 1 (in b's).
    struct Link {
        int32_t next, other;
    };
    std::vector<int32_t> head_;
    std::vector<Link> links_;
    // The lowest edge of each pair of ends, open addressing: key min << 32 | max.
    struct PairSlot {
        uint64_t key;  // 0 empty
        int32_t edge;
    };
    std::vector<PairSlot> pairs_;
    uint64_t pairMask_ = 0, pairCount_ = 0, pairSpread_ = 1;
    // A pair's first slot, in the order of its lower end: the edges of points
    // numbered close together lie close together.
    uint64_t PairHome(uint64_t key) const { return ((key >> 32) * pairSpread_ + (key & 1)) & pairMask_; }
    static uint64_t PairKey(int32_t v, int32_t w);
    void InsertPair(uint64_t key, int32_t edge);
    // The pair and adjacency entries of edge e, just appended.
    void LinkEdge(int32_t e);
    void GrowPairs();
    void RoomForEdges(size_t edges);
    void ChainEdge(int32_t e);
};

// c and d lie on different sides of the line a-b as IntersezioneAt reckons
// them (on the line counts as positive): without it no crossing.
inline bool SidesDiffer(const PlanXY& a, const PlanXY& b, const PlanXY& c, const PlanXY& d) {
    const double ka = b.y - a.y, kb = a.x - b.x;
    return (ka * (c.x - a.x) + kb * (c.y - a.y) >= 0.0) != (ka * (d.x - a.x) + kb * (d.y - a.y) >= 0.0);
}

// Both segments shorter than vic in x and in y, no shared end, and crossing
// by the side rule of Intersezione, which lets such a pair through.
bool ShortSegmentsCross(int32_t a, int32_t b, int32_t c, int32_t d);

// v lies at exactly the position of a, b or c.
bool AtVertexPosition(int32_t a, int32_t b, int32_t c, int32_t v);

// Set of vertex triples (any order), open addressing, no allocation per insert.
class TriangleSet {
public:
    void Reset(int32_t capacity);
    // True when the triple was new.
    bool Insert(int32_t a, int32_t b, int32_t c);
    bool Contains(int32_t a, int32_t b, int32_t c) const;
    // Hints that the triple's slot is wanted soon.
    void Prefetch(int32_t a, int32_t b, int32_t c) const;
    // The triple's key, in any order of its points (never 0).
    static uint64_t Key(int32_t a, int32_t b, int32_t c);

private:
    std::vector<uint64_t> slots_;
    uint64_t mask_ = 0;
};

// The lowest place at which each triple (any order) occurs, noted from
// several threads at once.
class TriangleFirsts {
public:
    // Room for up to most triples.
    explicit TriangleFirsts(int64_t most);
    void Note(int32_t a, int32_t b, int32_t c, int64_t place);
    // The lowest place noted for a triple that was noted.
    int64_t First(int32_t a, int32_t b, int32_t c) const;

private:
    // Keys (0 empty) and lowest places, filled on threads as they are made.
    std::unique_ptr<uint64_t[]> keys_;
    std::unique_ptr<int64_t[]> firsts_;
    uint64_t mask_ = 0;
};

// Calls f(cell) for every cell the segment may pass through (a superset).
template <typename F>
void ModelIndex::ForSegmentCells(double xa, double ya, double xb, double yb, F f) const {
    if (xa > xb) std::swap(xa, xb), std::swap(ya, yb);
    int32_t ix0, iy0, ix1, iy1;
    CellRange(xa, std::min(ya, yb), xb, std::max(ya, yb), ix0, iy0, ix1, iy1);
    // Within two columns or rows the box is little more; it also spares the
    // slope of a segment that is (nearly) parallel to the y axis.
    if (ix1 - ix0 <= 1 || iy1 - iy0 <= 1) {
        for (int32_t iy = iy0; iy <= iy1; ++iy)
            for (int32_t ix = ix0; ix <= ix1; ++ix) f(iy * nx_ + ix);
        return;
    }
    const double slope = (yb - ya) / (xb - xa);
    for (int32_t ix = ix0; ix <= ix1; ++ix) {
        const double cx0 = std::max(xa, minx_ + ix * cell_), cx1 = std::min(xb, minx_ + (ix + 1) * cell_);
        const double ylo = ya + slope * (std::max(cx0 - xa, 0.0)), yhi = ya + slope * (std::max(cx1 - xa, 0.0));
        int32_t r0, r1, c0, c1;
        CellRange(cx0, std::min(ylo, yhi), cx1, std::max(ylo, yhi), c0, r0, c1, r1);
        r0 = std::max(r0, iy0), r1 = std::min(r1, iy1);
        for (int32_t iy = r0; iy <= r1; ++iy) f(iy * nx_ + ix);
    }
}

template <typename Seg, typename Visit>
bool ModelIndex::CrossesWith(int32_t a, int32_t b, int32_t freeOrApex, Seg seg, Visit visit) const {
    bool hit = false;
    const PlanXY A = xy_[a], B = xy_[b];
    const double xa = A.x, ya = A.y, xb = B.x, yb = B.y;
    const double x0 = std::fmin(xa, xb), x1 = std::fmax(xa, xb), y0 = std::fmin(ya, yb), y1 = std::fmax(ya, yb);
    // Walk the cells; stop scanning once a crossing is found. An edge met in
    // two cells is tested twice, to the same answer.
    ForSegmentCells(xa, ya, xb, yb, [&](int32_t c) {
        if (hit) return;
        visit(c);
        for (const GridEntry& g : cellEdges_[c]) {
            // Intersezione false: the boxes apart, both ends on one side of a-b,
            // or a and b on one side of the edge whichever way it is stored.
            if ((g.u.x < x0 && g.v.x < x0) || (g.u.x > x1 && g.v.x > x1) || (g.u.y < y0 && g.v.y < y0) ||
                (g.u.y > y1 && g.v.y > y1) || !SidesDiffer(A, B, g.u, g.v) ||
                (!SidesDiffer(g.u, g.v, A, B) && !SidesDiffer(g.v, g.u, A, B)))
                continue;
            const SegmentoT& s = seg(g.edge);
            if (freeOrApex > 0 &&
                !(s.sin == 0 || s.des == 0 || s.sin == freeOrApex || s.des == freeOrApex))
                continue;
            const bool asAdded = s.a == g.a;
            if (Crossing(a, b, s.a, s.b, A, B, asAdded ? g.u : g.v, asAdded ? g.v : g.u)) {
                hit = true;
                return;
            }
        }
    });
    return hit;
}

template <typename Seg, typename Visit>
bool ModelIndex::ShortCrossesWith(int32_t a, int32_t b, Seg seg, Visit visit) const {
    const double xa = xy_[a].x, ya = xy_[a].y, xb = xy_[b].x, yb = xy_[b].y;
    if (!(std::fabs(xa - xb) < vic && std::fabs(ya - yb) < vic)) return false;
    bool hit = false;
    ForSegmentCells(xa, ya, xb, yb, [&](int32_t c) {
        visit(c);
        for (size_t k = 0; k < cellEdges_[c].size() && !hit; ++k) {
            const SegmentoT& s = seg(cellEdges_[c][k].edge);
            hit = ShortSegmentsCross(a, b, s.a, s.b);
        }
    });
    return hit;
}

template <typename Bound, typename Key, typename Accept>
int32_t ModelIndex::FirstInOrder(int32_t start, Bound bound, Key key, Accept accept, double limit) {
    Scratch& w = Work();
    if (w.cellStamp.size() < static_cast<size_t>(nx_) * ny_) w.cellStamp.resize(static_cast<size_t>(nx_) * ny_, 0);
    std::vector<uint32_t>& stamps = w.cellStamp;
    auto& order = w.order;
    const uint32_t stamp = NextStamp(stamps, w.cellCounter);
    while (!order.empty()) order.pop();
    stamps[start] = stamp;
    order.push({0.0, 0, start});
    while (!order.empty()) {
        const Entry e = order.top();
        if (e.key > limit) break;
        order.pop();
        if (e.kind == 1) {
            if (accept(e.id)) return e.id;
            continue;
        }
        for (int32_t i = cellStart_[e.id], end = cellStart_[e.id + 1]; i < end; ++i) {
            if (!cellIn_[i]) continue;
            const double k = key(cellPoints_[i], cellXY_[i].x, cellXY_[i].y);
            if (k >= 0.0 && k <= limit) order.push({k, 1, cellPoints_[i]});
        }
        const int32_t ix = e.id % nx_, iy = e.id / nx_;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t jx = ix + dx, jy = iy + dy;
                if (jx < 0 || jy < 0 || jx >= nx_ || jy >= ny_) continue;
                const int32_t d = jy * nx_ + jx;
                if (stamps[d] == stamp) continue;
                stamps[d] = stamp;
                const double b = bound(CellRect(jx, jy));
                if (b >= 0.0 && b <= limit) order.push({b, 0, d});
            }
    }
    return 0;
}

template <typename Key, typename Accept>
int32_t ModelIndex::FirstInBox(double x0, double y0, double x1, double y1, Key key, Accept accept, double limit,
                               int32_t maxCells, bool rarelyAny) {
    int32_t ix0, iy0, ix1, iy1;
    CellRange(x0, y0, x1, y1, ix0, iy0, ix1, iy1);
    if (static_cast<int64_t>(ix1 - ix0 + 1) * (iy1 - iy0 + 1) > maxCells) return -1;
    std::vector<Keyed>& boxed = Work().boxed;
    boxed.clear();
    for (int32_t iy = iy0; iy <= iy1; ++iy)
        for (int32_t i = cellStart_[iy * nx_ + ix0], end = cellStart_[iy * nx_ + ix1 + 1]; i < end; ++i) {
            if (!cellIn_[i]) continue;
            const double k = key(cellPoints_[i], cellXY_[i].x, cellXY_[i].y);
            if (k >= 0.0 && k <= limit) boxed.push_back({k, cellPoints_[i]});
        }
    if (rarelyAny && std::none_of(boxed.begin(), boxed.end(), [&](const Keyed& b) { return accept(b.id); }))
        return 0;
    const int32_t k = FirstAccepted(boxed, accept, 0);
    return k >= 0 ? boxed[k].id : 0;
}

template <typename Key, typename Accept>
int32_t ModelIndex::FirstAround(double x, double y, int32_t span, Key key, Accept accept, double& found,
                                double& outside) {
    const int32_t c = CellOf(x, y), ix = c % nx_, iy = c / nx_;
    const int32_t ix0 = std::max(ix - span, 0), ix1 = std::min(ix + span, nx_ - 1);
    const int32_t iy0 = std::max(iy - span, 0), iy1 = std::min(iy + span, ny_ - 1);
    outside = INFINITY;
    if (ix0 > 0) outside = std::fmin(outside, x - (minx_ + ix0 * cell_ + inflate_));
    if (ix1 < nx_ - 1) outside = std::fmin(outside, minx_ + (ix1 + 1) * cell_ - inflate_ - x);
    if (iy0 > 0) outside = std::fmin(outside, y - (miny_ + iy0 * cell_ + inflate_));
    if (iy1 < ny_ - 1) outside = std::fmin(outside, miny_ + (iy1 + 1) * cell_ - inflate_ - y);
    std::vector<Keyed>& boxed = Work().boxed;
    boxed.clear();
    for (int32_t jy = iy0; jy <= iy1; ++jy)
        for (int32_t i = cellStart_[jy * nx_ + ix0], end = cellStart_[jy * nx_ + ix1 + 1]; i < end; ++i) {
            if (!cellIn_[i]) continue;
            const double k = key(cellPoints_[i], cellXY_[i].x, cellXY_[i].y);
            if (k >= 0.0) boxed.push_back({k, cellPoints_[i]});
        }
    const int32_t k = FirstAccepted(boxed, accept, 2);
    if (k < 0) return 0;
    found = boxed[k].key;
    return boxed[k].id;
}

template <typename Accept>
int32_t ModelIndex::FirstAccepted(std::vector<Keyed>& boxed, Accept accept, size_t picks) {
    const size_t n = boxed.size();
    size_t k = 0;
    for (; k < n && k < picks; ++k) {
        size_t m = k;
        for (size_t j = k + 1; j < n; ++j)
            if (boxed[j] < boxed[m]) m = j;
        std::swap(boxed[k], boxed[m]);
        if (accept(boxed[k].id)) return static_cast<int32_t>(k);
    }
    std::sort(boxed.begin() + static_cast<std::ptrdiff_t>(k), boxed.end());
    for (; k < n; ++k)
        if (accept(boxed[k].id)) return static_cast<int32_t>(k);
    return -1;
}
