// Cross-section profiles: where a section's legs cross the model's edges and
// meet survey points, with both elevations, running areas against Zrifsez
// and slopes, in distance order in the profile buffer (PuntaPolSez).
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

class EdgeGrid;
class PointGrid;

extern PuntoProfiloT* PolSez;  // just past the last record held
extern int16_t NumRecSez;      // records held minus one (0 also when empty)
extern double AreaSez[2];      // running, then total area of each surface, square metres
// 1 when the buffer holds no record of the section last computed (fewer than
// two vertices, or nothing crossed); record 0 is then zeroed.
extern uint8_t ProfiloVuoto;

// Which code finds the crossings and the vertex points: the indexed one
// (grids over edge boxes and points) or the plain scans (the tests' oracle).
enum class ProfilePath { kIndexed, kPlainRule };
extern ProfilePath gProfilePath;

// The calculator of one profile; lives on the stack for one run.
class TCalcSez {
public:
    // Edge j (1-based) crosses leg i inside the edge and not beyond the leg's
    // end nor behind its start: the crossing's distance along the section
    // (metres) and its elevations.
    virtual bool risolvi(int32_t j, int32_t i, float& dist, float& z1, float& z2);
    // Inserts a record in distance order unless it lies closer than RisolSez
    // to a neighbour or the buffer is full.
    virtual void PuntoInsers(float dist, float z1, float z2);
    // The first survey point within vic of (x, y) in x and in y.
    virtual bool Vicinissimo(double x, double y, float& z1, float& z2);
    // Fills the buffer with the profile of section n (1..20).
    virtual void Calc(int32_t n);

    virtual ~TCalcSez() = default;

    int16_t sezione = 0;
    double distIniz = 0;  // cumulative distance at the leg's first vertex
    double distFine = 0;  // at its last vertex
    double a1 = 0, b1 = 0, c1 = 0;  // the leg's line a x + b y + c = 0
    double a2 = 0, b2 = 0, c2 = 0;  // the edge's line
    double hPrec[2] = {0, 0};       // reduced elevations of the previous record (second pass)
    PuntoProfiloT* cur1 = nullptr;  // insertion cursors
    PuntoProfiloT* cur2 = nullptr;
    PuntoProfiloT* cur3 = nullptr;

private:
    void Crossings(int32_t leg);
    void Areas();

    double lungTratto = 0;  // the leg's length
    EdgeGrid* edges_ = nullptr;  // indexed path only
    PointGrid* points_ = nullptr;
};

// The profile of section n into the buffer. Draws nothing, takes no undo
// snapshot; callers redraw.
void CalcSez(int16_t n);
