/*
 * Writes the triangles of the visible surfaces as separate DXF entities that share no vertices.
 * The command passes the writing to RunExport as a callback and gets the chosen path back. Header
 * and tables go out first, then the entities, one surface after the other, with elevations
 * converted once per surface into a table indexed by point number.
 */
#include "files/dxf3d_export.h"

#include <filesystem>
#include <vector>

#include "files/export_file.h"
#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/units.h"
#include "platform/resources.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"

std::string fileDXF;

namespace {

// The elevations of surface s of every point, widened and in display units.
std::vector<double> Elevations(int s) {
    // Points are numbered from 1; the extra element lets z take a point number directly, and
    // element 0 stays unused.
    std::vector<double> z(static_cast<size_t>(numpunti) + 1);
    // Dividing takes held values to display units: with a factor of 0.01, an elevation of 1.5
    // comes out as about 150.
    const double f = UnitaMCorrente.quota.fattore;
    for (int32_t i = 1; i <= numpunti; ++i) z[i] = WidenedElevation(punto[i]->z[s]) / f;
    return z;
}

void Face(DxfWriter& w, const TriangoloT& t, int surface, const std::vector<double>& z) {
    w.Pair(0, "3DFACE");
    w.Int(8, surface);
    w.Pair(6, "CONTINUOUS");
    for (int k = 0; k < 4; ++k) {
        // A 3DFACE has four corners, so the third is repeated: vertices 5, 9, 12 give 5, 9, 12,
        // 12.
        const int32_t n = t.v[k < 3 ? k : 2];
        ScriviPianoDXF(w, k, punto[n]->x, punto[n]->y);
        w.Real(30 + k, z[n]);
    }
}

void Polyline(DxfWriter& w, const TriangoloT& t, int surface, const std::vector<double>& z) {
    w.Pair(0, "POLYLINE");
    w.Int(8, surface);
    w.Pair(6, "CONTINUOUS");
    w.Flag(66, 1);
    // 9 is 1 for closed plus 8 for a 3D polyline, so the last side needs no fourth vertex.
    w.Flag(70, 9);
    for (int k = 0; k < 3; ++k) {
        const int32_t n = t.v[k];
        w.Pair(0, "VERTEX");
        w.Int(8, surface);
        ScriviPianoDXF(w, 0, punto[n]->x, punto[n]->y);
        w.Real(30, z[n]);
        w.Pair(42, "0");
        w.Flag(70, 32);
    }
    w.Pair(0, "SEQEND");
}

void ScriviEntitiesDXF(DxfWriter& w, bool polylines) {
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    for (int s = 0; s < 2 && !uscita; ++s) {
        if (!VediSup[s]) continue;
        const std::vector<double> z = Elevations(s);
        for (int32_t i = 0; i < NumTriangoli && !uscita; ++i) {
            if (polylines)
                Polyline(w, Triangolo[i], s + 1, z);
            else
                Face(w, Triangolo[i], s + 1, z);
        }
    }
    // Also reached when uscita stops the loops, so the section is still closed.
    w.Pair(0, "ENDSEC");
}

}  // namespace

void ScriviDXF3D(DxfWriter& w, bool polylines) {
    ScriviHeader(w);
    ScriviTableLTypeDXF(w);
    ScriviLayerTable(w, {5, 3});
    ScriviTableStyleDXF(w);
    ScriviEntitiesDXF(w, polylines);
    w.Pair(0, "EOF");
    w.Flush();
}

bool FaiDXF(unsigned char polylines) {
    ExportFileRequest r;
    r.titleItem = kStrExportDxf3dTitle;
    r.suggestedName = SuggestedExportName(platform::GetIndString(kStrTexts, kStrUntitled), ".dxf");
    r.dialogCreator = "KELC";
    std::string path;
    const bool ok = RunExport(
        r,
        [polylines] {
            DxfWriter w;
            ScriviDXF3D(w, polylines != 0);
        },
        &path);
    // Does not depend on ok: a chosen path is remembered even if writing failed, and an empty one
    // leaves the previous name.
    if (!path.empty()) fileDXF = std::filesystem::path(path).filename().string();
    return ok;
}
