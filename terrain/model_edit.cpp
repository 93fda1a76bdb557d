#include "terrain/model_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "terrain/settings.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/model_lookup.h"
#include "terrain/terrain_resources.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "terrain/view_services.h"

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }

bool Joined(int32_t a, int32_t b) {
    int32_t n = 0;
    uint8_t forward = 0;
    return attaccati2(a, b, n, forward);
}

int32_t ApexCount(const SegmentoT& s) { return (s.sin != 0) + (s.des != 0); }

// Closes the triangles on either side of edge e (0-based, in the table) and
// beeps when the triangle list could not take every one it closed.
void CloseTriangles(int32_t e) {
    const int32_t before = NumTriangoli;
    const int32_t apexes = ApexCount(Segm[e]);
    ContrSegmTria(e, 1);
    if (NumTriangoli - before < ApexCount(Segm[e]) - apexes) platform::SysBeep(40);
}

// While a fixed line is inserted with its crossings, the contours are traced
// once at its end rather than after each piece.
int gDeferContours = 0;
bool gContoursPending = false;

void RetraceShownContours() {
    if (!((NumCurve[0] > 0 || NumCurve[1] > 0) && okisoipse)) return;
    if (gDeferContours > 0) {
        gContoursPending = true;
    } else {
        CompactDeletions();  // the trace reads the whole tables
        isoipse();
    }
}

}  // namespace

DeferredContours::DeferredContours() { ++gDeferContours; }

void DeferredContours::Traced() { gContoursPending = false; }

DeferredContours::~DeferredContours() {
    if (--gDeferContours == 0 && gContoursPending) {
        gContoursPending = false;
        RetraceShownContours();
    }
}

namespace {

// First point within vic of (x, y) in both x and y; 0 when none.
int32_t PointNear(double x, double y) {
    if (ModelLookupActive()) return LookupPointNear(x, y);
    for (int32_t i = 1; i <= numpunti; ++i)
        if (std::fabs(P(i).x - x) < vic && std::fabs(P(i).y - y) < vic) return i;
    return 0;
}

// Joins u and v as a fixed line or a triangulation edge; never an end to
// itself. With checked, only when the join crosses no edge (a reused point
// need not lie on the crossed edge).
void Join(int32_t u, int32_t v, bool fixed, bool checked) {
    if (u == v || u == 0 || v == 0) return;
    if (checked && IntersecaAltriSegmenti(u, v)) return;
    if (fixed)
        AggSegmFissi(u, v);
    else
        AggSegmenti(u, v);
}

// The pieces joined while a line is inserted.
std::vector<std::pair<int32_t, int32_t>>* gPieces = nullptr;

// A piece of the user's line: a fixed line, also where the two points are
// joined already by a triangulation edge.
void JoinPiece(int32_t u, int32_t v) {
    if (u == v || u == 0 || v == 0) return;
    if (gPieces) gPieces->emplace_back(u, v);
    int32_t n = 0;
    uint8_t forward = 0;
    if (!attaccati2(u, v, n, forward)) {
        AggSegmFissi(u, v);
    } else if (n > segmfissi && !TrasformaInLineaFissaNum(n)) {
        platform::SysBeep(40);
    }
}

// Appends a new point record as point numpunti + 1.
int32_t AppendPoint(const puntotNew& X) {
    ++numpunti;
    puntotNew& r = *punto[numpunti];
    r = X;
    r.pad = 0;
    return numpunti;
}

// Point p within vic of the line through u and v: a flip onto u-v would
// leave p on the new diagonal and a flat triangle beside it.
bool NearLine(int32_t p, int32_t u, int32_t v) {
    const double dx = P(v).x - P(u).x, dy = P(v).y - P(u).y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0)) return true;
    return std::fabs(dx * (P(p).y - P(u).y) - dy * (P(p).x - P(u).x)) / len < vic;
}

// The other ends of the edges at v.
void Neighbours(int32_t v, std::vector<int32_t>& out) {
    out.clear();
    if (ModelLookupActive()) {
        std::vector<int32_t> at;
        LookupEdgesAt(v, v, at);
        for (int32_t k : at) out.push_back(Segm[k].a == v ? Segm[k].b : Segm[k].a);
        return;
    }
    for (int32_t k = 0; k < numsegm; ++k)
        if (Segm[k].a == v || Segm[k].b == v) out.push_back(Segm[k].a == v ? Segm[k].b : Segm[k].a);
}

// The face on the left of u-v, traced by turning clockwise at each point
// (at most kMaxFace points); empty when it does not close, repeats a point
// or is not bounded (it runs clockwise around the model).
constexpr size_t kMaxFace = 64;

std::vector<int32_t> FaceLeftOf(int32_t u, int32_t v) {
    std::vector<int32_t> face{u}, around;
    int32_t from = u, at = v;
    for (;;) {
        Neighbours(at, around);
        // The neighbour first met turning clockwise from the way back.
        const double back = std::atan2(P(from).y - P(at).y, P(from).x - P(at).x);
        int32_t next = 0;
        double best = 0;
        for (int32_t w : around) {
            if (w == from) continue;  // a dead end closes no face
            double turn = back - std::atan2(P(w).y - P(at).y, P(w).x - P(at).x);
            while (turn <= 0) turn += 2 * std::numbers::pi;
            while (turn > 2 * std::numbers::pi) turn -= 2 * std::numbers::pi;
            if (next == 0 || turn < best) next = w, best = turn;
        }
        if (next == 0) return {};
        if (at == u) {
            // Back at the start: closed only where it goes on along u-v.
            if (next != v) return {};
            break;
        }
        if (face.size() >= kMaxFace || std::find(face.begin(), face.end(), at) != face.end()) return {};
        face.push_back(at);
        from = at, at = next;
    }
    double area = 0;
    for (size_t k = 0; k < face.size(); ++k) {
        const puntotNew &a = P(face[k]), &b = P(face[(k + 1) % face.size()]);
        area += (a.x - P(u).x) * (b.y - P(u).y) - (a.y - P(u).y) * (b.x - P(u).x);
    }
    if (!(area > 0)) return {};
    return face;
}

// Triangulates a bounded face with no triangle (counter-clockwise, no point
// repeated) by cutting ears; each diagonal closes its triangles.
// (b - a) x (c - a) in the plane: positive when c lies left of a-b.
double Turn(int32_t a, int32_t b, int32_t c) {
    return (P(b).x - P(a).x) * (P(c).y - P(a).y) - (P(b).y - P(a).y) * (P(c).x - P(a).x);
}

void FillFace(std::vector<int32_t> face) {
    auto inside = [](int32_t q, int32_t a, int32_t b, int32_t c) {
        return Turn(a, b, q) >= 0 && Turn(b, c, q) >= 0 && Turn(c, a, q) >= 0;
    };
    while (face.size() > 3) {
        bool cut = false;
        for (size_t k = 0; k < face.size() && !cut; ++k) {
            const size_t n = face.size();
            const int32_t a = face[(k + n - 1) % n], b = face[k], c = face[(k + 1) % n];
            // A convex corner whose triangle holds no other point of the face.
            if (!(Turn(a, b, c) > 0) || NearLine(b, a, c) || Joined(a, c)) continue;
            bool empty = true;
            for (int32_t q : face)
                if (q != a && q != b && q != c && inside(q, a, b, c)) empty = false;
            if (!empty) continue;
            AggSegmenti(a, c);
            face.erase(face.begin() + std::ptrdiff_t(k));
            cut = true;
        }
        if (!cut) return;
    }
}

// A face is a bay of the model when each of its sides is a piece of the
// line or has a triangle on its far side: lines drawn where there is no
// model yet (an import before the triangulation) close no bay.
bool IsBay(const std::vector<int32_t>& face, const std::vector<std::pair<int32_t, int32_t>>& pieces) {
    for (size_t k = 0; k < face.size(); ++k) {
        const int32_t p = face[k], q = face[(k + 1) % face.size()];
        if (std::find(pieces.begin(), pieces.end(), std::pair{p, q}) != pieces.end() ||
            std::find(pieces.begin(), pieces.end(), std::pair{q, p}) != pieces.end())
            continue;
        int32_t n = 0;
        uint8_t forward = 0;
        if (!attaccati2(p, q, n, forward) || ApexCount(Segm[n - 1]) != 1) return false;
    }
    return true;
}

// A piece of the line that ran outside the model may close off a bay of it:
// the bay, now bounded by the line, is filled so that no hole is left.
void FillBaysBeside(int32_t u, int32_t v, const std::vector<std::pair<int32_t, int32_t>>& pieces) {
    int32_t n = 0;
    uint8_t forward = 0;
    if (!attaccati2(u, v, n, forward)) return;
    // Edges added by a fill go after it: n stays its place.
    const SegmentoT e = Segm[n - 1];
    if (e.sin != 0 && e.des != 0) return;
    for (const auto& [from, to] : {std::pair{e.a, e.b}, std::pair{e.b, e.a}}) {
        // A side with its triangle traces a face of three points.
        const std::vector<int32_t> face = FaceLeftOf(from, to);
        if (face.size() > 3 && IsBay(face, pieces)) FillFace(face);
    }
}

// The edge scan of IntersSegmFissi; crossings counts down the resolved
// crossings allowed, a guard against a scan that would not end.
void InsertFixedLine(int32_t a, int32_t b, int64_t& crossings) {
    if (a == b) return;
    if (Joined(a, b)) {
        const DeferredStep step;
        JoinPiece(a, b);
        return;
    }
    bool finished = false;
    int32_t n = 1;
    while (n <= numsegm && !finished) {
        // Each crossing one step of a merge's deferred deletions.
        int32_t start = n - 1;
        const DeferredStep step(&start);
        n = start + 1;
        if (ModelLookupActive()) {
            // Straight to the next crossed edge: the scan skips the others.
            n = LookupFirstCrossing(a, b, n - 1) + 1;
            if (n == 0) break;
        }
        const SegmentoT e = Segm[n - 1];
        const int32_t f = e.a, g = e.b, L = e.sin, R = e.des;
        if (!Intersezione(a, b, f, g)) {
            ++n;
            continue;
        }
        if (--crossings < 0) {
            platform::SysBeep(40);
            return;
        }
        const bool fixed = n <= segmfissi;
        if (!fixed && L != 0 && R != 0 && Intersezione(L, R, f, g) && !NearLine(f, L, R) && !NearLine(g, L, R)) {
            // Convex quadrilateral: flip the diagonal.
            CancellaLinea(n);
            if (!((L == a && R == b) || (L == b && R == a))) AggSegmenti(L, R);
            continue;
        }
        // Split at the crossing. A crossed triangulation edge gives
        // triangulation edges; only a crossed fixed line keeps fixed pieces.
        // A split needs a point and up to five edges more than it deletes.
        if (numpunti >= MaxPunti || numsegm + 5 > maxsegm) {
            platform::SysBeep(40);
            ++n;
            continue;
        }
        puntotNew cross;
        RisolviIntersSov(a, b, f, g, cross);
        int32_t x = PointNear(cross.x, cross.y);
        const bool reused = x != 0;
        const bool snapped = x == f || x == g;
        if (!reused) x = AppendPoint(cross);
        CancellaLinea(n);
        const bool checked = reused && !snapped;
        Join(f, x, fixed, checked);
        Join(g, x, fixed, checked);
        if (L != a && L != b) Join(x, L, false, reused);
        if (R != a && R != b) Join(x, R, false, reused);
        const bool ax = IntersecaAltriSegmenti(a, x), xb = IntersecaAltriSegmenti(x, b);
        if (!ax && !xb) {
            JoinPiece(a, x);
            JoinPiece(x, b);
            finished = true;
        } else if (ax && !xb) {
            JoinPiece(x, b);
            b = x;
        } else if (!ax && xb) {
            JoinPiece(a, x);
            a = x;
        } else {
            InsertFixedLine(x, b, crossings);
            b = x;
            n = 1;
        }
    }
    // A crossing left unresolved (full point table) keeps the line out: a
    // fixed line across an edge would break the model.
    if (!finished && a != b) {
        const DeferredStep step;
        if (IntersecaAltriSegmenti(a, b))
            platform::SysBeep(40);
        else
            JoinPiece(a, b);
    }
}

}  // namespace

// ---- Kind of an edge ----

bool TrasformaInLineaFissaNum(int32_t n) {
    if (!DeletionsDeferred()) n = CompactDeletions(n - 1) + 1;
    if (n <= segmfissi || n > numsegm || numsegm >= maxsegm) return false;
    if (DeletionsDeferred()) {
        // Into the gap after the fixed block, its old slot marked.
        const int32_t before = numsegm;
        if (TakeFixedSlot()) {
            n += numsegm - before;  // a new gap moved it up
            Segm[segmfissi] = Segm[n - 1];
            LookupEdgeFilled(segmfissi);
            MarkEdgeDeleted(n - 1);
            ++segmfissi;
            return true;
        }
        n = CompactDeletions(n - 1) + 1;
    }
    const SegmentoT e = Segm[n - 1];
    std::memmove(&Segm[segmfissi + 1], &Segm[segmfissi], sizeof(SegmentoT) * (n - 1 - segmfissi));
    Segm[segmfissi] = e;
    LookupEdgeMoved(n - 1, segmfissi);
    ++segmfissi;
    return true;
}

void TrasformaInLineaFissa() {
    if (!puntoSel.selected || puntoSel.kind != 2) {
        platform::StopAlert(kAlertSelectLineFirst);
        return;
    }
    const int32_t n = puntoSel.index;
    if (n <= segmfissi || n > numsegm || numsegm >= maxsegm) {
        platform::SysBeep(30);
        return;
    }
    SetUndo(1);
    TrasformaInLineaFissaNum(n);
    puntoSel.index = segmfissi;
    invalfinestre();
}

void TrasformaInLineaTriangolazione() {
    if (!puntoSel.selected || puntoSel.kind != 2) {
        platform::StopAlert(kAlertSelectFixedLineFirst);
        return;
    }
    const int32_t n = puntoSel.index;
    if (n < 1 || n > segmfissi || numsegm >= maxsegm) {
        platform::SysBeep(30);
        return;
    }
    SetUndo(1);
    const SegmentoT e = Segm[n - 1];
    std::memmove(&Segm[n - 1], &Segm[n], sizeof(SegmentoT) * (numsegm - n));
    Segm[numsegm - 1] = e;
    LookupEdgeMoved(n - 1, numsegm - 1);
    --segmfissi;
    puntoSel.selected = 0;
    invalfinestre();
}

void TutteLineeTriangolazione() {
    SetUndo(1);
    segmfissi = 0;
    invalfinestre();
}

void TutteLineeFisse() {
    SetUndo(1);
    segmfissi = numsegm;
    invalfinestre();
}

// ---- Inserting edges ----

void AggSegmenti(int32_t a, int32_t b) {
    if (a == b || Joined(a, b)) return;
    if (numsegm >= maxsegm) {
        platform::SysBeep(40);
        return;
    }
    Segm[numsegm] = SegmentoT{a, b, 0, 0};
    CloseTriangles(numsegm);
    ++numsegm;
}

void AggSegmFissi(int32_t a, int32_t b) {
    if (a == b || Joined(a, b)) return;
    if (numsegm >= maxsegm) {
        platform::SysBeep(40);
        return;
    }
    if (TakeFixedSlot()) {
        Segm[segmfissi] = SegmentoT{a, b, 0, 0};
        LookupEdgeFilled(segmfissi);
    } else {
        CompactDeletions();
        std::memmove(&Segm[segmfissi + 1], &Segm[segmfissi], sizeof(SegmentoT) * (numsegm - segmfissi));
        Segm[segmfissi] = SegmentoT{a, b, 0, 0};
        ++numsegm;
        LookupEdgeInserted(segmfissi);
    }
    CloseTriangles(segmfissi);
    ++segmfissi;
    RetraceShownContours();
    invalfinestre();
}

void FixedLinePiece(int32_t u, int32_t v) { JoinPiece(u, v); }

void IntersSegmFissi(int32_t a, int32_t b) {
    // Each resolved crossing removes a crossed edge or shortens the line;
    // this bound is never reached by a sound model.
    int64_t crossings = 4 * int64_t(LiveEdgeCount()) + 1000;
    DeferredContours contours;
    ModelLookupScope lookups;
    std::vector<std::pair<int32_t, int32_t>> pieces;
    gPieces = &pieces;
    InsertFixedLine(a, b, crossings);
    gPieces = nullptr;
    for (auto [u, v] : pieces) {
        // A fill's room checks need the tables' own counts when they are near full.
        if (numsegm + 4 * int32_t(kMaxFace) > maxsegm || NumTriangoli + 4 * int32_t(kMaxFace) > MaxTriangoli)
            CompactDeletions();
        FillBaysBeside(u, v, pieces);
    }
}

// ---- Deleting an edge ----

namespace {

// The apex at an end of e cleared in g, when g meets e (CancellaLinea's rule).
void ClearApexAt(SegmentoT& g, const SegmentoT& e) {
    if (!(g.a == e.a || g.a == e.b || g.b == e.a || g.b == e.b)) return;
    if (g.sin == e.a)
        g.sin = 0;
    else if (g.des == e.a)
        g.des = 0;
    else if (g.sin == e.b)
        g.sin = 0;
    else if (g.des == e.b)
        g.des = 0;
}

uint64_t PairKey(int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

}  // namespace

void CancellaLinea(int32_t n) {
    if (n < 1 || n > numsegm) return;
    const bool deferred = DeletionsDeferred();
    if (!deferred) n = CompactDeletions(n - 1) + 1;
    const SegmentoT e = Segm[n - 1];
    auto onEdge = [&](const TriangoloT& t) {
        const int32_t* v = t.v;
        const bool ha = v[0] == e.a || v[1] == e.a || v[2] == e.a;
        const bool hb = v[0] == e.b || v[1] == e.b || v[2] == e.b;
        return ha && hb;
    };
    // Each edge at an end of e loses the apex at that end.
    auto clearApex = [&](SegmentoT& g) { ClearApexAt(g, e); };
    if (ModelLookupActive()) {
        // The triangles on e and the edges at its ends from the index; the
        // later triangles close up in blocks.
        std::vector<int32_t> gone;
        LookupTrianglesAtEdge(e.a, e.b, gone);
        if (deferred) {
            MarkTrianglesDeleted(gone);
        } else {
            int32_t kept = gone.empty() ? NumTriangoli : gone.front();
            for (size_t k = 0; k < gone.size(); ++k) {
                const int32_t from = gone[k] + 1, to = k + 1 < gone.size() ? gone[k + 1] : NumTriangoli;
                if (to > from) std::memmove(&Triangolo[kept], &Triangolo[from], sizeof(TriangoloT) * (to - from));
                kept += to - from;
            }
            NumTriangoli = kept;
            LookupTrianglesRemoved(gone);
        }
        std::vector<int32_t> at;
        LookupEdgesAt(e.a, e.b, at);
        for (int32_t k : at)
            if (k != n - 1) clearApex(Segm[k]);
        if (deferred) {
            MarkEdgeDeleted(n - 1);
            puntoSel.selected = 0;
            return;
        }
    } else {
        std::vector<int32_t> gone;  // reported to an index left open
        int32_t kept = 0;
        for (int32_t t = 0; t < NumTriangoli; ++t) {
            if (onEdge(Triangolo[t])) {
                gone.push_back(t);
                continue;
            }
            if (kept != t) Triangolo[kept] = Triangolo[t];
            ++kept;
        }
        NumTriangoli = kept;
        LookupTrianglesRemoved(gone);
        for (int32_t k = 0; k < numsegm; ++k)
            if (k != n - 1) clearApex(Segm[k]);
    }
    std::memmove(&Segm[n - 1], &Segm[n], sizeof(SegmentoT) * (numsegm - n));
    if (n - 1 < segmfissi) --segmfissi;
    puntoSel.selected = 0;
    --numsegm;
    LookupEdgeRemoved(n - 1);
}


void CancellaIntersecati(int32_t a, int32_t b) {
    // A deletion never changes whether another edge crosses a-b, so the
    // crossed set is known before the first one goes.
    std::vector<int32_t> crossed;  // 0-based, from the last to the first
    for (int32_t k = numsegm - 1; k >= 0; --k)
        if (Intersezione(a, b, Segm[k].a, Segm[k].b)) crossed.push_back(k);
    if (crossed.empty()) return;
    if (ModelLookupActive()) {
        for (int32_t k : crossed) CancellaLinea(k + 1);
        return;
    }
    // The deleted edges at each point, in the order of deletion; the points
    // they touch marked, so that only edges and triangles there are looked up.
    std::unordered_map<int32_t, std::vector<int32_t>> at;
    std::unordered_set<uint64_t> sides;
    std::vector<char> gone(size_t(numsegm), 0);
    std::vector<char> touched(size_t(numpunti) + 1, 0);
    for (int32_t k : crossed) {
        const SegmentoT& e = Segm[k];
        at[e.a].push_back(k);
        if (e.b != e.a) at[e.b].push_back(k);
        sides.insert(PairKey(e.a, e.b));
        gone[size_t(k)] = 1;
        touched[size_t(e.a)] = touched[size_t(e.b)] = 1;
    }
    auto marked = [&](int32_t v) { return v >= 0 && v <= numpunti && touched[size_t(v)]; };
    // The apex clearings of the deletions, in their order, on each edge kept.
    static const std::vector<int32_t> kNone;
    auto listAt = [&](int32_t v) -> const std::vector<int32_t>& {
        const auto i = at.find(v);
        return i == at.end() ? kNone : i->second;
    };
    for (int32_t k = 0; k < numsegm; ++k) {
        if (gone[size_t(k)]) continue;
        SegmentoT& g = Segm[k];
        if (!marked(g.a) && !marked(g.b)) continue;
        const std::vector<int32_t>& la = listAt(g.a);
        const std::vector<int32_t>& lb = g.b == g.a ? kNone : listAt(g.b);
        size_t i = 0, j = 0;
        while (i < la.size() || j < lb.size()) {
            int32_t e;
            if (j >= lb.size() || (i < la.size() && la[i] > lb[j])) {
                e = la[i++];
            } else if (i >= la.size() || lb[j] > la[i]) {
                e = lb[j++];
            } else {
                e = la[i++];
                ++j;
            }
            ClearApexAt(g, Segm[e]);
        }
    }
    // One stable pass over the triangles and one over the edges.
    int32_t keptT = 0;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        const int32_t* v = Triangolo[t].v;
        if (marked(v[0]) + marked(v[1]) + marked(v[2]) >= 2 &&
            (sides.count(PairKey(v[0], v[1])) || sides.count(PairKey(v[1], v[2])) ||
             sides.count(PairKey(v[0], v[2]))))
            continue;
        if (keptT != t) Triangolo[keptT] = Triangolo[t];
        ++keptT;
    }
    NumTriangoli = keptT;
    int32_t keptE = 0, fixedGone = 0;
    for (int32_t k = 0; k < numsegm; ++k) {
        if (gone[size_t(k)]) {
            fixedGone += k < segmfissi;
            continue;
        }
        if (keptE != k) Segm[keptE] = Segm[k];
        ++keptE;
    }
    numsegm = keptE;
    segmfissi -= fixedGone;
    puntoSel.selected = 0;
}

void DropTriangulation() {
    numsegm = segmfissi;
    for (int32_t i = 0; i < numsegm; ++i) Segm[i].sin = Segm[i].des = 0;
    NumTriangoli = 0;
}

// ---- Inserting points ----

void Ins_P_inTria(int32_t p) {
    int32_t t = 0;
    if (!PuntoInTria(P(p), t)) return;
    if (numsegm >= maxsegm - 3) {
        platform::SysBeep(40);
        return;
    }
    const int32_t V[3] = {Triangolo[t - 1].v[0], Triangolo[t - 1].v[1], Triangolo[t - 1].v[2]};
    auto isVertex = [&](int32_t q) { return q != 0 && (q == V[0] || q == V[1] || q == V[2]); };
    // The sides of t give their apex inside t to p.
    auto toP = [&](SegmentoT& g) {
        if (!isVertex(g.a) || !isVertex(g.b) || g.a == g.b) return;
        if (isVertex(g.sin))
            g.sin = p;
        else if (isVertex(g.des))
            g.des = p;
    };
    if (ModelLookupActive()) {
        std::vector<int32_t> at;  // every side has an end at V[0] or V[1]
        LookupEdgesAt(V[0], V[1], at);
        for (int32_t k : at) toP(Segm[k]);
    } else {
        for (int32_t k = 0; k < numsegm; ++k) toP(Segm[k]);
    }
    for (int i = 0; i < 3; ++i) {
        const int32_t first = V[(i + 1) % 3], second = V[(i + 2) % 3];
        SegmentoT s{p, V[i], 0, 0};
        if (Destra(p, V[i], first)) {
            s.des = first;
            s.sin = second;
        } else {
            s.sin = first;
            s.des = second;
        }
        Segm[numsegm++] = s;
    }
    TriangoloT& tr = Triangolo[t - 1];
    tr.v[2] = p;
    LookupTriangleChanged(t - 1);
    CalcPend(t - 1);
    CalcCentroTria(t - 1);
    if (NumTriangoli < MaxTriangoli - 2) {
        AggiungiTriangolo(V[1], V[2], p);
        AggiungiTriangolo(V[2], V[0], p);
    } else {
        // Their apexes are in the edges; the next check lists them.
        platform::SysBeep(40);
    }
}

bool InserisciInLinea(int32_t p) {
    int32_t point = p, e = 0;
    if (!PuntoInLinea(point, e)) return false;
    // The split adds three edges more than it deletes.
    if (numsegm + 3 > maxsegm) {
        platform::SysBeep(40);
        return true;
    }
    const SegmentoT s = Segm[e];
    const bool fixed = e < segmfissi;
    CancellaLinea(e + 1);
    // The pieces of a fixed line stay fixed; the spokes to the apexes are
    // triangulation edges (break lines are only what the user drew).
    Join(s.a, p, fixed, false);
    Join(s.b, p, fixed, false);
    Join(p, s.des, false, false);
    Join(p, s.sin, false, false);
    return true;
}

PointInsertion InsertModelPoint(const puntotNew& record, int32_t& number) {
    number = 0;
    if (const int32_t near = PointNear(record.x, record.y)) {
        number = near;
        return PointInsertion::kDuplicate;
    }
    int32_t t = 0;
    if (!PuntoInTria(record, t)) return PointInsertion::kOutside;
    // Room for the split into three (four edge slots, two triangles); a
    // point on an edge needs less.
    if (numpunti >= MaxPunti || numsegm >= maxsegm - 3 || NumTriangoli >= MaxTriangoli - 2)
        return PointInsertion::kNoRoom;
    number = AppendPoint(record);
    calcolaZ(number, t);
    // A point on a side splits both triangles there, not only the first.
    if (!InserisciInLinea(number)) Ins_P_inTria(number);
    return PointInsertion::kInserted;
}

void RisolviIntersSov(int32_t a1, int32_t a2, int32_t b1, int32_t b2, puntotNew& Pout) {
    puntotBase alongEdge, alongLine;
    RisolviInters2(P(a1), P(a2), P(b1), P(b2), alongEdge);
    RisolviInters2(P(b1), P(b2), P(a1), P(a2), alongLine);
    const int shown = VediSup[0] ? 0 : 1;
    float z[2];
    z[shown] = alongEdge.z[shown];
    z[1 - shown] = alongLine.z[1 - shown];
    InitNewPoint(Pout, alongEdge.x, alongEdge.y, z[0], z[1]);
}

// ---- Cutting along the cut-and-fill polygon ----

namespace {

// First edge from index start on that bounds a triangle at A and is crossed
// properly by A-B; -1 when none.
int32_t CrossedEdgeAt(int32_t A, int32_t B, int32_t start) {
    for (int32_t k = start; k < numsegm; ++k) {
        const SegmentoT& g = Segm[k];
        if ((g.sin == A || g.des == A) && Intersezione(A, B, g.a, g.b)) return k;
    }
    return -1;
}

// Puts point x into the polygon after vertex index i - 1 (PolMuoviZ) when
// there is room; true when inserted.
bool InsertPolygonVertex(int32_t i, int32_t x) {
    if (PuntiPolc >= kMaxVerticiPol) return false;
    for (int32_t k = PuntiPolc; k >= i; --k) PolMuoviZ[k + 1] = PolMuoviZ[k];
    for (int32_t k = PuntiPolc; k >= i + 1; --k) {
        xpolc[k + 1] = xpolc[k];
        ypolc[k + 1] = ypolc[k];
    }
    PolMuoviZ[i] = x;
    xpolc[i + 1] = P(x).x;
    ypolc[i + 1] = P(x).y;
    ++PuntiPolc;
    PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
    return true;
}

}  // namespace

void TagliaTerreno() {
    if (PuntiPolc < 1) return;
    ModelLookupScope lookups;
    StatusText status(kStrCuttingModel);
    const PStr255 label = platform::GetIndString(kStrTexts, kStrCuttingModel);
    PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
    int32_t percent = 0;
    for (int32_t i = 1; i <= PuntiPolc; ++i) {
        status.Show(ConCat3(label, formatint(percent, 1), PStr255("%")));
        int32_t A = PolMuoviZ[i - 1];
        const int32_t B = PolMuoviZ[i];
        int32_t start = 0;
        // Each pass either ends the side or moves A on along it.
        for (int64_t guard = 4 * int64_t(numsegm) + 1000; guard > 0; --guard) {
            if (A == B || Joined(A, B)) break;
            const int32_t k = CrossedEdgeAt(A, B, start);
            if (k < 0) break;
            // A split needs a point and three edges more than it deletes.
            if (numpunti >= MaxPunti || numsegm + 3 > maxsegm) {
                platform::SysBeep(40);
                start = k + 1;
                continue;
            }
            const SegmentoT e = Segm[k];
            const int32_t other = e.sin == A ? e.des : e.sin;
            puntotNew cross;
            RisolviInters(A, B, e.a, e.b, cross);
            int32_t x = PointNear(cross.x, cross.y);
            if (x == e.a || x == e.b) {
                // The side runs through a vertex: it goes on from there.
            } else {
                const bool reused = x != 0;
                if (!reused) x = AppendPoint(cross);
                CancellaLinea(k + 1);
                Join(x, e.a, false, reused);
                Join(x, e.b, false, reused);
                Join(x, A, false, reused);
                if (other == B) {
                    Join(x, B, false, reused);
                    if (InsertPolygonVertex(i, x)) ++i;
                    break;
                }
                Join(x, other, false, reused);
            }
            if (InsertPolygonVertex(i, x)) ++i;
            A = x;
            start = 0;
        }
        percent = static_cast<int32_t>(100.0 * i / PuntiPolc);
    }
}
