// Reader of the native survey document, versions 1 to 14.
#pragma once

#include <cstdint>

#include "terrain/contours.h"  // RicalcTestiIso, NumCurve

extern uint8_t RicalcTria;  // the opened document asks for a new triangulation

// Opens the document in the file open for reading under RefNum (the caller
// opened it and closes it): opens the plan window when closed, reads, and on
// success marks the data window stale, enables the document commands, sets
// the plan's scroll bars and invalidates the plan window. When uscita comes
// back set the survey is left empty and the settings as they were.
void registra();
// Reads the whole document. Nothing of the previous survey survives: the
// tables are emptied first, and a refused or failed document (uscita set)
// leaves them empty. The settings of the document are applied only when the
// whole document was read.
void leggidati();
void leggiNuovidati(int16_t version);  // versions 5 to 14
void leggiOlddati(int16_t version);    // versions 1 to 4

// Empties the survey: counts, sections, triangles, graphic elements with
// their pictures, contour labels and counts, added models, texture picture.
void ClearDocument();
