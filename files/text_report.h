// The text report (Export item 12): with the calculator open, the area and
// volume table of the measuring polygon; otherwise the list of every point
// in metres with 3 decimals. UTF-8 lines ended by CR.
#pragma once

#include "files/export_text.h"

// The command: asks for the file and writes it. True when a file was written.
bool EsportaTesto();
// The area table, computed afresh as CalcoloArea does, on out; then the data
// window is redrawn.
void EsportaArea(ExportText& out);
// The point list on out.
void ScriviListaPunti(ExportText& out);
