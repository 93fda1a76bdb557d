#include "views/plan_index.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "terrain/survey_tables.h"
#include "views/box_grid.h"

PlanWalk gPlanWalk = PlanWalk::kIndexed;

namespace {

// A query reading more of the cells than this walks the table instead.
constexpr double kMostShare = 0.25;

// What an index was built from: it is stale when any of it moved.
struct Key {
    uint32_t generation = ~0u;
    const void* table = nullptr;
    int64_t count = -1;
    const void* points = nullptr;
    int64_t numPoints = -1;
    bool operator==(const Key&) const = default;
    bool SameTables(const Key& k) const {
        return table == k.table && count == k.count && points == k.points && numPoints == k.numPoints;
    }
};

// One table's index. Entries moved since it was built are loose: met by
// every query, and tested by the layer's own cull where they are now.
struct Index {
    Key key;
    bool gridBuilt = false, centresBuilt = false, boundsKnown = false;
    uint32_t askedIn = 0;  // the drawing that first asked for a grid since the change
    BoxGrid grid;
    BoxGrid centres;               // triangles: by (xc, yc)
    std::vector<int32_t> loose;    // entries, in the order they came loose
    std::vector<uint8_t> isLoose;  // by entry
    std::vector<uint8_t> moved;    // by point: moved since the build
    PointBounds bounds;            // points: over the table when known
    double minX = 0, minY = 0, maxX = 0, maxY = 0;  // points: their finite extent, with the bounds
};

Index gPoints, gTriangles, gEdges;

// The box of points v[0..corners-1]; NaN when one is out of the table or not finite.
BoxGrid::Box CornersBox(const int32_t* v, int corners) {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (int k = 0; k < corners; ++k) {
        if (v[k] < 0 || v[k] > numpunti + 1) return BoxGrid::Box{NAN, NAN, NAN, NAN};
        const double x = puntoBlock[v[k]].x, y = puntoBlock[v[k]].y;
        if (!std::isfinite(x) || !std::isfinite(y)) return BoxGrid::Box{NAN, NAN, NAN, NAN};
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    return BoxGrid::Box{x0, y0, x1, y1};
}

BoxGrid::Box PointBox(int32_t i) {
    const int32_t v[1] = {i + 1};  // entry i is point i + 1
    return CornersBox(v, 1);
}

BoxGrid::Box EdgeBox(int32_t e) {
    const int32_t v[2] = {Segm[e].a, Segm[e].b};
    return CornersBox(v, 2);
}

BoxGrid::Box TriangleBox(int32_t t) { return CornersBox(Triangolo[t].v, 3); }

BoxGrid::Box CentreBox(int32_t t) {
    const double x = Triangolo[t].xc, y = Triangolo[t].yc;
    return BoxGrid::Box{x, y, x, y};
}

void Widen(PointBounds& b, const puntotNew& p) {
    b.x = std::max(b.x, std::fabs(p.x)), b.y = std::max(b.y, std::fabs(p.y));
    b.z = std::max({b.z, double(std::fabs(p.z[0])), double(std::fabs(p.z[1]))});
    b.offsetV = std::max(b.offsetV, std::abs(int32_t(p.pos[0])));
    b.offsetH = std::max(b.offsetH, std::abs(int32_t(p.pos[1])));
}

// Brings the index to the tables: it follows the moves since it was built,
// or is cleared to be built again. loosen(moved) loosens the entries at the
// points newly marked in moved.
template <class Loosen>
void Refresh(Index& ix, const Key& key, int32_t entries, Loosen loosen) {
    if (ix.key == key) return;
    std::vector<int32_t> points;
    if (ix.key.SameTables(key) && PointsMovedSince(ix.key.generation, points)) {
        ix.key = key;
        if (ix.moved.empty()) ix.moved.assign(size_t(numpunti) + 1, 0);
        if (ix.isLoose.empty()) ix.isLoose.assign(size_t(entries), 0);
        bool fresh = false;
        for (int32_t p : points)
            if (p >= 1 && p <= numpunti && !ix.moved[size_t(p)]) ix.moved[size_t(p)] = 1, fresh = true;
        if (fresh) loosen(ix);
        // Too many loose entries cost more than a new build.
        if (ix.loose.size() <= size_t(entries) / 8 + 64) return;
    }
    // Cleared, keeping the grids' memory for the next build.
    ix.key = key;
    ix.gridBuilt = ix.centresBuilt = ix.boundsKnown = false;
    ix.askedIn = 0;
    ix.loose.clear();
    ix.isLoose.clear();
    ix.moved.clear();
}

uint32_t gDrawing = 1;

// True when a grid not built yet is to be built now: a change of the tables
// is often followed by one drawing only, which then walks the tables; the
// grids are built when a later drawing asks again.
bool BuildNow(Index& ix) {
    if (ix.askedIn == 0) {
        ix.askedIn = gDrawing;
        return false;
    }
    return ix.askedIn != gDrawing;
}

void Loosen(Index& ix, int32_t entry) {
    if (ix.isLoose[size_t(entry)]) return;
    ix.isLoose[size_t(entry)] = 1;
    ix.loose.push_back(entry);
}

// Entry i (of corners points v) comes loose when one of them moved.
void LoosenAt(Index& ix, int32_t entry, const int32_t* v, int corners) {
    for (int k = 0; k < corners; ++k)
        if (v[k] >= 0 && v[k] <= numpunti && ix.moved[size_t(v[k])]) return Loosen(ix, entry);
}

Index& Points() {
    const Key key{gTablesGeneration, puntoBlock, numpunti, puntoBlock, numpunti};
    Refresh(gPoints, key, numpunti + 1, [](Index& ix) {
        for (int32_t p = 1; p <= numpunti; ++p)
            if (ix.moved[size_t(p)]) Loosen(ix, p);
    });
    return gPoints;
}

Index& Triangles() {
    const Key key{gTablesGeneration, Triangolo, NumTriangoli, puntoBlock, numpunti};
    Refresh(gTriangles, key, NumTriangoli, [](Index& ix) {
        for (int32_t t = 0; t < NumTriangoli; ++t) LoosenAt(ix, t, Triangolo[t].v, 3);
    });
    return gTriangles;
}

Index& Edges() {
    const Key key{gTablesGeneration, Segm, numsegm, puntoBlock, numpunti};
    Refresh(gEdges, key, numsegm, [](Index& ix) {
        for (int32_t e = 0; e < numsegm; ++e) {
            const int32_t v[2] = {Segm[e].a, Segm[e].b};
            LoosenAt(ix, e, v, 2);
        }
    });
    return gEdges;
}

int64_t gAnswers = 0;

// Marks by entry, all clear between queries.
std::vector<uint64_t> gMarks;

// The marked entries, ascending, into out; the marks cleared.
void TakeMarks(std::vector<int32_t>& out, int32_t entries) {
    out.clear();
    const size_t words = (size_t(entries) + 63) / 64;
    for (size_t w = 0; w < words; ++w) {
        uint64_t bits = gMarks[w];
        if (!bits) continue;
        gMarks[w] = 0;
        while (bits) {
            const int b = __builtin_ctzll(bits);
            bits &= bits - 1;
            out.push_back(int32_t(w * 64 + size_t(b)));
        }
    }
}

void Mark(int32_t i) { gMarks[size_t(i) >> 6] |= uint64_t(1) << (i & 63); }

BoxGrid::Box Query(const WorldBox& b) { return BoxGrid::Box{b.x0, b.y0, b.x1, b.y1}; }

// The entries of each grid that may meet its box (none without a box),
// numbered from first, and the loose ones, ascending into out; false when a
// grid would read too much of itself or keep too many entries apart.
bool Answer(const Index& ix, std::initializer_list<std::pair<const BoxGrid*, const WorldBox*>> grids,
            int32_t entries, int32_t first, std::vector<int32_t>& out) {
    for (const auto& [grid, box] : grids)
        if (box && (grid->Share(Query(*box)) > kMostShare || grid->Apart() > size_t(entries) / 8 + 64)) return false;
    ++gAnswers;
    const size_t words = (size_t(entries) + 63) / 64;
    if (gMarks.size() < words) gMarks.resize(words, 0);
    for (const auto& [grid, box] : grids)
        if (box) grid->Visit(Query(*box), [first](int32_t i) { Mark(i + first); });
    for (int32_t i : ix.loose) Mark(i);
    TakeMarks(out, entries);
    return true;
}

Index& KnownBounds() {
    Index& ix = Points();
    if (!ix.boundsKnown) {
        ix.bounds = PointBounds();
        ix.minX = ix.minY = HUGE_VAL, ix.maxX = ix.maxY = -HUGE_VAL;
        for (int32_t i = 1; i <= numpunti; ++i) {
            Widen(ix.bounds, puntoBlock[i]);
            const double x = puntoBlock[i].x, y = puntoBlock[i].y;  // packed fields: copies
            if (std::isfinite(x) && std::isfinite(y)) {
                ix.minX = std::min(ix.minX, x), ix.maxX = std::max(ix.maxX, x);
                ix.minY = std::min(ix.minY, y), ix.maxY = std::max(ix.maxY, y);
            }
        }
        ix.boundsKnown = true;
    }
    return ix;
}

bool WorthAnIndex(const WorldBox& box) {
    if (gPlanWalk != PlanWalk::kIndexed) return false;
    const Index& ix = KnownBounds();
    if (!(ix.maxX >= ix.minX)) return false;
    auto share = [](double q0, double q1, double e0, double e1) {
        if (!(e1 > e0)) return q0 <= e0 && e0 <= q1 ? 1.0 : 0.0;
        return std::clamp((std::min(q1, e1) - std::max(q0, e0)) / (e1 - e0), 0.0, 1.0);
    };
    return share(box.x0, box.x1, ix.minX, ix.maxX) * share(box.y0, box.y1, ix.minY, ix.maxY) <= kMostShare;
}

}  // namespace

// Builds the grid with boxOf unless built; false when the walk is to be plain.
template <class BoxOf>
bool Grid(Index& ix, BoxGrid& grid, bool& built, int32_t n, BoxOf boxOf) {
    if (built) return true;
    if (!BuildNow(ix)) return false;
    // Over the points' extent, which holds every corner: one pass.
    const Index& points = KnownBounds();
    const BoxGrid::Box extent{points.minX, points.minY, points.maxX, points.maxY};
    grid.Build(n, boxOf, &extent);
    built = true;
    return true;
}

bool PointsIn(const WorldBox& box, std::vector<int32_t>& out) {
    if (numpunti <= 0 || !WorthAnIndex(box)) return false;
    Index& ix = Points();
    if (!Grid(ix, ix.grid, ix.gridBuilt, numpunti, PointBox)) return false;
    return Answer(ix, {{&ix.grid, &box}}, numpunti + 1, 1, out);
}

bool TrianglesIn(const WorldBox& corners, const WorldBox* centres, std::vector<int32_t>& out) {
    if (NumTriangoli <= 0 || !WorthAnIndex(corners) || (centres && !WorthAnIndex(*centres))) return false;
    Index& ix = Triangles();
    if (!Grid(ix, ix.grid, ix.gridBuilt, NumTriangoli, TriangleBox)) return false;
    if (centres && !Grid(ix, ix.centres, ix.centresBuilt, NumTriangoli, CentreBox)) return false;
    return Answer(ix, {{&ix.grid, &corners}, {&ix.centres, centres}}, NumTriangoli, 0, out);
}

bool TriangleCentresIn(const WorldBox& box, std::vector<int32_t>& out) {
    if (NumTriangoli <= 0 || !WorthAnIndex(box)) return false;
    Index& ix = Triangles();
    if (!Grid(ix, ix.centres, ix.centresBuilt, NumTriangoli, CentreBox)) return false;
    return Answer(ix, {{&ix.centres, &box}}, NumTriangoli, 0, out);
}

bool EdgesIn(const WorldBox& box, std::vector<int32_t>& out) {
    if (numsegm <= 0 || !WorthAnIndex(box)) return false;
    Index& ix = Edges();
    if (!Grid(ix, ix.grid, ix.gridBuilt, numsegm, EdgeBox)) return false;
    return Answer(ix, {{&ix.grid, &box}}, numsegm, 0, out);
}

void NewPlanDrawing() { ++gDrawing; }

PointBounds PointsBounds() {
    const Index& ix = KnownBounds();
    PointBounds b = ix.bounds;
    for (int32_t n : ix.loose) Widen(b, puntoBlock[n]);
    return b;
}

int64_t PlanIndexAnswers() { return gAnswers; }

void ResetPlanIndexes() {
    gPoints = Index();
    gTriangles = Index();
    gEdges = Index();
    gDrawing = 1;
    std::vector<uint64_t>().swap(gMarks);
}
