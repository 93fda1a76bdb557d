#include "terrain/triangulation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <thread>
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
#include "terrain/work_crew.h"

int32_t NumPuntiInt = 0;
int32_t NumSegmInt = 0;
uint8_t PartiDaCapo = 0;
uint8_t CalcoloParz = 0;
uint8_t TriangPol = 0;
uint8_t PrimaTriangolazione = 1;
RettCalcoloT RettCalcolo = {0, 0, 0, 0};
TriangulationPath gTriangulationPath = TriangulationPath::kIndexed;
int32_t gFanThreads = 0;
void (*CalcSezHook)(int16_t) = nullptr;
uint32_t gLastPoll = 0;
uint32_t gLastStatusDraw = 0;

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }

ModelIndex* gIndex = nullptr;  // alive while the indexed path runs
bool gCloseHoles = false;       // the check of a triangulate command closes the holes
bool gCuttingBack = false;      // InizializzaTria: the fixed lines alone, no holes closed
std::vector<uint8_t> gInArea;  // per point: inside the calculation area, not a twin

// ---- Drafted fans ----
// On a large run the points' fans are drafted side by side, a round of
// points at a time: each draft runs the fan against the tables as they stood
// when the round began, keeping its changes to itself and noting every cell
// of the index it read. The drafts are then taken over in point order; a
// draft that read a cell changed by an earlier point of its round is thrown
// away and the fan run again on the tables. Each point thus sees exactly the
// tables it would in turn, and every table comes out the same.

// What a drafted fan changes.
struct FanDraft {
    std::vector<SegmentoT> added;                       // its new edges, as they end
    std::vector<std::pair<int32_t, int32_t>> addedEnds;  // ... and their ends as appended
    std::vector<int32_t> changed;                       // earlier edges it changes (0-based)
    std::vector<SegmentoT> changedTo;
    std::vector<int32_t> reads;  // cells read, each once
};

// A thread's view of the tables while it drafts: those of the round, under
// the draft's own changes.
struct DraftView {
    FanDraft* d = nullptr;
    int32_t base = 0;  // numsegm when the round began
    std::vector<uint64_t> changedBits;
    std::vector<uint32_t> readStamp;
    uint32_t stamp = 0;

    void Begin(FanDraft& draft, int32_t edges, int32_t cells) {
        d = &draft;
        base = edges;
        d->added.clear();
        d->addedEnds.clear();
        d->changed.clear();
        d->changedTo.clear();
        d->reads.clear();
        if (changedBits.size() < static_cast<size_t>(edges) / 64 + 1) changedBits.resize(static_cast<size_t>(edges) / 64 + 1, 0);
        if (readStamp.size() < static_cast<size_t>(cells)) readStamp.resize(static_cast<size_t>(cells), 0);
        if (++stamp == 0) {
            std::fill(readStamp.begin(), readStamp.end(), 0u);
            stamp = 1;
        }
    }
    void End() {
        for (int32_t e : d->changed) changedBits[e >> 6] &= ~(uint64_t(1) << (e & 63));
        d = nullptr;
    }
    int32_t Count() const { return base + static_cast<int32_t>(d->added.size()); }
    bool Changed(int32_t e) const { return (changedBits[e >> 6] >> (e & 63)) & 1; }
    // The draft's own copy of edge e, or null while it has none.
    SegmentoT* Own(int32_t e) const {
        if (e >= base) return &d->added[e - base];
        if (Changed(e))
            for (size_t k = 0; k < d->changed.size(); ++k)
                if (d->changed[k] == e) return &d->changedTo[k];
        return nullptr;
    }
    const SegmentoT& Get(int32_t e) const {
        const SegmentoT* own = Own(e);
        return own ? *own : Segm[e];
    }
    SegmentoT& Mut(int32_t e) {
        if (SegmentoT* own = Own(e)) return *own;
        changedBits[e >> 6] |= uint64_t(1) << (e & 63);
        d->changed.push_back(e);
        d->changedTo.push_back(Segm[e]);
        return d->changedTo.back();
    }
    void Read(int32_t cell) {
        if (readStamp[cell] == stamp) return;
        readStamp[cell] = stamp;
        d->reads.push_back(cell);
    }
};
thread_local DraftView* tDraft = nullptr;  // set while this thread drafts
std::vector<int32_t>* gWriteLog = nullptr;  // edges a fan run on the tables changes

// Edge e as the running fan sees it, for reading and for changing.
inline const SegmentoT& SegR(int32_t e) { return tDraft ? tDraft->Get(e) : Segm[e]; }
inline SegmentoT& SegW(int32_t e) {
    if (tDraft) return tDraft->Mut(e);
    if (gWriteLog) gWriteLog->push_back(e);
    return Segm[e];
}
inline int32_t EdgeCount() { return tDraft ? tDraft->Count() : numsegm; }
int32_t CellOfPoint(int32_t v) { return gIndex->CellOf(gIndex->XY(v).x, gIndex->XY(v).y); }

// f(edge, other end) for the edges at p, newest first.
template <typename F>
void ForEdgesAt(int32_t p, F f) {
    if (tDraft) {
        tDraft->Read(CellOfPoint(p));
        const std::vector<SegmentoT>& added = tDraft->d->added;
        for (size_t k = added.size(); k-- > 0;)
            if (added[k].a == p || added[k].b == p)
                f(tDraft->base + static_cast<int32_t>(k), added[k].a == p ? added[k].b : added[k].a);
    }
    for (int32_t s = gIndex->FirstSlot(p); s >= 0; s = gIndex->NextSlot(s))
        f(ModelIndex::SlotEdge(s), gIndex->SlotOther(s));
}

// The lowest edge joining v and w (1-based, 0 when none), forward when stored v->w.
int32_t FindEdgeNow(int32_t v, int32_t w, uint8_t& forward) {
    if (!tDraft) return gIndex->FindEdge(v, w, forward);
    DraftView& dv = *tDraft;
    dv.Read(CellOfPoint(v));
    dv.Read(CellOfPoint(w));
    int32_t e = gIndex->FindPair(v, w);
    for (size_t k = 0; e < 0 && k < dv.d->added.size(); ++k) {
        const SegmentoT& g = dv.d->added[k];
        if ((g.a == v && g.b == w) || (g.a == w && g.b == v)) e = dv.base + static_cast<int32_t>(k);
    }
    if (e < 0) return 0;
    forward = dv.Get(e).a == v;
    return e + 1;
}

// Some edge crosses a-b properly (ModelIndex::Crosses).
bool CrossesNow(int32_t a, int32_t b, int32_t freeOrApex) {
    if (!tDraft) return gIndex->Crosses(a, b, freeOrApex);
    DraftView& dv = *tDraft;
    if (gIndex->CrossesWith(a, b, freeOrApex, [&](int32_t e) -> const SegmentoT& { return dv.Get(e); },
                            [&](int32_t c) { dv.Read(c); }))
        return true;
    // The draft's own edges are not in the index: any that crosses would be
    // met in a cell the walk passes.
    const PlanXY &A = gIndex->XY(a), &B = gIndex->XY(b);
    for (const SegmentoT& g : dv.d->added) {
        if (freeOrApex > 0 && !(g.sin == 0 || g.des == 0 || g.sin == freeOrApex || g.des == freeOrApex)) continue;
        if (gIndex->Crossing(a, b, g.a, g.b, A, B, gIndex->XY(g.a), gIndex->XY(g.b))) return true;
    }
    return false;
}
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
        edges = EdgeCount();
        list.clear();
        // Newest first: a later slot to the same neighbour is a lower edge.
        ForEdgesAt(p, [&](int32_t e, int32_t x) {
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.first == x; });
            if (it == list.end())
                list.push_back({x, e});
            else
                it->second = e;
        });
    }
    // The edge p-q as FindEdge gives it (1-based, 0 when none).
    int32_t EdgeTo(int32_t q, uint8_t& forward) const {
        for (const auto& n : list)
            if (n.first == q) {
                forward = SegR(n.second).a == p;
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
        for (int32_t e = earlier.edges; e < EdgeCount(); ++e) {
            const SegmentoT& g = SegR(e);
            if (g.a == p || g.b == p) Append(g.a == p ? g.b : g.a, e);
        }
        edges = EdgeCount();
    }

private:
    void Append(int32_t other, int32_t e) {
        if (std::none_of(list.begin(), list.end(), [&](const auto& n) { return n.first == other; }))
            list.push_back({other, e});
    }
};
thread_local Neighbours gFanNeighbours;
thread_local const Neighbours* gStartNeighbours = nullptr;  // those of the last start search

bool TriangleHoldsPointNow(int32_t a, int32_t b, int32_t c);

// A point's position: the index's copy while it is alive (no pointer to
// follow), the table's otherwise.
PlanXY XYOf(int32_t i) { return gIndex ? gIndex->XY(i) : PlanXY{P(i).x, P(i).y}; }

void AddEdge(int32_t a, int32_t b) {
    if (tDraft) {
        tDraft->d->added.push_back(SegmentoT{a, b, 0, 0});
        tDraft->d->addedEnds.push_back({a, b});
        gFanNeighbours.Added(a, b, EdgeCount() - 1);
        return;
    }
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
                                                                      : FindEdgeNow(v, w, forward);
    attaccati(v, w, n, forward);
    return n;
}

void Reverse(SegmentoT& s) {
    std::swap(s.a, s.b);
    std::swap(s.sin, s.des);
}

// A join among close points crossing a short listed edge.
bool ShortJoinCrosses(int32_t a, int32_t b) {
    if (tDraft) {
        DraftView& dv = *tDraft;
        if (gIndex->ShortCrossesWith(a, b, [&](int32_t e) -> const SegmentoT& { return dv.Get(e); },
                                     [&](int32_t c) { dv.Read(c); }))
            return true;
        return std::any_of(dv.d->added.begin(), dv.d->added.end(),
                           [&](const SegmentoT& g) { return ShortSegmentsCross(a, b, g.a, g.b); });
    }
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
thread_local std::vector<int32_t> gRefusedStarts;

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
thread_local CandidateEdges gLastValid;

// Recording the triangle (p, cur, r) would give a side of p-r or cur-r that
// already has an apex another one: the triangles would overlap.
bool ApexTaken(const CandidateEdges& c) {
    if (c.pr) {
        const int32_t apex = c.fwPR ? SegR(c.pr - 1).sin : SegR(c.pr - 1).des;  // the side of cur
        if (apex != 0 && apex != c.cur) return true;
    }
    if (c.rc) {
        const int32_t apex = c.fwRC ? SegR(c.rc - 1).des : SegR(c.rc - 1).sin;  // the side of p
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
        if (!havePR && CrossesNow(p, r, p)) return false;
        if (!haveRC && CrossesNow(r, cur, p)) return false;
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
            if (gStartNeighbours && gStartNeighbours->p == p && gStartNeighbours->edges <= EdgeCount())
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
        // (A draft runs as if the table had room; it is taken over only
        // where it has.)
        if (!tDraft && numsegm + (pr == 0) + (rc == 0) > maxsegm) return true;
        // A side already recorded is never given another apex (the triangles would overlap).
        assert(SegR(curEdge - 1).des == 0 || SegR(curEdge - 1).des == r);
        SegW(curEdge - 1).des = r;
        bool closes = false;
        if (pr != 0) {
            if (!fwPR) Reverse(SegW(pr - 1));
            closes = SegR(pr - 1).des != 0;
        } else {
            AddEdge(p, r);
            pr = EdgeCount();
        }
        assert(SegR(pr - 1).sin == 0 || SegR(pr - 1).sin == cur);
        SegW(pr - 1).sin = cur;
        if (rc == 0) {
            AddEdge(cur, r);
            rc = EdgeCount();
        }
        SegmentoT& g = SegW(rc - 1);
        int32_t& towardsP = g.a == cur ? g.des : g.sin;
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
        ForEdgesAt(p, [&](int32_t e, int32_t x) {
            const SegmentoT& g = SegR(e);
            if (const int32_t r = g.a == p ? g.sin : g.des) ring.push_back({x, r, -1});
        });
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
                side.listed = FindEdgeNow(x, r, fw) != 0;
            }
            if (side.listed) return true;
        }
        return CrossesNow(p, q, 0);
    }
    bool Acceptable(int32_t q) {
        if (known[q]) return known[q] > 0;
        touched.push_back(q);
        uint8_t fw = 0;
        const int32_t e = EdgeTo(q, fw);
        bool ok;
        if (e != 0)
            ok = (fw ? SegR(e - 1).des : SegR(e - 1).sin) == 0;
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
    thread_local StartSearch s;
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
        ForEdgesAt(p, [&](int32_t e, int32_t) {
            const SegmentoT& g = SegR(e);
            any = true;
            if (g.sin == 0 || g.des == 0) allClosed = false;
            const PlanXY &u = gIndex->XY(g.a), &v = gIndex->XY(g.b);
            far = std::fmax(far, DistQuadAt(u.x, u.y, v.x, v.y));
        });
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
    ForEdgesAt(p, [&](int32_t e, int32_t) {
        const SegmentoT& g = SegR(e);
        const int32_t other = g.a == p ? g.b : g.a;
        if (other == p || !gInArea[other] || !InternoAt(pp.x, pp.y, gIndex->XY(other).x, gIndex->XY(other).y))
            return;
        uint8_t fw = 0;
        if (ss.EdgeTo(other, fw) != e + 1 || fw) return;
        const double d = distQuad(other);
        if (!(d < bestIn)) return;
        bool examined;
        if (q == 0 || d < bestD)
            examined = true;
        else if (q < other)
            examined = false;
        else if (d == bestD)
            examined = true;
        else
            examined = NearestAcceptable(ss, std::fmin(d, reach), other) == 0;
        if (examined) Reverse(SegW(e));
    });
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

// One point's turn: its start and its fan; false on abort.
bool FanOfPoint(int32_t p) {
    gStartNeighbours = nullptr;
    gLastValid = CandidateEdges{};
    if (!tDraft) NumSegmInt = 0;
    if (!gIndex) {
        Listaint(p);
        ListaSegmint(p);
    }
    uint8_t exists = 0, forward = 0;
    int32_t q = 0, edge = 0, startEdge = 0;
    double best = 1e100;
    PuntoInizio(p, exists, forward, q, edge, startEdge, best);
    if (q == 0) return true;
    if (!exists) {
        const int32_t before = EdgeCount();
        AddEdge(p, q);
        if (EdgeCount() == before) return true;
        edge = EdgeCount();
    }
    return GrowFan(p, q, edge);
}

// The fans of points first..last in turn; false on abort.
bool FansInTurn(const PStr255& prefix, int32_t first, int32_t last) {
    for (int32_t p = first; p <= last; ++p) {
        if (gIndex) {
            if (p + 3 <= numpunti) gIndex->Prefetch(p + 3, 0);
            if (p + 2 <= numpunti) gIndex->Prefetch(p + 2, 1);
        }
        if (!gInArea[p]) continue;
        ShowPointStatus(prefix, p);
        if (checkuscita()) return false;
        if (!FanOfPoint(p)) return false;
    }
    return true;
}

// Below this many points a run is not drafted (unless the threads are set);
// above it, up to this many threads draft.
constexpr int32_t kDraftFrom = 20000, kFanThreadsMost = 12;

int32_t FanThreads() {
    if (!gIndex) return 1;
    if (gFanThreads > 0) return gFanThreads;
    const int32_t points = static_cast<int32_t>(std::count(gInArea.begin(), gInArea.end(), uint8_t(1)));
    if (points < kDraftFrom) return 1;
    return std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()), 1, kFanThreadsMost);
}

// A draft as the taking over reads it, packed in one run of numbers, in
// order: the cells read; the cells that hold an edge the draft adds or
// changes; the edges changed (number, a, b, sin, des); the edges added
// (a, b as appended, a, b, sin, des as they end, then the index cells).
using DraftSheet = std::vector<int32_t>;

// Drafts point p's fan on this thread into its sheet.
void DraftFan(int32_t p, DraftSheet& sheet) {
    thread_local DraftView view;
    thread_local FanDraft draft;
    view.Begin(draft, numsegm, gIndex->CellCount());
    tDraft = &view;
    FanOfPoint(p);
    tDraft = nullptr;
    view.End();
    sheet.clear();
    sheet.push_back(static_cast<int32_t>(draft.reads.size()));
    sheet.insert(sheet.end(), draft.reads.begin(), draft.reads.end());
    const size_t marks = sheet.size();
    sheet.push_back(0);
    auto mark = [&](int32_t c) { sheet.push_back(c); };
    for (const auto& [a, b] : draft.addedEnds) gIndex->ForEdgeCells(a, b, mark);
    for (int32_t e : draft.changed) gIndex->ForEdgeCells(Segm[e].a, Segm[e].b, mark);
    sheet[marks] = static_cast<int32_t>(sheet.size() - marks - 1);
    sheet.push_back(static_cast<int32_t>(draft.changed.size()));
    for (size_t k = 0; k < draft.changed.size(); ++k) {
        const SegmentoT& g = draft.changedTo[k];
        sheet.insert(sheet.end(), {draft.changed[k], g.a, g.b, g.sin, g.des});
    }
    sheet.push_back(static_cast<int32_t>(draft.added.size()));
    for (size_t k = 0; k < draft.added.size(); ++k) {
        const auto [a, b] = draft.addedEnds[k];
        const SegmentoT& g = draft.added[k];
        sheet.insert(sheet.end(), {a, b, g.a, g.b, g.sin, g.des, 0});
        const size_t count = sheet.size() - 1;
        gIndex->ForGridCells(a, b, [&](int32_t c) { sheet.push_back(c); });
        sheet[count] = static_cast<int32_t>(sheet.size() - count - 1);
    }
}

// The parts of a sheet.
struct SheetParts {
    const int32_t *reads, *marks, *changed, *added;
    int32_t readCount, markCount, changedCount, addedCount;
    explicit SheetParts(const DraftSheet& sheet) {
        const int32_t* at = sheet.data();
        readCount = *at++, reads = at, at += readCount;
        markCount = *at++, marks = at, at += markCount;
        changedCount = *at++, changed = at, at += 5 * changedCount;
        addedCount = *at++, added = at;
    }
};

// Hints that a sheet is to be checked soon: the marks it reads and sets.
void PrefetchMarks(const DraftSheet& sheet, const std::vector<uint32_t>& marked) {
    const SheetParts s(sheet);
    for (int32_t k = 0; k < s.readCount; ++k) __builtin_prefetch(&marked[s.reads[k]]);
    for (int32_t k = 0; k < s.markCount; ++k) __builtin_prefetch(&marked[s.marks[k]], 1);
}

// The cells that hold edge e, marked for the later points' drafts.
void MarkEdge(int32_t e, std::vector<uint32_t>& marked, uint32_t round) {
    gIndex->ForEdgeCells(Segm[e].a, Segm[e].b, [&](int32_t c) { marked[c] = round; });
}

// Whether a draft stands: it read no cell an earlier point of the round
// changed, and the edge table has its room after the given edges. When it
// does, the cells it changes are marked.
bool DraftStands(const DraftSheet& sheet, std::vector<uint32_t>& marked, uint32_t round, int32_t edges) {
    const SheetParts s(sheet);
    for (int32_t k = 0; k < s.readCount; ++k)
        if (marked[s.reads[k]] == round) return false;
    if (edges + static_cast<int64_t>(s.addedCount) > maxsegm) return false;
    for (int32_t k = 0; k < s.markCount; ++k) marked[s.marks[k]] = round;
    return true;
}

// Writes a standing draft into the tables, its new edges numbered from
// first. Drafts that stand in one round share no cell and no point, so
// they are written side by side.
void WriteDraft(const DraftSheet& sheet, int32_t first) {
    const SheetParts s(sheet);
    for (int32_t k = 0; k < s.changedCount; ++k) {
        const int32_t* c = s.changed + 5 * k;
        Segm[c[0]] = SegmentoT{c[1], c[2], c[3], c[4]};
    }
    const int32_t* at = s.added;
    for (int32_t k = 0; k < s.addedCount; ++k) {
        const int32_t e = first + k;
        Segm[e] = SegmentoT{at[0], at[1], 0, 0};
        gIndex->AddEdgeShared(e, at + 7, static_cast<size_t>(at[6]));
        Segm[e] = SegmentoT{at[2], at[3], at[4], at[5]};
        at += 7 + at[6];
    }
}

// The fans of the points in the area, drafted in rounds on threads and
// taken over in point order; false on abort.
bool DraftedFans(const PStr255& prefix, int32_t threads) {
    std::vector<int32_t> points;
    for (int32_t p = 1; p <= numpunti; ++p)
        if (gInArea[p]) points.push_back(p);
    WorkCrew crew(threads);
    const int32_t fewest = 2 * threads, most = 16 * threads;
    std::vector<DraftSheet> sheets(static_cast<size_t>(most));
    // Per cell, the last round whose points changed an edge it holds.
    std::vector<uint32_t> marked(static_cast<size_t>(gIndex->CellCount()), 0);
    // The standing drafts not yet written: their sheets and first edges.
    std::vector<std::pair<int32_t, int32_t>> standing;
    int32_t edges = numsegm;  // with the standing drafts' edges
    const WorkCrew::Job writeOne = [&](int32_t k) {
        WriteDraft(sheets[static_cast<size_t>(standing[static_cast<size_t>(k)].first)],
                   standing[static_cast<size_t>(k)].second);
    };
    auto write = [&] {
        if (standing.empty()) return;
        gIndex->MakeRoom(edges, edges - numsegm);
        // A few are written here sooner than the threads wake.
        const int32_t count = static_cast<int32_t>(standing.size());
        if (count < threads)
            for (int32_t k = 0; k < count; ++k) writeOne(k);
        else
            crew.Run(count, writeOne);
        // The work list holds the last point's new edges, as AggiungiSegm leaves it.
        NumSegmInt = 0;
        for (int32_t e = standing.back().second; e < edges; ++e) SegmInt[NumSegmInt++] = e + 1;
        numsegm = edges;
        standing.clear();
    };
    std::vector<int32_t> writes;
    uint32_t round = 0;
    int32_t batch = 8 * threads;
    size_t next = 0;
    while (next < points.size()) {
        const int32_t n = static_cast<int32_t>(std::min(points.size() - next, static_cast<size_t>(batch)));
        if (++round == 0) {
            std::fill(marked.begin(), marked.end(), 0u);
            round = 1;
        }
        const int32_t* at = points.data() + next;
        crew.Run(n, [&](int32_t i) {
            // The thread's next point is about as many points on as there are threads.
            if (i + threads < n) gIndex->Prefetch(at[i + threads], 0);
            DraftFan(at[i], sheets[static_cast<size_t>(i)]);
        });
        int32_t again = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (i + 8 < n) {
                const DraftSheet& ahead = sheets[static_cast<size_t>(i + 8)];
                for (size_t k = 0; k < ahead.size(); k += 16) __builtin_prefetch(ahead.data() + k);
            }
            if (i + 4 < n) PrefetchMarks(sheets[static_cast<size_t>(i + 4)], marked);
            const int32_t p = at[i];
            ShowPointStatus(prefix, p);
            if (checkuscita()) {
                write();
                return false;
            }
            const DraftSheet& sheet = sheets[static_cast<size_t>(i)];
            if (DraftStands(sheet, marked, round, edges)) {
                standing.push_back({i, edges});
                edges += SheetParts(sheet).addedCount;
                continue;
            }
            // Run again on the tables, with everything before it written.
            ++again;
            write();
            writes.clear();
            gWriteLog = &writes;
            const bool done = FanOfPoint(p);
            gWriteLog = nullptr;
            for (int32_t e : writes) MarkEdge(e, marked, round);
            for (int32_t e = edges; e < numsegm; ++e) MarkEdge(e, marked, round);
            edges = numsegm;
            if (!done) return false;
        }
        write();
        next += static_cast<size_t>(n);
        // Rounds as large as the drafts mostly stand; where most are run
        // again (points numbered in the order they lie) the rest goes in turn.
        if (4 * again > n) {
            if (gFanThreads == 0 && batch == fewest && 2 * again > n && next < points.size())
                return FansInTurn(prefix, points[next], numpunti);
            batch = std::max(batch / 2, fewest);
        } else if (16 * again < n) {
            batch = std::min(batch * 2, most);
        }
    }
    return true;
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
    if (tDraft) return false;  // drafts are taken over, or run again, between polls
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
        const int32_t threads = FanThreads();
        if (threads > 1)
            aborted = !DraftedFans(prefix, threads);
        else
            aborted = !FansInTurn(prefix, 1, numpunti);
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
