// Dragging the drawing sheet over the survey by its frame, or fitting it to
// the survey with an option-click on the frame.
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "platform/qd_types.h"

// A click at position (plan window coordinates): on the sheet's frame (4
// pixels either side) drags the sheet (drag 1) or fits it (drag 0); an
// option-click elsewhere drags the plan's picture out. True when handled.
bool SpostaFoglio(const platform::EventRecord& event, Point position, uint8_t drag);
// Drags the frame from start in the fore colour given (drag 1) or fits the
// sheet (drag 0); then places the sheet and its grid again and redraws.
void TrascinaFoglio(Point start, int32_t colour, uint8_t drag);
// The sheet's pixel origin, far corner and grid from its origin xfoglio,
// yfoglio at the present scales.
void RipiazzaFoglio();
