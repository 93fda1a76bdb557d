/*
 * Indexes the triangulated model for fast lookups: a uniform grid gives the points and edges near
 * a place, a chained list per point gives its edges, and an open-addressing hash table maps a pair
 * of points to the edge joining them. Build fills these from the point and edge tables; AddEdge
 * then enters an appended edge in all of them, while MakeRoom followed by AddEdgeShared does so
 * from several threads. The geometric tests read the grid, so it must match the tables when they
 * run. TriangleSet and TriangleFirsts are separate hash tables keyed by a triangle's three points
 * in any order. Edge indices are 0-based inside, points 1-based.
 */
#include "terrain/model_index.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "terrain/geometry.h"
#include "terrain/parallel_for.h"

namespace {
inline const puntotNew& P(int32_t i) { return *punto[i]; }
}  // namespace

// When the counter wraps to 0 the stamps are cleared and counting restarts at 1, so a stamp left
// from the previous round cannot equal a new one. The value 0 is never returned and can mean "not
// stamped".
uint32_t ModelIndex::NextStamp(std::vector<uint32_t>& stamps, uint32_t& counter) {
    if (++counter == 0) {
        std::fill(stamps.begin(), stamps.end(), 0u);
        counter = 1;
    }
    return counter;
}

// Rebuilds everything from punto and Segm. The grid, the list heads and the pair table must be set
// up before the closing AddEdge loop, which writes to all three.
void ModelIndex::Build() {
    double maxx = 0, maxy = 0, maxabs = 0;
    minx_ = miny_ = 0;
    for (int32_t i = 1; i <= numpunti; ++i) {
        const double x = P(i).x, y = P(i).y;
        if (i == 1) {
            minx_ = maxx = x;
            miny_ = maxy = y;
        }
        minx_ = std::min(minx_, x), maxx = std::max(maxx, x);
        miny_ = std::min(miny_, y), maxy = std::max(maxy, y);
        maxabs = std::max({maxabs, std::fabs(x), std::fabs(y)});
    }
    // The floor of 1e-3 keeps the area above zero when there are no points or they all share one x
    // or y.
    const double w = std::max(maxx - minx_, 1e-3), h = std::max(maxy - miny_, 1e-3);
    // About four points per cell.
    const double cells = std::max(1.0, numpunti / 4.0);
    // The side of a square cell holding its share of the area: 400 points on 100 x 100 give 100
    // cells, hence a side of 10 and, with the extra one below, 11 columns.
    cell_ = std::sqrt(w * h / cells);
    // For a long thin model the square root alone could ask for far too many columns; these bounds
    // hold the grid to 4096 each way.
    cell_ = std::max({cell_, w / 4096.0, h / 4096.0, 1e-6});
    nx_ = static_cast<int32_t>(std::min(4096.0, std::floor(w / cell_) + 1));
    ny_ = static_cast<int32_t>(std::min(4096.0, std::floor(h / cell_) + 1));
    // Covers rounding at survey coordinates and the 1 micrometre of the point tests.
    inflate_ = 1e-9 * cell_ + 1e-9 * (1.0 + maxabs) + 2e-6;

    const int32_t nc = nx_ * ny_;
    cellStart_.assign(nc + 1, 0);
    cellPoints_.assign(numpunti, 0);
    std::vector<int32_t> cellOfPoint(numpunti + 1);
    for (int32_t i = 1; i <= numpunti; ++i) {
        cellOfPoint[i] = CellOf(P(i).x, P(i).y);
        // Counting sort: each count is stored one place up, so the running sum below turns
        // cellStart_[c] and cellStart_[c + 1] into the begin and end of cell c in cellPoints_.
        ++cellStart_[cellOfPoint[i] + 1];
    }
    for (int32_t c = 0; c < nc; ++c) cellStart_[c + 1] += cellStart_[c];
    // A copy serves as write positions, because cellStart_ itself must stay intact. Points end up
    // in ascending number within a cell.
    std::vector<int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int32_t i = 1; i <= numpunti; ++i) cellPoints_[fill[cellOfPoint[i]]++] = i;
    xy_.resize(static_cast<size_t>(numpunti) + 1);
    finite_ = true;
    for (int32_t i = 1; i <= numpunti; ++i) {
        xy_[i] = {P(i).x, P(i).y};
        finite_ = finite_ && std::isfinite(xy_[i].x) && std::isfinite(xy_[i].y);
    }
    // Positions repeated in cell order, parallel to cellPoints_, so a scan of a cell reads
    // consecutive memory instead of following punto.
    cellXY_.resize(numpunti);
    for (int32_t k = 0; k < numpunti; ++k) cellXY_[k] = {P(cellPoints_[k]).x, P(cellPoints_[k]).y};
    cellIn_.assign(numpunti, 1);

    cellEdges_.assign(nc, {});
    // A model holds some 20 to 30 entries a cell: room for the first ones
    // spares the smallest reallocations.
    for (auto& entries : cellEdges_) entries.reserve(16);
    // Sized by MaxPunti as well, so points appended later already have an empty list (-1).
    head_.assign(static_cast<size_t>(std::max(numpunti, MaxPunti)) + 2, -1);
    // The edge-sized tables grow with the edges: the room is reserved, but
    // only the pages of edges that exist are touched.
    links_.clear();
    links_.reserve(static_cast<size_t>(maxsegm) * 2);
    // A power of two, as pairMask_ requires, and at least twice the expected edges; a planar
    // triangulation has fewer than 3 per point. With 1000 points and no edges yet, 6000 slots are
    // wanted and 8192 taken.
    uint64_t size = 64;
    while (size < 2 * (static_cast<uint64_t>(numsegm) + 3 * static_cast<uint64_t>(numpunti))) size <<= 1;
    pairs_.assign(size, PairSlot{0, 0});
    pairMask_ = size - 1;
    // Slots per point number, at least 1: 8192 / 1001 gives 8. GrowPairs doubles it along with the
    // table.
    pairSpread_ = std::max<uint64_t>(1, size / (static_cast<uint64_t>(numpunti) + 1));
    pairCount_ = 0;
    for (int32_t e = 0; e < numsegm; ++e) AddEdge(e);
}

// byPoint is indexed by point number, so it needs numpunti + 1 entries; the flags are stored in
// cell order, beside cellXY_.
void ModelIndex::SetSearchable(const std::vector<uint8_t>& byPoint) {
    for (size_t k = 0; k < cellPoints_.size(); ++k) cellIn_[k] = byPoint[cellPoints_[k]] != 0;
}

// Positions outside the box measured by Build fall into the border cells.
int32_t ModelIndex::CellOf(double x, double y) const {
    int32_t ix = static_cast<int32_t>((x - minx_) / cell_);
    int32_t iy = static_cast<int32_t>((y - miny_) / cell_);
    ix = std::clamp(ix, 0, nx_ - 1);
    iy = std::clamp(iy, 0, ny_ - 1);
    return iy * nx_ + ix;
}

// Border cells reach to infinity because CellOf puts outlying positions there. Inner cells are
// widened by inflate_, so neighbours overlap slightly and rounding cannot lose something lying on
// their common side.
ModelIndex::CellBox ModelIndex::CellRect(int32_t ix, int32_t iy) const {
    return {ix == 0 ? -INFINITY : minx_ + ix * cell_ - inflate_, iy == 0 ? -INFINITY : miny_ + iy * cell_ - inflate_,
            ix == nx_ - 1 ? INFINITY : minx_ + (ix + 1) * cell_ + inflate_,
            iy == ny_ - 1 ? INFINITY : miny_ + (iy + 1) * cell_ + inflate_};
}

void ModelIndex::CellRange(double x0, double y0, double x1, double y1, int32_t& ix0, int32_t& iy0,
                           int32_t& ix1, int32_t& iy1) const {
    // floor, then clamped to the grid: clamped first, truncation gives the
    // same (below 0 both give 0), without the call.
    auto clamped = [](double c, int32_t last) {
        return c <= 0.0 ? 0 : c >= last ? last : static_cast<int32_t>(c);
    };
    auto col = [&](double x) { return clamped((x - minx_) / cell_, nx_ - 1); };
    auto row = [&](double y) { return clamped((y - miny_) / cell_, ny_ - 1); };
    ix0 = col(x0 - inflate_), ix1 = col(x1 + inflate_);
    iy0 = row(y0 - inflate_), iy1 = row(y1 + inflate_);
}

// The entry copies the end positions, so it goes stale if an end point moves afterwards. An edge
// is entered in several cells when it passes through them, so a search over cells can meet it
// repeatedly.
void ModelIndex::AddEdge(int32_t e) {
    const SegmentoT& s = Segm[e];
    const GridEntry entry{{P(s.a).x, P(s.a).y}, {P(s.b).x, P(s.b).y}, e, s.a};
    ForSegmentCells(P(s.a).x, P(s.a).y, P(s.b).x, P(s.b).y, [&](int32_t c) { cellEdges_[c].push_back(entry); });
    LinkEdge(e);
}

// To be called before AddEdgeShared runs in threads, since that method grows neither the pair
// table nor links_. edges is the total to have room for, newEdges the number about to be added.
void ModelIndex::MakeRoom(int32_t edges, int32_t newEdges) {
    while (2 * (pairCount_ + static_cast<uint64_t>(newEdges)) > pairs_.size()) GrowPairs();
    RoomForEdges(static_cast<size_t>(edges));
}

void ModelIndex::RoomForEdges(size_t edges) {
    if (links_.size() >= 2 * edges) return;
    // In steps of a sixteenth of the room at least: few calls, few pages ahead.
    const size_t size = std::max(edges, links_.size() / 2 + std::max<size_t>(4096, links_.capacity() / 32));
    // Two slots per edge. With room reserved for 1,000,000 edges, a step is at least 62,500 edges.
    links_.resize(2 * size, Link{-1, 0});
}

// Slot 2e in a's list, 2e + 1 in b's; newest first.
void ModelIndex::ChainEdge(int32_t e) {
    const SegmentoT& s = Segm[e];
    // Edge 5 from point 3 to point 8, both lists empty, gives links_[10] = {-1, 8}, head_[3] = 10,
    // links_[11] = {-1, 3} and head_[8] = 11.
    links_[2 * e] = {head_[s.a], s.b};
    head_[s.a] = 2 * e;
    if (s.b != s.a) {
        links_[2 * e + 1] = {head_[s.b], s.a};
        head_[s.b] = 2 * e + 1;
    }
}

// Only the pair table is shared between threads. The cell lists and the point chains are changed
// without synchronisation, so two threads must not handle the same cell or the same end point at
// once.
void ModelIndex::AddEdgeShared(int32_t e, const int32_t* cells, size_t count) {
    const SegmentoT& s = Segm[e];
    const GridEntry entry{xy_[s.a], xy_[s.b], e, s.a};
    for (size_t k = 0; k < count; ++k) cellEdges_[cells[k]].push_back(entry);
    // The pair table is shared: a slot is claimed by exchange.
    const uint64_t key = PairKey(s.a, s.b);
    for (uint64_t h = PairHome(key);; h = (h + 1) & pairMask_) {
        std::atomic_ref<uint64_t> slot(pairs_[h].key);
        uint64_t seen = slot.load(std::memory_order_relaxed);
        // A failed exchange leaves the other thread's key in seen: the same pair ends the search
        // below, another pair sends it to the next slot.
        if (seen == 0 && slot.compare_exchange_strong(seen, key, std::memory_order_relaxed)) {
            // Written after the key without ordering, so lookups must wait until the adding
            // threads have finished.
            pairs_[h].edge = e;
            std::atomic_ref<uint64_t>(pairCount_).fetch_add(1, std::memory_order_relaxed);
            break;
        }
        if (seen == key) break;
    }
    ChainEdge(e);
}

void ModelIndex::LinkEdge(int32_t e) {
    const SegmentoT& s = Segm[e];
    InsertPair(PairKey(s.a, s.b), e);
    // ChainEdge writes slots 2e and 2e + 1 unchecked, so the room must exist first.
    RoomForEdges(static_cast<size_t>(e) + 1);
    ChainEdge(e);
}

namespace {
// Hash mix of the open-addressing tables.
inline uint64_t Mix(uint64_t k) {
    // The shifts bring high bits down, because the tables use only the low bits of the result.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
}
}  // namespace

// The same key for both directions; the added 1 keeps 0 free to mark an empty slot. Points 7 and 3
// give 3 * 2^32 + 7 + 1.
uint64_t ModelIndex::PairKey(int32_t v, int32_t w) {
    if (v > w) std::swap(v, w);
    return (uint64_t(uint32_t(v)) << 32 | uint32_t(w)) + 1;
}

// Keeps the first edge of a pair: edges are appended, so the lowest.
void ModelIndex::InsertPair(uint64_t key, int32_t edge) {
    // At most half the slots are filled, which guarantees that a probe ends at an empty one.
    if (2 * (pairCount_ + 1) > pairs_.size()) GrowPairs();
    for (uint64_t h = PairHome(key);; h = (h + 1) & pairMask_) {
        if (pairs_[h].key == key) return;
        if (pairs_[h].key == 0) {
            pairs_[h] = {key, edge};
            ++pairCount_;
            return;
        }
    }
}

// Homes depend on the mask and the spread, so the pairs are entered anew. The count restarts at 0
// because InsertPair counts them again; the doubled table cannot grow again meanwhile.
void ModelIndex::GrowPairs() {
    std::vector<PairSlot> old;
    old.swap(pairs_);
    pairs_.assign(old.size() * 2, PairSlot{0, 0});
    pairMask_ = pairs_.size() - 1;
    pairSpread_ *= 2;
    pairCount_ = 0;
    for (const PairSlot& slot : old)
        if (slot.key) InsertPair(slot.key, slot.edge);
}

// Returns the 0-based edge, or -1 when the probe reaches an empty slot.
int32_t ModelIndex::FindPair(int32_t v, int32_t w) const {
    const uint64_t key = PairKey(v, w);
    for (uint64_t h = PairHome(key);; h = (h + 1) & pairMask_) {
        if (pairs_[h].key == 0) return -1;
        if (pairs_[h].key == key) return pairs_[h].edge;
    }
}

// Returns the 1-based edge number, 0 for none. forward is 1 when the edge runs from v to w, and is
// left untouched when nothing is found.
int32_t ModelIndex::FindEdge(int32_t v, int32_t w, uint8_t& forward) const {
    const int32_t found = FindPair(v, w);
    if (found < 0) return 0;
    forward = Segm[found].a == v;
    return found + 1;
}

// Stage 0 requests the per-point entries; any other stage reads them to find what to request next,
// so it pays only when stage 0 came somewhat earlier for the same point.
void ModelIndex::Prefetch(int32_t p, int stage) const {
    if (stage == 0) {
        __builtin_prefetch(&xy_[p]);
        __builtin_prefetch(&head_[p]);
        __builtin_prefetch(punto[p]);
        return;
    }
    const PlanXY& q = xy_[p];
    const int32_t c = CellOf(q.x, q.y), ix = c % nx_, iy = c / nx_;
    for (int32_t jy = std::max(iy - 1, 0); jy <= std::min(iy + 1, ny_ - 1); ++jy) {
        const int32_t row = jy * nx_;
        // Cells of a row are consecutive in cellPoints_, so one range covers up to three
        // neighbouring cells.
        const int32_t from = cellStart_[row + std::max(ix - 1, 0)], to = cellStart_[row + std::min(ix + 1, nx_ - 1) + 1];
        for (int32_t k = from; k < to; k += 4) __builtin_prefetch(&cellXY_[k]);
        __builtin_prefetch(&cellIn_[from]);
    }
    if (head_[p] >= 0) __builtin_prefetch(&links_[head_[p]]);
}

// Answers true only for two segments that both span less than vic in x and in y; longer ones give
// false whether they cross or not.
bool ShortSegmentsCross(int32_t a, int32_t b, int32_t c, int32_t d) {
    const puntotNew &A = P(a), &B = P(b), &C = P(c), &D = P(d);
    if (!(std::fabs(A.x - B.x) < vic && std::fabs(A.y - B.y) < vic && std::fabs(C.x - D.x) < vic &&
          std::fabs(C.y - D.y) < vic))
        return false;
    // Segments sharing an end point do not count as crossing.
    if (a == c || a == d || b == c || b == d || !InCalcRett(a, b, c, d)) return false;
    // On the line counts as the positive side, as in Intersezione.
    auto positive = [](const puntotNew& u, const puntotNew& w, const puntotNew& q) {
        return (w.y - u.y) * (q.x - u.x) + (u.x - w.x) * (q.y - u.y) >= 0.0;
    };
    // Each segment's ends must lie on different sides of the other. An end exactly on the line
    // counts as positive, so touching is a crossing only if the other end is negative; collinear
    // segments never cross.
    return positive(C, D, A) != positive(C, D, B) && positive(A, B, C) != positive(A, B, D);
}

// Exact comparison without tolerance; true also when v is itself one of the corners.
bool AtVertexPosition(int32_t a, int32_t b, int32_t c, int32_t v) {
    auto same = [&](int32_t u) { return P(u).x == P(v).x && P(u).y == P(v).y; };
    return same(a) || same(b) || same(c);
}

// Tells whether some indexed point lies on the join of a and b. Points switched off by
// SetSearchable are tested too, as cellIn_ is not consulted.
bool ModelIndex::JoinBlocked(int32_t a, int32_t b) {
    bool hit = false;
    const PlanXY A = xy_[a], B = xy_[b];
    // A point on the join lies within its 1 micrometre of the segment: one
    // farther outside the segment's box than 10 micrometres (and the
    // rounding at these coordinates) is not tested.
    const double margin = 1e-5 + 1e-9 * (std::fabs(A.x) + std::fabs(A.y) + std::fabs(B.x) + std::fabs(B.y));
    // Ends near (600000, 5000000) give a margin of about 0.0112, nearly all of it from the
    // rounding term.
    const double x0 = std::min(A.x, B.x) - margin, x1 = std::max(A.x, B.x) + margin;
    const double y0 = std::min(A.y, B.y) - margin, y1 = std::max(A.y, B.y) + margin;
    ForSegmentCells(A.x, A.y, B.x, B.y, [&](int32_t c) {
        for (int32_t k = cellStart_[c]; k < cellStart_[c + 1] && !hit; ++k) {
            const Position& v = cellXY_[k];
            if (v.x < x0 || v.x > x1 || v.y < y0 || v.y > y1) continue;
            hit = PointOnJoinAt(a, b, cellPoints_[k], A, B, PlanXY{v.x, v.y});
        }
    });
    return hit;
}

// The box of the corners, widened by the test's reach, selects the cells; their points then take
// the exact test.
bool ModelIndex::TriangleHoldsPoint(int32_t a, int32_t b, int32_t c) {
    const double x0 = std::min({P(a).x, P(b).x, P(c).x}), x1 = std::max({P(a).x, P(b).x, P(c).x});
    const double y0 = std::min({P(a).y, P(b).y, P(c).y}), y1 = std::max({P(a).y, P(b).y, P(c).y});
    // A thin triangle's closed test reaches well beyond its sharp corners.
    const double r = ClosedTriangleReach(a, b, c, 1e-6);
    if (r < 0) return false;  // flat: the test takes no point
    int32_t ix0, iy0, ix1, iy1;
    CellRange(x0 - r, y0 - r, x1 + r, y1 + r, ix0, iy0, ix1, iy1);
    for (int32_t iy = iy0; iy <= iy1; ++iy)
        for (int32_t ix = ix0; ix <= ix1; ++ix) {
            const int32_t cell = iy * nx_ + ix;
            // A point with no edges lying exactly on a corner is a duplicate that was not joined,
            // and does not count.
            for (const int32_t* v = CellPointsBegin(cell); v != CellPointsEnd(cell); ++v)
                if (PointInClosedTriangle(a, b, c, *v) && !(head_[*v] < 0 && AtVertexPosition(a, b, c, *v)))
                    return true;
        }
    return false;
}

// The table never grows, so at most capacity different triangles may be inserted; a full table
// would make a probe for an absent triangle endless. A capacity of 100 gives 256 slots.
void TriangleSet::Reset(int32_t capacity) {
    uint64_t size = 16;
    while (size < static_cast<uint64_t>(capacity) * 2) size <<= 1;
    slots_.assign(size, 0);
    mask_ = size - 1;
}

// Three swaps sort the numbers: 9, 4, 7 becomes 4, 9, 7 and then 4, 7, 9. Each gets 21 bits, so
// point numbers must not exceed 2,097,151, or different triangles could share a key.
uint64_t TriangleSet::Key(int32_t a, int32_t b, int32_t c) {
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
    return ((uint64_t(uint32_t(a)) << 42) | (uint64_t(uint32_t(b)) << 21) | uint64_t(uint32_t(c))) + 1;
}

// Returns false when the triangle is already present, in whatever order its corners are given.
bool TriangleSet::Insert(int32_t a, int32_t b, int32_t c) {
    const uint64_t key = Key(a, b, c);
    for (uint64_t h = Mix(key) & mask_;; h = (h + 1) & mask_) {
        if (slots_[h] == key) return false;
        if (slots_[h] == 0) {
            slots_[h] = key;
            return true;
        }
    }
}

void TriangleSet::Prefetch(int32_t a, int32_t b, int32_t c) const {
    __builtin_prefetch(&slots_[Mix(Key(a, b, c)) & mask_]);
}

bool TriangleSet::Contains(int32_t a, int32_t b, int32_t c) const {
    const uint64_t key = Key(a, b, c);
    for (uint64_t h = Mix(key) & mask_;; h = (h + 1) & mask_) {
        if (slots_[h] == key) return true;
        if (slots_[h] == 0) return false;
    }
}

// most bounds the number of different triangles, as this table does not grow either. The arrays
// come uninitialised, so the parallel fill must finish before use.
TriangleFirsts::TriangleFirsts(int64_t most) {
    uint64_t size = 16;
    while (size < static_cast<uint64_t>(most) * 2) size <<= 1;
    keys_.reset(new uint64_t[size]);
    firsts_.reset(new int64_t[size]);
    ParallelFor(static_cast<int64_t>(size), 1 << 20, [&](int64_t from, int64_t to) {
        std::fill(keys_.get() + from, keys_.get() + to, uint64_t(0));
        std::fill(firsts_.get() + from, firsts_.get() + to, INT64_MAX);
    });
    mask_ = size - 1;
}

// Keeps the lowest place noted for a triangle. Threads may call it together and the result does
// not depend on their order: places 12, 5 and 9 leave 5.
void TriangleFirsts::Note(int32_t a, int32_t b, int32_t c, int64_t place) {
    const uint64_t key = TriangleSet::Key(a, b, c);
    for (uint64_t h = Mix(key) & mask_;; h = (h + 1) & mask_) {
        std::atomic_ref<uint64_t> slot(keys_[h]);
        uint64_t seen = slot.load(std::memory_order_relaxed);
        if (seen == 0 && slot.compare_exchange_strong(seen, key, std::memory_order_relaxed)) seen = key;
        if (seen != key) continue;
        std::atomic_ref<int64_t> first(firsts_[h]);
        // A failed exchange reloads now, so the loop ends once the place is stored or one at least
        // as low is there.
        for (int64_t now = first.load(std::memory_order_relaxed);
             place < now && !first.compare_exchange_weak(now, place, std::memory_order_relaxed);) {
        }
        return;
    }
}

// Plain reads, so it must run after the threads calling Note are done. INT64_MAX means the
// triangle was not noted.
int64_t TriangleFirsts::First(int32_t a, int32_t b, int32_t c) const {
    const uint64_t key = TriangleSet::Key(a, b, c);
    for (uint64_t h = Mix(key) & mask_;; h = (h + 1) & mask_) {
        const uint64_t seen = keys_[h];
        if (seen == key) return firsts_[h];
        if (seen == 0) return INT64_MAX;
    }
}
