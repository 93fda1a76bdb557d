// The exchange formats on large surveys, each beside a bare loop over the same
// data in the same run: the XYZ export of 500,000 points (to_chars + fwrite),
// the DEM import of a 700 x 700 grid (from_chars over its value lines), the
// DXF import of the 3DFACE file of a TIN (reading its lines and converting its
// coordinates, plus the same fixed lines inserted directly), and the merge of
// two triangulated documents.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "files/dem_import.h"
#include "files/dxf_import.h"
#include "files/file_commands.h"
#include "files/files_resources.h"
#include "files/survey_merge.h"
#include "files/xyz_export.h"
#include "foundation/field_codec.h"
#include "params/drawing_settings.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/headless/headless_system.h"
#include "terrain/shell_services.h"
#include "terrain/model_edit.h"
#include "terrain/model_lookup.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "terrain/view_state.h"

namespace {

using Clock = std::chrono::steady_clock;
// Times the survey exchange routines against bare loops and prints each pair with its ratio. The
// sections share the global survey tables and one pseudo-random sequence, so the numbers a section
// draws depend on those run before it. main has to allocate the tables first; then each section
// empties them, fills them from generated data or a generated file, and times the routine. Export
// and DEM import report the fastest of three runs, while DXF import and merge run once per size.
// Input files are written before the clock starts, and everything goes into one temporary folder
// that main removes at the end.
double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

uint64_t gSeed = 42;
// A linear congruential step modulo 2^64. The low bits of such a generator repeat after short
// periods, so the lowest 16 are dropped before callers take a remainder. The fixed seed gives the
// same sequence in each run of the program.
uint64_t Next() {
    gSeed = gSeed * 6364136223846793005ULL + 1442695040888963407ULL;
    return gSeed >> 16;
}

void Reset() {
    ResetSurveyCounts();
    DisposeUndo();
}

// Binary mode keeps CR and LF as they are on disk, which the byte comparison in ExportBench and
// the line splitting in the bare loops depend on.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The export's text written by hand: to_chars of each field, padded to 10,
// and fwrite.
double BareExport(const std::string& path, bool layout13) {
    // The clock starts before the file is opened and stops after it is closed, so the loop is
    // charged for the same file handling as the timed export call.
    const auto t0 = Clock::now();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::string out;
    out.reserve(1 << 16);
    char buf[64];
    // Right-aligns a number in 10 characters and adds its terminator. 300000.00 has 9 characters
    // and gets one blank; 5000000.00 has 10 and gets none. A longer number would be written whole,
    // not cut.
    auto field = [&](double v, char end) {
        char* e = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2).ptr;
        const size_t n = size_t(e - buf);
        if (n < 10) out.append(10 - n, ' ');
        out.append(buf, n);
        out += end;
    };
    for (int32_t i = 1; i <= numpunti; ++i) {
        const puntotNew& p = *punto[i];
        // With layout 13 the three fields of a point share one line, separated by tabs; otherwise
        // each field ends in CR and a point takes three lines.
        field(p.x, layout13 ? '\t' : '\r');
        field(p.y, layout13 ? '\t' : '\r');
        field(p.z[0], '\r');
        // Writes out once fewer than 128 of the reserved 65,536 bytes are left. A point of
        // ExportBench takes 33 bytes, three fields of 10 and their terminators, so the string
        // never has to grow, and clear keeps its capacity.
        if (out.size() > (1 << 16) - 128) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return Seconds(t0);
}

void ExportBench(const std::string& folder) {
    Reset();
    for (int i = 0; i < 500000; ++i) {
        // Points are numbered from 1, so the count is raised first and then serves as the index of
        // the new point.
        ++numpunti;
        // x lies between 5,000,000 and 6,999,999.999 and y between 300,000 and 2,299,999.999. They
        // carry three decimals while the export writes two, so both writers have to round.
        InitNewPoint(*punto[numpunti], 5000000 + double(Next() % 2000000000) / 1000,
                     300000 + double(Next() % 2000000000) / 1000, float(Next() % 3000000) / 1000, 0);
    }
    for (bool layout13 : {false, true}) {
        TipoForm = layout13 ? kFormTab : kFormRiga;
        // The starting values are larger than any real time, so the first run replaces them.
        // Keeping the minimum leaves out runs slowed by other activity on the machine.
        double best = 1e30, bare = 1e30;
        const std::string path = folder + "/export.xyz", barePath = folder + "/bare.xyz";
        for (int run = 0; run < 3; ++run) {
            const auto t0 = Clock::now();
            WriteXyzFile(path);
            best = std::min(best, Seconds(t0));
            bare = std::min(bare, BareExport(barePath, layout13));
        }
        // The comparison reads back the files of the last run, outside the timed part. The ratio
        // is only a like-for-like figure when the two texts agree.
        std::printf("XYZ export, layout %d: 500,000 points in %.3f s; to_chars + fwrite loop %.3f s; ratio %.2f%s\n",
                    layout13 ? 13 : 11, best, bare, best / bare,
                    ReadAll(path) == ReadAll(barePath) ? " (same bytes)" : " (texts differ)");
    }
}

// Reading the file is part of the measured time, as it is for the import. The sum gives the
// converted values a use.
double BareValues(const std::string& path, double& sum) {
    const auto t0 = Clock::now();
    const std::string data = ReadAll(path);
    const char* p = data.data();
    const char* end = p + data.size();
    int line = 0;
    sum = 0;
    while (p < end) {
        const char* e = p;
        while (e < end && *e != '\r' && *e != '\n') ++e;
        if (++line > 11) {
            double v = 0;
            std::from_chars(p, e, v);
            sum += v;
        }
        p = e;
        // CR, LF and CR LF each end one line, while two CRs in a row enclose an empty line that
        // still counts. The header count relies on this.
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n') ++p;
    }
    return Seconds(t0);
}

void DemBench(const std::string& folder) {
    const int n = 700;
    std::string text = "DEM\r\r\r\r\rNR" + std::to_string(n) + "\rNC" + std::to_string(n) + "\r50000\r500000\r2\r\r";
    for (int i = 0; i < n * n; ++i) {
        // Every 97th value, starting with the first, is -9999: 5,052 of the 490,000. The bare loop
        // converts these like the others.
        if (i % 97 == 0) {
            text += "-9999\r";
            continue;
        }
        char buf[32];
        char* e = std::to_chars(buf, buf + sizeof buf, double(Next() % 3000000) / 1000, std::chars_format::fixed, 3).ptr;
        text.append(buf, e);
        text += '\r';
    }
    const std::string path = folder + "/grid.dem";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << text;
    double best = 1e30, bare = 1e30, sum = 0;
    for (int run = 0; run < 3; ++run) {
        // Each run starts from emptied tables and a new reader, both prepared before the clock
        // starts. The last run's points stay in the tables for the count printed below.
        Reset();
        TLeggiDEM reader;
        const auto t0 = Clock::now();
        ImportTextFile(path, reader, kStrImportingDem);
        best = std::min(best, Seconds(t0));
        bare = std::min(bare, BareValues(path, sum));
    }
    std::printf("DEM import: %d x %d grid (%d points) in %.3f s; from_chars loop %.3f s; ratio %.2f\n", n, n,
                int(numpunti), best, bare, best / bare);
}

// The 3DFACE file of a TIN over a side x side grid: two faces per cell.
std::string FaceFile(int side) {
    std::string t = "  0\nSECTION\n  2\nENTITIES\n";
    // Appends one corner as three pairs of group code and value. The corner number is the second
    // digit of the code, so corner 2 is written under 12, 22 and 32.
    auto corner = [&](int k, int i, int j) {
        char buf[160];
        // Coordinates depend only on i and j, so faces that meet at a grid point write identical
        // text for it. For i = 3, j = 4 the height is 100 + 33 % 50 * 0.1 = 103.3.
        std::snprintf(buf, sizeof buf, " 1%d\n%.3f\n 2%d\n%.3f\n 3%d\n%.3f\n", k, 5000000 + i * 2.0, k,
                      300000 + j * 2.0, k, 100 + (i * 7 + j * 3) % 50 * 0.1);
        t += buf;
    };
    // A side of 159 points has 158 cells, which makes 158 * 158 * 2 = 49,928 faces; a side of 317
    // makes 199,712.
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j)
            for (int f = 0; f < 2; ++f) {
                t += "  0\n3DFACE\n  8\n0\n";
                if (f == 0) {
                    // A 3DFACE has four corners, so a triangle repeats its third one. Both faces
                    // of a cell use the diagonal from (i, j) to (i + 1, j + 1) and run in the same
                    // direction.
                    corner(0, i, j), corner(1, i + 1, j), corner(2, i + 1, j + 1), corner(3, i + 1, j + 1);
                } else {
                    corner(0, i, j), corner(1, i + 1, j + 1), corner(2, i, j + 1), corner(3, i, j + 1);
                }
            }
    return t + "  0\nENDSEC\n  0\nEOF\n";
}

// Reads the file's lines and converts every coordinate value.
double BareDxfRead(const std::string& path, double& sum) {
    const auto t0 = Clock::now();
    const std::string data = ReadAll(path);
    const char* p = data.data();
    const char* end = p + data.size();
    int code = -1;
    bool codeLine = true;
    sum = 0;
    while (p < end) {
        const char* e = p;
        while (e < end && *e != '\n') ++e;
        if (codeLine) {
            // from_chars does not skip leading blanks, and FaceFile pads its codes with them.
            const char* s = p;
            while (s < e && *s == ' ') ++s;
            std::from_chars(s, e, code);
        } else if (code >= 10 && code <= 38) {
            double v = 0;
            std::from_chars(p, e, v);
            sum += v;
        }
        // Lines strictly alternate between a group code and its value; code keeps the number from
        // the preceding line until the value is handled.
        codeLine = !codeLine;
        p = e + 1;
    }
    return Seconds(t0);
}

void DxfBench(const std::string& folder) {
    filtroDXF = 0;
    double previous = 0;
    int previousPoints = 0;
    // 25,281 and then 100,489 points, about four times as many. An import whose time grows in
    // proportion to the points would show a time factor close to the points factor.
    for (int side : {159, 317}) {
        const std::string path = folder + "/tin.dxf";
        std::ofstream(path, std::ios::binary) << FaceFile(side);
        Reset();
        const auto t0 = Clock::now();
        ImportDxfFile(path);
        const double import = Seconds(t0);
        const int points = numpunti;
        // The fixed lines occupy the first segmfissi entries of Segm. They are copied because the
        // direct insertions below fill that same table again.
        const std::vector<SegmentoT> lines(Segm, Segm + segmfissi);
        double sum = 0;
        const double read = BareDxfRead(path, sum);
        // The same fixed lines inserted directly into the same points.
        numsegm = segmfissi = 0;
        // Only the line counts were cleared. The points keep their numbers, so the ends stored in
        // the copied lines still refer to the right points.
        const auto t1 = Clock::now();
        {
            ModelLookupScope lookups;
            for (const SegmentoT& s : lines) AggSegmFissi(s.a, s.b);
        }
        // Taken after the block has closed, so the time includes whatever the lookup scope does on
        // leaving.
        const double inserts = Seconds(t1);
        std::printf("DXF import: TIN of %d points as %d faces, %d fixed lines, in %.3f s; line reading and "
                    "from_chars %.3f s + the same insertions %.3f s; ratio %.2f",
                    points, 2 * (side - 1) * (side - 1), int(lines.size()), import, read, inserts,
                    import / (read + inserts));
        if (previous > 0) std::printf("; %.1fx the points: %.1fx the time", double(points) / previousPoints, import / previous);
        std::printf("\n");
        previous = import;
        previousPoints = points;
    }
}

void MergeBench(const std::string& folder, int count) {
    scaladis[0] = 2000;  // a plan sheet of 1:2000
    DeriveSheet(false);
    std::string paths[2];
    for (int d = 0; d < 2; ++d) {
        Reset();
        // For 100,000 points side is 316: 316 full rows of 316 points, and a last row with the
        // remaining 144.
        const int side = int(std::sqrt(double(count)));
        for (int i = 0; i < count; ++i) {
            ++numpunti;
            // The second document is shifted by 0.25 and 0.4 on a grid of pitch 1, so none of its
            // points falls on one of the first. With d = 1, point i = 317 lies at 5000001.25,
            // 300001.4.
            const double x = 5000000 + (i / side) * 1.0 + d * 0.25, y = 300000 + (i % side) * 1.0 + d * 0.4;
            InitNewPoint(*punto[numpunti], x, y, float(Next() % 3000) / 10, 0);
        }
        PartiDaCapo = 1;
        CalcoloParz = 0;
        Triangoli();
        paths[d] = folder + "/doc" + std::to_string(d) + ".kec";
        uscita = 0;
        WriteDocumentTo(paths[d]);
    }
    uscita = 0;
    // After the loop the tables hold the second document, so the first is read back as the one to
    // merge into.
    ReadDocumentFrom(paths[0]);
    const int32_t before = numpunti;
    // The merge takes no path; the file to add is queued here as the answer to its file dialog,
    // and must be queued before the call.
    platform::headless::FileDialogs().answers.push_back(paths[1]);
    gNavServicesExists = 1;
    const auto t0 = Clock::now();
    SovrapponiRilievo();
    const double merge = Seconds(t0);
    const int alerts = int(platform::headless::Alerts().shown.size());
    for (const auto& a : platform::headless::Alerts().shown) std::printf("alert %d: %s\n", a.id, a.text.c_str());
    std::printf("merge of two triangulated documents of %d points: %.3f s (%d points before, %d after, %d "
                "alerts)\n", count, merge, int(before), int(numpunti), alerts);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = platform::MakePrivateTempFolder();
    // Points the configuration folder into the temporary one, so settings of the user running the
    // benchmark neither influence the run nor get changed. It is set before any of the program's
    // routines that might read settings.
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    if (!AllocateSurveyTables({kMaxPuntiLimite, 20000, 100})) return 1;
    InitializeUndoRedo();
    nowindow[kPlanWindow] = 0;
    XyzFormatDefaults();
    UnitaDefaults(UnitaMCorrente);
    VediSup[0] = 1;
    platform::headless::System().tickStep = 0;
    // A number on the command line sets the size of the merged documents and skips the other three
    // sections; without one all four run, with 100,000 points.
    const int mergeCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (argc <= 1) {
        ExportBench(folder);
        DemBench(folder);
        DxfBench(folder);
    }
    MergeBench(folder, mergeCount);
    platform::RemoveFolder(folder);
    return 0;
}
