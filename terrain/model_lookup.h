// Indexes for the lookups of the model edits (edge between two points, edge
// or triangle under a position, edges at a point, points in a triangle),
// alive while a ModelLookupScope is open. Each indexed lookup gives the plain
// scan's answer: the first entry in table order that passes the unchanged
// test. Edges and triangles appended at the end are picked up by their
// counts; every other change of the tables inside a scope is reported by the
// edit that makes it (Lookup*Inserted/Removed/Moved/Changed). Counts the
// index was not told about, or a last indexed edge or triangle that is no
// longer where it was (a table rewritten, as by a new triangulation), make
// the next lookup rebuild it.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/survey_tables.h"

// Which code answers the lookups: the index (inside a scope) or the plain
// scans that serve the tests as the oracle. Both give the same model.
enum class LookupPath { kIndexed, kPlainRule };
extern LookupPath gLookupPath;

// Opens the index for a command that makes many lookups and edits (built on
// first use, dropped when the outermost scope closes). Inside a scope the
// tables may change only through the edits of the model (appends at the end
// are free) and the points only by appending at the end.
class ModelLookupScope {
public:
    ModelLookupScope();
    ~ModelLookupScope();
    ModelLookupScope(const ModelLookupScope&) = delete;
    ModelLookupScope& operator=(const ModelLookupScope&) = delete;
};

// A scope is open on the indexed path: the lookups below may be used.
bool ModelLookupActive();

// attaccati2: lowest-numbered edge joining v and w (1-based, 0 when none).
int32_t LookupFirstEdge(int32_t v, int32_t w, uint8_t& forward);
// Highest edge index (0-based) joining v and w other than skip1 and skip2; -1 when none.
int32_t LookupLastEdge(int32_t v, int32_t w, int32_t skip1, int32_t skip2);
// Indexes (0-based) of the edges with an end at a or at b, descending, each once.
void LookupEdgesAt(int32_t a, int32_t b, std::vector<int32_t>& out);
// PuntoInLinea: first edge (0-based index) PuntoSuLinea puts the point on.
bool LookupPointOnEdge(int32_t& point, int32_t& index);
// AttaccaLinea: first shown edge under P (1-based n).
bool LookupEdgeUnder(puntotBase const& P, int32_t& n);
// PuntoInTria: first triangle (1-based t) containing P.
bool LookupTriangleAt(puntotBase const& P, int32_t& t);
// First edge index (0-based) from from on that a-b crosses (Intersezione); -1 when none.
int32_t LookupFirstCrossing(int32_t a, int32_t b, int32_t from);
// Indexes (0-based, ascending) of the triangles with both a and b as vertices.
void LookupTrianglesAtEdge(int32_t a, int32_t b, std::vector<int32_t>& out);
// TriangleHoldsPoint over the points 1..numpunti.
bool LookupTriangleHoldsPoint(int32_t a, int32_t b, int32_t c);
// First point within vic of (x, y) in x and in y; 0 when none.
int32_t LookupPointNear(double x, double y);

// Reports of the edits (after the table and its count changed).
void LookupEdgeInserted(int32_t index);              // later edges moved up one
void LookupEdgeRemoved(int32_t index);               // later edges moved down one
void LookupEdgeMoved(int32_t from, int32_t to);      // the edges between shifted by one
void LookupTrianglesRemoved(const std::vector<int32_t>& ascending);  // the rest closed up
void LookupTriangleChanged(int32_t index);           // its vertices changed in place

// Deletions left in place. While a DeletionBatch is open on the indexed path,
// the edits inside a DeferredStep (one point insertion of a merge or an
// import, one crossing of a fixed line) leave the edges and triangles they
// delete where they are, marked, instead of closing the tables up after each;
// a fixed line's new piece goes into a gap of marked slots kept after the
// fixed block. numsegm, segmfissi and NumTriangoli then count the marked
// slots too, and the lookups skip them. CompactDeletions closes the tables up
// in one pass: the tables (order and numbering) the deletions one by one
// would have left. Outside a step the edits compact first where they would
// read or shift the tables as a whole.
extern bool gDeferDeletions;  // off: every deletion closes the tables up at once

class DeletionBatch {
public:
    DeletionBatch();
    ~DeletionBatch();  // compacts
    DeletionBatch(const DeletionBatch&) = delete;
    DeletionBatch& operator=(const DeletionBatch&) = delete;
};

// One step of edits. Near full it compacts (moving *position, an edge index,
// to where that edge or the next one is then) and marks nothing, so that
// every room check inside it gives the answer it gives on the closed-up
// tables.
class DeferredStep {
public:
    explicit DeferredStep(int32_t* position = nullptr);
    ~DeferredStep();
    DeferredStep(const DeferredStep&) = delete;
    DeferredStep& operator=(const DeferredStep&) = delete;

private:
    bool counted_ = false;
};

// Inside a step of an open batch, with the index on: deletions are marked.
bool DeletionsDeferred();
// Compacts; answers where edge index (0-based) is then, or, for a marked
// one, the edge after it.
int32_t CompactDeletions(int32_t index = -1);
// The counts the closed-up tables have.
int32_t LiveEdgeCount();
int32_t LiveTriangleCount();
// Marks edge index (0-based) deleted / the triangles at these positions.
void MarkEdgeDeleted(int32_t index);
void MarkTrianglesDeleted(const std::vector<int32_t>& ascending);
// Readies slot segmfissi, out of the gap, for a new fixed line (then written
// and reported with LookupEdgeFilled); false when deletions are not deferred
// or the table has no room for a gap.
bool TakeFixedSlot();
void LookupEdgeFilled(int32_t index);

// The survey's box and extents (1.1 x the box); no points: extents -1 and a beep.
void ContrMaxMin(double& maxX, double& maxY, double& minX, double& minY, double& extX,
                 double& extY);
