// ASCII DXF (release 12) as the program writes it: pairs of a group-code
// line and a value line, each ended by CR. Codes are right-justified in
// three characters, flags and counts in six, layer and colour numbers of
// entities bare; reals in fixed point (13 decimals for coordinates).
// Also the sections the exports share: HEADER, the LTYPE and STYLE tables,
// and the VERTEX and LINE primitives of the 2D drawing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "files/export_text.h"
#include "foundation/pascal_string.h"

class DxfWriter {
public:
    void Pair(int code, std::string_view value) {
        Code(code);
        text_.Line(value);
    }
    void Real(int code, double value, int decimals = 13) {
        Code(code);
        text_.AddReal(value, decimals);
        text_.EndLine();
    }
    void Flag(int code, long value);  // right-justified in six
    void Int(int code, long value);   // bare
    // A text of the program (Mac Roman) by the DXF text rule (ExportText::AddDxf).
    void Text(int code, PString const& value);
    void Flush() { text_.Flush(); }

private:
    void Code(int code);
    ExportText text_;
};

// Index of the window a 2D export writes (1 plan, 2 section sheet, 3
// axonometric view) and metres of terrain per typographic point at its scale.
extern int16_t numwind;
extern double RappPunti;

// Asks for the 2D DXF file (STR# 129 item 123, nomed + ".dxf") and opens it
// as RefNum; uscita = 1 when none was chosen or it could not be opened. End
// the file with EndExportFile(path, "TEXT", "ttxt").
void ApriDXFScr(std::string& path);

// HEADER: the plan sheet's extents in the length unit, in the axis order of orientcorrente.
void ScriviHeader(DxfWriter& w);
// LTYPE table in three pieces (the first opens TABLES, the third ends the
// table), and the whole table at once.
void ScriviTableLTypeDXF1(DxfWriter& w);
void ScriviTableLTypeDXF2(DxfWriter& w);
void ScriviTableLTypeDXF3(DxfWriter& w);
void ScriviTableLTypeDXF(DxfWriter& w);
// A LAYER table: layers 1, 2, ... with the colours given, continuous.
void ScriviLayerTable(DxfWriter& w, std::initializer_list<int> colours);
// The 2D export's LAYER table: layers 1 to 12, colour 7.
void ScriviTableLayerDXF(DxfWriter& w);
// STYLE table (STANDARD), then the end of TABLES.
void ScriviTableStyleDXF(DxfWriter& w);

// Plan x, y (metres) as the pair of groups (10 + k, 20 + k) in the axis order
// of orientcorrente, divided by the length factor.
void ScriviPianoDXF(DxfWriter& w, int k, double x, double y);
// VERTEX at survey point n with the elevation of surface (0 first, 1 second).
void ScriviVertexDXF(DxfWriter& w, int32_t n, PStr255 const& layer, PStr255 const& colour,
                     int16_t surface);
// VERTEX at plan x, y and elevation z (metres), without colour.
void ScriviVertexDXF2(DxfWriter& w, double x, double y, double z, PStr255 const& layer);
// LINE in metres; on the section sheet (numwind 2) x stays under group 10.
void ScriviLineaDXF(DxfWriter& w, double x1, double y1, double z1, double x2, double y2, double z2,
                    int16_t layer, int16_t colour, PStr255 const& lineType);
