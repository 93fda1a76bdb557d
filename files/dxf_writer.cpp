/*
 * Produces the shared pieces of an ASCII DXF drawing: header, line-type, layer and style tables,
 * then vertices and lines. Each piece goes through DxfWriter, which puts the group code on one
 * line and its value on the next, both into an ExportText buffer. The order of calls matters:
 * ScriviTableLTypeDXF1 opens the TABLES section and ScriviTableStyleDXF closes it, so layer tables
 * belong between them. Coordinates arrive in metres and are divided by the current unit factors as
 * they are written.
 */
#include "files/dxf_writer.h"

#include <charconv>

#include "files/export_file.h"
#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/units.h"
#include "platform/resources.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"

int16_t numwind = 1;
double RappPunti = 0;

// Digits are filled in from the right, so 8 becomes two blanks and "8", and code 0 still gets its
// one digit because the test comes after the first pass. Codes must lie between 0 and 999, as
// there is room for three digits.
void DxfWriter::Code(int code) {
    char b[4] = {' ', ' ', ' ', '\r'};
    int i = 2;
    do {
        b[i--] = static_cast<char>('0' + code % 10);
        code /= 10;
    } while (code > 0 && i >= 0);
    text_.Add(std::string_view(b, 4));
}

// The digits are made in a local buffer first because the padding depends on their number: 64 is
// written as four blanks and "64".
void DxfWriter::Flag(int code, long value) {
    Code(code);
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    text_.AddPadded(std::string_view(buf, static_cast<size_t>(end - buf)), 6);
    text_.EndLine();
}

void DxfWriter::Int(int code, long value) {
    Code(code);
    text_.AddInt(value);
    text_.EndLine();
}

void DxfWriter::Text(int code, PString const& value) {
    Code(code);
    text_.AddDxf(value);
    text_.EndLine();
}

// After a Cancel AskExportFile has already set uscita, and BeginExportFile sets it when opening
// fails, so callers must test uscita before writing.
void ApriDXFScr(std::string& path) {
    ExportFileRequest r;
    r.titleItem = kStrExportDxfTitle;
    r.suggestedName = SuggestedExportName(platform::GetIndString(kStrTexts, kStrUntitled), ".dxf");
    if (AskExportFile(r, path)) BeginExportFile(path);
}

void ScriviHeader(DxfWriter& w) {
    // In the length unit of the entities, so a reader's zoom to extents shows them.
    const bool yFirst = orientcorrente == 0;
    const double f = UnitaMCorrente.lunghezza.fattore;
    // The axes are exchanged just as in ScriviPianoDXF; if the two differed, the limits would not
    // enclose the entities. With xfoglio[0] = 100, yfoglio[0] = 200, factor 1 and orientcorrente
    // 0, a1 is 200 and a2 is 100.
    const double a1 = (yFirst ? yfoglio[0] : xfoglio[0]) / f, a2 = (yFirst ? xfoglio[0] : yfoglio[0]) / f;
    const double b1 = (yFirst ? yfinefoglio[0] : xfinefoglio[0]) / f,
                 b2 = (yFirst ? xfinefoglio[0] : yfinefoglio[0]) / f;
    w.Pair(0, "SECTION");
    w.Pair(2, "HEADER");
    w.Pair(9, "$LTSCALE");
    w.Pair(40, "10");
    const char* names[4] = {"$LIMMIN", "$LIMMAX", "$EXTMIN", "$EXTMAX"};
    // Even entries of names are the minimum corners and odd ones the maximum, so limits and
    // extents describe the same rectangle.
    for (int i = 0; i < 4; ++i) {
        w.Pair(9, names[i]);
        w.Real(10, i % 2 == 0 ? a1 : b1, 8);
        w.Real(20, i % 2 == 0 ? a2 : b2, 8);
    }
    w.Pair(9, "$CLAYER");
    w.Pair(8, "1");
    w.Pair(9, "$CECOLOR");
    w.Pair(62, "7");
    w.Pair(9, "$CELTYPE");
    w.Pair(6, "CONTINUOUS");
    w.Pair(0, "ENDSEC");
}

namespace {

// Lengths are kept as text and written exactly as they stand. A positive length is a dash, a
// negative one a gap and zero a dot; total is the sum without signs, for DASHDOT 0.5 + 0.25 + 0 +
// 0.25 = 1.
struct LineTypeEntry {
    const char* name;
    const char* description;
    int elements;
    const char* total;
    const char* lengths[6];
};

// The three table pieces pick entries by index (0 to 1, 2 to 3, 4), so a change of order or number
// here must be carried into them.
const LineTypeEntry kLineTypes[5] = {
    {"CONTINUOUS", "Solid line", 0, "0.0000000000000", {}},
    {"HIDDEN", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ ", 2, "0.3750000000000",
     {"0.2500000000000", "-0.1250000000000"}},
    {"DASHED", "__ __ __ __ __ __ __ __ __ __ __ __ __  ", 2, "0.7500000000000",
     {"0.5000000000000", "-0.2500000000000"}},
    {"PHANTOM", "_____ _ _ _____ _ _ _____ _ _ _____ _ _ ", 6, "2.5000000000000",
     {"1.2500000000000", "-0.2500000000000", "0.2500000000000", "-0.2500000000000", "0.2500000000000",
      "-0.2500000000000"}},
    {"DASHDOT", "__ . __ . __ . __ . __ . __ . __ . __ . ", 4, "1.0000000000000",
     {"0.5000000000000", "-0.2500000000000", "0.0000000000000", "-0.2500000000000"}},
};

void LineTypes(DxfWriter& w, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const LineTypeEntry& e = kLineTypes[i];
        w.Pair(0, "LTYPE");
        w.Pair(2, e.name);
        w.Flag(70, 64);
        w.Pair(3, e.description);
        w.Flag(72, 65);
        w.Flag(73, e.elements);
        w.Pair(40, e.total);
        // The number of groups 49 has to equal the count just written under 73; CONTINUOUS, with
        // no elements, writes none.
        for (int k = 0; k < e.elements; ++k) w.Pair(49, e.lengths[k]);
    }
}

}  // namespace

void ScriviTableLTypeDXF1(DxfWriter& w) {
    w.Pair(0, "SECTION");
    w.Pair(2, "TABLES");
    w.Pair(0, "TABLE");
    w.Pair(2, "LTYPE");
    // The count covers the entries of all three pieces, not just the two written here.
    w.Flag(70, 5);
    LineTypes(w, 0, 1);
}

void ScriviTableLTypeDXF2(DxfWriter& w) { LineTypes(w, 2, 3); }

void ScriviTableLTypeDXF3(DxfWriter& w) {
    LineTypes(w, 4, 4);
    w.Pair(0, "ENDTAB");
}

void ScriviTableLTypeDXF(DxfWriter& w) {
    ScriviTableLTypeDXF1(w);
    ScriviTableLTypeDXF2(w);
    ScriviTableLTypeDXF3(w);
}

// Needs the TABLES section already open. A layer's name is its position in the list, so repeated
// colours still give distinct layers.
void ScriviLayerTable(DxfWriter& w, std::initializer_list<int> colours) {
    w.Pair(0, "TABLE");
    w.Pair(2, "LAYER");
    w.Flag(70, static_cast<long>(colours.size()));
    int n = 0;
    for (int colour : colours) {
        w.Pair(0, "LAYER");
        w.Int(2, ++n);
        w.Flag(70, 0);
        w.Flag(62, colour);
        w.Pair(6, "CONTINUOUS");
    }
    w.Pair(0, "ENDTAB");
}

void ScriviTableLayerDXF(DxfWriter& w) { ScriviLayerTable(w, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}); }

void ScriviTableStyleDXF(DxfWriter& w) {
    w.Pair(0, "TABLE");
    w.Pair(2, "STYLE");
    w.Flag(70, 1);
    w.Pair(0, "STYLE");
    w.Pair(2, "STANDARD");
    w.Flag(70, 0);
    w.Pair(40, "0.0");
    w.Pair(41, "1.0");
    w.Pair(50, "0.0");
    w.Flag(71, 0);
    w.Pair(42, "0.2");
    w.Pair(3, "txt");
    // The empty value still produces its own line; without it the next group code would be read as
    // this value.
    w.Pair(4, "");
    w.Pair(0, "ENDTAB");
    w.Pair(0, "ENDSEC");
}

// k chooses the end point: 0 gives groups 10 and 20, 1 gives 11 and 21. With orientcorrente 0,
// factor 1, x = 30 and y = 50, group 10 gets 50 and group 20 gets 30.
void ScriviPianoDXF(DxfWriter& w, int k, double x, double y) {
    const double f = UnitaMCorrente.lunghezza.fattore;
    w.Real(10 + k, (orientcorrente == 0 ? y : x) / f);
    w.Real(20 + k, (orientcorrente == 0 ? x : y) / f);
}

namespace {

void Vertex(DxfWriter& w, double x, double y, double z, PStr255 const& layer, PStr255 const* colour) {
    w.Pair(0, "VERTEX");
    w.Text(8, layer);
    if (colour) w.Text(62, *colour);
    ScriviPianoDXF(w, 0, x, y);
    // Elevations have their own unit factor, which may differ from the one for plan lengths.
    w.Real(30, z / UnitaMCorrente.quota.fattore);
    w.Pair(42, "0");
    w.Flag(70, 32);
}

}  // namespace

void ScriviVertexDXF(DxfWriter& w, int32_t n, PStr255 const& layer, PStr255 const& colour,
                     int16_t surface) {
    // A surface value other than 1 selects the first elevation.
    const puntotNew& p = *punto[n];
    Vertex(w, p.x, p.y, WidenedElevation(p.z[surface == 1 ? 1 : 0]), layer, &colour);
}

void ScriviVertexDXF2(DxfWriter& w, double x, double y, double z, PStr255 const& layer) {
    Vertex(w, x, y, z, layer, nullptr);
}

void ScriviLineaDXF(DxfWriter& w, double x1, double y1, double z1, double x2, double y2, double z2,
                    int16_t layer, int16_t colour, PStr255 const& lineType) {
    w.Pair(0, "LINE");
    w.Int(8, layer);
    w.Text(6, lineType);
    w.Int(62, colour);
    const double f = UnitaMCorrente.lunghezza.fattore, fz = UnitaMCorrente.quota.fattore;
    const double p[2][3] = {{x1, y1, z1}, {x2, y2, z2}};
    for (int k = 0; k < 2; ++k) {
        // The section sheet bypasses ScriviPianoDXF, which would exchange the two coordinates
        // whenever orientcorrente is 0.
        if (numwind == 2) {
            w.Real(10 + k, p[k][0] / f);
            w.Real(20 + k, p[k][1] / f);
        } else {
            ScriviPianoDXF(w, k, p[k][0], p[k][1]);
        }
        w.Real(30 + k, p[k][2] / fz);
    }
}
