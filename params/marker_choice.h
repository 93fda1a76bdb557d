// The point marker choice (DLOG 2005): one click on a marker gives it to the
// selected points, or to the points made from now on.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"

void ScegliMarker();
// The radio button of MarkerCorrente on.
void DisplayScegliMark();
// Gives marker to the selected points (one undo snapshot); invalidates the plan.
void CambiaMarkerSel(int16_t marker);
// Return, Enter and Escape close the dialog unchanged (item 7).
bool MyFilterMarker(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item);
