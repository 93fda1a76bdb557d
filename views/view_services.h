// What the terrain model asks of the plan views and their tools: the tool
// polygons, the current drawing window, the drawing-state bracket and the
// axonometric drawing order. Without a window these are plain records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terrain/survey_tables.h"

// Calculation or cut-and-fill polygon, vertices 1..PuntiPolc, metres.
extern double xpolc[kMaxVerticiPol + 1];
extern double ypolc[kMaxVerticiPol + 1];
extern int16_t PuntiPolc;
// Point numbers of the cut-and-fill polygon, 0..PuntiPolc - 1, then the first again.
extern int32_t PolMuoviZ[kMaxVerticiPol + 1];

extern int16_t WindowCorrente;  // view being drawn: 1 plan, 2 sections, 3 axonometric
extern double intcerca;         // picking distance, metres (4 plan pixels)

// Axonometric rotation matrix (cos, -sin, sin, cos of the view's angle).
extern double Rotxx, Rotxy, Rotyx, Rotyy;

// Display switches of the plan: triangle edges, fixed lines.
extern uint8_t oktriangoli, OKFisse;

// The plan's drawing state, saved around a long computation.
struct SaveRecord {
    int16_t window = 0;
    bool saved = false;
};
void SaveStato(SaveRecord& r);
void RestoreStato(SaveRecord& r);
// Clips the plan's drawing to its visible area (true) or to the whole window.
void PlanClip(bool visibleArea);
void PlanClipReset();

// Sorts the triangle list by descending depth key (axonometric order; ties
// keep their order) and sets each work value to its key.
void OrdinaTria();

// Calls met, e.g. "SaveStato", "PlanClip visible", "OrdinaTria".
std::vector<std::string>& ViewServiceCalls();
