// Contour lines of both surfaces, traced from the triangulated model into the
// two contour buffers: open lines first, then closed ones, level by level;
// major and minor lines and their labels.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

extern unsigned char* PuntaPol[2];         // write cursor of each buffer
extern int32_t NumReCPol[2];               // records used
extern unsigned char* Pol[2][kMaxCurve + 1];  // header of line k (1..NumCurve) of each surface
extern int16_t NumCurve[2];                // lines per surface; above 0: contours exist
extern int32_t NumPuntiPol[2];             // vertices of the line being traced
extern double MinZ[2], MaxZ[2], MaxDeltaZ[2];
extern float DeftestoIso[2];               // label offset given when labels are recomputed
extern uint8_t RicalcTestiIso;             // 1: tracing recomputes the labels

// Most vertices of one line; a longer line goes on as a further line from
// its last vertex.
constexpr int32_t kMaxVerticiCurva = 32767;

// Which code lists and chains the crossed edges: the indexed one or the plain
// scans (the tests' oracle). Both trace the same lines.
enum class ContourPath { kIndexed, kPlainRule };
extern ContourPath gContourPath;

// Retraces the lines of both surfaces (shown surfaces only).
void isoipse();
// Range of elevations of the shown surfaces.
void MinMax();
// True when the level lies between the two elevations of surface s (1 or 2), ends included.
bool CheckZ(int16_t s, int32_t a, int32_t b, float level);

// A traced line, read from the buffer.
struct ContourLine {
    const TestaIsoT* header;
    const PuntoIsoT* vertices;
};
ContourLine LineOf(int16_t s, int32_t k);  // s 1 or 2, k 1..NumCurve
