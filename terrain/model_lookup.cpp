#include "terrain/model_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/system.h"
#include "terrain/settings.h"
#include "terrain/geometry.h"
#include "terrain/model_index.h"
#include "terrain/view_state.h"

LookupPath gLookupPath = LookupPath::kIndexed;
bool gDeferDeletions = true;

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }

constexpr int32_t kLongCells = 64;    // an entry over more cells goes to the long list
constexpr double kSlack = 1e-6;        // metres, beyond the tolerances of the tests
constexpr double kLevelBand = 0.002;   // y buckets of the triangles with vertices 1 and 3 level

struct Box {
    double x0, y0, x1, y1;
};

Box EdgeBox(const SegmentoT& s) {
    const puntotNew &a = P(s.a), &b = P(s.b);
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
}

Box PointsBox(int32_t i, int32_t j, int32_t k) {
    const puntotNew &a = P(i), &b = P(j), &c = P(k);
    return {std::fmin(a.x, std::fmin(b.x, c.x)), std::fmin(a.y, std::fmin(b.y, c.y)),
            std::fmax(a.x, std::fmax(b.x, c.x)), std::fmax(a.y, std::fmax(b.y, c.y))};
}
Box TriangleBox(const TriangoloT& t) { return PointsBox(t.v[0], t.v[1], t.v[2]); }

inline bool SameBox(const Box& a, const Box& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool Holds(const Box& b, double x, double y, double r) {
    return b.x0 - r <= x && x <= b.x1 + r && b.y0 - r <= y && y <= b.y1 + r;
}

// A triangle the ray rule can find from far to its left: vertices 1 and 3
// both within 0.001 of the ray's y but not on the same y.
inline bool LevelEnds(const TriangoloT& t) {
    const double y1 = P(t.v[0]).y, y3 = P(t.v[2]).y;
    return y1 != y3 && std::fabs(y1 - y3) < kLevelBand + kSlack;
}
inline int64_t LevelBucket(double y) { return static_cast<int64_t>(std::floor(y / kLevelBand)); }

// Entries by stable ids: table positions move on deletions and insertions,
// ids do not. A dead id has position -1; its grid entries are skipped.
struct Ids {
    std::vector<int32_t> idAt;  // position -> id
    std::vector<int32_t> pos;   // id -> position
    int32_t dead = 0;

    int32_t Indexed() const { return static_cast<int32_t>(idAt.size()); }
    int32_t NewId(int32_t at) {
        pos.push_back(at);
        return static_cast<int32_t>(pos.size()) - 1;
    }
    void Renumber(int32_t from, int32_t to) {
        for (int32_t k = from; k < to; ++k) pos[idAt[k]] = k;
    }
    // The same where marked deletions are still in the table: they stay dead.
    void RenumberLive(int32_t from, int32_t to) {
        for (int32_t k = from; k < to; ++k)
            if (pos[idAt[k]] >= 0) pos[idAt[k]] = k;
    }
    void Kill(int32_t at) {
        pos[idAt[at]] = -1;
        ++dead;
    }
    void Clear() {
        idAt.clear();
        pos.clear();
        dead = 0;
    }
};

// Ids in table order, for a table that only closes up and appends (the
// triangles): a position is the number of live ids below; a Fenwick tree
// over the live flags gives it without renumbering.
struct OrderedIds {
    std::vector<uint8_t> alive;
    std::vector<int32_t> tree;  // 1-based Fenwick tree over alive
    std::vector<Box> box;       // each id's box when it was indexed
    int32_t count = 0, dead = 0;
    int32_t last = -1;          // Select(count - 1) when known, else -1
    int32_t top = 1;            // the highest power of two within the capacity

    void Reset(int32_t capacity) {
        alive.assign(size_t(capacity), 0);
        tree.assign(size_t(capacity) + 1, 0);
        box.assign(size_t(capacity), Box{0, 0, 0, 0});
        count = dead = 0;
        last = -1;
        top = 1;
        while (top * 2 <= capacity) top *= 2;
    }
    int32_t Capacity() const { return static_cast<int32_t>(alive.size()); }
    int32_t Ids() const { return count + dead; }
    void Add(int32_t id, int32_t d) {
        for (int32_t k = id + 1; k <= Capacity(); k += k & -k) tree[size_t(k)] += d;
    }
    int32_t Append() {
        const int32_t id = Ids();
        alive[size_t(id)] = 1;
        Add(id, 1);
        ++count;
        last = id;
        return id;
    }
    void Kill(int32_t id) {
        alive[size_t(id)] = 0;
        Add(id, -1);
        --count;
        ++dead;
        last = -1;
    }
    // Left out of the lookups but still counted in the order: a marked
    // triangle, whose slot stays in the table until it is compacted.
    void Bury(int32_t id) { alive[size_t(id)] = 0; }
    void KillBuried(int32_t id) {
        Add(id, -1);
        --count;
        ++dead;
        last = -1;
    }
    // Live ids below id: the position of a live id.
    int32_t Rank(int32_t id) const {
        int32_t r = 0;
        for (int32_t k = id; k > 0; k -= k & -k) r += tree[size_t(k)];
        return r;
    }
    // The live id at position at.
    int32_t Select(int32_t at) const {
        int32_t k = 0;
        for (int32_t step = top; step > 0; step /= 2)
            if (k + step <= Capacity() && tree[size_t(k + step)] <= at) {
                k += step;
                at -= tree[size_t(k)];
            }
        return k;
    }
    // The id at the last position.
    int32_t Last() {
        if (last < 0) last = Select(count - 1);
        return last;
    }
};

// Uniform grid of entries by the cells their boxes cover; linked lists.
struct Grid {
    std::vector<int32_t> head, next, id, longIds;
    void Reset(int32_t cells) {
        head.assign(cells, -1);
        next.clear();
        id.clear();
        longIds.clear();
    }
    void Push(int32_t c, int32_t e) {
        next.push_back(head[c]);
        id.push_back(e);
        head[c] = static_cast<int32_t>(id.size()) - 1;
    }
};

class Lookup {
public:
    void Sync();
    void Invalidate() { built_ = false; }
    bool Built() const { return built_; }

    Ids edges;
    OrderedIds triangles;

    // Cells of a box, clamped to the grid.
    void Cells(const Box& b, int32_t& ix0, int32_t& iy0, int32_t& ix1, int32_t& iy1) const {
        ix0 = Col(b.x0), ix1 = Col(b.x1), iy0 = Row(b.y0), iy1 = Row(b.y1);
    }
    int32_t Nx() const { return nx_; }
    double CellSize() const { return cell_; }
    double ColumnX(int32_t column) const { return x0_ + column * cell_; }
    std::vector<std::pair<int32_t, int32_t>> rows;  // scratch of LookupFirstCrossing
    Grid edgeGrid, triangleGrid;
    std::vector<int32_t> adjHead, adjNext;  // per point / per slot 2 id + end
    std::vector<Box> edgeBox;               // per edge id
    std::vector<int32_t> pointHead, pointNext, pointCell;
    std::unordered_map<int64_t, std::vector<int32_t>> level;  // triangle ids by y bucket of vertex 1

    void AddEdge(int32_t id);
    void AddTriangle(int32_t id);
    // n marked slots inserted at position at, the later edges moved up.
    void DeadIds(int32_t at, int32_t n);

private:
    void Build();
    void AddPoint(int32_t v);
    void DropPoint(int32_t v);
    template <typename F>
    void ForBoxCells(const Box& b, Grid& g, int32_t id, F&& onLong);
    int32_t Col(double x) const {
        const double c = std::floor((x - x0_) / cell_);
        return static_cast<int32_t>(std::clamp(c, 0.0, double(nx_ - 1)));
    }
    int32_t Row(double y) const {
        const double c = std::floor((y - y0_) / cell_);
        return static_cast<int32_t>(std::clamp(c, 0.0, double(ny_ - 1)));
    }

    bool built_ = false;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int32_t nx_ = 1, ny_ = 1;
    int32_t points_ = 0;
    int64_t builtSize_ = 0;
    const void* tables_[3] = {nullptr, nullptr, nullptr};
};

Lookup* gLookup = nullptr;
int gScopes = 0;

// The marks of the deletions left in place, by table position.
struct Deferred {
    int batches = 0, steps = 0;
    std::vector<uint8_t> deadEdge, deadTriangle;
    int32_t edges = 0, triangles = 0;  // marked slots, the gap's included
    int32_t gap = 0;                   // marked slots from segmfissi on
    std::vector<int32_t> buried;       // indexed triangle ids marked

    bool Pending() const { return edges > 0 || triangles > 0; }
    bool EdgeDead(int32_t at) const { return size_t(at) < deadEdge.size() && deadEdge[size_t(at)]; }
    bool TriangleDead(int32_t at) const { return size_t(at) < deadTriangle.size() && deadTriangle[size_t(at)]; }
    void Fit() {
        if (deadEdge.size() < size_t(std::max(maxsegm, numsegm)) + 1) deadEdge.resize(size_t(std::max(maxsegm, numsegm)) + 1, 0);
        if (deadTriangle.size() < size_t(std::max(MaxTriangoli, NumTriangoli)) + 1)
            deadTriangle.resize(size_t(std::max(MaxTriangoli, NumTriangoli)) + 1, 0);
    }
};
Deferred gDeferred;

template <typename F>
void Lookup::ForBoxCells(const Box& b, Grid& g, int32_t id, F&& onLong) {
    int32_t ix0, iy0, ix1, iy1;
    Cells(b, ix0, iy0, ix1, iy1);
    if (int64_t(ix1 - ix0 + 1) * (iy1 - iy0 + 1) > kLongCells) {
        g.longIds.push_back(id);
        onLong();
        return;
    }
    for (int32_t iy = iy0; iy <= iy1; ++iy)
        for (int32_t ix = ix0; ix <= ix1; ++ix) g.Push(iy * nx_ + ix, id);
}

void Lookup::AddEdge(int32_t id) {
    const int32_t at = edges.pos[id];
    const SegmentoT& s = Segm[at];
    if (edgeBox.size() <= size_t(id)) edgeBox.resize(std::max(size_t(id) + 1, edgeBox.size() * 2));
    edgeBox[size_t(id)] = EdgeBox(s);
    ForBoxCells(edgeBox[size_t(id)], edgeGrid, id, [] {});
    const size_t need = 2 * static_cast<size_t>(id) + 2;
    if (adjNext.size() < need) adjNext.resize(std::max(need, adjNext.size() * 2), -1);
    adjNext[2 * id] = adjHead[s.a];
    adjHead[s.a] = 2 * id;
    if (s.b != s.a) {
        adjNext[2 * id + 1] = adjHead[s.b];
        adjHead[s.b] = 2 * id + 1;
    }
}

void Lookup::AddTriangle(int32_t id) {
    const TriangoloT& t = Triangolo[triangles.Rank(id)];
    triangles.box[size_t(id)] = TriangleBox(t);
    ForBoxCells(triangles.box[size_t(id)], triangleGrid, id, [] {});
    if (LevelEnds(t)) level[LevelBucket(P(t.v[0]).y)].push_back(id);
}

void Lookup::AddPoint(int32_t v) {
    const int32_t c = Row(P(v).y) * nx_ + Col(P(v).x);
    pointCell[v] = c;
    pointNext[v] = pointHead[c];
    pointHead[c] = v;
}

void Lookup::DropPoint(int32_t v) {
    int32_t* link = &pointHead[pointCell[v]];
    while (*link != v) link = &pointNext[*link];
    *link = pointNext[v];
}

void Lookup::Build() {
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    for (int32_t i = 1; i <= numpunti; ++i) {
        const double x = P(i).x, y = P(i).y;
        if (i == 1) minx = maxx = x, miny = maxy = y;
        minx = std::fmin(minx, x), maxx = std::fmax(maxx, x);
        miny = std::fmin(miny, y), maxy = std::fmax(maxy, y);
    }
    const double w = std::max(maxx - minx, 1e-3), h = std::max(maxy - miny, 1e-3);
    // About two points per cell; at most 4M cells.
    cell_ = std::sqrt(w * h / std::max(1.0, numpunti / 2.0));
    cell_ = std::max({cell_, w / 2048.0, h / 2048.0, 1e-6});
    x0_ = minx, y0_ = miny;
    nx_ = static_cast<int32_t>(std::min(2048.0, std::floor(w / cell_) + 1));
    ny_ = static_cast<int32_t>(std::min(2048.0, std::floor(h / cell_) + 1));
    const int32_t cells = nx_ * ny_;

    edges.Clear();
    gDeferred.buried.clear();
    triangles.Reset(2 * std::max(MaxTriangoli, NumTriangoli) + 1024);
    edgeGrid.Reset(cells);
    triangleGrid.Reset(cells);
    level.clear();
    adjHead.assign(static_cast<size_t>(MaxPunti) + 2, -1);
    adjNext.assign(2 * static_cast<size_t>(numsegm) + 16, -1);
    pointHead.assign(cells, 0);
    pointNext.assign(static_cast<size_t>(MaxPunti) + 2, 0);
    pointCell.assign(static_cast<size_t>(MaxPunti) + 2, 0);
    points_ = 0;
    tables_[0] = punto, tables_[1] = Segm, tables_[2] = Triangolo;
    builtSize_ = int64_t(numsegm) + NumTriangoli + numpunti;
    built_ = true;
    Sync();
}

void Lookup::Sync() {
    const bool moved = tables_[0] != punto || tables_[1] != Segm || tables_[2] != Triangolo;
    // Unreported shrinking, a table reallocated, or far more entries (and
    // dead ones) than the grid was sized for: start again.
    const int64_t size = int64_t(numsegm) + NumTriangoli + numpunti;
    if (!built_ || moved || numsegm < edges.Indexed() || NumTriangoli < triangles.count ||
        triangles.Ids() + (NumTriangoli - triangles.count) > triangles.Capacity() ||
        size > 2 * builtSize_ + 1024 || edges.dead + triangles.dead > size + 1024 ||
        triangleGrid.id.size() > 4 * size_t(size) + 4096) {
        Build();
        return;
    }
    // A table rewritten behind the index's back (a new triangulation, an
    // undo) shows in its last indexed records: start again.
    const bool edgeKept = edges.Indexed() == 0 || SameBox(edgeBox[size_t(edges.idAt.back())],
                                                          EdgeBox(Segm[edges.Indexed() - 1]));
    const bool triangleKept =
        triangles.count == 0 || SameBox(triangles.box[size_t(triangles.Last())],
                                        TriangleBox(Triangolo[triangles.count - 1]));
    if (!edgeKept || !triangleKept) {
        Build();
        return;
    }
    while (points_ > numpunti) DropPoint(points_--);
    while (points_ < numpunti) AddPoint(++points_);
    while (edges.Indexed() < numsegm) {
        const int32_t at = edges.Indexed();
        edges.idAt.push_back(edges.NewId(at));
        AddEdge(edges.idAt.back());
        if (gDeferred.EdgeDead(at)) edges.Kill(at);
    }
    while (triangles.count < NumTriangoli) {
        const int32_t at = triangles.count, id = triangles.Append();
        AddTriangle(id);
        if (gDeferred.TriangleDead(at)) {
            triangles.Bury(id);
            gDeferred.buried.push_back(id);
        }
    }
}

void Lookup::DeadIds(int32_t at, int32_t n) {
    std::vector<int32_t> ids(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t id = edges.NewId(-1);
        ++edges.dead;
        if (edgeBox.size() <= size_t(id)) edgeBox.resize(std::max(size_t(id) + 1, edgeBox.size() * 2));
        edgeBox[size_t(id)] = EdgeBox(Segm[at + k]);
        ids[size_t(k)] = id;
    }
    edges.idAt.insert(edges.idAt.begin() + at, ids.begin(), ids.end());
    edges.RenumberLive(at + n, edges.Indexed());
}

Lookup& Index() {
    gLookup->Sync();
    return *gLookup;
}

// Positions (ascending, once each) of the live edges whose cells meet the
// box, plus the long ones, passing keep(position, id).
template <typename Keep>
void Candidates(Lookup& ix, Grid& g, Ids& ids, const Box& b, std::vector<int32_t>& out, Keep keep) {
    out.clear();
    int32_t ix0, iy0, ix1, iy1;
    ix.Cells(b, ix0, iy0, ix1, iy1);
    for (int32_t iy = iy0; iy <= iy1; ++iy)
        for (int32_t cx = ix0; cx <= ix1; ++cx)
            for (int32_t k = g.head[iy * ix.Nx() + cx]; k >= 0; k = g.next[k]) {
                const int32_t at = ids.pos[g.id[k]];
                if (at >= 0 && keep(at, g.id[k])) out.push_back(at);
            }
    for (int32_t id : g.longIds) {
        const int32_t at = ids.pos[id];
        if (at >= 0 && keep(at, id)) out.push_back(at);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Live triangle ids (ascending, once each) whose cells meet the box, plus
// the long ones, passing keep(id).
template <typename Keep>
void TriangleIds(Lookup& ix, const Box& b, std::vector<int32_t>& out, Keep keep) {
    out.clear();
    const Grid& g = ix.triangleGrid;
    int32_t ix0, iy0, ix1, iy1;
    ix.Cells(b, ix0, iy0, ix1, iy1);
    for (int32_t iy = iy0; iy <= iy1; ++iy)
        for (int32_t cx = ix0; cx <= ix1; ++cx)
            for (int32_t k = g.head[iy * ix.Nx() + cx]; k >= 0; k = g.next[k])
                if (ix.triangles.alive[size_t(g.id[k])] && keep(g.id[k])) out.push_back(g.id[k]);
    for (int32_t id : g.longIds)
        if (ix.triangles.alive[size_t(id)] && keep(id)) out.push_back(id);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

std::vector<int32_t>& Scratch() {
    static std::vector<int32_t> v;
    return v;
}

// Positions of the live edges at point p, appended to out.
void EdgesAtPoint(Lookup& ix, int32_t p, std::vector<int32_t>& out) {
    for (int32_t s = ix.adjHead[p]; s >= 0; s = ix.adjNext[s]) {
        const int32_t at = ix.edges.pos[s >> 1];
        if (at >= 0) out.push_back(at);
    }
}

}  // namespace

ModelLookupScope::ModelLookupScope() {
    if (gScopes++ == 0) gLookup = new Lookup;
}

ModelLookupScope::~ModelLookupScope() {
    if (--gScopes == 0) {
        delete gLookup;
        gLookup = nullptr;
    }
}

bool ModelLookupActive() { return gLookup != nullptr && gLookupPath == LookupPath::kIndexed; }

int32_t LookupFirstEdge(int32_t v, int32_t w, uint8_t& forward) {
    Lookup& ix = Index();
    int32_t best = -1;
    for (int32_t s = ix.adjHead[v]; s >= 0; s = ix.adjNext[s]) {
        const int32_t at = ix.edges.pos[s >> 1];
        if (at < 0 || (best >= 0 && at >= best)) continue;
        const SegmentoT& g = Segm[at];
        if ((g.a == v && g.b == w) || (g.a == w && g.b == v)) best = at;
    }
    if (best < 0) return 0;
    forward = Segm[best].a == v && Segm[best].b == w;
    return best + 1;
}

int32_t LookupLastEdge(int32_t v, int32_t w, int32_t skip1, int32_t skip2) {
    Lookup& ix = Index();
    int32_t best = -1;
    for (int32_t s = ix.adjHead[v]; s >= 0; s = ix.adjNext[s]) {
        const int32_t at = ix.edges.pos[s >> 1];
        if (at <= best || at == skip1 || at == skip2) continue;
        const SegmentoT& g = Segm[at];
        if ((g.a == v && g.b == w) || (g.a == w && g.b == v)) best = at;
    }
    return best;
}

void LookupEdgesAt(int32_t a, int32_t b, std::vector<int32_t>& out) {
    Lookup& ix = Index();
    out.clear();
    EdgesAtPoint(ix, a, out);
    if (b != a) EdgesAtPoint(ix, b, out);
    std::sort(out.begin(), out.end(), std::greater<>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool LookupPointOnEdge(int32_t& point, int32_t& index) {
    Lookup& ix = Index();
    const double x = P(point).x, y = P(point).y, r = vic + kSlack;
    std::vector<int32_t>& c = Scratch();
    Candidates(ix, ix.edgeGrid, ix.edges, {x - r, y - r, x + r, y + r}, c,
               [&](int32_t, int32_t id) { return Holds(ix.edgeBox[size_t(id)], x, y, r); });
    for (int32_t at : c) {
        int32_t a = Segm[at].a, b = Segm[at].b;
        if (WithinEdgeTriangles(at, point) && PuntoSuLinea(a, b, point)) {
            index = at;
            return true;
        }
    }
    return false;
}

bool LookupEdgeUnder(puntotBase const& Pt, int32_t& n) {
    n = 0;
    if (!oktriangoli && !OKFisse) return false;
    Lookup& ix = Index();
    const double x = Pt.x, y = Pt.y, r = std::fmax(intcerca, 0.0) + kSlack;
    std::vector<int32_t>& c = Scratch();
    Candidates(ix, ix.edgeGrid, ix.edges, {x - r, y - r, x + r, y + r}, c, [&](int32_t at, int32_t id) {
        const bool shown = at < segmfissi ? OKFisse != 0 : oktriangoli != 0;
        return shown && Holds(ix.edgeBox[size_t(id)], x, y, r);
    });
    for (int32_t at : c)
        if (Sellinea(Pt, Segm[at].a, Segm[at].b)) {
            n = at + 1;
            return true;
        }
    return false;
}

bool LookupTriangleAt(puntotBase const& Pt, int32_t& t) {
    t = 0;
    Lookup& ix = Index();
    OrderedIds& tr = ix.triangles;
    const double x = Pt.x, y = Pt.y, r = 0.001 + kSlack;
    std::vector<int32_t>& c = Scratch();
    // Ids are in table order: the first that passes is the first triangle.
    TriangleIds(ix, {x - r, y - r, x + r, y + r}, c, [&](int32_t id) { return Holds(tr.box[size_t(id)], x, y, r); });
    if (!ix.level.empty()) {
        const int64_t b = LevelBucket(y);
        for (int64_t k = b - 1; k <= b + 1; ++k) {
            const auto it = ix.level.find(k);
            if (it == ix.level.end()) continue;
            for (int32_t id : it->second)
                if (tr.alive[size_t(id)]) c.push_back(id);
        }
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
    }
    for (int32_t id : c) {
        const int32_t at = tr.Rank(id);
        if (TriangleRecordHolds(Pt, at)) {
            t = at + 1;
            return true;
        }
    }
    return false;
}

int32_t LookupFirstCrossing(int32_t a, int32_t b, int32_t from) {
    Lookup& ix = Index();
    const puntotNew &A = P(a), &B = P(b);
    const Box box{std::fmin(A.x, B.x), std::fmin(A.y, B.y), std::fmax(A.x, B.x), std::fmax(A.y, B.y)};
    int32_t ix0, iy0, ix1, iy1;
    ix.Cells(box, ix0, iy0, ix1, iy1);
    // An edge a-b crosses shares a point with it, in a cell a-b passes
    // through: in each column of the box, the rows of a-b's y range there
    // (widened, so that rounding loses no cell).
    std::vector<std::pair<int32_t, int32_t>>& rows = ix.rows;
    rows.clear();
    int64_t cells = 0;
    const double dx = B.x - A.x, dy = B.y - A.y, margin = 0.01 * ix.CellSize() + kSlack;
    for (int32_t cx = ix0; cx <= ix1; ++cx) {
        double y0 = box.y0, y1 = box.y1;
        if (dx != 0) {
            // The column's x range, widened by more than the rounding of Col.
            const double xa = cx == ix0 ? box.x0 : std::fmax(box.x0, ix.ColumnX(cx) - kSlack);
            const double xb = cx == ix1 ? box.x1 : std::fmin(box.x1, ix.ColumnX(cx + 1) + kSlack);
            const double ya = A.y + (xa - A.x) * dy / dx, yb = A.y + (xb - A.x) * dy / dx;
            y0 = std::fmax(box.y0, std::fmin(ya, yb) - margin);
            y1 = std::fmin(box.y1, std::fmax(ya, yb) + margin);
        }
        int32_t r0, r1, unused0, unused1;
        ix.Cells({box.x0, y0, box.x1, y1}, unused0, r0, unused1, r1);
        rows.emplace_back(r0, r1);
        cells += r1 - r0 + 1;
    }
    // A path over much of the grid: the scan is as quick.
    if (cells * 8 > int64_t(numsegm) + 64) {
        for (int32_t k = from; k < numsegm; ++k)
            if (!gDeferred.EdgeDead(k) && Intersezione(a, b, Segm[k].a, Segm[k].b)) return k;
        return -1;
    }
    std::vector<int32_t>& c = Scratch();
    c.clear();
    // Intersezione needs the two boxes to meet.
    auto keep = [&](int32_t id) {
        const int32_t at = ix.edges.pos[size_t(id)];
        const Box& e = ix.edgeBox[size_t(id)];
        if (at >= from && e.x0 <= box.x1 && box.x0 <= e.x1 && e.y0 <= box.y1 && box.y0 <= e.y1) c.push_back(at);
    };
    for (int32_t cx = ix0; cx <= ix1; ++cx)
        for (int32_t cy = rows[size_t(cx - ix0)].first; cy <= rows[size_t(cx - ix0)].second; ++cy)
            for (int32_t k = ix.edgeGrid.head[size_t(cy) * size_t(ix.Nx()) + size_t(cx)]; k >= 0; k = ix.edgeGrid.next[size_t(k)])
                keep(ix.edgeGrid.id[size_t(k)]);
    for (int32_t id : ix.edgeGrid.longIds) keep(id);
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    for (int32_t at : c)
        if (Intersezione(a, b, Segm[at].a, Segm[at].b)) return at;
    return -1;
}

void LookupTrianglesAtEdge(int32_t a, int32_t b, std::vector<int32_t>& out) {
    Lookup& ix = Index();
    const double x = P(a).x, y = P(a).y;
    TriangleIds(ix, {x, y, x, y}, out, [&](int32_t id) {
        if (!Holds(ix.triangles.box[size_t(id)], x, y, 0.0)) return false;
        const int32_t* v = Triangolo[ix.triangles.Rank(id)].v;
        return (v[0] == a || v[1] == a || v[2] == a) && (v[0] == b || v[1] == b || v[2] == b);
    });
    for (int32_t& id : out) id = ix.triangles.Rank(id);
}

bool LookupTriangleHoldsPoint(int32_t a, int32_t b, int32_t c) {
    Lookup& ix = Index();
    const Box box = PointsBox(a, b, c);
    const double r = ClosedTriangleReach(a, b, c, kSlack);
    if (r < 0) return false;  // flat: the test takes no point
    int32_t ix0, iy0, ix1, iy1;
    ix.Cells({box.x0 - r, box.y0 - r, box.x1 + r, box.y1 + r}, ix0, iy0, ix1, iy1);
    for (int32_t iy = iy0; iy <= iy1; ++iy)
        for (int32_t cx = ix0; cx <= ix1; ++cx)
            for (int32_t v = ix.pointHead[iy * ix.Nx() + cx]; v != 0; v = ix.pointNext[v]) {
                if (!PointInClosedTriangle(a, b, c, v)) continue;
                // A twin left out of the model, at a vertex and ending no edge, is no point inside.
                if (!AtVertexPosition(a, b, c, v)) return true;
                std::vector<int32_t> at;
                EdgesAtPoint(ix, v, at);
                if (!at.empty()) return true;
            }
    return false;
}

int32_t LookupPointNear(double x, double y) {
    Lookup& ix = Index();
    const double r = vic + kSlack;
    int32_t ix0, iy0, ix1, iy1, best = 0;
    ix.Cells({x - r, y - r, x + r, y + r}, ix0, iy0, ix1, iy1);
    for (int32_t iy = iy0; iy <= iy1; ++iy)
        for (int32_t cx = ix0; cx <= ix1; ++cx)
            for (int32_t v = ix.pointHead[iy * ix.Nx() + cx]; v != 0; v = ix.pointNext[v])
                if ((best == 0 || v < best) && std::fabs(P(v).x - x) < vic && std::fabs(P(v).y - y) < vic)
                    best = v;
    return best;
}

// ---- Reports of the edits ----
// Positions from the indexed count on are not indexed yet (appends the next
// lookup picks up); a change there needs no bookkeeping.

void LookupEdgeInserted(int32_t index) {
    if (!gLookup || !gLookup->Built()) return;
    Ids& e = gLookup->edges;
    if (index > e.Indexed()) return;
    e.idAt.insert(e.idAt.begin() + index, e.NewId(index));
    e.Renumber(index + 1, e.Indexed());
    gLookup->AddEdge(e.idAt[index]);
}

void LookupEdgeRemoved(int32_t index) {
    if (!gLookup || !gLookup->Built()) return;
    Ids& e = gLookup->edges;
    if (index >= e.Indexed()) return;
    e.Kill(index);
    e.idAt.erase(e.idAt.begin() + index);
    e.Renumber(index, e.Indexed());
}

void LookupEdgeMoved(int32_t from, int32_t to) {
    if (!gLookup || !gLookup->Built() || from == to) return;
    Ids& e = gLookup->edges;
    const int32_t n = e.Indexed();
    if (std::min(from, to) >= n) return;
    if (std::max(from, to) < n) {
        if (from < to)
            std::rotate(e.idAt.begin() + from, e.idAt.begin() + from + 1, e.idAt.begin() + to + 1);
        else
            std::rotate(e.idAt.begin() + to, e.idAt.begin() + from, e.idAt.begin() + from + 1);
        e.Renumber(std::min(from, to), std::max(from, to) + 1);
    } else if (from < to) {
        LookupEdgeRemoved(from);  // it joins the edges not indexed yet
    } else {
        // The edge not indexed yet comes in at to: the same as an insertion.
        e.idAt.insert(e.idAt.begin() + to, e.NewId(to));
        e.Renumber(to + 1, e.Indexed());
        gLookup->AddEdge(e.idAt[to]);
    }
}

void LookupTrianglesRemoved(const std::vector<int32_t>& ascending) {
    if (!gLookup || !gLookup->Built()) return;
    OrderedIds& t = gLookup->triangles;
    // From the last down, so that the earlier positions still hold.
    for (size_t k = ascending.size(); k-- > 0;)
        if (ascending[k] < t.count) t.Kill(t.Select(ascending[k]));
}

void LookupTriangleChanged(int32_t index) {
    if (!gLookup || !gLookup->Built()) return;
    OrderedIds& t = gLookup->triangles;
    if (index >= t.count) return;
    // The same id (its place in the order); the entries of its old box stay,
    // a superset the test sorts out.
    gLookup->AddTriangle(t.Select(index));
}

// ---- Deletions left in place ----

namespace {

// More than the edges and triangles one step (a point insertion, a crossing
// of a fixed line) can add: with this much room left, no room check inside
// the step can tell the marked slots from free ones.
constexpr int32_t kStepRoom = 32;

}  // namespace

DeletionBatch::DeletionBatch() { ++gDeferred.batches; }

DeletionBatch::~DeletionBatch() {
    if (--gDeferred.batches == 0) CompactDeletions();
}

DeferredStep::DeferredStep(int32_t* position) {
    // Near full, the step's own marks would count against its room: it
    // deletes at once, on the closed-up tables.
    if (numsegm + kStepRoom > maxsegm || NumTriangoli + kStepRoom > MaxTriangoli) {
        const int32_t at = CompactDeletions(position ? *position : -1);
        if (position) *position = at;
        return;
    }
    ++gDeferred.steps;
    counted_ = true;
}

DeferredStep::~DeferredStep() {
    if (counted_) --gDeferred.steps;
}

bool DeletionsDeferred() {
    return gDeferred.batches > 0 && gDeferred.steps > 0 && gDeferDeletions && ModelLookupActive();
}

int32_t LiveEdgeCount() { return numsegm - gDeferred.edges; }
int32_t LiveTriangleCount() { return NumTriangoli - gDeferred.triangles; }

void MarkEdgeDeleted(int32_t index) {
    gDeferred.Fit();
    gDeferred.deadEdge[size_t(index)] = 1;
    ++gDeferred.edges;
    if (!gLookup || !gLookup->Built() || index >= gLookup->edges.Indexed()) return;
    gLookup->edges.Kill(index);
}

void MarkTrianglesDeleted(const std::vector<int32_t>& ascending) {
    gDeferred.Fit();
    for (int32_t at : ascending) {
        gDeferred.deadTriangle[size_t(at)] = 1;
        ++gDeferred.triangles;
    }
    if (!gLookup || !gLookup->Built()) return;
    OrderedIds& t = gLookup->triangles;
    for (int32_t at : ascending)
        if (at < t.count) {
            const int32_t id = t.Select(at);
            t.Bury(id);
            gDeferred.buried.push_back(id);
        }
}

bool TakeFixedSlot() {
    if (!DeletionsDeferred()) return false;
    Deferred& d = gDeferred;
    d.Fit();
    if (d.gap == 0) {
        // A gap of marked slots after the fixed block: its pieces go there
        // without shifting the rest of the table each time.
        const int32_t n = std::max(64, numsegm / 32);
        if (numsegm + n + kStepRoom > maxsegm) return false;
        const int32_t at = segmfissi, moved = numsegm - at;
        std::memmove(&Segm[at + n], &Segm[at], sizeof(SegmentoT) * size_t(moved));
        std::memmove(&d.deadEdge[size_t(at + n)], &d.deadEdge[size_t(at)], size_t(moved));
        std::memset(&d.deadEdge[size_t(at)], 1, size_t(n));
        numsegm += n;
        d.edges += n;
        d.gap = n;
        if (gLookup && gLookup->Built() && at <= gLookup->edges.Indexed()) gLookup->DeadIds(at, n);
    }
    d.deadEdge[size_t(segmfissi)] = 0;
    --d.edges;
    --d.gap;
    return true;
}

void LookupEdgeFilled(int32_t index) {
    if (!gLookup || !gLookup->Built()) return;
    Ids& e = gLookup->edges;
    if (index >= e.Indexed()) return;
    e.idAt[size_t(index)] = e.NewId(index);
    gLookup->AddEdge(e.idAt[size_t(index)]);
}

int32_t CompactDeletions(int32_t index) {
    Deferred& d = gDeferred;
    if (!d.Pending()) return index;
    for (int32_t k = index - 1; k >= 0; --k) index -= d.deadEdge[size_t(k)];
    const bool indexed = gLookup && gLookup->Built();
    const int32_t indexedEdges = indexed ? gLookup->edges.Indexed() : 0;
    int32_t keptE = 0, fixedGone = 0, keptIndexed = 0;
    for (int32_t k = 0; k < numsegm; ++k) {
        if (d.deadEdge[size_t(k)]) {
            d.deadEdge[size_t(k)] = 0;
            fixedGone += k < segmfissi;
            continue;
        }
        if (k < indexedEdges) gLookup->edges.idAt[size_t(keptIndexed++)] = gLookup->edges.idAt[size_t(k)];
        if (keptE != k) Segm[keptE] = Segm[k];
        ++keptE;
    }
    numsegm = keptE;
    segmfissi -= fixedGone;
    int32_t keptT = 0;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        if (d.deadTriangle[size_t(t)]) {
            d.deadTriangle[size_t(t)] = 0;
            continue;
        }
        if (keptT != t) Triangolo[keptT] = Triangolo[t];
        ++keptT;
    }
    NumTriangoli = keptT;
    if (indexed) {
        Ids& e = gLookup->edges;
        e.idAt.resize(size_t(keptIndexed));
        e.Renumber(0, keptIndexed);
        for (int32_t id : d.buried) gLookup->triangles.KillBuried(id);
    }
    d.buried.clear();
    d.edges = d.triangles = d.gap = 0;
    return index;
}

void ContrMaxMin(double& maxX, double& maxY, double& minX, double& minY, double& extX,
                 double& extY) {
    maxX = maxY = -1e100;
    minX = minY = 1e100;
    for (int32_t i = 1; i <= numpunti; ++i) {
        const double x = punto[i]->x, y = punto[i]->y;  // packed fields: copies
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        minX = std::min(minX, x), minY = std::min(minY, y);
    }
    if (minX >= 1e99) {
        extX = extY = -1;
        platform::SysBeep(30);
        return;
    }
    extX = 1.1 * (maxX - minX);
    extY = 1.1 * (maxY - minY);
}
