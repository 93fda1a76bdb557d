// Plan geometry of the survey: side tests following orientcorrente, distances,
// the square neighbourhood, edge lookup and append, crossings, line picking,
// points on edges, in polygons and in triangles, elevation interpolation.
// Point arguments are point numbers unless they are positions.
#pragma once

#include <cstdint>

#include <cmath>

#include "foundation/number_format.h"
#include "terrain/settings.h"
#include "terrain/survey_tables.h"

// Side tests: true when k lies to the right of i->j as drawn on the plan;
// a point on the line is not to the right.
bool Destra(int32_t i, int32_t j, int32_t k);
bool Destra2(double const& px, double const& py, double const& x1, double const& y1,
             double const& x2, double const& y2);
// collinear = 1 when the cross product is exactly 0 (right then unchanged).
void Destra3(int32_t i, int32_t j, int32_t k, uint8_t& right, uint8_t& collinear);
// Screen coordinates, integer arithmetic, no orientation swap.
bool Destra4(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
bool Destra5(int32_t p, double const& A, double const& B, double const& C);

// The same tests on positions, for callers that hold copies of the coordinates.
inline bool DestraAt(double ax, double ay, double bx, double by, double cx, double cy) {
    const double dx = bx - ax, dy = by - ay, kx = cx - ax, ky = cy - ay;
    return (orientcorrente == 0 ? dy * kx - dx * ky : dx * ky - dy * kx) < 0.0;
}
inline double DistQuadAt(double xi, double yi, double xj, double yj) {
    const double dx = xi - xj, dy = yi - yj;
    return dx * dx + dy * dy;
}
inline bool InternoAt(double xi, double yi, double xj, double yj) {
    return std::fabs(xj - xi) <= Intorno && std::fabs(yj - yi) <= Intorno;
}

inline double DistQuad(int32_t i, int32_t j) {
    return DistQuadAt(punto[i]->x, punto[i]->y, punto[j]->x, punto[j]->y);
}
// |a b| + |b c|, metres.
inline double Quad3p(int32_t a, int32_t b, int32_t c) {
    return std::sqrt(DistQuad(a, b)) + std::sqrt(DistQuad(b, c));
}
// j within Intorno of i in x and in y (bounds included), j != i.
inline bool interno(int32_t i, int32_t j) {
    return i != j && InternoAt(punto[i]->x, punto[i]->y, punto[j]->x, punto[j]->y);
}

// Edge v-w in the work list SegmInt (list order); n its 1-based number,
// forward 1 when stored v->w.
bool attaccati(int32_t v, int32_t w, int32_t& n, uint8_t& forward);
// The same over the whole edge table.
bool attaccati2(int32_t v, int32_t w, int32_t& n, uint8_t& forward);
// Appends a->b with no apexes, and its number to SegmInt; nothing when full.
void AggiungiSegm(int32_t a, int32_t b);

// The bounding boxes of a-b and c-d overlap (touching counts).
inline bool InCalcRett(int32_t a, int32_t b, int32_t c, int32_t d) {
    const puntotNew &A = *punto[a], &B = *punto[b], &C = *punto[c], &D = *punto[d];
    return std::fmax(A.x, B.x) >= std::fmin(C.x, D.x) && std::fmax(C.x, D.x) >= std::fmin(A.x, B.x) &&
           std::fmax(A.y, B.y) >= std::fmin(C.y, D.y) && std::fmax(C.y, D.y) >= std::fmin(A.y, B.y);
}
// Proper crossing of a-b and c-d (independent of orientcorrente).
bool Intersezione(int32_t a, int32_t b, int32_t c, int32_t d);
// The same with the points' positions given (a copy of the table's).
struct PlanXY {
    double x, y;
};
bool IntersezioneAt(int32_t a, int32_t b, int32_t c, int32_t d, const PlanXY& A, const PlanXY& B, const PlanXY& C,
                    const PlanXY& D);
// Crossing or touching, as the profiles need.
bool Intersezione2(int32_t a, int32_t b, int32_t c, int32_t d);
bool IntersecaAltriSegmenti(int32_t p, int32_t q);  // against the whole table
bool Interseca(int32_t p, int32_t q);                // against SegmInt
// New edges p-r or r-cur would cross a listed edge with a free side or p as apex.
bool Interseca2(int32_t p, int32_t r, int32_t cur);
// Edge n (1-based) matters to point p: its bounding box meets p's square.
bool IntLinea(int32_t p, int32_t n);

// A join a-b would run through point v: v projects strictly inside the
// segment and lies within 1 micrometre of its line.
bool PointOnJoin(int32_t a, int32_t b, int32_t v);
bool PointOnJoinAt(int32_t a, int32_t b, int32_t v, const PlanXY& A, const PlanXY& B, const PlanXY& V);
// Some survey point other than a and b lies on the join a-b (all points scanned).
bool JoinBlockedByPoint(int32_t a, int32_t b);
// Point v lies inside the triangle a, b, c, on a side or at a vertex position
// (1 micrometre tolerance).
bool PointInClosedTriangle(int32_t a, int32_t b, int32_t c, int32_t v);
// How far beyond the box of a, b, c a point PointInClosedTriangle takes may
// lie, plus slack; negative for a flat triangle, which takes no point.
double ClosedTriangleReach(int32_t a, int32_t b, int32_t c, double slack);
// Some point other than a, b, c lies in the closed triangle (all points scanned).
bool TriangleHoldsPoint(int32_t a, int32_t b, int32_t c);

// Segment i->j passes within intcerca of P.
bool Sellinea(puntotBase const& P, int32_t i, int32_t j);
// First shown edge under P (1-based n).
bool AttaccaLinea(puntotBase const& P, int32_t& n);
// s lies on a->b: sets both its elevations by interpolation.
bool PuntoSuLinea(int32_t& a, int32_t& b, int32_t& s);
// First edge holding the point (0-based index); sets its elevations. An edge
// counts only when the point lies within one of its triangles (or the edge
// has none): a long edge's loose on-line test must not reach past a thin
// neighbouring triangle, where splitting the edge would cross other edges.
bool PuntoInLinea(int32_t& point, int32_t& index);
// Whether s lies in the closed triangle of edge e (0-based) on either side,
// within a micrometre; true for an edge without triangles.
bool WithinEdgeTriangles(int32_t e, int32_t s);

// Ray-count test on a polygon of vertices xs[1..n], ys[1..n] (the rules of
// InternoPol, crossing abscissa in double precision).
bool PointInPolygon(const double* xs, const double* ys, int32_t n, double px, double py);
bool InternoPol(puntotBase const& P);  // the polygon xpolc, ypolc
bool InternoPolMuovi(int32_t p);       // the cut-and-fill polygon PolMuoviZ
bool InSelRett(puntotNew const* P);    // in the calculation area
// Triangle i (0-based) contains P: the ray-count test on its three vertices.
bool TriangleRecordHolds(puntotBase const& P, int32_t i);
// First triangle containing P; t 1-based, 0 when none.
bool PuntoInTria(puntotBase const& P, int32_t& t);

// Both elevations of p from triangle t (1-based).
void calcolaZ(int32_t p, int32_t t);
// Crossing of lines P1-P2 and P3-P4, elevations along P3->P4.
void RisolviInters2(puntotBase const& P1, puntotBase const& P2, puntotBase const& P3,
                    puntotBase const& P4, puntotBase& P);
// The same on point numbers; P becomes a new point record.
void RisolviInters(int32_t a1, int32_t a2, int32_t b1, int32_t b2, puntotNew& P);
