// Grid elevation models (DEM text): an 11-line header, then one elevation per
// line, row by row from the south, each cell with data becoming a point.
#pragma once

#include <cstdint>

#include "files/xyz_import.h"

// Reads the DEM file open as RefNum from its start, with the XYZ reader's
// line reader. Coordinates and elevations are taken as metres; orientcorrente
// puts north into x (0) or y (1). A cell that is empty, at or below -8880 or
// not a number has no data (the first unreadable one asks whether to go on).
// No triangulation.
class TLeggiDEM : public TLeggiXYZ {
public:
    void LEGGI() override;

    double eastOrigin = 0;   // line 8 x 10
    double northOrigin = 0;  // line 9 x 10
    int32_t columns = 0;     // line 7
    int32_t rows = 0;        // line 6
    double cellSize = 0;     // line 10

private:
    // The header: false when reading cannot go on.
    bool ReadHeader();
    // The value of a cell line; false for no data.
    bool CellValue(PStr255& line, double& value);

    bool askedOnBadCell_ = false;
};

// Import item 5: asks for the file (STR# 129 item 147), then reads it as the
// XYZ import does (status text item 148).
void LeggiDEM();
