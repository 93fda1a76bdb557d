// Dragging the label of a point (its offset in screen pixels, in the point
// record) or of a contour line (its offset in world metres, in ScrittaIso)
// to a clearer place. The label is removed with bit-clear text, dragged in
// XOR and drawn at its new place; the plan is not redrawn.
#pragma once

#include <cstdint>

#include "foundation/pascal_string.h"
#include "platform/qd_types.h"
#include "terrain/survey_tables.h"

// A point label, else a contour label, at world position P: dragged (drag 1)
// or, for a point label, put back to PosDefT (drag 0). True when one was hit.
bool SpostaTesto(const puntotBase& P, uint8_t drag);
// The point labels in number order: the first whose box holds P.
void TestoCart(const puntotBase& P, int32_t& point, uint8_t& found, uint8_t drag);
// P lies strictly inside the point's label box: LungTesto long and
// AltezTesto high from the label's baseline start.
bool TrovaTesto(const puntotBase& P, const puntotBase& point);
// The label text of the point as drawn on the plan, and its colour (red or black).
PStr255 TestoCoord(const puntotBase& point, int32_t number, int32_t& colour);
// The text at L (window pixels, the current pen's font) taken off and dragged
// in XOR while the button is held, then drawn at its new place; the mouse's
// displacement. Nothing moves when the button is already up.
namespace platform { class TrackingSession; }
bool DragText(platform::TrackingSession& session, Point L, const PStr255& text, Point& moved);
void TrascinaTesto(puntotBase& point, const PStr255& text, int32_t colour, uint8_t drag);
// A contour label at P (none while hatching is shown), dragged after half
// the double-click time when the button is still down.
bool AttaccaIsoTesti(const puntotBase& P, uint8_t drag);
// Drags label j (1-based) of surface s.
void Trascina(int16_t s, int32_t j);
