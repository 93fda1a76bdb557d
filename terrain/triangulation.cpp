#include "terrain/triangulation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <vector>

#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "terrain/settings.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/hole_closing.h"
#include "terrain/model_index.h"
#include "terrain/model_lookup.h"
#include "terrain/terrain_resources.h"
#include "terrain/undo.h"
#include "terrain/view3d_services.h"
#include "terrain/view_services.h"

int32_t NumPuntiInt = 0;
int32_t NumSegmInt = 0;
uint8_t PartiDaCapo = 0;
uint8_t CalcoloParz = 0;
uint8_t TriangPol = 0;
uint8_t PrimaTriangolazione = 1;
RettCalcoloT RettCalcolo = {0, 0, 0, 0};
TriangulationPath gTriangulationPath = TriangulationPath::kIndexed;
void (*CalcSezHook)(int16_t) = nullptr;
uint32_t gLastPoll = 0;
uint32_t gLastStatusDraw = 0;

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }

ModelIndex* gIndex = nullptr;  // alive while the indexed path runs
bool gCloseHoles = false;       // the check of a triangulate command closes the holes
bool gCuttingBack = false;      // InizializzaTria: the fixed lines alone, no holes closed
std::vector<uint8_t> gInArea;  // per point: inside the calculation area, not a twin
// Builds the index for the length of a run, unless one is alive already.
class IndexScope {
public:
    IndexScope() {
        if (gTriangulationPath != TriangulationPath::kIndexed || gIndex) return;
        gIndex = &index_;
        index_.Build();
        owner_ = true;
    }
    ~IndexScope() {
        if (owner_) gIndex = nullptr;
    }

private:
    ModelIndex index_;
    bool owner_ = false;
};

// A point's neighbours with the lowest edge to each (0-based), read from its
// slots, while its start search or its fan runs: the edges of that point are
// then looked up without the index's pair table.
struct Neighbours {
    int32_t p = 0;
    bool live = false;
    int32_t edges = 0;  // the edge count when collected
    std::vector<std::pair<int32_t, int32_t>> list;

    void Collect(int32_t point) {
        p = point;
        edges = numsegm;
        list.clear();
        // Newest first: a later slot to the same neighbour is a lower edge.
        for (int32_t s = gIndex->FirstSlot(p); s >= 0; s = gIndex->NextSlot(s)) {
            const int32_t e = ModelIndex::SlotEdge(s), x = gIndex->SlotOther(s);
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.first == x; });
            if (it == list.end())
                list.push_back({x, e});
            else
                it->second = e;
        }
    }
    // The edge p-q as FindEdge gives it (1-based, 0 when none).
    int32_t EdgeTo(int32_t q, uint8_t& forward) const {
        for (const auto& n : list)
            if (n.first == q) {
                forward = Segm[n.second].a == p;
                return n.second + 1;
            }
        return 0;
    }
    void Added(int32_t a, int32_t b, int32_t e) {
        if (!live || (a != p && b != p)) return;
        Append(a == p ? b : a, e);
    }
    // What Collect(point) gives now, from a list collected for it earlier:
    // only edges are appended meanwhile, and a later one never replaces a
    // lower edge to the same neighbour.
    void CopyFrom(const Neighbours& earlier) {
        p = earlier.p;
        list = earlier.list;
        for (int32_t e = earlier.edges; e < numsegm; ++e)
            if (Segm[e].a == p || Segm[e].b == p) Append(Segm[e].a == p ? Segm[e].b : Segm[e].a, e);
        edges = numsegm;
    }

private:
    void Append(int32_t other, int32_t e) {
        if (std::none_of(list.begin(), list.end(), [&](const auto& n) { return n.first == other; }))
            list.push_back({other, e});
    }
};
Neighbours gFanNeighbours;
const Neighbours* gStartNeighbours = nullptr;  // those of the last start search

bool TriangleHoldsPointNow(int32_t a, int32_t b, int32_t c);

// A point's position: the index's copy while it is alive (no pointer to
// follow), the table's otherwise.
PlanXY XYOf(int32_t i) { return gIndex ? gIndex->XY(i) : PlanXY{P(i).x, P(i).y}; }

void AddEdge(int32_t a, int32_t b) {
    const int32_t before = numsegm;
    AggiungiSegm(a, b);
    if (gIndex && numsegm > before) {
        gIndex->AddEdge(numsegm - 1);
        gFanNeighbours.Added(a, b, numsegm - 1);
    }
}

// Edge v-w as attaccati finds it (1-based, 0 when none).
int32_t EdgeBetween(int32_t v, int32_t w, uint8_t& forward) {
    int32_t n = 0;
    if (gIndex) return gFanNeighbours.live && v == gFanNeighbours.p ? gFanNeighbours.EdgeTo(w, forward)
                                                                      : gIndex->FindEdge(v, w, forward);
    attaccati(v, w, n, forward);
    return n;
}

void Reverse(SegmentoT& s) {
    std::swap(s.a, s.b);
    std::swap(s.sin, s.des);
}

// A join among close points crossing a short listed edge.
bool ShortJoinCrosses(int32_t a, int32_t b) {
    if (gIndex) return gIndex->ShortCrosses(a, b);
    for (int32_t k = 0; k < NumSegmInt; ++k) {
        const SegmentoT& s = Segm[SegmInt[k] - 1];
        if (ShortSegmentsCross(a, b, s.a, s.b)) return true;
    }
    return false;
}

bool NewJoinBlocked(int32_t a, int32_t b) {
    return gIndex ? gIndex->JoinBlocked(a, b) : JoinBlockedByPoint(a, b);
}

// Starts refused for a short crossing; the start search passes over them.
std::vector<int32_t> gRefusedStarts;

bool RefusedStart(int32_t q) {
    return std::find(gRefusedStarts.begin(), gRefusedStarts.end(), q) != gRefusedStarts.end();
}

// The point's status text; redrawn at most every 10 ticks.
void ShowPointStatus(const PStr255& prefix, int32_t p) {
    StrOperCorr = ConCat2(prefix, formatint(p, 1));
    const uint32_t now = platform::TickCount();
    if (now - gLastStatusDraw > 10) {
        gLastStatusDraw = now;
        DrawOperazCorr();
    }
}

// A point at exactly the position of a lower-numbered one is that point
// again: it is left out, for no triangle can hold both.
void LeaveOutTwins(std::vector<uint8_t>& in) {
    // The positions' bits (-0 as +0) in an open-addressing set, the points in
    // ascending number: a position met again is a twin of the first.
    struct Spot {
        uint64_t x, y;
        bool used;
    };
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(numpunti)) size <<= 1;
    std::vector<Spot> set(size, Spot{0, 0, false});
    const size_t mask = size - 1;
    for (int32_t i = 1; i <= numpunti; ++i) {
        const uint64_t x = std::bit_cast<uint64_t>(P(i).x + 0.0), y = std::bit_cast<uint64_t>(P(i).y + 0.0);
        uint64_t h = (x * 0x9e3779b97f4a7c15ULL) ^ (y + 0x632be59bd9b4e019ULL + (x << 6) + (x >> 2));
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        for (size_t k = h & mask;; k = (k + 1) & mask) {
            if (!set[k].used) {
                set[k] = {x, y, true};
                break;
            }
            if (set[k].x == x && set[k].y == y) {
                in[i] = 0;
                break;
            }
        }
    }
}

// ---- Fan candidate ----

// The edges p-r and cur-r of a candidate (1-based, 0 when none), forward
// when stored from p and from cur.
struct CandidateEdges {
    int32_t p = 0, cur = 0, r = 0;
    int32_t pr = 0, rc = 0;
    uint8_t fwPR = 0, fwRC = 0;
};
// Those of the last candidate found valid: the fan records it next, with the
// tables as they were.
CandidateEdges gLastValid;

// Recording the triangle (p, cur, r) would give a side of p-r or cur-r that
// already has an apex another one: the triangles would overlap.
bool ApexTaken(const CandidateEdges& c) {
    if (c.pr) {
        const int32_t apex = c.fwPR ? Segm[c.pr - 1].sin : Segm[c.pr - 1].des;  // the side of cur
        if (apex != 0 && apex != c.cur) return true;
    }
    if (c.rc) {
        const int32_t apex = c.fwRC ? Segm[c.rc - 1].des : Segm[c.rc - 1].sin;  // the side of p
        if (apex != 0 && apex != c.p) return true;
    }
    return false;
}

// Whether r may close the triangle (p, cur, r), apart from its sum.
bool CandidateValid(int32_t p, int32_t cur, int32_t r) {
    const PlanXY at = XYOf(p), ac = XYOf(cur), ar = XYOf(r);
    if (r == cur || r == p || !InternoAt(ac.x, ac.y, ar.x, ar.y) || !DestraAt(at.x, at.y, ac.x, ac.y, ar.x, ar.y))
        return false;
    CandidateEdges c;
    c.p = p, c.cur = cur, c.r = r;
    c.pr = EdgeBetween(p, r, c.fwPR);
    c.rc = EdgeBetween(cur, r, c.fwRC);
    const bool havePR = c.pr != 0, haveRC = c.rc != 0;
    if (gIndex) {
        if (!havePR && gIndex->Crosses(p, r, p)) return false;
        if (!haveRC && gIndex->Crosses(r, cur, p)) return false;
    } else if (Interseca2(p, r, cur)) {
        return false;
    }
    if (!havePR && (NewJoinBlocked(p, r) || ShortJoinCrosses(p, r))) return false;
    if (!haveRC && (NewJoinBlocked(r, cur) || ShortJoinCrosses(r, cur))) return false;
    if (ApexTaken(c)) return false;
    gLastValid = c;
    return true;
}

// Plain rule: the neighbours in list order, strict improvement.
int32_t BestCandidatePlain(int32_t p, int32_t cur, bool& aborted) {
    double best = 1e100;
    int32_t bestR = 0;
    for (int32_t k = 0; k < NumPuntiInt; ++k) {
        if (checkuscita()) {
            aborted = true;
            return 0;
        }
        const int32_t r = PuntoInt[k];
        const double s = Quad3p(p, r, cur);
        if (s < best && CandidateValid(p, cur, r)) {
            best = s;
            bestR = r;
        }
    }
    return bestR;
}

// The same argmin of (|p r| + |r cur|, r): the first valid candidate in
// increasing (sum, number).
int32_t BestCandidateIndexed(int32_t p, int32_t cur, bool& aborted) {
    ModelIndex& ix = *gIndex;
    const puntotNew &pp = P(p), &pc = P(cur);
    const double sx0 = std::fmax(pp.x, pc.x) - Intorno, sx1 = std::fmin(pp.x, pc.x) + Intorno;
    const double sy0 = std::fmax(pp.y, pc.y) - Intorno, sy1 = std::fmin(pp.y, pc.y) + Intorno;
    auto bound = [&](const ModelIndex::CellBox& box) -> double {
        const double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
        if (x1 < sx0 || x0 > sx1 || y1 < sy0 || y0 > sy1) return -1.0;
        // Leave out cells wholly to the left of p->cur.
        bool anyRight = false;
        const double cx[4] = {x0, x1, x0, x1}, cy[4] = {y0, y0, y1, y1};
        for (int k = 0; k < 4 && !anyRight; ++k) {
            const double ex = std::isinf(cx[k]) ? (cx[k] < 0 ? -1e300 : 1e300) : cx[k];
            const double ey = std::isinf(cy[k]) ? (cy[k] < 0 ? -1e300 : 1e300) : cy[k];
            double v;
            if (orientcorrente == 0)
                v = (pc.y - pp.y) * (ex - pp.x) - (pc.x - pp.x) * (ey - pp.y);
            else
                v = (pc.x - pp.x) * (ey - pp.y) - (pc.y - pp.y) * (ex - pp.x);
            anyRight = !(v > 0.0);
        }
        if (!anyRight) return -1.0;
        return ModelIndex::BoxDistance(box, pp.x, pp.y) + ModelIndex::BoxDistance(box, pc.x, pc.y);
    };
    // interno, Destra and Quad3p on the position the index keeps (the index
    // visits only the points in the area); interno needs no test where the
    // cells searched lie inside both neighbourhoods.
    bool squares = true;
    auto key = [&](int32_t r, double x, double y) -> double {
        if (r == p || r == cur || (squares && (!InternoAt(pp.x, pp.y, x, y) || !InternoAt(pc.x, pc.y, x, y))) ||
            !DestraAt(pp.x, pp.y, pc.x, pc.y, x, y))
            return -1.0;
        return std::sqrt(DistQuadAt(pp.x, pp.y, x, y)) + std::sqrt(DistQuadAt(x, y, pc.x, pc.y));
    };
    auto accept = [&](int32_t r) { return CandidateValid(p, cur, r); };
    // Bounds poll for the abort; an abort leaves every further cell out.
    auto polledBound = [&](const ModelIndex::CellBox& box) -> double {
        if (aborted || checkuscita()) {
            aborted = true;
            return -1.0;
        }
        return bound(box);
    };
    // The cells around p first, then a wider block: a point beyond them is at
    // least outside from p, so its sum at least 2 outside - |p cur|; below
    // that the answer stands.
    if (checkuscita()) {
        aborted = true;
        return 0;
    }
    for (const int32_t span : {1, 2}) {
        double found = 0.0, outside = 0.0;
        squares = !ix.BlockInsideSquares(pp.x, pp.y, span, pc.x, pc.y, Intorno);
        if (const int32_t r = ix.FirstAround(pp.x, pp.y, span, key, accept, found, outside)) {
            const double beyond = (2.0 * outside - std::sqrt(DistQuad(p, cur))) * (1.0 - 1e-9) - 1e-6;
            if (found < beyond) return r;
        }
    }
    squares = true;
    const int32_t bestR = ix.FirstInOrder(ix.CellOf(pp.x, pp.y), polledBound, key, accept, 1e100);
    return aborted ? 0 : bestR;
}

// Grows p's fan from the edge p->cur (1-based curEdge); false on abort.
bool GrowFan(int32_t p, int32_t cur, int32_t curEdge) {
    struct Live {
        explicit Live(int32_t p) {
            if (!gIndex) return;
            if (gStartNeighbours && gStartNeighbours->p == p && gStartNeighbours->edges <= numsegm)
                gFanNeighbours.CopyFrom(*gStartNeighbours);
            else
                gFanNeighbours.Collect(p);
            gFanNeighbours.live = true;
        }
        ~Live() { gFanNeighbours.live = false; }
    } live(p);
    for (;;) {
        if (checkuscita()) return false;
        bool aborted = false;
        const int32_t r = gIndex ? BestCandidateIndexed(p, cur, aborted) : BestCandidatePlain(p, cur, aborted);
        if (aborted) return false;
        if (r == 0) return true;
        uint8_t fwPR = 0, fwRC = 0;
        int32_t pr, rc;
        if (gLastValid.p == p && gLastValid.cur == cur && gLastValid.r == r) {
            pr = gLastValid.pr, fwPR = gLastValid.fwPR, rc = gLastValid.rc;
        } else {
            pr = EdgeBetween(p, r, fwPR);
            rc = EdgeBetween(cur, r, fwRC);
        }
        gLastValid = CandidateEdges{};
        // A full edge table stops the fan before anything is recorded.
        if (numsegm + (pr == 0) + (rc == 0) > maxsegm) return true;
        // A side already recorded is never given another apex (the triangles would overlap).
        assert(Segm[curEdge - 1].des == 0 || Segm[curEdge - 1].des == r);
        Segm[curEdge - 1].des = r;
        bool closes = false;
        if (pr != 0) {
            if (!fwPR) Reverse(Segm[pr - 1]);
            closes = Segm[pr - 1].des != 0;
        } else {
            AddEdge(p, r);
            pr = numsegm;
        }
        assert(Segm[pr - 1].sin == 0 || Segm[pr - 1].sin == cur);
        Segm[pr - 1].sin = cur;
        if (rc == 0) {
            AddEdge(cur, r);
            rc = numsegm;
        }
        int32_t& towardsP = Segm[rc - 1].a == cur ? Segm[rc - 1].des : Segm[rc - 1].sin;
        assert(towardsP == 0 || towardsP == p);
        towardsP = p;
        if (closes) return true;
        cur = r;
        curEdge = pr;
    }
}

// ---- Fan start, indexed ----

struct StartSearch {
    int32_t p;
    std::vector<int8_t> known;  // per point: 0 unknown, 1 acceptable, -1 not
    std::vector<int32_t> touched;
    Neighbours nbr;
    // The sides x-r closing p's triangles (p, x, r); whether x-r is listed,
    // looked up once (no edge is added while the search runs).
    struct Side {
        int32_t x, r;
        int8_t listed;  // -1 not looked up yet
    };
    std::vector<Side> ring;

    void Begin(int32_t point) {
        p = point;
        nbr.Collect(p);
        gStartNeighbours = &nbr;
        ring.clear();
        // Each triangle from the edge p-x it lies left of.
        for (int32_t s = gIndex->FirstSlot(p); s >= 0; s = gIndex->NextSlot(s)) {
            const SegmentoT& g = Segm[ModelIndex::SlotEdge(s)];
            if (const int32_t r = g.a == p ? g.sin : g.des) ring.push_back({gIndex->SlotOther(s), r, -1});
        }
    }
    int32_t EdgeTo(int32_t q, uint8_t& forward) const { return nbr.EdgeTo(q, forward); }
    // Some listed edge crosses p-q. A join from p to a point beyond its
    // triangles crosses a side x-r closing one of them: such a side that
    // crosses whichever way it is stored, and is listed, settles it without
    // the grid.
    bool Crossed(int32_t q) {
        const ModelIndex& ix = *gIndex;
        const PlanXY &P0 = ix.XY(p), &Q = ix.XY(q);
        for (Side& side : ring) {
            const int32_t x = side.x, r = side.r;
            if (!SidesDiffer(P0, Q, ix.XY(x), ix.XY(r)) || !SidesDiffer(ix.XY(x), ix.XY(r), P0, Q) ||
                !ix.Crossing(p, q, x, r, P0, Q, ix.XY(x), ix.XY(r)) || !ix.Crossing(p, q, r, x, P0, Q, ix.XY(r), ix.XY(x)))
                continue;
            if (side.listed < 0) {
                uint8_t fw = 0;
                side.listed = ix.FindEdge(x, r, fw) != 0;
            }
            if (side.listed) return true;
        }
        return gIndex->Crosses(p, q, 0);
    }
    bool Acceptable(int32_t q) {
        if (known[q]) return known[q] > 0;
        touched.push_back(q);
        uint8_t fw = 0;
        const int32_t e = EdgeTo(q, fw);
        bool ok;
        if (e != 0)
            ok = (fw ? Segm[e - 1].des : Segm[e - 1].sin) == 0;
        else
            ok = !RefusedStart(q) && !Crossed(q) && !NewJoinBlocked(p, q);
        known[q] = ok ? 1 : -1;
        return ok;
    }
    void Clear() {
        for (int32_t q : touched) known[q] = 0;
        touched.clear();
    }
};

StartSearch& Starts() {
    static StartSearch s;
    if (s.known.size() < static_cast<size_t>(numpunti) + 1) s.known.assign(numpunti + 1, 0);
    return s;
}

// Nearest acceptable neighbour (lowest number on ties) within squared
// distance limit, over numbers below maxNumber; 0 when none.
int32_t NearestAcceptable(StartSearch& ss, double limit, int32_t maxNumber) {
    ModelIndex& ix = *gIndex;
    const int32_t p = ss.p;
    const puntotNew& pp = P(p);
    auto bound = [&](const ModelIndex::CellBox& box) -> double {
        if (box.x1 < pp.x - Intorno || box.x0 > pp.x + Intorno || box.y1 < pp.y - Intorno ||
            box.y0 > pp.y + Intorno)
            return -1.0;
        const double d = ModelIndex::BoxDistance(box, pp.x, pp.y);
        return d * d;
    };
    // interno needs a test (see BestCandidateIndexed), unless every point
    // within the limit lies inside p's square.
    const bool withinSquare = limit < Intorno * Intorno * (1.0 - 1e-9);
    bool square = !withinSquare;
    auto key = [&](int32_t q, double x, double y) -> double {
        if (q >= maxNumber || q == p || (square && !InternoAt(pp.x, pp.y, x, y))) return -1.0;
        const double d = DistQuadAt(pp.x, pp.y, x, y);
        return d <= limit ? d : -1.0;
    };
    auto accept = [&](int32_t q) { return ss.Acceptable(q); };
    // Within a small radius (p's own triangles bound it) the few cells are
    // scanned whole. In the first search that means p is surrounded, and then
    // it mostly has no start at all: the box is sorted only once one is taken
    // (acceptance does not depend on the order asked).
    if (limit < 1e200) {
        const double r = std::sqrt(limit) * (1.0 + 1e-9) + 1e-9;
        const int32_t q = ix.FirstInBox(pp.x - r, pp.y - r, pp.x + r, pp.y + r, key, accept, limit, 16,
                                        maxNumber == INT32_MAX);
        if (q >= 0) return q;
    }
    // The cells around p, then a wider block: a point beyond them is at least
    // outside from p; nearer than that the answer stands.
    for (const int32_t span : {1, 2}) {
        double found = 0.0, outside = 0.0;
        square = !withinSquare && !ix.BlockInsideSquares(pp.x, pp.y, span, pp.x, pp.y, Intorno);
        const int32_t q = ix.FirstAround(pp.x, pp.y, span, key, accept, found, outside);
        if (outside == INFINITY) return q;
        if (q != 0 && outside > 0.0 && found < outside * outside * (1.0 - 1e-9) - 1e-9) return q;
    }
    square = !withinSquare;
    return ix.FirstInOrder(ix.CellOf(pp.x, pp.y), bound, key, accept, limit);
}

void PuntoInizioIndexed(int32_t p, uint8_t& exists, uint8_t& forward, int32_t& q, int32_t& edge,
                        double& best) {
    StartSearch& ss = Starts();
    ss.Begin(p);
    const double bestIn = best;
    // With every edge of p closed on both sides p lies inside its own star:
    // no start beyond its farthest neighbour.
    double reach = 1e300;  // squared distance
    {
        bool any = false, allClosed = true;
        double far = 0.0;
        for (int32_t s = gIndex->FirstSlot(p); s >= 0; s = gIndex->NextSlot(s)) {
            const SegmentoT& g = Segm[ModelIndex::SlotEdge(s)];
            any = true;
            if (g.sin == 0 || g.des == 0) allClosed = false;
            const PlanXY &u = gIndex->XY(g.a), &v = gIndex->XY(g.b);
            far = std::fmax(far, DistQuadAt(u.x, u.y, v.x, v.y));
        }
        if (any && allClosed) reach = far * (1.0 + 1e-9) + 1e-9;
    }
    // Below the caller's best: the plain scan takes only strictly nearer ones.
    const PlanXY pp = gIndex->XY(p);
    auto distQuad = [&](int32_t v) { return DistQuadAt(pp.x, pp.y, gIndex->XY(v).x, gIndex->XY(v).y); };
    q = NearestAcceptable(ss, reach, INT32_MAX);
    if (q != 0 && !(distQuad(q) < bestIn)) q = 0;
    const double bestD = q != 0 ? distQuad(q) : bestIn;
    if (q != 0) best = bestD;
    // Examined existing edges q->p are reversed, as the scan in list order does:
    // q is examined when no acceptable neighbour numbered below it is as near.
    for (int32_t s = gIndex->FirstSlot(p); s >= 0; s = gIndex->NextSlot(s)) {
        const int32_t e = ModelIndex::SlotEdge(s);
        SegmentoT& g = Segm[e];
        const int32_t other = g.a == p ? g.b : g.a;
        if (other == p || !gInArea[other] || !InternoAt(pp.x, pp.y, gIndex->XY(other).x, gIndex->XY(other).y))
            continue;
        uint8_t fw = 0;
        if (ss.EdgeTo(other, fw) != e + 1 || fw) continue;
        const double d = distQuad(other);
        if (!(d < bestIn)) continue;
        bool examined;
        if (q == 0 || d < bestD)
            examined = true;
        else if (q < other)
            examined = false;
        else if (d == bestD)
            examined = true;
        else
            examined = NearestAcceptable(ss, std::fmin(d, reach), other) == 0;
        if (examined) Reverse(g);
    }
    ss.Clear();
    exists = 0;
    forward = 0;
    edge = 0;
    if (q != 0) {
        uint8_t fw = 0;
        const int32_t e = ss.EdgeTo(q, fw);
        if (e != 0) {
            exists = 1;
            forward = 1;
            edge = e;
        }
    }
}

void PuntoInizioPlain(int32_t p, uint8_t& exists, uint8_t& forward, int32_t& q, int32_t& edge,
                      double& best) {
    q = 0;
    exists = 0;
    forward = 0;
    for (int32_t k = 0; k < NumPuntiInt; ++k) {
        const int32_t r = PuntoInt[k];
        const double d = DistQuad(p, r);
        if (!(d < best)) continue;
        int32_t n = 0;
        uint8_t fw = 0;
        if (attaccati(p, r, n, fw)) {
            if (!fw) Reverse(Segm[n - 1]);
            if (Segm[n - 1].des == 0) {
                best = d;
                q = r;
                exists = 1;
                forward = 1;
                edge = n;
            }
        } else if (!RefusedStart(r) && !Interseca(p, r) && !NewJoinBlocked(p, r)) {
            best = d;
            q = r;
            exists = 0;
            edge = 0;
        }
    }
}

}  // namespace

// ---- Work lists ----

void Listaint(int32_t p) {
    NumPuntiInt = 0;
    const bool marked = gInArea.size() == static_cast<size_t>(numpunti) + 1;
    for (int32_t q = 1; q <= numpunti; ++q)
        if (interno(p, q) && (marked ? gInArea[q] != 0 : InSelRett(punto[q]))) PuntoInt[NumPuntiInt++] = q;
}

void ListaSegmint(int32_t p) {
    NumSegmInt = 0;
    for (int32_t n = 1; n <= numsegm; ++n)
        if (IntLinea(p, n)) SegmInt[NumSegmInt++] = n;
}

void PuntoInizio(int32_t p, uint8_t& exists, uint8_t& forward, int32_t& q, int32_t& edge,
                 int32_t& startEdge, double& best) {
    // A start whose new join would cross a short edge is refused and the
    // search runs again without it; a first search that refuses nothing stands.
    gRefusedStarts.clear();
    for (;;) {
        double b = best;
        if (gIndex)
            PuntoInizioIndexed(p, exists, forward, q, edge, b);
        else
            PuntoInizioPlain(p, exists, forward, q, edge, b);
        if (q == 0 || exists || !ShortJoinCrosses(p, q)) {
            best = b;
            break;
        }
        gRefusedStarts.push_back(q);
    }
    startEdge = exists ? edge : 0;
}

bool checkuscita() {
    const uint32_t now = platform::TickCount();
    if (static_cast<uint32_t>(now - gLastPoll) <= 10) return false;
    gLastPoll = now;
    if (!gHasWaitNextEvent) return false;
    if (!platform::Events().GetNextEvent(platform::everyEvent, myevent)) return false;
    if (myevent.what == platform::keyDown && (myevent.modifiers & platform::cmdKey)) {
        const char c = static_cast<char>(myevent.message & 0xFF);
        if (c == '.' || c == ':') return true;
    }
    if (myevent.what == platform::osEvt && ((myevent.message >> 24) & 0xFF) == platform::suspendResumeMessage) {
        const bool resumed = (myevent.message & platform::resumeFlag) != 0;
        gInBackground = resumed ? 0 : 1;
        DoActivate(CercaWindowFront(), resumed);
    }
    return false;
}

// ---- Commands ----

void Triangoli() {
    const PStr255 saved = StrOperCorr;
    SaveRecord state;
    SaveStato(state);
    WindowCorrente = kPlanWindow;
    PlanClip(true);
    // The snapshot holds the model as it was, before the edges are cut back.
    SetUndo(1);
    if (PartiDaCapo) {
        numsegm = segmfissi;
        for (int32_t i = 0; i < segmfissi; ++i) Segm[i].sin = Segm[i].des = 0;
    }
    bool aborted = false;
    {
        IndexScope scope;
        gInArea.assign(numpunti + 1, 0);
        for (int32_t i = 1; i <= numpunti; ++i) gInArea[i] = InSelRett(punto[i]);
        LeaveOutTwins(gInArea);
        if (gIndex) gIndex->SetSearchable(gInArea);
        gStartNeighbours = nullptr;
        const PStr255 prefix = platform::GetIndString(kStrTexts, kStrTriangulatingPoint);
        for (int32_t p = 1; p <= numpunti && !aborted; ++p) {
            if (gIndex) {
                if (p + 3 <= numpunti) gIndex->Prefetch(p + 3, 0);
                if (p + 2 <= numpunti) gIndex->Prefetch(p + 2, 1);
            }
            if (!gInArea[p]) continue;
            ShowPointStatus(prefix, p);
            if (checkuscita()) {
                aborted = true;
                break;
            }
            NumSegmInt = 0;
            if (!gIndex) {
                Listaint(p);
                ListaSegmint(p);
            }
            uint8_t exists = 0, forward = 0;
            int32_t q = 0, edge = 0, startEdge = 0;
            double best = 1e100;
            PuntoInizio(p, exists, forward, q, edge, startEdge, best);
            if (q == 0) continue;
            if (!exists) {
                const int32_t before = numsegm;
                AddEdge(p, q);
                if (numsegm == before) continue;
                edge = numsegm;
            }
            if (!GrowFan(p, q, edge)) aborted = true;
        }
        if (!aborted) {
            gCloseHoles = gHoleClosingOn && !gCuttingBack;
            ControTria();
            gCloseHoles = false;
        }
        gInArea.clear();  // the marks hold for this run only
    }
    if (!nowindow[kSectionWindow] && CalcSezHook) CalcSezHook(SezCorrente);
    StrOperCorr = saved;
    DrawOperazCorr();
    TriangPol = 0;
    PlanClipReset();
    invalfinestre();
    RestoreStato(state);
}

void InizializzaTria() {
    StatusText status(PStr255("---------"));
    RettCalcolo = {0.0, 0.0, 0.1, 0.1};
    PartiDaCapo = 1;
    CalcoloParz = 1;
    TriangPol = 0;
    gCuttingBack = true;
    Triangoli();
    gCuttingBack = false;
    PrimaTriangolazione = 0;
}

void ControTria() {
    const PStr255 saved = StrOperCorr;
    PlanClip(false);
    if (myevent.modifiers & platform::optionKey) NumTriangoli = 0;
    bool aborted = false;
    {
        IndexScope scope;
        StrOperCorr = platform::GetIndString(kStrTexts, kStrCheckingTriangulation);
        DrawOperazCorr();
        for (int32_t i = 0; i < numsegm; ++i) {
            if (checkuscita()) {
                aborted = true;
                break;
            }
            ContrSegmTria(i, 0);
        }
        StrOperCorr = saved;
        DrawOperazCorr();
        if (!aborted && gCloseHoles) gLastHoleClosing = CloseHoles({TriangleHoldsPointNow, AddEdge});
        else gLastHoleClosing = HoleClosingCount();
        if (!aborted) {
            CreaTriangoli();
            CalcPendenza();
            if (NumCurve[0] > 0 || NumCurve[1] > 0) isoipse();
        }
    }
    PlanClipReset();
    RicreaModello3D();
}

// ---- The check of one edge ----

namespace {

// Sets the apex of edge g on the side of point t.
void SetApexTowards(SegmentoT& g, int32_t t, int32_t apex) {
    if (Destra(g.a, g.b, t))
        g.des = apex;
    else
        g.sin = apex;
}

// The end s of n shared by edge i and i's other end r; false when i shares
// none or both.
bool SharedEnd(const SegmentoT& n, const SegmentoT& i, int32_t& s, int32_t& r) {
    const bool ia = i.a == n.a || i.a == n.b, ib = i.b == n.a || i.b == n.b;
    if (ia == ib) return false;
    s = ia ? i.a : i.b;
    r = ia ? i.b : i.a;
    return true;
}

// Some point lies in the closed triangle a, b, c, apart from one at a vertex
// position that ends no edge (a twin left out of the model).
bool HoldsPoint(int32_t a, int32_t b, int32_t c) {
    for (int32_t v = 1; v <= numpunti; ++v) {
        if (!PointInClosedTriangle(a, b, c, v)) continue;
        if (!AtVertexPosition(a, b, c, v)) return true;
        for (int32_t e = 0; e < numsegm; ++e)
            if (Segm[e].a == v || Segm[e].b == v) return true;
    }
    return false;
}

// Never a triangle over another point: the test of the path that runs.
bool TriangleHoldsPointNow(int32_t a, int32_t b, int32_t c) {
    return gIndex              ? gIndex->TriangleHoldsPoint(a, b, c)
           : ModelLookupActive() ? LookupTriangleHoldsPoint(a, b, c)
                                 : HoldsPoint(a, b, c);
}

// One side of edge n: finds (i, k, r) as the descending scans do.
bool CloseSide(int32_t n, bool left, int32_t& iOut, int32_t& kOut, int32_t& rOut, int32_t& sOut) {
    const SegmentoT e = Segm[n];
    auto tryEdge = [&](int32_t i) -> bool {
        if (i == n) return false;
        int32_t s, r;
        if (!SharedEnd(e, Segm[i], s, r) || r < 1) return false;
        if (left ? !Destra(e.b, e.a, r) : !Destra(e.a, e.b, r)) return false;
        const int32_t t = s == e.a ? e.b : e.a;
        int32_t k = -1;
        if (gIndex) {
            for (int32_t sl = gIndex->FirstSlot(t); sl >= 0 && k < 0; sl = gIndex->NextSlot(sl)) {
                const int32_t c = ModelIndex::SlotEdge(sl);
                const SegmentoT& g = Segm[c];
                if (c != n && c != i && ((g.a == t && g.b == r) || (g.a == r && g.b == t))) k = c;
            }
        } else if (ModelLookupActive()) {
            k = LookupLastEdge(t, r, n, i);
        } else {
            for (int32_t c = numsegm - 1; c >= 0 && k < 0; --c) {
                const SegmentoT& g = Segm[c];
                if (c != n && c != i && ((g.a == t && g.b == r) || (g.a == r && g.b == t))) k = c;
            }
        }
        if (k < 0) return false;
        if (TriangleHoldsPointNow(e.a, e.b, r)) return false;
        iOut = i, kOut = k, rOut = r, sOut = s;
        return true;
    };
    if (!gIndex && ModelLookupActive()) {
        // Only edges with an end at a or b can share one end with n.
        std::vector<int32_t> at;
        LookupEdgesAt(e.a, e.b, at);
        for (int32_t i : at)
            if (tryEdge(i)) return true;
        return false;
    }
    if (!gIndex) {
        for (int32_t i = numsegm - 1; i >= 0; --i)
            if (tryEdge(i)) return true;
        return false;
    }
    // The incidence lists of a and b, merged in descending edge index.
    int32_t sa = gIndex->FirstSlot(e.a), sb = e.b != e.a ? gIndex->FirstSlot(e.b) : -1;
    while (sa >= 0 || sb >= 0) {
        const int32_t ea = sa >= 0 ? ModelIndex::SlotEdge(sa) : -1;
        const int32_t eb = sb >= 0 ? ModelIndex::SlotEdge(sb) : -1;
        int32_t i;
        if (ea >= eb) {
            i = ea;
            sa = gIndex->NextSlot(sa);
            if (eb == ea) sb = gIndex->NextSlot(sb);
        } else {
            i = eb;
            sb = gIndex->NextSlot(sb);
        }
        if (tryEdge(i)) return true;
    }
    return false;
}

}  // namespace

void ContrSegmTria(int32_t n, uint8_t add) {
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        if ((left ? Segm[n].sin : Segm[n].des) != 0) continue;
        int32_t i, k, r, s;
        if (!CloseSide(n, left, i, k, r, s)) continue;
        if (left)
            Segm[n].sin = r;
        else
            Segm[n].des = r;
        const int32_t t = s == Segm[n].a ? Segm[n].b : Segm[n].a;
        SetApexTowards(Segm[i], t, t);
        SetApexTowards(Segm[k], s, s);
        if (add) {
            AggiungiTriangolo(Segm[n].a, Segm[n].b, r);
            AggiornaFinestraQD3D();
        }
    }
}
