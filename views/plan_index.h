// Indexes by cell of what the plan's layers draw: points, triangles by their
// corners and by their centres, edges. A drawing of part of the view then
// visits only the entries whose cull could pass, in table order. An index is
// built when asked after a change of the tables (gTablesGeneration, the
// counts or the buffers moved), and follows moves of a few points
// (PointsMoved) without being built again: the moved points and their
// triangles and edges are then met by every query.
#pragma once

#include <cstdint>
#include <vector>

// Which code walks the tables: the indexes, or every entry (the plain rule
// the indexed drawing must match pixel for pixel; it also frames every side
// of a contour line that meets the view).
enum class PlanWalk { kIndexed, kEveryEntry };
extern PlanWalk gPlanWalk;

// A world box, metres, its bounds included.
struct WorldBox {
    double x0, y0, x1, y1;
};

// Each gives in out, ascending, a superset of the entries that meet the box
// (an entry with a coordinate that is not finite is always in), or false
// when the caller must walk every entry: a plain walk, or a box so large
// that the index would not pay.
// Point numbers 1..numpunti at (x, y).
bool PointsIn(const WorldBox& box, std::vector<int32_t>& out);
// Triangles 0..NumTriangoli-1 whose corners' box meets corners, or whose
// centre (xc, yc) lies in centres when given.
bool TrianglesIn(const WorldBox& corners, const WorldBox* centres, std::vector<int32_t>& out);
// Triangles 0..NumTriangoli-1 whose centre (xc, yc) lies in the box.
bool TriangleCentresIn(const WorldBox& box, std::vector<int32_t>& out);
// Edges 0..numsegm-1 whose ends' box meets the box.
bool EdgesIn(const WorldBox& box, std::vector<int32_t>& out);

// At least the largest |x|, |y| and |elevation| (either surface, NaN left
// out) and label offsets (vertical, horizontal) of the points.
struct PointBounds {
    double x = 0, y = 0, z = 0;
    int32_t offsetV = 0, offsetH = 0;
};
PointBounds PointsBounds();

// A drawing of the plan begins. The grids are built only when a drawing
// after the first since a change asks for them: a change is often followed by
// a single drawing, which then walks the tables.
void NewPlanDrawing();

// How many queries an index has answered (tests: the index was in use).
int64_t PlanIndexAnswers();

// Drops the indexes (tests, and tables freed).
void ResetPlanIndexes();
