// XYZ coordinate files written: the points (ScriviXYZ) and the fixed lines
// (EsportaFisse) in the layout of TipoForm and DatoP, and the Export command.
#pragma once

#include <cstdint>
#include <string>

// How the writers give the numbers: in the display units with their decimals
// (the command), or in metres at full precision (the merge's temporary files:
// the shortest text that reads back as the same double, an elevation as the
// same float).
enum class XyzNumbers { kDisplay, kMetresFull };

// What the last ScriviXYZ/EsportaFisse pair met that the file cannot carry
// back: fixed lines whose end names do not lead back to their own points
// (empty or shared names), and names that would read back as a comment or a
// polyline block.
struct XyzExportWarnings {
    int32_t unreachableLines = 0;
    int32_t misreadNames = 0;
};
extern XyzExportWarnings gXyzExportWarnings;

// Writes the points to RefNum in the current layout: every point, or only the
// selected ones when theitem is kItemExportXyzSelected. namesFlag: a column holds the names. A TAB
// in a name is written as a blank in layout 13. Stops at the first failed
// write (uscita set).
void ScriviXYZ(uint8_t& namesFlag, XyzNumbers numbers = XyzNumbers::kDisplay);
// Writes each fixed line as a "POLY" block of two references: the end points'
// names when namesFlag is set, else their numbers; when theitem is kItemExportXyzSelected only the
// lines between selected points, numbered by their places in the file.
void EsportaFisse(uint8_t namesFlag);

// Writes the points (and, with EspDivid, the fixed lines) to path: a new file
// that replaces the old one only when every write succeeded; type TEXT,
// creator ttxt. The one place the export touches the file system. False after
// the file-error alert (the old file is left as it was).
bool WriteXyzFile(const std::string& path, XyzNumbers numbers = XyzNumbers::kDisplay);

// Asks for the file (title kStrExportXyzTitle, proposed name filexyz); false
// when cancelled. The chosen name becomes filexyz.
bool ApriXYZ(std::string& path);
// Export items kItemExportXyzAll and kItemExportXyzSelected, by theitem.
void FaiXYZAsci();
