// Snapping a plan position to the survey: to a shown point, else to a vertex
// of a shown contour line, within intcerca (4 screen pixels) in x and in y.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

// The first shown point (lowest number) within intcerca; number 0 when none.
bool AttaccaPunto(const puntotBase& position, int32_t& number);
// A point (the position becomes a copy of its core), else a contour vertex.
bool AttaccaPunto2(puntotBase& position);
// Per shown surface, 1 then 2: the first line with a vertex within intcerca;
// its last such vertex and the line's level on that surface. Nothing when
// found is already 1.
void AttaccaIsoipse(puntotBase& position, uint8_t& found);
