// The section sheet of the current section (window 2), drawn turned a
// quarter turn: the distance along the section runs down the window and
// elevations grow to the right. A header block, one table column each for
// progressive distance, partial distance, elevation and area or slope, the
// profile lines of the shown surfaces with a vertical at every station, the
// table grid, and marks at the section's plan vertices.
//
// The values of the table, the header texts and the vertex marks come from
// the functions below, which know nothing of pixels: the DXF sheet shares them.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/pascal_string.h"
#include "terrain/survey_tables.h"

// Indices into grsez.
enum : int {
    kMargsin = 0,
    kMargbas = 1,
    kRiga1 = 2,
    kRiga2 = 3,
    kRiga3 = 4,
    kRiga4 = 5,
    kRiga5 = 6,
    kRiga6 = 7,
    kRiga7 = 8,
    kRiga1sin = 9,
    kRiga2sin = 10,
    kTsize = 11,
};

// One station's table values in display units. The elevation column holds
// z1 - z2 with both surfaces shown, else the shown surface's elevation above
// ZrifGlob; the last column the matching difference of running areas (or
// slopes), or the shown surface's own. Neither surface shown: only distances.
struct SezStationValues {
    double progressive = 0;
    double partial = 0;
    bool withElevation = false;
    double elevation = 0;
    double areaOrSlope = 0;
};
// Distances and elevations in metres, prevDist the previous station's (the
// station's own for the first); c1 and c2 already in display units.
SezStationValues SezStation(double dist, double prevDist, double z1, double z2, double c1,
                            double c2);
// A record's last-column value of surface 1 or 2: its slope as stored, or its
// running area in area units.
double SezLastColumn(const PuntoProfiloT& rec, int surface);

// A header text: its column (a grsez index) and line (1 the first, 2 the second).
struct SezHeaderCell {
    int column;
    int line;
    PStr255 text;
};
// The header of the current section (whose first vertex gives the start
// coordinates); empty texts are left out. The side count follows sidesLabel,
// STR# 129 item 23 when none is given.
std::vector<SezHeaderCell> SezHeader(const char* sidesLabel = nullptr);

// A plan vertex of the current section along the sheet: vertices 2 to n.
struct SezVertexMark {
    double along = 0;       // cumulative plan length to the vertex, metres
    PStr255 x, y;           // "x" and "y" lines, display units
    bool withDeflection = false;
    PStr255 deflection;     // the deflection line, the current angle unit
};
std::vector<SezVertexMark> SezVertexMarks();

// True when the sheet can show stations: the current section has two
// vertices or more and the profile buffer holds its records.
bool SezHasProfile();

// The drawing of one sheet into the current port; lives on the stack.
class TDrawSez {
public:
    virtual ~TDrawSez() = default;
    virtual void DrawSez();
    virtual void labelSez(float distance, int16_t column, float value);
    virtual void labelSez2(float distance, int16_t column, const PStr255& text);
    virtual void Diagramma(float distance, float z1, float z2, float c1, float c2);
    virtual void Diagramma2();

    int16_t mezzoTesto = 0;
    int16_t quartoTesto = 0;
    float distPrec = 0;
    float z1Prec = 0, z2Prec = 0;
    float z1Corr = 0, z2Corr = 0;
};

// Across value of an elevation: the exaggerated height above Zrifsez, metres.
float SezAcross(double z);
void movetoSez(float distance, float across);
void LinetoSez(float distance, float across);

// Draws the sheet of the current section into the current port.
void GrafSez();
