// The constrained triangulation: point-by-point clockwise fans inside a
// square neighbourhood of half-side Intorno, the check that completes the
// apexes and rebuilds the triangle list, slopes and slope classes, the
// calculation area and the abort poll.
#pragma once

#include <cstdint>

// Calculation rectangle, metres.
struct RettCalcoloT {
    double xmin, ymin, xmax, ymax;
};

extern int32_t NumPuntiInt;  // neighbours of the point being joined (PuntoInt)
extern int32_t NumSegmInt;   // edges that matter to it (SegmInt, 1-based numbers)
extern uint8_t PartiDaCapo;  // start from the fixed lines alone
extern uint8_t CalcoloParz;  // restrict the run to the calculation area
extern uint8_t TriangPol;    // the area is the polygon xpolc, ypolc, not RettCalcolo
extern uint8_t PrimaTriangolazione;
extern RettCalcoloT RettCalcolo;
extern uint32_t gLastPoll;        // tick of the abort poll's last look at the event queue
extern uint32_t gLastStatusDraw;  // tick the run's status text was last drawn

// Which code runs the rule: the indexed one (grids, adjacency, hashes) or the
// plain scans that serve the tests as the oracle. Both give the same model.
enum class TriangulationPath { kIndexed, kPlainRule };
extern TriangulationPath gTriangulationPath;
// Threads that draft the fans of the indexed path side by side: 0 lets the
// run choose (one below 20,000 points), 1 runs them in turn. The model is
// the same for any number.
extern int32_t gFanThreads;
// From this many edges the indexed path lists the triangles on threads (the
// same list).
extern int32_t gListOnThreadsFrom;

// Recomputes the profile of a section (set by the profile code; may be null).
extern void (*CalcSezHook)(int16_t section);

// Triangulates the points (all, or those in the calculation area), then runs
// ControTria unless aborted. Takes an undo snapshot first.
void Triangoli();
// Cuts the model back to its fixed lines and their triangles.
void InizializzaTria();
// Completes the apexes, rebuilds the triangle list and slopes, retraces the
// contours when they exist, rebuilds the 3D scene (also after an abort).
void ControTria();
// Finds the missing triangles on either side of edge n (0-based) from the
// other edges; with add, appends them to the list.
void ContrSegmTria(int32_t n, uint8_t add);
// Rebuilds the triangle list from the apexes (edge order, left then right).
void CreaTriangoli();
// Slopes of every triangle, then the axonometric order when that window is open.
void CalcPendenza();
// Normal, slope (radians) and slope class of triangle t (0-based), both surfaces.
void CalcPend(int32_t t);
void CalcCentroTria(int32_t t);
bool InTriang(int32_t a, int32_t b, int32_t c);
void AggiungiTriangolo(int32_t a, int32_t b, int32_t c);
// The work lists of point p (plain scans).
void Listaint(int32_t p);
void ListaSegmint(int32_t p);
// The start of p's fan over the work lists: q (0 when none), whether the edge
// p->q exists (edge its 1-based number). Reverses the examined edges q->p.
void PuntoInizio(int32_t p, uint8_t& exists, uint8_t& forward, int32_t& q, int32_t& edge,
                 int32_t& startEdge, double& best);
// The abort poll: true on Command-period or Command-colon.
bool checkuscita();
