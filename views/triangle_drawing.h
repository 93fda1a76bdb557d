// The triangles of the model drawn by slope class (filled with patterns,
// hatched, or shaded), with outlines, slope values and numbers; the
// axonometric painter's order (OrdinaTria, declared in view_services.h).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/pascal_string.h"
#include "platform/qd_types.h"
#include "terrain/survey_tables.h"

void GrafTriangoli(int16_t window);
// surface 0 or 1 (0 is surface 1), window 1 or 3.
void GrafTria(int16_t window, int16_t surface);
void GrafNumTria();
// The facing flags of triangle t (0-based) in the axonometric view.
void vedicomeTria(int32_t t);

// One hatch segment, world metres and the elevation of the surface.
struct HatchSegment {
    double x0, y0, z0, x1, y1, z1;
};
// The hatch lines of triangle t (1-based) on surface 0 or 1: the lines
// W = k x step across the angle (step = scaladis of the window x spacing /
// 100 metres, at least minStep), cut to the triangle. A side along a line
// is bounded by the others, a vertex on a line counts once, and a triangle
// that would need more than a million lines gets none.
std::vector<HatchSegment> HatchSegments(int16_t window, int16_t surface, int32_t t, double spacing,
                                        double angle, double minStep);
// The screen's: lines at least one pixel of the window apart.
std::vector<HatchSegment> HatchSegments(int16_t window, int16_t surface, int32_t t, double spacing,
                                        double angle);
// The slope value written at a triangle's centroid: degrees (the angle unit) width 5, 1 decimal.
PStr255 SlopeLabel(const TriangoloT& t, int16_t surface);
void Hatch_Triang(int16_t window, int16_t surface, int32_t t, double& spacing, double& angle);

// The fill colour of fill style 2: the class colour's hue and saturation with
// value (pi/2 - slope) / (pi/2).
RGBColor SlopeShade(const RGBColor& classColour, double slope);

// The depth key of a centroid in the axonometric view.
double DepthKey(double xc, double yc);

namespace views {
// The sort behind OrdinaTria (terrain/view_services.h).
void OrdinaTria();
}  // namespace views
