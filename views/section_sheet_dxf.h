// The section sheet of the current section as 2D DXF entities: the profile
// of the shown surfaces and the table below it, laid out in metres at the
// sheet's drawing scale (x along the section, y the exaggerated elevation,
// never exchanged). The values, header texts and vertex columns are the
// screen sheet's own (views/section_sheet.h), so the two never disagree.
#pragma once

#include "files/dxf_writer.h"

// The whole sheet; nothing when the current section has no vertex. Stations
// and vertex columns only when the screen shows them (a profile of this
// section in the buffer).
void GrafSezDXF(DxfWriter& w);
// One station at distance d (metres) with its elevations and the last
// column's values of both surfaces (display units).
void DiagrammaDXF(DxfWriter& w, double d, double z1, double z2, double p4, double p5);
// The columns at the section's vertices 2..n.
void Diagramma2DXF(DxfWriter& w);
// One table value at sheet position x along the section, in row row.
void labelSezDXF(DxfWriter& w, double x, double row, double value);
