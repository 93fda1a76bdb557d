// Indexes of the plan's picking, kept across clicks and rebuilt when the
// tables change (gTablesGeneration, the counts or the buffers moved). Each
// gives the plain scan's answer: the lowest-numbered entry that passes the
// unchanged test.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

// Which code answers: the indexes or the plain scans (the tests' oracle).
enum class PickPath { kIndexed, kPlainRule };
extern PickPath gPickPath;

// The first point (1-based) with |x - px| < t and |y - py| < t; 0 when none.
int32_t PickFirstPoint(double px, double py, double t);
// AttaccaLinea's answer: the first shown edge (1-based) Sellinea puts P on; 0 none.
int32_t PickFirstEdge(const puntotBase& P);
// The first contour line (1-based) of surface s (1 or 2) of at least two
// vertices with a vertex within t of (px, py) in x and in y; 0 when none.
int32_t PickFirstContourLine(int16_t s, double px, double py, double t);
// Drops the indexes (tests, and tables freed).
void ResetPickIndexes();
