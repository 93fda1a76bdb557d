/*
 * Turns a text grid of elevations into survey points. LEGGI resets the line reader's state, has
 * ReadHeader take the grid's size, origin and spacing, then walks the cells row by row and lets
 * CellValue decide which become points. Lines are consumed strictly in order, so each header line
 * must be read even when its content is not used. Setting stop ends the reading, and the points
 * made up to then stay in the table.
 */
#include "files/dem_import.h"

#include <charconv>
#include <cmath>
#include <string>

#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"

namespace {

constexpr double kNoData = -8880;

// The text of line without its leading and trailing blanks.
void Trimmed(const PStr255& line, const char*& s, size_t& n) {
    // The text is bounded by n alone; trimming does not put a terminator after it.
    s = line.Chars();
    n = line.Lengthp();
    while (n > 0 && (*s == ' ' || *s == '\t')) ++s, --n;
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
}

// Everything from the third character on (the count after its two-letter tag).
PStr255 AfterTag(const PStr255& line) {
    PStr255 rest;
    // A line of two characters or fewer gives an empty rest.
    const int n = std::max(0, line.Lengthp() - 2);
    // Element 0 is the length and the characters start at 1: for "AB25" n is 2, and rest[1] takes
    // line[3], the '2'.
    rest[0] = uint8_t(n);
    for (int i = 1; i <= n; ++i) rest[i] = line[i + 2];
    return rest;
}

}  // namespace

bool TLeggiDEM::CellValue(PStr255& line, double& value) {
    const char* s = nullptr;
    size_t n = 0;
    Trimmed(line, s, n);
    if (n == 0) return false;  // an empty or blank line: no data
    bool good = ParsePlainDecimal(s, n, value);
    if (!good) {
        // Other number forms (an exponent): read whole or not at all.
        const auto r = std::from_chars(s, s + n, value);
        good = r.ec == std::errc() && r.ptr == s + n && std::isfinite(value) && std::fabs(value) <= 1e30;
    }
    if (!good) {
        // Only the first unreadable cell asks; later ones are passed over silently as having no
        // data.
        if (!askedOnBadCell_) {
            askedOnBadCell_ = true;
            platform::ParamText(std::to_string(lineCount).c_str());
            if (platform::CautionAlert(kAlertDemCellUnreadable) == kAnswerStop) stop = 1;
        }
        return false;
    }
    return value > kNoData;
}

bool TLeggiDEM::ReadHeader() {
    PStr255 line;
    for (int i = 0; i < 5; ++i) LeggiRiga(line);
    short errpos = 0;
    // Rows come before columns in the file, so the order of this list matters. A count of 0 makes
    // the cell loops run no times.
    for (int32_t* count : {&rows, &columns}) {
        LeggiRiga(line);
        PStr255 rest = AfterTag(line);
        long v = 0;
        const short st = strtoint(0L, 10000L, rest, v, errpos);
        // Above 10,000 the parser gives 10,000; any other failure 0.
        *count = st == 1 || st == -1 ? int32_t(v) : 0;
    }
    for (double* origin : {&eastOrigin, &northOrigin}) {
        LeggiRiga(line);
        double v = 0;
        // An unreadable origin ends the import without an alert from here. A line holding 4500
        // gives an origin of 45000.
        if (strtofp(-1e30, 1e30, line, v, errpos) != 1) return false;
        *origin = v * 10;
    }
    LeggiRiga(line);
    // Up to five characters, all spaces, or an empty line mean that no size was given, and 50 is
    // used.
    bool blanks = line.Lengthp() <= 5;
    for (int i = 1; i <= line.Lengthp(); ++i) blanks = blanks && line[i] == ' ';
    if (blanks) {
        cellSize = 50;
    } else {
        double v = 0;
        if (strtofp(0, 1e30, line, v, errpos) != 1) return false;
        cellSize = v;
    }
    // Written as a negation so that a NaN is refused along with zero.
    if (!(cellSize > 0)) {
        // Every cell would land on the origin.
        PStr255 shown;
        rtostr(cellSize, 3, shown);
        platform::ParamText(shown, PStr255(""), PStr255(""), PStr255(""));
        platform::StopAlert(kAlertDemCellSize);
        return false;
    }
    // The eleventh line is read only to bring the file to the first cell.
    LeggiRiga(line);
    return !stop;
}

void TLeggiDEM::LEGGI() {
    stop = endOfFile = blockMet = 0;
    lineCount = 0;
    bufferPos_ = bufferEnd_ = 0;
    readFailed_ = false;
    previousCR_ = false;
    atStart_ = true;
    askedOnBadCell_ = false;
    lastStatusTick_ = platform::TickCount();
    platform::System().SetCursor(platform::kClockCursor);
    if (ReadHeader()) {
        uscita = 0;
        bool full = false;
        PStr255 line;
        int64_t cell = 0;
        for (int32_t i = 1; i <= rows && !endOfFile && !stop && !full; ++i) {
            // Computed from the row number instead of being accumulated, so rounding errors do not
            // build up: origin 45000, size 50 and row 3 give 45100.
            const double north = northOrigin + (i - 1) * cellSize;
            for (int32_t j = 1; j <= columns && !stop; ++j) {
                LeggiRiga(line);
                // A last line that arrives together with endOfFile but has text is still taken as
                // a cell.
                if (endOfFile && line.Lengthp() == 0) break;  // the missing cells are empty
                double z = 0;
                // The column still advances, so a cell without data keeps its place in the grid.
                if (!CellValue(line, z)) continue;
                // The highest number given out is MaxPunti - 1. The test comes after CellValue, so
                // the alert appears only when a cell with data finds no room.
                if (numpunti >= MaxPunti - 1) {
                    full = true;
                    break;
                }
                const double east = eastOrigin + (j - 1) * cellSize;
                ++numpunti;
                if (orientcorrente == 0)
                    InitNewPoint(*punto[numpunti], north, east, float(z), float(z));
                else
                    InitNewPoint(*punto[numpunti], east, north, float(z), float(z));
                ShowCounts(false);
                // Looks for a cancel once every 1024 points made; cells without data do not count.
                if ((++cell & 1023) == 0 && checkuscita()) stop = 1;
            }
        }
        if (full) {
            platform::ParamText(std::to_string(numpunti).c_str());
            platform::StopAlert(kAlertPointTableFull);
        }
    }
    // Also reached when the header fails, so the arrow cursor comes back either way.
    ShowCounts(true);
    platform::System().SetCursor(platform::kArrowCursor);
}

void LeggiDEM() {
    std::string path;
    if (!AskImportFile(kStrImportDemTitle, path)) return;
    TLeggiDEM reader;
    ImportTextFile(path, reader, kStrImportingDem);
}
