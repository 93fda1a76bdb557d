// The plan's selection (puntoSel, terrain/view_services.h) and the mouse-down
// dispatcher of the views' content, with the services around them: clearing
// the point marks, editing the selection, the number dialog, the status
// read-out of the mouse and the viewing line of the axonometric view.
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "platform/qd_types.h"
#include "terrain/survey_tables.h"

extern uint32_t Tempo;             // ticks of the last click that picked something
extern int32_t OperazCorrGraf;     // 0 normal picking, 1 the next click places a text
extern uint8_t ScriviSempreCoord;  // DrawCoordinate writes even when the mouse has not moved
extern double XVisualPrec, YVisualPrec;  // the world position last written, metres
extern Point eventpoint;           // the mouse-down in the front window's local coordinates

// A mouse-down in the content of window 1 to 5 at eventpoint; event is the
// mouse-down (its time and modifier bits).
void CercaSelezione(int16_t window, const platform::EventRecord& event);
// Clears every point mark, several and count; selected, kind and index stay.
// Touches only the points marked since the tables last changed.
void DeselezionaTutto();
// Marks point n (1-based) as a member of the selection; count is the caller's.
void MarkPoint(int32_t n);
// Unmarks point n.
void UnmarkPoint(int32_t n);
// Opens the selected point (after an undo snapshot) or section vertex in its
// dialog; then invalidates all windows.
void modificaPunto();
// A number from 1 to largest in DLOG 2014, 0 when cancelled.
int32_t sceglinum(int32_t largest);
// The same on DLOG dialogId (OK 1, Cancel 2, the number in item 4), the field
// starting with current when it is above 0.
int32_t ChooseNumber(int16_t dialogId, int32_t largest, int32_t current);
// The world position under the mouse in the plan's status line, in the
// length unit: x to width 11, then y to width 13.
void DrawCoordinate();
// The viewing line of the axonometric view dragged on the plan: a press
// gives the centre, the release the eye point. False when Escape, Z or
// Ctrl-Z ended the wait for the press.
bool ScegliVista(puntotBase& centre, puntotBase& eye);
// xmin <= p.x <= xmax and ymin <= p.y <= ymax.
bool SelPict(const puntotBase& p, double xmin, double ymin, double xmax, double ymax);
// Moves both corners by to - from and makes rect of them.
void muoverect(Point& corner1, Point& corner2, Point from, Point to, Rect& rect);

// The world point under a window position of the plan, both elevations 0.
puntotBase PlanPosition(Point local);
// count equals the marked points, several exactly with more than one, and
// with count 1 and kind 0 the index is the marked point (tests).
bool SelectionInvariantHolds();
