// Where the document's parameter block meets the program's settings: the
// values gathered for writing, and applied after a document was read.
#pragma once

#include <cstdint>

#include "files/parameter_block.h"

// The settings now in force, as the block holds them.
DocParams CurrentDocParams();
// Makes p the settings in force, with its derived values.
void ApplyDocParams(const DocParams& p);

// Contour line counts per surface: above 0 when contours exist.
int16_t* DocNumCurve();

// The settings that have no program-wide global of their own yet are kept
// here (the view and sheet state, grid, section settings, display switches,
// roto-translation centre, units, the derived plan scales).
DocParams& HeldDocSettings();
