// Where the document's parameter block meets the program's settings: the
// values gathered for writing, and applied after a document was read.
#pragma once

#include "files/parameter_block.h"

// The settings now in force, as the block holds them.
DocParams CurrentDocParams();
// Makes p the settings in force, with its derived values.
void ApplyDocParams(const DocParams& p);

// The settings of the block that have no program-wide global of their own
// are kept here.
DocParams& HeldDocSettings();
