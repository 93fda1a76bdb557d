// The break line tools on the plan: fixed lines dragged one at a time from
// point to point, a chain of them clicked point after point, the selected
// line drawn again, and the selected line deleted. Each new line first
// deletes the edges it crosses, then goes into the model with its triangles.
#pragma once

#include <cstdint>

constexpr int16_t kStrBreakLines = 76;  // STR# 129: the status text of both drawing tools

// One line by press, drag and release between two survey points; false at a
// press outside the view (silently) or an end on no point (beep 50).
bool DisSeg(int32_t& a, int32_t& b);
// One line by click and click: with waitClick a whole click gives the start,
// else the mouse as it is; the next press ends it. false as DisSeg.
bool DisSeg2(int32_t& a, int32_t& b, uint8_t waitClick);
// The fixed-line tool: one undo snapshot per line; contours traced once at the end.
void DisSegmento();
// The chain tool: one undo snapshot for the whole chain.
void DisPoligono();
// Draws the selected line again between the two points dragged (undo
// snapshot), then drops the triangulation: the edges that are not fixed
// lines and every triangle. Beep 30 for a line from a point to itself or
// one that doubles another fixed line.
void ModifLinea();

namespace views {
// The line deletion of the plan (CancFissa, terrain/view_services.h): the
// highlight and the line erased at the scroll origin, then CancellaLinea.
void CancFissa();
}  // namespace views
