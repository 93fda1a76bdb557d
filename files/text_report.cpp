/*
 * Prints either the area table or the point list as text through one ExportText. RunExport is
 * handed a callback that fills the text and flushes it last. The choice between the two contents
 * is made inside that callback, by whether CalcWindow is set.
 */
#include "files/text_report.h"

#include "files/export_file.h"
#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "platform/resources.h"
#include "terrain/shell_services.h"
#include "terrain/areas_volumes.h"
#include "terrain/survey_tables.h"

namespace {

constexpr const char* kRule66 = "------------------------------------------------------------------";

// Writes 3 decimals whatever the value; 400 bytes hold even the largest double, which has 309
// digits before the point.
void Number(ExportText& out, double value, int width) {
    char buf[400];
    const int n = FixedText(value, 3, buf);
    out.AddField(std::string_view(buf, static_cast<size_t>(n)), width);
}

}  // namespace

void ScriviListaPunti(ExportText& out) {
    out.Line(kRule66);
    out.AddUtf8(platform::GetIndString(kStrTexts, kStrPointListHeader));
    out.EndLine();
    out.Line(kRule66);
    char buf[24];
    // Points count from 1, and a set uscita ends the list early.
    for (int32_t i = 1; i <= numpunti && !uscita; ++i) {
        const puntotNew& p = *punto[i];
        const int n = FixedText(i, 0, buf);
        out.AddPadded(std::string_view(buf, static_cast<size_t>(n)), 4);
        Number(out, p.x, 12);
        Number(out, p.y, 12);
        Number(out, WidenedElevation(p.z[0]), 10);
        Number(out, WidenedElevation(p.z[1]), 10);
        out.Add("  ");
        out.AddUtf8(p.nome);
        out.EndLine();
    }
}

void EsportaArea(ExportText& out) {
    // CalcoloArea hands the table over line by line; the line end is added here.
    CalcoloArea([&out](PStr255 const& line) {
        out.AddUtf8(line);
        out.EndLine();
    });
    DrawDatiCorr();
}

bool EsportaTesto() {
    ExportFileRequest r;
    r.titleItem = kStrExportTextTitle;
    r.suggestedName = SuggestedExportName(platform::GetIndString(kStrTexts, kStrUntitled), ".txt");
    r.dialogCreator = "KELC";
    return RunExport(r, [] {
        ExportText out;
        if (CalcWindow)
            EsportaArea(out);
        else
            ScriviListaPunti(out);
        out.Flush();
    });
}
