// Closing the holes the fans leave inside a triangulated survey: bounded
// faces of the edge graph that are not triangles get triangulation edges and
// triangles; the outer face is left as it is.
#pragma once

#include <cstdint>

struct HoleClosingCount {
    int32_t faces = 0;      // bounded faces found open
    int32_t closed = 0;     // of them, closed entirely
    int32_t triangles = 0;  // triangles made
};

struct HoleClosingHooks {
    // Some survey point lies in the closed triangle a, b, c (as the check tests it).
    bool (*holdsPoint)(int32_t a, int32_t b, int32_t c);
    // Appends the triangulation edge a-b (nothing when the table is full).
    void (*addEdge)(int32_t a, int32_t b);
};

// Closes the open bounded faces of Segm by setting apexes and appending
// edges; the triangle list is left for CreaTriangoli to rebuild.
HoleClosingCount CloseHoles(const HoleClosingHooks& hooks);

// The count of the last triangulate command's closing.
extern HoleClosingCount gLastHoleClosing;
// The triangulate command closes holes (on by default; tests turn it off to
// see the model the fans and the check alone make).
extern bool gHoleClosingOn;
