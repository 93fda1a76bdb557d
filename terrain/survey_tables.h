// The survey tables: points, edges (fixed lines first), triangles, sections,
// contour buffers and labels, the profile buffer; their capacities and counts.
// Records are packed on 2-byte boundaries: their layout is the document's.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/pascal_string.h"

#pragma pack(push, 2)

// Point core, 44 bytes.
struct puntotBase {
    double x;    // first plan coordinate, metres
    double y;    // second plan coordinate, metres
    float z[2];  // elevations of surface 1 and surface 2, metres
    PStr15 nome;
    int16_t pos[2];  // label offset: vertical, horizontal (plan pixels)

    puntotBase() {}
};

// Survey point record, 54 bytes.
struct puntotNew : puntotBase {
    uint8_t selected;
    uint8_t pad;  // kept by AssignPoint
    int16_t colore;
    int16_t marker;
    int16_t riserva1;  // reserved, carried unchanged
    int16_t riserva2;

    puntotNew() {}
    puntotNew& operator=(const puntotBase& p) {
        static_cast<puntotBase&>(*this) = p;
        return *this;
    }
};

// Point record of older documents, 36 bytes.
struct puntot21 {
    double x;
    double y;
    float z;
    PStr15 nome;

    puntot21() {}
};

// Edge, 16 bytes: ends a and b, left and right apexes (0 = no triangle).
struct SegmentoT {
    int32_t a;
    int32_t b;
    int32_t sin;  // left apex
    int32_t des;  // right apex
};

// Triangle, 52 bytes.
struct TriangoloT {
    int32_t v[3];
    double xc;      // centroid
    double yc;
    double lavoro;  // normal's horizontal length, then the depth key
    uint8_t facing[2];
    int16_t classe[3];  // [1], [2]: slope class per surface; [0] reserved
    float pend[2];      // slope angle per surface, radians
};

// Contour label, 24 bytes.
struct TestoPolT {
    PStr15 testo;
    float dx;
    float dy;

    TestoPolT() {}
    TestoPolT(const TestoPolT& t) = default;
    TestoPolT& operator=(const TestoPolT& t);
};

// Section vertex, 16 bytes; element 0 of a section holds the vertex count as
// an int16 in its first two bytes.
struct PuntoSezT {
    double x;
    double y;
};

// Contour header record, 16 bytes.
struct TestaIsoT {
    float quota;
    int16_t numvert;
    int16_t spessore;  // 1 minor, 2 major
    uint8_t riserva[8];
};

// Contour vertex record, 16 bytes.
struct PuntoIsoT {
    double x;
    double y;
};

// Profile record, 28 bytes.
struct PuntoProfiloT {
    float dist;
    float z[2];
    float area[2];
    float pend[2];
};

#pragma pack(pop)

static_assert(sizeof(puntotBase) == 44);
static_assert(std::is_trivially_copyable_v<puntotNew>, "point records are copied as bytes");
static_assert(sizeof(puntotNew) == 54);
static_assert(sizeof(puntot21) == 36);
static_assert(sizeof(SegmentoT) == 16);
static_assert(sizeof(TriangoloT) == 52);
static_assert(sizeof(TestoPolT) == 24);
static_assert(sizeof(PuntoSezT) == 16);
static_assert(sizeof(TestaIsoT) == 16 && sizeof(PuntoIsoT) == 16);
static_assert(sizeof(PuntoProfiloT) == 28);

constexpr int kMaxSezioni = 20;
constexpr int kMaxVerticiSez = 1500;
constexpr int kMaxCurve = 18000;      // contour lines per surface
constexpr int kMaxRecSez = 15000;     // profile records
constexpr int kMaxVerticiPol = 15000;  // tool polygon vertices
constexpr int32_t kMaxPuntiLimite = 500000;
constexpr int32_t kMaxRecPolLimit = 4000000;  // contour records per surface
constexpr double vic = 0.05;  // two points closer than this in x and y are one

using SezioneT = PuntoSezT[kMaxVerticiSez + 1];

// The vertex count of a section: an int16 in the first two bytes of element 0,
// read and written as bytes.
class SectionCount {
public:
    explicit SectionCount(PuntoSezT& first) : bytes_(reinterpret_cast<unsigned char*>(&first)) {}
    operator int16_t() const {
        int16_t n;
        std::memcpy(&n, bytes_, sizeof n);
        return n;
    }
    SectionCount& operator=(int16_t n) {
        std::memcpy(bytes_, &n, sizeof n);
        return *this;
    }
    SectionCount& operator=(const SectionCount& other) { return *this = static_cast<int16_t>(other); }

private:
    unsigned char* bytes_;
};

inline SectionCount NumVerticiSez(SezioneT& s) { return SectionCount(s[0]); }

// Tables and counts.
extern puntotNew** punto;  // punto[0] scratch, punto[1..MaxPunti] points, punto[MaxPunti + 1] scratch
extern puntotNew* puntoBlock;  // the records, point i at puntoBlock[i]
extern puntotNew* puntoScratch2;  // the second scratch record, never a survey point
extern int32_t numpunti;
extern int32_t MaxPunti;
extern int32_t MaxElementiGraf;  // capacity of the graphic-element table, fixed at start-up

extern SegmentoT* Segm;
extern int32_t numsegm;
extern int32_t segmfissi;
extern int32_t maxsegm;

extern TriangoloT* Triangolo;
extern int32_t NumTriangoli;
extern int32_t MaxTriangoli;

extern SezioneT* Puntosez;  // 20 sections, section s at Puntosez[s - 1]
extern int16_t SezCorrente;

// Contour buffers, one per surface (index s - 1).
constexpr int SizeRecPol = 16;
extern int32_t maxrecpol;
extern unsigned char* PuntaInizPol[2];
extern TestoPolT (*ScrittaIso)[kMaxCurve];  // ScrittaIso[s - 1][line]

// Profile buffer.
constexpr int SizeRecSez = 28;
extern PuntoProfiloT* PuntaPolSez;
extern PuntoProfiloT* PuntafineSez;

// Triangulation work lists.
extern int32_t* PuntoInt;
extern int32_t* SegmInt;

// Counts the changes of the tables. Every change of the survey ends with an
// invalidation of the windows, which counts one (terrain/shell_services.h);
// the indexes of the plan's picking are rebuilt when it has moved.
extern uint32_t gTablesGeneration;
inline void TablesChanged() { ++gTablesGeneration; }
// A change that only moved some points (x, y or elevations; the live drags):
// counts one change like TablesChanged and says which points, so that the
// plan's indexes can follow them instead of being built again.
void PointsMoved(const std::vector<int32_t>& points);
// Adds to moved the points moved since generation `from`, when every change
// since then was such a move (and is still remembered); false otherwise.
bool PointsMovedSince(uint32_t from, std::vector<int32_t>& moved);

// Given to new points.
extern int16_t PosDefT[2];
extern int16_t ColorCorrente;
extern int16_t MarkerCorrente;

// Start-up sizing. The capacities actually used:
//   MaxTriangoli = 2 x MaxPunti + 10, maxsegm = 3 x MaxPunti + 10,
//   MaxPunti + 2 point records (record 0 and the second scratch record).
struct TableSizes {
    int32_t maxPunti;
    int32_t maxrecpol;
    int32_t maxElementiGraf;
};

// The graphic-element capacity from the free memory F in bytes.
int32_t GraphicElementCapacity(uint64_t freeBytes);
// Clamps the capacities read from the memory settings (points at most
// 500,000; contour records 100 to 4,000,000).
TableSizes ClampTableSizes(int32_t maxPunti, int32_t maxrecpol, uint64_t freeBytes);
// Allocates every table once; false when memory could not be had (tables
// then stay unallocated). Also used by tests to resize between cases.
bool AllocateSurveyTables(const TableSizes& sizes);
void FreeSurveyTables();
// Empties the survey: every count to 0 (a new or opened document).
void ResetSurveyCounts();

// The program's point assignment: every field but the pad byte, which keeps
// the value it had in the destination. Used where a record moves between
// table slots.
void AssignPoint(puntotNew& to, const puntotNew& from);

// Sets up a new point record with the defaults of a created point.
void InitNewPoint(puntotNew& p, double x, double y, float z1, float z2);
