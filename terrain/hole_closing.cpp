#include "terrain/hole_closing.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "terrain/geometry.h"
#include "terrain/parallel_for.h"
#include "terrain/survey_tables.h"

HoleClosingCount gLastHoleClosing;
bool gHoleClosingOn = true;

namespace {

inline double X(int32_t i) { return punto[i]->x; }
inline double Y(int32_t i) { return punto[i]->y; }

// (a - o) x (b - o): positive when o, a, b turn counterclockwise.
double Cross(int32_t o, int32_t a, int32_t b) {
    const double ox = X(o), oy = Y(o);
    return (X(a) - ox) * (Y(b) - oy) - (Y(a) - oy) * (X(b) - ox);
}

// Half-edge h of edge h / 2 runs a->b when even, b->a when odd; its face is
// the one on its left.
inline int32_t Tail(int32_t h) { return h & 1 ? Segm[h >> 1].b : Segm[h >> 1].a; }
inline int32_t Head(int32_t h) { return h & 1 ? Segm[h >> 1].a : Segm[h >> 1].b; }

// The edge table as adjacency lists of half-edges leaving each point.
class EdgeGraph {
public:
    EdgeGraph() : first_(numpunti + 2, 0) {
        for (int32_t e = 0; e < numsegm; ++e)
            if (Usable(e)) ++first_[Segm[e].a + 1], ++first_[Segm[e].b + 1];
        for (int32_t v = 1; v <= numpunti + 1; ++v) first_[v] += first_[v - 1];
        out_.resize(first_[numpunti + 1]);
        std::vector<int32_t> fill(first_.begin(), first_.end() - 1);
        for (int32_t e = 0; e < numsegm; ++e)
            if (Usable(e)) out_[fill[Segm[e].a]++] = 2 * e, out_[fill[Segm[e].b]++] = 2 * e + 1;
        edges_ = numsegm;
    }

    int32_t HalfEdges() const { return 2 * edges_; }
    static bool Usable(int32_t e) {
        const SegmentoT& s = Segm[e];
        return s.a >= 1 && s.a <= numpunti && s.b >= 1 && s.b <= numpunti && s.a != s.b;
    }

    // The half-edge after h around its face: at h's head, the first edge
    // clockwise from the way back.
    int32_t Next(int32_t h) const {
        const int32_t u = Tail(h), v = Head(h);
        const double d0x = X(u) - X(v), d0y = Y(u) - Y(v);
        int32_t best = -1, bestHalf = 0;
        double bx = 0, by = 0;
        for (int32_t k = first_[v]; k < first_[v + 1]; ++k) {
            const int32_t g = out_[k];
            if (g == (h ^ 1)) continue;
            const double dx = X(Head(g)) - X(v), dy = Y(Head(g)) - Y(v);
            const double c = d0x * dy - d0y * dx, dot = d0x * dx + d0y * dy;
            // Counterclockwise angle from the way back: half 1 beyond a half turn.
            const int32_t half = c > 0 || (c == 0 && dot < 0) ? 0 : c < 0 ? 1 : -1;
            bool better = best < 0 || half > bestHalf;
            if (!better && half == bestHalf) {
                const double t = bx * dy - by * dx;  // > 0: g lies further round
                better = t > 0 || (t == 0 && g < best);
            }
            if (better) best = g, bestHalf = half, bx = dx, by = dy;
        }
        return best >= 0 ? best : h ^ 1;
    }

    // Edge a-b (0-based), or -1.
    int32_t Find(int32_t a, int32_t b) const {
        for (int32_t k = first_[a]; k < first_[a + 1]; ++k)
            if (Head(out_[k]) == b) return out_[k] >> 1;
        return -1;
    }

private:
    std::vector<int32_t> first_, out_;
    int32_t edges_ = 0;
};

// The left face of h has its triangle recorded: an apex of the edge lies there.
bool Covered(int32_t h) {
    const int32_t u = Tail(h), v = Head(h);
    for (int32_t apex : {Segm[h >> 1].sin, Segm[h >> 1].des})
        if (apex >= 1 && apex <= numpunti && apex != u && apex != v && Cross(u, v, apex) > 0) return true;
    return false;
}

// The apex slot of edge e on the side of point t.
int32_t& SideOf(int32_t e, int32_t t) {
    SegmentoT& s = Segm[e];
    return Destra(s.a, s.b, t) ? s.des : s.sin;
}

struct Face {
    std::pair<int32_t, int32_t> key;  // lowest point, then the point after it
    std::vector<int32_t> points;      // counterclockwise
};

class FaceCloser {
public:
    FaceCloser(const EdgeGraph& graph, const HoleClosingHooks& hooks, HoleClosingCount& count)
        : graph_(graph), hooks_(hooks), count_(count) {}

    void Close(const std::vector<int32_t>& pts) {
        const int32_t n = static_cast<int32_t>(pts.size());
        pts_ = pts;
        prev_.resize(n);
        next_.resize(n);
        key_.assign(n, Key{});
        valid_.assign(n, 0);
        ears_.clear();
        for (int32_t i = 0; i < n; ++i) prev_[i] = (i + n - 1) % n, next_[i] = (i + 1) % n;
        alive_ = n;
        for (int32_t i = 0; i < n && alive_ > 3; ++i) Evaluate(i);
        while (alive_ > 3) {
            if (ears_.empty() || numsegm >= maxsegm) return;
            Cut(std::get<4>(*ears_.begin()));
        }
        int32_t i = 0;
        while (!Alive(i)) ++i;
        const int32_t a = pts_[prev_[i]], b = pts_[i], c = pts_[next_[i]];
        const int32_t ab = FindEdge(a, b), bc = FindEdge(b, c), ca = FindEdge(c, a);
        if (ab < 0 || bc < 0 || ca < 0 || !(Cross(a, b, c) > 0) || hooks_.holdsPoint(a, b, c)) return;
        if (SideOf(ab, c) != 0 || SideOf(bc, a) != 0 || SideOf(ca, b) != 0) return;
        SideOf(ab, c) = c, SideOf(bc, a) = a, SideOf(ca, b) = b;
        ++count_.triangles;
        ++count_.closed;
    }

private:
    using Key = std::tuple<double, int32_t, int32_t, int32_t, int32_t>;

    bool Alive(int32_t i) const { return prev_[i] >= 0; }

    int32_t FindEdge(int32_t a, int32_t b) const {
        const int32_t e = graph_.Find(a, b);
        if (e >= 0) return e;
        for (int32_t k : added_)
            if ((Segm[k].a == a && Segm[k].b == b) || (Segm[k].a == b && Segm[k].b == a)) return k;
        return -1;
    }

    void Evaluate(int32_t i) {
        if (valid_[i]) ears_.erase(key_[i]), valid_[i] = 0;
        const int32_t p = pts_[prev_[i]], c = pts_[i], q = pts_[next_[i]];
        if (p == q || !(Cross(p, c, q) > 0) || FindEdge(p, q) >= 0) return;
        const int32_t pc = FindEdge(p, c), cq = FindEdge(c, q);
        if (pc < 0 || cq < 0 || SideOf(pc, q) != 0 || SideOf(cq, p) != 0) return;
        if (hooks_.holdsPoint(p, c, q)) return;
        key_[i] = Key{DistQuad(p, q), std::min(p, q), std::max(p, q), c, i};
        valid_[i] = 1;
        ears_.insert(key_[i]);
    }

    void Cut(int32_t i) {
        const int32_t p = pts_[prev_[i]], c = pts_[i], q = pts_[next_[i]];
        const int32_t before = numsegm;
        hooks_.addEdge(p, q);
        if (numsegm == before) {
            ears_.clear();
            return;
        }
        const int32_t pq = numsegm - 1;
        added_.push_back(pq);
        SideOf(FindEdge(p, c), q) = q;
        SideOf(FindEdge(c, q), p) = p;
        SideOf(pq, c) = c;
        ++count_.triangles;
        ears_.erase(key_[i]);
        valid_[i] = 0;
        const int32_t l = prev_[i], r = next_[i];
        next_[l] = r;
        prev_[r] = l;
        prev_[i] = next_[i] = -1;
        --alive_;
        if (alive_ > 3) {
            Evaluate(l);
            Evaluate(r);
        }
    }

    const EdgeGraph& graph_;
    const HoleClosingHooks& hooks_;
    HoleClosingCount& count_;
    std::vector<int32_t> pts_, prev_, next_, added_;
    std::vector<Key> key_;
    std::vector<uint8_t> valid_;
    std::set<Key> ears_;
    int32_t alive_ = 0;
};

}  // namespace

// The faces are those of the edges as drawn, each traced with the face on
// its left. A face is open when none of its sides has an apex on its side;
// it is a hole when it is bounded (counterclockwise, positive area) and is
// not a triangle already recorded. Holes are closed in increasing order of
// (lowest point number on the face, the point after it along the face). In a
// hole, the ear to cut is the one whose new edge is shortest, ties to the
// lower pair of point numbers, then the lower apex number; an ear is a convex
// corner whose new edge is not an edge already and whose closed triangle
// holds no other point (Intorno does not limit it: the hole lies inside the
// survey). The last three points make
// the last triangle unless it holds a point. A hole with no ear left (a point
// or a part of the model inside it) keeps what was not cut. New edges are
// triangulation edges, appended in the order made.
HoleClosingCount CloseHoles(const HoleClosingHooks& hooks) {
    HoleClosingCount count;
    const EdgeGraph graph;
    const int32_t halfEdges = graph.HalfEdges();
    std::vector<uint8_t> seen(halfEdges, 0);
    // Whether each half-edge's face has its triangle, worked out beforehand on threads.
    std::vector<uint8_t> covered(halfEdges);
    ParallelFor(halfEdges, 100000, [&](int64_t from, int64_t to) {
        for (int64_t h = from; h < to; ++h)
            covered[h] = EdgeGraph::Usable(static_cast<int32_t>(h >> 1)) && Covered(static_cast<int32_t>(h));
    });
    std::vector<Face> holes;
    std::vector<int32_t> walk;
    for (int32_t h0 = 0; h0 < halfEdges; ++h0) {
        if (seen[h0] || !EdgeGraph::Usable(h0 >> 1) || covered[h0]) continue;
        walk.clear();
        bool open = true;
        int32_t h = h0;
        do {
            seen[h] = 1;
            walk.push_back(h);
            if (covered[h]) open = false;
            h = graph.Next(h);
        } while (h != h0 && !seen[h]);
        if (h != h0 || !open || walk.size() < 3) continue;
        Face f;
        f.key = {Tail(walk[0]), Head(walk[0])};
        double area = 0;
        const int32_t o = Tail(walk[0]);
        for (int32_t h : walk) {
            f.points.push_back(Tail(h));
            f.key = std::min(f.key, std::pair{Tail(h), Head(h)});
            area += Cross(o, Tail(h), Head(h));
        }
        if (!(area > 0)) continue;
        holes.push_back(std::move(f));
    }
    std::sort(holes.begin(), holes.end(), [](const Face& a, const Face& b) { return a.key < b.key; });
    count.faces = static_cast<int32_t>(holes.size());
    FaceCloser closer(graph, hooks, count);
    for (const Face& f : holes) closer.Close(f.points);
    return count;
}
