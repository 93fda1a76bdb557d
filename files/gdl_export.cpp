/*
 * Writes the triangulated terrain as GDL text. FaiGDL has RunExport write the file through
 * ScriviGDL, which puts the heading and closing line around the triangles from ScriviEntitiesGDL;
 * each corner goes through Vertex. Points, triangles, units and orientation come from the survey's
 * globals, and uscita ends the triangle loops early.
 */
#include "files/gdl_export.h"

#include <filesystem>
#include <string>
#include <vector>

#include "files/dxf3d_export.h"
#include "files/export_file.h"
#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/units.h"
#include "platform/resources.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"

namespace {

constexpr const char* kRule = "! ---------------------------------------------------";

// x and y are divided by the length factor here (2 with factor 0.01 gives 200.000), but z must
// arrive already divided. Orientation 0 puts y first.
void Vertex(ExportText& out, int32_t n, double z, char surface, bool last) {
    const double f = UnitaMCorrente.lunghezza.fattore;
    const double x = punto[n]->x, y = punto[n]->y;
    out.Add("                ");
    out.AddReal((orientcorrente == 0 ? y : x) / f, 3);
    out.Add(", ");
    out.AddReal((orientcorrente == 0 ? x : y) / f, 3);
    out.Add(", ");
    out.AddReal(z, 3);
    out.Add(", ");
    out.Add(surface);
    // The third corner ends the PLANE_ statement, so it takes no comma.
    if (!last) out.Add(',');
    out.EndLine();
}

void ScriviEntitiesGDL(ExportText& out) {
    const double fz = UnitaMCorrente.quota.fattore;
    for (int s = 0; s < 2 && !uscita; ++s) {
        if (!VediSup[s]) continue;
        // Points count from 1, so slot 0 stays unused.
        std::vector<double> z(static_cast<size_t>(numpunti) + 1);
        for (int32_t i = 1; i <= numpunti; ++i) z[i] = WidenedElevation(punto[i]->z[s]) / fz;
        for (int32_t t = 0; t < NumTriangoli && !uscita; ++t) {
            out.Line("PLANE_  3,");
            for (int k = 0; k < 3; ++k) {
                const int32_t n = Triangolo[t].v[k];
                Vertex(out, n, z[n], static_cast<char>('1' + s), k == 2);
            }
        }
    }
}

}  // namespace

void ScriviGDL(ExportText& out) {
    out.Line(kRule);
    out.Line("! Kelvo C 8.0");
    out.Add("! ");
    out.AddUtf8(std::string_view(documentName));
    out.EndLine();
    out.Line(kRule);
    ScriviEntitiesGDL(out);
    out.Line("! End of file");
    out.Flush();
}

bool FaiGDL() {
    ExportFileRequest r;
    r.titleItem = kStrExportGdlTitle;
    r.suggestedName = SuggestedExportName(platform::GetIndString(kStrTexts, kStrUntitled), ".gdl");
    std::string path;
    const bool ok = RunExport(
        r,
        [] {
            ExportText out;
            ScriviGDL(out);
        },
        &path);
    // Depends on the path, not on ok.
    if (!path.empty()) fileDXF = std::filesystem::path(path).filename().string();
    return ok;
}
