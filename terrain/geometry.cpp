/*
 * Answers plan questions about the surveyed model (which side, crossing or not, inside or not,
 * what lies under a place) and works out elevations at places on edges, in triangles and at
 * crossings. Callers pass point numbers; P turns them into coordinates for small tests that
 * measure from a nearby point. Searches over the whole edge or triangle table go to the model
 * lookup while it is active and otherwise scan in table order, the first match winning. Points,
 * edges and triangles are numbered from 1, with 0 for none, while Segm and Triangolo are indexed
 * from 0. AggiungiSegm, PuntoSuLinea and calcolaZ change the shared tables; the side tests follow
 * orientcorrente, apart from Destra4.
 */
#include "terrain/geometry.h"

#include <cmath>
#include <cstdlib>

#include "foundation/number_format.h"
#include "terrain/settings.h"
#include "terrain/model_lookup.h"
#include "terrain/triangulation.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

namespace {

// Tests compare squared cross products with this squared times the squared length, so they need
// neither a root nor a division.
constexpr double kJoinTolerance = 1e-6;  // metres

inline const puntotNew& P(int32_t i) { return *punto[i]; }

// Drawn-side value of (ex, ey) against the directed line (x1, y1)->(x2, y2),
// all relative to the line's start: negative on the right as drawn.
inline double DrawnCross(double dx, double dy, double kx, double ky) {
    // The two branches are exact negatives, so a zero means on the line in either orientation.
    // Going (0, 1) with a point at (1, 0), this one gives 1 and the other gives -1.
    if (orientcorrente == 0) return dy * kx - dx * ky;  // E = y, N = x
    return dx * ky - dy * kx;
}

// Zero goes by its sign bit: x - x gives +0.0, which matches a positive difference but not a
// negative one.
inline bool SameSignBit(double a, double b) { return std::signbit(a) == std::signbit(b); }

// Side of (x, y) against the line through c and d: the sign of
// A x + B y + C with A = yd - yc, B = xc - xd, taken relative to c (so C
// drops out); on the line counts as positive.
inline bool PositiveSide(double cx, double cy, double dxv, double dyv, double x, double y) {
    // With c = (0, 0) and d = (10, 0), A = 0 and B = -10: a point at (5, 3) gives -30, so false,
    // while (5, -3) and (5, 0) give true.
    const double A = dyv - cy;
    const double B = cx - dxv;
    return A * (x - cx) + B * (y - cy) >= 0.0;
}

}  // namespace

bool Destra(int32_t i, int32_t j, int32_t k) {
    const puntotNew &a = P(i), &b = P(j), &c = P(k);
    return DestraAt(a.x, a.y, b.x, b.y, c.x, c.y);
}

bool Destra2(double const& px, double const& py, double const& x1, double const& y1,
             double const& x2, double const& y2) {
    // Strict comparison: a point exactly on the line is not on the right, whichever orientation is
    // set.
    return DrawnCross(x2 - x1, y2 - y1, px - x1, py - y1) < 0.0;
}

// Writes right only when the points are not collinear, so callers must look at collinear first.
// Collinear means a cross product of exactly 0, with no tolerance; the orientation cannot change
// that, so it is left out of this test.
void Destra3(int32_t i, int32_t j, int32_t k, uint8_t& right, uint8_t& collinear) {
    const puntotNew &a = P(i), &b = P(j), &c = P(k);
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (cross == 0.0) {
        collinear = 1;
        return;
    }
    collinear = 0;
    right = Destra(i, j, k);
}

bool Destra4(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    // Twice the signed area of the three points, widened to 64 bits before multiplying, since a
    // 32-bit product overflows once both factors pass 46340. For (0, 0), (0, 10), (10, 0) it is
    // -100, so true.
    const int64_t v = int64_t(x1) * (int64_t(y2) - y3) - int64_t(y1) * (int64_t(x2) - x3) +
                      (int64_t(x2) * y3 - int64_t(x3) * y2);
    return v < 0;
}

bool Destra5(int32_t p, double const& A, double const& B, double const& C) {
    // The line comes as A x + B y + C, so its direction lies in the signs of the coefficients:
    // negating all three swaps the sides. A point on the line gives false in both orientations.
    const double v = A * P(p).x + B * P(p).y + C;
    return orientcorrente == 0 ? v < 0.0 : -v < 0.0;
}

namespace {
// Returns the first edge joining v and w in either direction; forward is 1 when it is stored as v
// to w. With tableOrder the numbers list is not read and may be null. On a miss n is 0 and forward
// keeps its old value.
bool FindEdge(int32_t v, int32_t w, const int32_t* numbers, int32_t count, bool tableOrder,
              int32_t& n, uint8_t& forward) {
    n = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t e = tableOrder ? k + 1 : numbers[k];
        const SegmentoT& s = Segm[e - 1];
        if (s.a == v && s.b == w) {
            n = e;
            forward = 1;
            return true;
        }
        if (s.a == w && s.b == v) {
            n = e;
            forward = 0;
            return true;
        }
    }
    return false;
}
}  // namespace

// Searches just the edges listed in SegmInt; attaccati2 searches the whole table.
bool attaccati(int32_t v, int32_t w, int32_t& n, uint8_t& forward) {
    return FindEdge(v, w, SegmInt, NumSegmInt, false, n, forward);
}

bool attaccati2(int32_t v, int32_t w, int32_t& n, uint8_t& forward) {
    if (ModelLookupActive()) return (n = LookupFirstEdge(v, w, forward)) != 0;
    return FindEdge(v, w, nullptr, numsegm, true, n, forward);
}

void AggiungiSegm(int32_t a, int32_t b) {
    // A full table drops the edge without a report; numsegm staying the same is the sign of it.
    if (numsegm >= maxsegm) return;
    Segm[numsegm] = SegmentoT{a, b, 0, 0};
    ++numsegm;
    // Must follow the increment: SegmInt holds numbers from 1, and the new count is the number of
    // the edge just stored.
    SegmInt[NumSegmInt++] = numsegm;
}

bool Intersezione(int32_t a, int32_t b, int32_t c, int32_t d) {
    return IntersezioneAt(a, b, c, d, PlanXY{P(a).x, P(a).y}, PlanXY{P(b).x, P(b).y}, PlanXY{P(c).x, P(c).y},
                          PlanXY{P(d).x, P(d).y});
}

bool IntersezioneAt(int32_t a, int32_t b, int32_t c, int32_t d, const PlanXY& A, const PlanXY& B, const PlanXY& C,
                    const PlanXY& D) {
    // InCalcRett on the positions.
    if (!(std::fmax(A.x, B.x) >= std::fmin(C.x, D.x) && std::fmax(C.x, D.x) >= std::fmin(A.x, B.x) &&
          std::fmax(A.y, B.y) >= std::fmin(C.y, D.y) && std::fmax(C.y, D.y) >= std::fmin(A.y, B.y)))
        return false;
    // Edges that share an end point meet there by design, which is not a crossing.
    if (a == c || a == d || b == c || b == d) return false;
    // Two edges that are both shorter than vic along x and y are too small to be judged, so they
    // never cross; one short edge is still tested.
    const bool shortAB = std::fabs(A.x - B.x) < vic && std::fabs(A.y - B.y) < vic;
    const bool shortCD = std::fabs(C.x - D.x) < vic && std::fabs(C.y - D.y) < vic;
    if (shortAB && shortCD) return false;
    // Each edge must have its ends on different sides of the other's line. Since on the line
    // counts as positive, a touching end crosses only if the other end is on the negative side:
    // against (0, 0)-(10, 0), the edge from (5, 0) to (5, 3) crosses and the one to (5, -3) does
    // not. Collinear edges do not cross.
    const bool sa = PositiveSide(C.x, C.y, D.x, D.y, A.x, A.y);
    const bool sb = PositiveSide(C.x, C.y, D.x, D.y, B.x, B.y);
    if (sa == sb) return false;
    const bool sc = PositiveSide(A.x, A.y, B.x, B.y, C.x, C.y);
    const bool sd = PositiveSide(A.x, A.y, B.x, B.y, D.x, D.y);
    return sc != sd;
}

// Stricter than Intersezione: an end lying exactly on the line through the other edge is reported
// as a crossing, and there is no box test or vic limit.
bool Intersezione2(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (a == c || a == d || b == c || b == d) return false;
    uint8_t ra = 0, ca = 0, rb = 0, cb = 0;
    Destra3(c, d, a, ra, ca);
    // The whole line counts, not just the stretch between c and d: with c = (0, 0) and d = (10,
    // 0), a = (50, 0) already returns true. Testing this first also matters because ra is not set
    // for collinear points.
    if (ca) return true;
    Destra3(c, d, b, rb, cb);
    if (cb) return true;
    if (ra == rb) return false;
    uint8_t rc = 0, cc = 0, rd = 0, cd = 0;
    Destra3(a, b, c, rc, cc);
    if (cc) return true;
    Destra3(a, b, d, rd, cd);
    return cd || rc != rd;
}

bool IntersecaAltriSegmenti(int32_t p, int32_t q) {
    if (ModelLookupActive()) return LookupFirstCrossing(p, q, 0) >= 0;
    for (int32_t i = 0; i < numsegm; ++i)
        if (Intersezione(p, q, Segm[i].a, Segm[i].b)) return true;
    return false;
}

// Tests the edges listed in SegmInt, while IntersecaAltriSegmenti covers the whole table.
bool Interseca(int32_t p, int32_t q) {
    for (int32_t k = 0; k < NumSegmInt; ++k) {
        const SegmentoT& s = Segm[SegmInt[k] - 1];
        if (Intersezione(p, q, s.a, s.b)) return true;
    }
    return false;
}

bool Interseca2(int32_t p, int32_t r, int32_t cur) {
    int32_t n = 0;
    uint8_t fw = 0;
    // A join that is already a listed edge needs no crossing test. Just the two results are used;
    // n and fw are overwritten by the second call.
    const bool havePR = attaccati(p, r, n, fw);
    const bool haveRC = attaccati(r, cur, n, fw);
    for (int32_t k = 0; k < NumSegmInt; ++k) {
        const SegmentoT& s = Segm[SegmInt[k] - 1];
        // Sides hold the third vertex of the triangle there, 0 for none. An edge with triangles on
        // both sides, neither of them with p as that vertex, is passed over.
        if (!(s.sin == 0 || s.des == 0 || s.sin == p || s.des == p)) continue;
        if (!havePR && Intersezione(p, r, s.a, s.b)) return true;
        if (!haveRC && Intersezione(r, cur, s.a, s.b)) return true;
    }
    return false;
}

// Tests the edge's bounding box widened by Intorno, not the distance to the edge: for (0, 0)-(10,
// 10), the point (10, 0) passes.
bool IntLinea(int32_t p, int32_t n) {
    const SegmentoT& s = Segm[n - 1];
    const puntotNew &A = P(s.a), &B = P(s.b), &C = P(p);
    return std::fmin(A.x, B.x) - C.x <= Intorno && C.x - std::fmax(A.x, B.x) <= Intorno &&
           std::fmin(A.y, B.y) - C.y <= Intorno && C.y - std::fmax(A.y, B.y) <= Intorno;
}

bool PointOnJoin(int32_t a, int32_t b, int32_t v) {
    return PointOnJoinAt(a, b, v, PlanXY{P(a).x, P(a).y}, PlanXY{P(b).x, P(b).y}, PlanXY{P(v).x, P(v).y});
}

bool PointOnJoinAt(int32_t a, int32_t b, int32_t v, const PlanXY& A, const PlanXY& B, const PlanXY& V) {
    if (v == a || v == b) return false;
    const double dx = B.x - A.x, dy = B.y - A.y;
    const double vx = V.x - A.x, vy = V.y - A.y;
    const double len2 = dx * dx + dy * dy;
    const double dot = vx * dx + vy * dy;
    // The foot of the perpendicular must fall strictly between the ends. Coinciding ends give len2
    // = 0, which no dot can satisfy, so they return false.
    if (!(dot > 0.0 && dot < len2)) return false;
    const double cross = dx * vy - dy * vx;
    // cross / length is the distance from the line. For a join of 10 m and a point 0.0000005 m off
    // it, cross squared is 2.5e-11 against a limit of 1e-10, so the point is on the join.
    return cross * cross < kJoinTolerance * kJoinTolerance * len2;
}

bool JoinBlockedByPoint(int32_t a, int32_t b) {
    for (int32_t v = 1; v <= numpunti; ++v)
        if (PointOnJoin(a, b, v)) return true;
    return false;
}

bool PointInClosedTriangle(int32_t a, int32_t b, int32_t c, int32_t v) {
    if (v == a || v == b || v == c) return false;
    const int32_t tri[3] = {a, b, c};
    const double area = (P(b).x - P(a).x) * (P(c).y - P(a).y) - (P(b).y - P(a).y) * (P(c).x - P(a).x);
    // A flat triangle has no inside and holds no point.
    if (area == 0.0) return false;
    // Turns either winding into the same case, so that a negative cross below means outside that
    // side.
    const double sense = area > 0.0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k) {
        const puntotNew &u = P(tri[k]), &w = P(tri[(k + 1) % 3]);
        const double ex = w.x - u.x, ey = w.y - u.y;
        const double cross = sense * (ex * (P(v).y - u.y) - ey * (P(v).x - u.x));
        // Signed distance below -1 micrometre: clearly outside this side.
        if (cross < 0.0 && cross * cross >= kJoinTolerance * kJoinTolerance * (ex * ex + ey * ey))
            return false;
    }
    return true;
}

double ClosedTriangleReach(int32_t a, int32_t b, int32_t c, double slack) {
    // The test lets a point lie up to the tolerance outside each side: the
    // region is the triangle with its sides moved out, whose corners lie up
    // to tolerance / sin(angle / 2) <= 2 tolerance / sin(angle) beyond them.
    double r = 2 * kJoinTolerance;
    const int32_t v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const puntotNew &o = P(v[k]), &p = P(v[(k + 1) % 3]), &q = P(v[(k + 2) % 3]);
        const double ux = p.x - o.x, uy = p.y - o.y, wx = q.x - o.x, wy = q.y - o.y;
        const double cross = std::fabs(ux * wy - uy * wx);
        // The same product as the area in PointInClosedTriangle, so -1 marks a triangle for which
        // that test accepts no point.
        if (k == 0 && cross == 0) return -1;
        // The narrowest corner decides. For sides 3, 4 and 5 the three corners give 2e-6, 2.5e-6
        // and about 3.3e-6, so the last is kept. A zero product at a later corner gives 1e300, in
        // effect no limit.
        r = cross > 0 ? std::fmax(r, 2 * kJoinTolerance * std::hypot(ux, uy) * std::hypot(wx, wy) / cross) : 1e300;
    }
    return r + slack;
}

bool TriangleHoldsPoint(int32_t a, int32_t b, int32_t c) {
    for (int32_t v = 1; v <= numpunti; ++v)
        if (PointInClosedTriangle(a, b, c, v)) return true;
    return false;
}

bool Sellinea(puntotBase const& Pt, int32_t i, int32_t j) {
    const double dx = Pt.x - P(i).x, dy = Pt.y - P(i).y;
    const double Dx = P(j).x - P(i).x, Dy = P(j).y - P(i).y;
    // The pick tolerance lengthens the box past j, while at i the sign test ends it sharply.
    if (!(std::fabs(Dy) > std::fabs(dy) - intcerca && std::fabs(Dx) > std::fabs(dx) - intcerca &&
          SameSignBit(dx, Dx) && SameSignBit(dy, Dy)))
        return false;
    const double x1 = P(i).x, y1 = P(i).y, x2 = P(j).x, y2 = P(j).y;
    const double px = Pt.x, py = Pt.y;  // packed fields: no references to them
    const double xa = px + intcerca, xb = px - intcerca;
    const double ya = py + intcerca, yb = py - intcerca;
    // The edge is picked if it passes between two probes set intcerca to each side of the place. A
    // horizontal edge never separates the left and right probes, hence the second pair above and
    // below: for (0, 0)-(10, 0), a place at (5, 0.2) and intcerca 0.5, those lie at 0.7 and -0.3.
    if (Destra2(xa, py, x1, y1, x2, y2) != Destra2(xb, py, x1, y1, x2, y2)) return true;
    return Destra2(px, ya, x1, y1, x2, y2) != Destra2(px, yb, x1, y1, x2, y2);
}

bool AttaccaLinea(puntotBase const& Pt, int32_t& n) {
    n = 0;
    if (!oktriangoli && !OKFisse) return false;
    if (ModelLookupActive()) return LookupEdgeUnder(Pt, n);
    for (int32_t e = 0; e < numsegm; ++e) {
        // The first segmfissi edges are shown by OKFisse and the rest by oktriangoli; a hidden
        // edge cannot be picked.
        const bool shown = e < segmfissi ? OKFisse != 0 : oktriangoli != 0;
        if (shown && Sellinea(Pt, Segm[e].a, Segm[e].b)) {
            n = e + 1;
            return true;
        }
    }
    return false;
}

// On success this also writes both elevations of point s, interpolated between a and b; on failure
// the point is left as it was.
bool PuntoSuLinea(int32_t& a, int32_t& b, int32_t& s) {
    const puntotNew &A = P(a), &B = P(b);
    puntotNew& S = *punto[s];
    const double dx = S.x - A.x, dy = S.y - A.y;
    const double Dx = B.x - A.x, Dy = B.y - A.y;
    if (!(std::fabs(Dy) > std::fabs(dy) - vic && SameSignBit(dx, Dx) &&
          std::fabs(Dx) > std::fabs(dx) - vic && SameSignBit(dy, Dy)))
        return false;
    double t;
    // Chooses the coordinate to interpolate by: y for an edge along y, x for one along x or a
    // slanted one. A slanted edge also needs dx / dy to agree within 0.001: for (0, 0)-(10, 20)
    // and a point at (5, 10) both ratios are 0.5 and t is 0.5, so elevations 100 and 110 give 105.
    if (std::fabs(dx) < vic && std::fabs(Dx) < vic && std::fabs(B.y - S.y) > vic) {
        t = dy / Dy;
    } else if ((std::fabs(dy) < vic && std::fabs(Dy) < vic && std::fabs(B.x - S.x) > vic) ||
               (std::fabs(dx) > vic && std::fabs(dy) > vic && std::fabs(Dx) > vic &&
                std::fabs(Dy) > vic && std::fabs(dx / dy - Dx / Dy) < 0.001)) {
        t = dx / Dx;
    } else {
        return false;
    }
    for (int k = 0; k < 2; ++k) S.z[k] = static_cast<float>(A.z[k] + (double(B.z[k]) - A.z[k]) * t);
    return true;
}

// Here e counts from 0. Limits what PuntoSuLinea may accept: its ratio tolerance of 0.001 lets a
// point 1000 m along y lie up to 1 m off the edge, which could be past a neighbouring triangle. An
// edge without triangles sets no limit.
bool WithinEdgeTriangles(int32_t e, int32_t s) {
    const SegmentoT& g = Segm[e];
    if (g.sin == 0 && g.des == 0) return true;
    const puntotNew &A = P(g.a), &B = P(g.b), &S = P(s);
    // Twice the signed area of (u, v, w), relative to u; beyond means the
    // opposite sign to the triangle's own vertex, by more than a micrometre.
    auto beyond = [](const puntotNew& u, const puntotNew& v, const puntotNew& w, const puntotNew& q) {
        const double vx = v.x - u.x, vy = v.y - u.y;
        const double len = std::sqrt(vx * vx + vy * vy);
        const double sw = vx * (w.y - u.y) - vy * (w.x - u.x);
        const double sq = vx * (q.y - u.y) - vy * (q.x - u.x);
        // When the third vertex lies on the line itself, sw is 0 and that side rejects nothing.
        return len > 0 && ((sw > 0 && sq < -1e-6 * len) || (sw < 0 && sq > 1e-6 * len));
    };
    for (int32_t r : {g.sin, g.des}) {
        if (r == 0) continue;
        const puntotNew& R = P(r);
        // Tests the triangle's two other sides, not the edge itself; lying within the triangle on
        // one side of the edge is enough.
        if (!beyond(A, R, B, S) && !beyond(B, R, A, S)) return true;
    }
    return false;
}

bool PuntoInLinea(int32_t& point, int32_t& index) {
    if (ModelLookupActive()) return LookupPointOnEdge(point, index);
    for (int32_t e = 0; e < numsegm; ++e) {
        int32_t a = Segm[e].a, b = Segm[e].b;
        // The triangle test must come first, because PuntoSuLinea changes the point's elevations
        // as soon as it accepts.
        if (WithinEdgeTriangles(e, point) && PuntoSuLinea(a, b, point)) {
            // Counted from 0, unlike the edge number AttaccaLinea gives; on a miss index is not
            // written by this scan.
            index = e;
            return true;
        }
    }
    return false;
}

// Counts the sides crossed by a ray going towards larger x; an odd count is inside. Vertices are
// read from xs[1] to xs[n] and the ring closes by itself, so the first need not be repeated. A
// place within 1 mm of a vertex in x and y is inside.
bool PointInPolygon(const double* xs, const double* ys, int32_t n, double px, double py) {
    if (n < 1) return false;
    for (int32_t j = 1; j <= n; ++j)
        if (std::fabs(xs[j] - px) < 0.001 && std::fabs(ys[j] - py) < 0.001) return true;
    auto prev = [n](int32_t k) { return k == 1 ? n : k - 1; };
    auto next = [n](int32_t k) { return k == n ? 1 : k + 1; };
    // True when both neighbours lie on the same side of the ray, so the outline only touches it
    // there. Such a vertex counts 2 and leaves the parity alone; one where the outline passes
    // through counts 1.
    auto extreme = [&](int32_t k) {
        const double a = ys[prev(k)], b = ys[next(k)];
        return (py > a && py > b) || (py < a && py < b);
    };
    int32_t count = 0;
    bool firstCounted = false;
    int32_t j = 1;
    while (j <= n) {
        const int32_t k = next(j);
        // Vertex 1 belongs to the first and the last side. It is counted here, and firstCounted
        // stops the closing side from counting it again.
        if (j == 1 && std::fabs(py - ys[1]) < 0.001 && xs[1] >= px) {
            count += extreme(1) ? 2 : 1;
            firstCounted = true;
            ++j;
            continue;
        }
        if (k > 1 && std::fabs(py - ys[k]) < 0.001 && xs[k] >= px) {
            count += extreme(k) ? 2 : 1;
            // Skips the side leaving vertex k too, as the vertex already stands for both. In the
            // diamond (5, 0), (10, 5), (5, 10), (0, 5) with the place (5, 5), vertex 2 counts 1,
            // the scan goes on at side 3, and nothing else lies to the right: inside.
            j += 2;
            continue;
        }
        const bool above = ys[j] > py && ys[k] > py;
        const bool below = ys[j] < py && ys[k] < py;
        const bool left = xs[j] < px && xs[k] < px;
        if (!above && !below && !left) {
            const double xc = xs[j] + (py - ys[j]) * (xs[k] - xs[j]) / (ys[k] - ys[j]);
            if (xc > px && !(j == n && firstCounted)) ++count;
        }
        ++j;
    }
    return (count & 1) != 0;
}

bool InternoPol(puntotBase const& Pt) { return PointInPolygon(xpolc, ypolc, PuntiPolc, Pt.x, Pt.y); }

// Works on the points' current places. PolMuoviZ is read from 0 to PuntiPolc with no wrap, so its
// last entry must repeat the first point to close the outline.
bool InternoPolMuovi(int32_t p) {
    const double px = P(p).x, py = P(p).y;
    int32_t count = 0;
    for (int32_t j = 1; j <= PuntiPolc; ++j) {
        if (PolMuoviZ[j - 1] == p) return true;
        const puntotNew &u = P(PolMuoviZ[j - 1]), &w = P(PolMuoviZ[j]);
        // Half-open in y: a vertex level with the point counts once, not
        // for both of its sides.
        if ((u.y > py) == (w.y > py) || (u.x < px && w.x < px)) continue;
        // The height difference cannot be 0 here, since the half-open test passes just sides whose
        // ends lie on different sides of py.
        const double xc = u.x + (py - u.y) * (w.x - u.x) / (w.y - u.y);
        if (xc > px) ++count;
    }
    return (count & 1) != 0;
}

bool InSelRett(puntotNew const* Pt) {
    // Without a partial calculation every point is selected; otherwise the polygon decides, or
    // else the rectangle, whose border is outside.
    if (!CalcoloParz) return true;
    if (TriangPol) return InternoPol(*Pt);
    return RettCalcolo.xmin < Pt->x && Pt->x < RettCalcolo.xmax && RettCalcolo.ymin < Pt->y &&
           Pt->y < RettCalcolo.ymax;
}

bool TriangleRecordHolds(puntotBase const& Pt, int32_t i) {
    // Element 0 stays unused because PointInPolygon reads from 1.
    double xs[4], ys[4];
    for (int k = 0; k < 3; ++k) {
        xs[k + 1] = P(Triangolo[i].v[k]).x;
        ys[k + 1] = P(Triangolo[i].v[k]).y;
    }
    return PointInPolygon(xs, ys, 3, Pt.x, Pt.y);
}

bool PuntoInTria(puntotBase const& Pt, int32_t& t) {
    t = 0;
    if (ModelLookupActive()) return LookupTriangleAt(Pt, t);
    for (int32_t i = 0; i < NumTriangoli; ++i)
        if (TriangleRecordHolds(Pt, i)) {
            t = i + 1;
            return true;
        }
    return false;
}

namespace {

// Crossing of lines P1-P2 and P3-P4 by Cramer's rule, relative to P1.
bool LineCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4, double& x, double& y) {
    // Moving P1 to the origin keeps digits when coordinates are large and makes C1 zero; the last
    // step adds P1 back. For (0, 0)-(10, 10) and (0, 10)-(10, 0), C2 is 100 and det is -200,
    // giving (5, 5).
    x2 -= x1, y2 -= y1, x3 -= x1, y3 -= y1, x4 -= x1, y4 -= y1;
    const double A1 = y2, B1 = -x2, C1 = 0.0;
    const double A2 = y4 - y3, B2 = x3 - x4, C2 = x4 * y3 - x3 * y4;
    const double det = A1 * B2 - A2 * B1;
    // Parallel lines leave x and y as the caller set them.
    if (det == 0.0) return false;
    x = (B1 * C2 - B2 * C1) / det + x1;
    y = (A2 * C1 - A1 * C2) / det + y1;
    return true;
}

// Elevation at (x, y) on the segment from (x0, y0, z0) to (x1, y1, z1): by y
// when the ends differ in y, else by x.
double AlongSegment(double x0, double y0, double z0, double x1, double y1, double z1, double x,
                    double y) {
    // t is not clamped, so places beyond the ends are extrapolated. The two ends must differ in
    // place.
    const double t = y0 != y1 ? (y - y0) / (y1 - y0) : (x - x0) / (x1 - x0);
    return z0 + (z1 - z0) * t;
}

}  // namespace

// Runs a line from the first vertex through the point to q on the opposite side, interpolates the
// elevation at q, then goes back along that line to the point. With (0, 0), (10, 0), (0, 10) at
// 10, 20, 40 and the point (2.5, 2.5), q is (5, 5) at 30, and the point gets 20.
void calcolaZ(int32_t p, int32_t t) {
    const TriangoloT& tr = Triangolo[t - 1];
    const puntotNew &v1 = P(tr.v[0]), &v2 = P(tr.v[1]), &v3 = P(tr.v[2]);
    puntotNew& pt = *punto[p];
    double qx, qy;
    // A point on the first vertex gives no direction to follow; then, and when the line misses the
    // opposite side by being parallel, the first vertex's elevations are taken.
    if ((pt.x == v1.x && pt.y == v1.y) ||
        !LineCrossing(v1.x, v1.y, pt.x, pt.y, v2.x, v2.y, v3.x, v3.y, qx, qy)) {
        pt.z[0] = v1.z[0];
        pt.z[1] = v1.z[1];
        return;
    }
    for (int s = 0; s < 2; ++s) {
        const float zq = static_cast<float>(AlongSegment(v2.x, v2.y, v2.z[s], v3.x, v3.y, v3.z[s], qx, qy));
        const double t1 = v1.y != pt.y ? (pt.y - v1.y) / (qy - v1.y) : (pt.x - v1.x) / (qx - v1.x);
        pt.z[s] = static_cast<float>(v1.z[s] + (double(zq) - v1.z[s]) * t1);
    }
}

// P1-P2 serves just to find the place; the elevations come from P3-P4, so swapping the pairs
// changes the result.
void RisolviInters2(puntotBase const& P1, puntotBase const& P2, puntotBase const& P3,
                    puntotBase const& P4, puntotBase& Pout) {
    double x = 0, y = 0;
    LineCrossing(P1.x, P1.y, P2.x, P2.y, P3.x, P3.y, P4.x, P4.y, x, y);
    // Pout must not be P3 or P4: their coordinates are read again below, after this write.
    Pout.x = x;
    Pout.y = y;
    for (int s = 0; s < 2; ++s)
        Pout.z[s] = static_cast<float>(AlongSegment(P4.x, P4.y, P4.z[s], P3.x, P3.y, P3.z[s], x, y));
}

void RisolviInters(int32_t a1, int32_t a2, int32_t b1, int32_t b2, puntotNew& Pout) {
    puntotBase q;
    RisolviInters2(P(a1), P(a2), P(b1), P(b2), q);
    InitNewPoint(Pout, q.x, q.y, q.z[0], q.z[1]);
}
