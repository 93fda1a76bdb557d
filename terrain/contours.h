// Contour lines of both surfaces, traced from the triangulated model into the
// two contour buffers: open lines first, then closed ones, level by level;
// major and minor lines and their labels.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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

// The contours of a live edit of a few points. Begin cuts out of the traced
// lines what lies in the triangles at the points; each Update traces those
// triangles again, from the points' current places, into lines after the
// others; End puts every buffer, count and label back as Begin found them.
// The lines elsewhere keep their bytes and their numbers throughout, so the
// lines drawn are those of a full tracing of the moved points.
class LocalContours {
public:
    LocalContours() = default;
    LocalContours(const LocalContours&) = delete;
    LocalContours& operator=(const LocalContours&) = delete;
    ~LocalContours() { End(); }

    // points: 1-based, still in their places. False, with nothing done,
    // when there are no contours.
    bool Begin(const std::vector<int32_t>& points);
    void Update();
    void End();
    bool Active() const { return active_; }
    // World places outside the points' triangles whose drawing a cut changes:
    // the kept vertices next to a cut (a smoothed line bends through them)
    // and the labels of the lines that lost their first vertex.
    const std::vector<PuntoIsoT>& Near() const { return near_; }

private:
    struct Surface {
        bool on = false;
        int16_t curves = 0, baseCurves = 0;
        int32_t records = 0, baseRecords = 0, vertices = 0;
        unsigned char *cursor = nullptr, *baseCursor = nullptr;
        std::vector<std::pair<int32_t, int16_t>> counts;  // (line, vertices) as found
        std::vector<unsigned char*> heads;                 // Pol as found
        std::vector<unsigned char> labels;                  // from line curves + 1 on, as found
        std::vector<float> levels;
    };
    void Cut(int si, const std::vector<int32_t>& interior);
    void Trace();

    bool active_ = false;
    std::vector<uint8_t> marks_;   // by point number: 1 for a moving point
    std::vector<int32_t> local_;   // edges of the triangles at the points, ascending
    Surface s_[2];
    double minZ_[2] = {0, 0}, maxZ_[2] = {0, 0}, maxDeltaZ_[2] = {0, 0};
    std::vector<PuntoIsoT> near_;
};
