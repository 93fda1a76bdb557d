// The triangle node tool: a triangle picked on the plan and highlighted,
// then one of its corners dragged to a new place (taking the elevations of
// the triangle's plane there, unless Option was held at the pick) or
// another point given the plane's elevations at its own place. The topology
// stays; slopes, centroids, contours, profile and 3D view follow. Also the
// light refresh after live point edits.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

constexpr int16_t kStrPickTriangle = 36;    // STR# 129: pick a triangle
constexpr int16_t kStrTriangleCorner = 34;  // drag a corner or click a point
constexpr int16_t kStrTriangleHeight = 35;  // a point takes the triangle's elevation

void SpostaNodoTria();
// Triangle t (1-based) highlighted on the plan: painted grey in red, framed in black.
void Pattriangolo(int32_t t);
// The second step: point is the picked point (0 none, beep 50); with
// elevationOnly 0 it was a corner of t dragged and p.x, p.y its release
// position; with 1 it is another point and p a copy of it.
void SpostaPuntoTria(int32_t t, int32_t& point, puntotBase& p, uint8_t& elevationOnly);
// Slopes of every triangle, the contours when they exist, the 3D terrain.
void ControTriaMuoviZ();
// The shown elevations of point n from triangle t's plane at (x, y).
void ElevationsFromTriangle(int32_t n, int32_t t, double x, double y);
