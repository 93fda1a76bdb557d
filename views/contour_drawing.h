// The contour lines of both surfaces, traced or smoothed, at their level,
// with their labels, thickness and band patterns.
#pragma once

#include <cstdint>
#include <vector>

void Grafisoipse();
void GrafBezier();
void GrafIso(int16_t surface);  // surface 1 or 2
void GrafBez(int16_t surface);

// The band 1..6 of a level between the lowest and highest elevation; equal
// bounds give 1, levels outside the range the nearest end band.
int16_t BandOf(double level, double minZ, double maxZ);

struct WorldXY {
    double x, y;
};
// The points of one smoothed span around P1 (from the midpoint of P0-P1 to
// that of P1-P2): 5 points, or 9 when precise; k pulls the controls to P1.
void BezierSpan(const WorldXY& p0, const WorldXY& p1, const WorldXY& p2, double k, bool precise,
                std::vector<WorldXY>& out);
// The whole smoothed line through n vertices: vertex 1, the spans, vertex n.
std::vector<WorldXY> BezierLine(const WorldXY* v, int n, double k, bool precise);

// Smoothed spans, drawn with lines from the pen at elevation z.
void DrawBezier4(double x0, double y0, double x1, double y1, double x2, double y2, double z);
void DrawBezier8(double x0, double y0, double x1, double y1, double x2, double y2, double z);
