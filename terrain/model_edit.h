// Local edits of the triangulated model that keep the edges' apexes and the
// triangle list consistent without a new triangulation: the kind of an edge,
// inserting edges and fixed lines with their crossings, deleting an edge,
// inserting a point into a triangle or onto an edge, cutting the model along
// the cut-and-fill polygon. Edge numbers are 1-based unless said otherwise.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

// Commands on the selected line (undo snapshot, invalidation): make it a
// fixed line (alert 145 when no line is selected) or a triangulation edge
// (alert 146); beep 30 when it is of the other kind or the table is full.
void TrasformaInLineaFissa();
void TrasformaInLineaTriangolazione();
// Every edge a triangulation edge / every edge a fixed line (undo snapshot).
void TutteLineeTriangolazione();
void TutteLineeFisse();
// Moves triangulation edge n to the end of the fixed block. Needs one free
// slot: false (and nothing moved) when the table is full.
bool TrasformaInLineaFissaNum(int32_t n);

// Appends the triangulation edge a->b with the triangles it closes, unless
// a and b are joined already or a = b; beep 40 when the table is full.
void AggSegmenti(int32_t a, int32_t b);
// Inserts the fixed line a->b at the end of the fixed block with the
// triangles it closes, unless a and b are joined already or a = b; retraces
// shown contours; beep 40 when the table is full. No crossing is resolved.
void AggSegmFissi(int32_t a, int32_t b);
// The fixed line u-v: inserted as AggSegmFissi does, or, where a
// triangulation edge joins u and v already, that edge made a fixed line
// (beep 40 when the table has no slot for the move).
void FixedLinePiece(int32_t u, int32_t v);
// While one is alive, the edits trace shown contours once, when the last
// one ends, instead of after each change.
class DeferredContours {
public:
    DeferredContours();
    ~DeferredContours();
    DeferredContours(const DeferredContours&) = delete;
    DeferredContours& operator=(const DeferredContours&) = delete;
    // The caller traced the contours itself: nothing is pending any more.
    void Traced();
};
// Inserts the fixed line a-b, resolving every edge it crosses (flips, or
// splits at new crossing points). Only the pieces of a-b become fixed lines.
void IntersSegmFissi(int32_t a, int32_t b);

// Deletes edge n with the triangles on its sides; clears the selection flag.
void CancellaLinea(int32_t n);
// Deletes every edge that the segment from point a to point b crosses
// properly, fixed lines included: the tables CancellaLinea on each crossed
// edge from the last to the first would leave, in one pass over them.
void CancellaIntersecati(int32_t a, int32_t b);
// Drops every triangulation edge and every triangle; the fixed lines stay,
// bordering no triangle.
void DropTriangulation();

// Inserts point p (in the table, elevations set) into the triangle holding
// it, splitting it in three. Nothing when p is in no triangle or fewer than
// four edge slots are free.
void Ins_P_inTria(int32_t p);
// When p lies on an edge (its elevations then taken from it), replaces the
// edge by edges through p and answers true; otherwise false, nothing changed.
// With fewer than three free edge slots: beep 40, true, p left unjoined.
bool InserisciInLinea(int32_t p);

// How InsertModelPoint went.
enum class PointInsertion {
    kInserted,   // the new point is in the model
    kDuplicate,  // within vic of an existing point (number): nothing changed
    kOutside,    // in no triangle: nothing changed
    kNoRoom,     // no room for the point, four edges and two triangles
};
// Appends the point record (its position; elevations from the triangle's
// plane) as point numpunti + 1 and joins it into the triangulation: onto the
// edge it lies on, else into its triangle. Changes nothing unless inserted.
PointInsertion InsertModelPoint(const puntotNew& record, int32_t& number);

// The crossing of the new line a1-a2 with the edge b1-b2 as a new point
// record: the shown surface's elevation along b1-b2, the other along a1-a2.
void RisolviIntersSov(int32_t a1, int32_t a2, int32_t b1, int32_t b2, puntotNew& P);

// Inserts the sides of the cut-and-fill polygon PolMuoviZ into the model,
// adding crossing points to the model and to the polygon.
void TagliaTerreno();
