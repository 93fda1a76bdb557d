// The triangulated model as a GDL object script: four comment lines, one
// PLANE_ statement per triangle of each shown surface, "! End of file"
// (Export item 5). Coordinates in display units, 3 decimals; lines end in CR.
#pragma once

#include "files/export_text.h"

// The command: asks for the file and writes it. True when a file was written.
bool FaiGDL();
// The whole script on an open text.
void ScriviGDL(ExportText& out);
