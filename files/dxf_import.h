// DXF drawings read into the survey: POINT entities as points; LINE,
// POLYLINE (the R12 form, VERTEX ... SEQEND) and 3DFACE as points joined by
// fixed lines, a vertex reusing the first point within vic. Nothing is
// triangulated.
#pragma once

#include <cstdint>
#include <string>

#include "params/axonometric_settings.h"

extern double filtroDXF;  // metres: a polyline vertex this close to the previous one, in x and y, is left out

// Reads the text DXF file open as RefNum into the survey. A damaged or
// cut-short file, a bad number or an abort leaves the survey as it was (after
// the alert); a full point table stops the reading with an alert naming the
// count. Coordinates are in the display units. True when the file was read.
bool ReadDxf();

// The filter-distance dialog (DLOG 134): item 4, in the length unit.
class TparamDXF : public TparamAssonom {
public:
    void Display() override;
    void inggene(uint8_t silent) override;
};
void ParamDXF();

// Imports the DXF file at path: the file is opened first (only the alert
// when it cannot be), then the plan window, an undo snapshot, the filter
// dialog, the reading and the document commands enabled. False when the
// file could not be opened.
bool ImportDxfFile(const std::string& path);
// Import item 4: asks for a .dxf file (any letter case), then ImportDxfFile.
void LeggiDXF();
