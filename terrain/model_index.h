// Indexes over the survey tables that let the triangulation reach the plain
// rule's results without its whole-table scans: a uniform grid of the points,
// a grid of the edges by the cells they pass through, per-point edge
// adjacency (newest edge first) and a set of listed triangles.
#pragma once

#include <cstdint>
#include <queue>
#include <vector>

#include "terrain/survey_tables.h"

class ModelIndex {
public:
    // Indexes points 1..numpunti and edges 0..numsegm-1.
    void Build();
    // Indexes edge e (0-based), just appended.
    void AddEdge(int32_t e);

    // Lowest-numbered edge joining v and w (1-based; 0 when none), as
    // attaccati finds it; forward 1 when stored v->w.
    int32_t FindEdge(int32_t v, int32_t w, uint8_t& forward) const;
    // Some edge crosses a-b properly (Intersezione); with freeOrApex > 0 only
    // edges with a free side or that point as an apex count (Interseca2).
    bool Crosses(int32_t a, int32_t b, int32_t freeOrApex);
    // Some point lies on the join a-b (PointOnJoin).
    bool JoinBlocked(int32_t a, int32_t b);
    // Some edge crosses the join a-b where both are short (ShortSegmentsCross).
    bool ShortCrosses(int32_t a, int32_t b);
    // Some point lies in the closed triangle a, b, c (PointInClosedTriangle),
    // apart from a point at a vertex position that ends no edge.
    bool TriangleHoldsPoint(int32_t a, int32_t b, int32_t c);

    // Adjacency: first slot of point p, next slot, edge of a slot (0-based).
    int32_t FirstSlot(int32_t p) const { return head_[p]; }
    int32_t NextSlot(int32_t s) const { return next_[s]; }
    static int32_t SlotEdge(int32_t s) { return s >> 1; }

    // Grid geometry.
    int32_t CellOf(double x, double y) const;
    int32_t CellCount() const { return nx_ * ny_; }
    // Distance from (x, y) to cell c (inflated), a lower bound for its points.
    double CellDistance(int32_t c, double x, double y) const;
    // The cell's rectangle, inflated to hold every point assigned to it.
    void CellRect(int32_t c, double& x0, double& y0, double& x1, double& y1) const;
    const int32_t* CellPointsBegin(int32_t c) const { return cellPoints_.data() + cellStart_[c]; }
    const int32_t* CellPointsEnd(int32_t c) const { return cellPoints_.data() + cellStart_[c + 1]; }

    // Visits the points in ascending (key, point number) order, expanding cells
    // from start by their lower bound (8-neighbour flood): bound(c) < 0 leaves
    // a cell out, key(r) < 0 a point. Returns the first point accept(r) takes,
    // 0 when none with a key up to limit does.
    template <typename Bound, typename Key, typename Accept>
    int32_t FirstInOrder(int32_t start, Bound bound, Key key, Accept accept, double limit);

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
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> order_;

    void CellRange(double x0, double y0, double x1, double y1, int32_t& ix0, int32_t& iy0,
                   int32_t& ix1, int32_t& iy1) const;
    template <typename F>
    void ForSegmentCells(double xa, double ya, double xb, double yb, F f) const;
    uint32_t NextStamp(std::vector<uint32_t>& stamps, uint32_t& counter);

    double minx_ = 0, miny_ = 0, cell_ = 1, inflate_ = 0;
    int32_t nx_ = 1, ny_ = 1;
    std::vector<int32_t> cellStart_, cellPoints_;
    struct Box {
        double x0, x1, y0, y1;
    };
    std::vector<int32_t> edgeHead_, edgeNext_, edgeOf_;  // edge grid entries
    std::vector<Box> entryBox_;                          // each entry's edge box
    std::vector<int32_t> head_, next_;                   // adjacency slots 2e, 2e + 1
    std::vector<uint32_t> edgeStamp_, cellStamp_;
    uint32_t edgeCounter_ = 0, cellCounter_ = 0;
};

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

private:
    static uint64_t Key(int32_t a, int32_t b, int32_t c);
    std::vector<uint64_t> slots_;
    uint64_t mask_ = 0;
};

template <typename Bound, typename Key, typename Accept>
int32_t ModelIndex::FirstInOrder(int32_t start, Bound bound, Key key, Accept accept, double limit) {
    const uint32_t stamp = NextStamp(cellStamp_, cellCounter_);
    while (!order_.empty()) order_.pop();
    cellStamp_[start] = stamp;
    order_.push({0.0, 0, start});
    while (!order_.empty()) {
        const Entry e = order_.top();
        if (e.key > limit) break;
        order_.pop();
        if (e.kind == 1) {
            if (accept(e.id)) return e.id;
            continue;
        }
        for (const int32_t* it = CellPointsBegin(e.id); it != CellPointsEnd(e.id); ++it) {
            const double k = key(*it);
            if (k >= 0.0 && k <= limit) order_.push({k, 1, *it});
        }
        const int32_t ix = e.id % nx_, iy = e.id / nx_;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t jx = ix + dx, jy = iy + dy;
                if (jx < 0 || jy < 0 || jx >= nx_ || jy >= ny_) continue;
                const int32_t d = jy * nx_ + jx;
                if (cellStamp_[d] == stamp) continue;
                cellStamp_[d] = stamp;
                const double b = bound(d);
                if (b >= 0.0 && b <= limit) order_.push({b, 0, d});
            }
    }
    return 0;
}
