// The triangulated model of the shown surfaces as 3D DXF: one 3DFACE or one
// closed 3D POLYLINE per triangle, layer "1" for surface 1 and "2" for
// surface 2 (Export items 6 and 7).
#pragma once

#include <string>

#include "files/dxf_writer.h"

extern std::string fileDXF;  // the file last chosen by the 3D DXF and GDL exports

// The command: asks for the file and writes it; polylines non-zero for
// closed polylines, zero for faces. True when a file was written.
bool FaiDXF(unsigned char polylines);
// The whole file on an open writer.
void ScriviDXF3D(DxfWriter& w, bool polylines);
