/*
 * Holds the survey's global tables, allocates and frees them as one set, and keeps a short log of
 * point moves. AllocateSurveyTables releases the old set, takes zeroed memory for the new one and
 * publishes the capacities only once every table was had. The counter gTablesGeneration ties the
 * tables to indexes built from them: PointsMoved logs which points a step touched, and
 * PointsMovedSince replays those steps for a reader holding an older count.
 */
#include "terrain/survey_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

puntotNew** punto = nullptr;
puntotNew* puntoBlock = nullptr;
puntotNew* puntoScratch2 = nullptr;
int32_t numpunti = 0;
uint32_t gTablesGeneration = 0;

namespace {

// The last moves, oldest first: each the generation it began at and its points.
struct Move {
    uint32_t from;
    std::vector<int32_t> points;
};
std::deque<Move> gMoves;
constexpr size_t kMovesKept = 64;

}  // namespace

void PointsMoved(const std::vector<int32_t>& points) {
    // Drops the oldest move to keep the log at 64; a reader further behind than that gets false
    // from PointsMovedSince.
    if (gMoves.size() == kMovesKept) gMoves.pop_front();
    // Must come before TablesChanged: a move made at generation 7 is logged with 7 and leaves the
    // counter at 8.
    gMoves.push_back(Move{gTablesGeneration, points});
    TablesChanged();
}

bool PointsMovedSince(uint32_t from, std::vector<int32_t>& moved) {
    uint32_t at = from;
    for (const Move& m : gMoves) {
        if (at == gTablesGeneration) break;
        // Passes over moves older than the reader's count. With from 7 and moves logged at 7 and
        // 8, at climbs to 9. Had a plain TablesChanged made the step from 8, no move would carry 8
        // and the result is false, with the points of 7 already added to moved.
        if (m.from != at) continue;
        moved.insert(moved.end(), m.points.begin(), m.points.end());
        ++at;
    }
    return at == gTablesGeneration;
}
int32_t MaxPunti = 0;

SegmentoT* Segm = nullptr;
int32_t numsegm = 0;
int32_t segmfissi = 0;
int32_t maxsegm = 0;

TriangoloT* Triangolo = nullptr;
int32_t NumTriangoli = 0;
int32_t MaxTriangoli = 0;

SezioneT* Puntosez = nullptr;
int16_t SezCorrente = 1;

int32_t maxrecpol = 0;
int32_t MaxElementiGraf = 30000;
unsigned char* PuntaInizPol[2] = {nullptr, nullptr};
TestoPolT (*ScrittaIso)[kMaxCurve] = nullptr;

PuntoProfiloT* PuntaPolSez = nullptr;
PuntoProfiloT* PuntafineSez = nullptr;

int32_t* PuntoInt = nullptr;
int32_t* SegmInt = nullptr;

int16_t PosDefT[2] = {4, 4};
int16_t ColorCorrente = 1;
int16_t MarkerCorrente = 4;

void AssignPoint(puntotNew& to, const puntotNew& from) {
    const uint8_t pad = to.pad;
    to = from;
    to.pad = pad;
}

TestoPolT& TestoPolT::operator=(const TestoPolT& t) {
    testo = t.testo;
    dx = t.dx;
    dy = t.dy;
    return *this;
}

namespace {

// Zeroed memory; untouched pages cost nothing on Linux.
template <typename T>
T* Zeroed(size_t count) {
    // A count of 0 still asks for one element, so null can only mean that the allocation failed.
    return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

template <typename T>
void Free(T*& p) {
    std::free(p);
    p = nullptr;
}

}  // namespace

int32_t GraphicElementCapacity(uint64_t freeBytes) {
    uint64_t n = (freeBytes / 20) / 106;
    // Capped in 64 bits before narrowing: 21,200,000 free bytes give 10,000, and 63,600,000 or
    // more give 30,000.
    return static_cast<int32_t>(std::min<uint64_t>(n, 30000));
}

TableSizes ClampTableSizes(int32_t maxPunti, int32_t maxrecpolIn, uint64_t freeBytes) {
    TableSizes s;
    // Only the upper bound is set here; AllocateSurveyTables refuses fewer than 10 points.
    s.maxPunti = std::min(maxPunti, kMaxPuntiLimite);
    s.maxrecpol = std::clamp(maxrecpolIn, 100, kMaxRecPolLimit);
    s.maxElementiGraf = GraphicElementCapacity(freeBytes);
    return s;
}

void FreeSurveyTables() {
    Free(punto);
    Free(puntoBlock);
    puntoScratch2 = nullptr;
    Free(Segm);
    Free(Triangolo);
    Free(Puntosez);
    Free(PuntaInizPol[0]);
    Free(PuntaInizPol[1]);
    Free(ScrittaIso);
    Free(PuntaPolSez);
    PuntafineSez = nullptr;
    Free(PuntoInt);
    Free(SegmInt);
    MaxPunti = maxsegm = MaxTriangoli = maxrecpol = 0;
    // Puntosez is null by now, so the reset skips the section counts instead of writing to freed
    // memory.
    ResetSurveyCounts();
}

bool AllocateSurveyTables(const TableSizes& sizes) {
    FreeSurveyTables();
    TablesChanged();  // new tables may reuse the old addresses
    if (sizes.maxPunti < 10 || sizes.maxrecpol < 1) return false;
    const int32_t n = sizes.maxPunti;
    const int32_t edges = 3 * n + 10;
    const int32_t triangles = 2 * n + 10;

    // Record 0, points 1..n, then the second scratch record.
    puntoBlock = Zeroed<puntotNew>(static_cast<size_t>(n) + 2);
    punto = Zeroed<puntotNew*>(static_cast<size_t>(n) + 2);
    Segm = Zeroed<SegmentoT>(edges);
    Triangolo = Zeroed<TriangoloT>(triangles);
    Puntosez = Zeroed<SezioneT>(kMaxSezioni);
    PuntaInizPol[0] = Zeroed<unsigned char>(static_cast<size_t>(sizes.maxrecpol) * SizeRecPol);
    PuntaInizPol[1] = Zeroed<unsigned char>(static_cast<size_t>(sizes.maxrecpol) * SizeRecPol);
    ScrittaIso = static_cast<TestoPolT(*)[kMaxCurve]>(std::calloc(2, sizeof(TestoPolT[kMaxCurve])));
    PuntaPolSez = Zeroed<PuntoProfiloT>(kMaxRecSez);
    PuntoInt = Zeroed<int32_t>(n);
    SegmInt = Zeroed<int32_t>(edges);
    if (!puntoBlock || !punto || !Segm || !Triangolo || !Puntosez || !PuntaInizPol[0] ||
        !PuntaInizPol[1] || !ScrittaIso || !PuntaPolSez || !PuntoInt || !SegmInt) {
        FreeSurveyTables();
        return false;
    }
    // With n = 1000 this sets punto[0] to punto[1001], the last being the second scratch record.
    for (int32_t i = 0; i <= n + 1; ++i) punto[i] = &puntoBlock[i];
    puntoScratch2 = punto[n + 1];
    PuntafineSez = PuntaPolSez + kMaxRecSez;
    MaxPunti = n;
    maxsegm = edges;
    MaxTriangoli = triangles;
    maxrecpol = sizes.maxrecpol;
    ResetSurveyCounts();
    return true;
}

void ResetSurveyCounts() {
    numpunti = 0;
    numsegm = 0;
    segmfissi = 0;
    NumTriangoli = 0;
    SezCorrente = 1;
    if (Puntosez)
        for (int s = 0; s < kMaxSezioni; ++s) NumVerticiSez(Puntosez[s]) = 0;
}

void InitNewPoint(puntotNew& p, double x, double y, float z1, float z2) {
    p.x = x;
    p.y = y;
    p.z[0] = z1;
    p.z[1] = z2;
    p.nome = "";
    p.pos[0] = PosDefT[0];
    p.pos[1] = PosDefT[1];
    p.selected = 0;
    p.colore = ColorCorrente;
    p.marker = MarkerCorrente;
    p.riserva1 = 0;
    p.riserva2 = 0;
}
