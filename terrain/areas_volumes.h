// The measuring polygon (xspezz, yspezz, vertices 1..RisCalc.numVertici):
// its area, perimeter, chord, bearing and slope, and over the triangles
// inside it the plan area, the cut and fill volumes (against ZrifGlob, or
// between the shown surfaces) and the surface area, into RisCalc registers
// 3 to 19; the report in the data window while that window is open.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/pascal_string.h"

// Clears registers 9 and 10 and the vertex count, runs the measuring tool;
// beeps when it ends with no vertex.
void FaiArea();
// The polygon := the vertices of section SezCorrente.
void CopiaSezione();
// Triangle t (1-based) lies inside the polygon: its three vertices and its
// centroid.
bool TriangInArea(int32_t t);
// Computes every register and writes the report: to sink, one call per
// line, when it is given; else to the data window while that is open.
void CalcoloArea(const std::function<void(PStr255 const&)>& sink = nullptr);

// Which code tests the triangles in CalcoloArea: vertex tests memoised per
// point with a bounding-box rejection, or every test run as written (the
// tests' oracle). Both give the same registers and report.
enum class AreaPath { kIndexed, kPlainRule };
extern AreaPath gAreaPath;

// A position is inside the measuring polygon of n vertices (xs, ys 1..n):
// within 0.0001 of a vertex (with vertexTolerance), else by the parity of
// the crossings of a ray towards increasing x, each side taken as half-open
// in y so that a vertex on the ray or a side along it counts soundly.
bool InsideMeasuringPolygon(const double* xs, const double* ys, int32_t n, double px, double py,
                            bool vertexTolerance);
