// Saves and opens a triangulated document of 500,000 points and copies the
// same file with cp, in one run; prints the times and MB/s of each (best of
// five). The save includes flushing the file to the disk; so does "cp+sync".
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/document_reader.h"
#include "files/document_writer.h"
#include "foundation/field_codec.h"
#include "params/drawing_settings.h"
#include "platform/files.h"
#include "terrain/survey_tables.h"
#include "terrain/graphic_elements.h"
#include "terrain/view_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A grid of side x side points, two triangles per cell and the edges of the
// cells with their diagonals.
void FillSurvey(int32_t side) {
    // Points are numbered from 1, edges and triangles from 0, so the three counts start at zero
    // but only the point count is raised before use.
    numpunti = numsegm = NumTriangoli = 0;
    // Row by row from 1, as the points are filled in below; with side 707, row 1 column 0 is point
    // 708. Point 0 is left free to mean that no point is there.
    auto id = [side](int32_t r, int32_t c) { return r * side + c + 1; };
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            puntotNew& p = *punto[++numpunti];
            // Heights stay within 100 to 149 and 98 to 137; row 3 column 5 gives 3 ^ 5 = 6, so 106
            // on the first surface and 98 + 8 = 106 on the second.
            InitNewPoint(p, 500000.0 + c * 2.5 + (r % 7) * 0.01, 5000000.0 + r * 2.5, 100.0f + (r ^ c) % 50,
                         98.0f + (r + c) % 40);
        }
    for (int32_t r = 0; r + 1 < side; ++r)
        for (int32_t c = 0; c + 1 < side; ++c) {
            // The corners of the cell: b beside a, d in the next row and e across from a. The
            // first cell of a 707 grid has 1, 2, 708 and 709.
            const int32_t a = id(r, c), b = id(r, c + 1), d = id(r + 1, c), e = id(r + 1, c + 1);
            // After its two ends an edge holds the apexes of the triangles on either side: e in
            // this cell and the first corner of the cell one row back. The first row has no such
            // cell, hence the 0.
            Segm[numsegm++] = {a, b, e, r > 0 ? id(r - 1, c) : 0};
            Segm[numsegm++] = {a, d, 0, e};
            Segm[numsegm++] = {a, e, d, b};
            for (const auto& v : {std::array<int32_t, 3>{a, b, e}, std::array<int32_t, 3>{a, e, d}}) {
                TriangoloT& t = Triangolo[NumTriangoli++];
                // Cleared first, so that the fields not set below are saved as zeros and not as
                // what the table held before.
                t = TriangoloT{};
                for (int k = 0; k < 3; ++k) t.v[k] = v[k];
                t.xc = punto[a]->x + 1;
                t.yc = punto[a]->y + 1;
                t.facing[0] = t.facing[1] = 1;
                t.classe[1] = static_cast<int16_t>((r + c) % 7);
                t.pend[0] = 0.1f;
            }
        }
    segmfissi = side;
}

// The save as the file command makes it; written is the time up to the
// closing, which flushes the file to the disk and renames it over the old one.
bool Save(const std::string& path, double& written) {
    auto t0 = Clock::now();
    // scrividati returns nothing: a failure shows only in uscita, which must be zero beforehand.
    uscita = 0;
    int16_t ref = 0;
    if (platform::FSOpenFile(path, platform::FileMode::Replace, ref)) return false;
    // scrividati and leggidati take no argument and find the open file through this global.
    RefNum = ref;
    scrividati();
    written = Seconds(t0, Clock::now());
    if (uscita) {
        // A failed write is discarded, not closed, since closing would put the partial file in
        // place of the old one.
        platform::FSDiscardFile(ref);
        return false;
    }
    // The save counts as done only if the closing succeeds too, as the flush can still fail.
    return platform::FSCloseFile(ref) == 0;
}

bool Open(const std::string& path) {
    uscita = 0;
    int16_t ref = 0;
    if (platform::FSOpenFile(path, platform::FileMode::Read, ref)) return false;
    RefNum = ref;
    leggidati();
    platform::FSCloseFile(ref);
    return !uscita;
}

// Forces the copy to the disk; a descriptor opened for reading is enough for fsync.
void Sync(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

int main() {
    // The point limit just holds the grid: 707 x 707 is 499,849, while a side of 708 would need
    // 501,264.
    if (!AllocateSurveyTables({500000, 320000, 100}) || !AllocateGraphicElements(100)) {
        std::fprintf(stderr, "cannot allocate the tables\n");
        return 1;
    }
    scaladis[0] = 2000;
    DeriveSheet(false);
    const int32_t side = 707;  // 499,849 points
    FillSurvey(side);
    const std::string folder = platform::MakePrivateTempFolder();
    const std::string doc = folder + "/big.kec", copy = folder + "/copy.kec";
    // Quoted so that a space in the folder's path does not split the arguments.
    const std::string cp = "cp '" + doc + "' '" + copy + "'";

    double save = 1e9, write = 1e9, open = 1e9, cpTime = 1e9, cpSync = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto t0 = Clock::now();
        double written = 0;
        if (!Save(doc, written)) return std::fprintf(stderr, "save failed\n"), 1;
        auto t1 = Clock::now();
        if (!Open(doc)) return std::fprintf(stderr, "open failed\n"), 1;
        auto t2 = Clock::now();
        // Removed outside the timed spans, so that cp creates a new file in every run instead of
        // overwriting one.
        std::filesystem::remove(copy);
        auto t3 = Clock::now();
        // The time of cp includes starting the shell and the process.
        if (std::system(cp.c_str()) != 0) return std::fprintf(stderr, "cp failed\n"), 1;
        auto t4 = Clock::now();
        Sync(copy);
        auto t5 = Clock::now();
        save = std::min(save, Seconds(t0, t1));
        write = std::min(write, written);
        open = std::min(open, Seconds(t1, t2));
        cpTime = std::min(cpTime, Seconds(t3, t4));
        // Counted from t3, so the copy itself is included, to match a save that ends with a flush.
        cpSync = std::min(cpSync, Seconds(t3, t5));
    }
    const double mb = std::filesystem::file_size(doc) / 1e6;
    std::printf("document: %d points, %d edges, %d triangles, %.1f MB in %s\n", numpunti, numsegm,
                NumTriangoli, mb, folder.c_str());
    std::printf("save      %7.3f s  %8.1f MB/s\n", save, mb / save);
    std::printf(" unflushed%7.3f s  %8.1f MB/s\n", write, mb / write);
    std::printf("open      %7.3f s  %8.1f MB/s\n", open, mb / open);
    std::printf("cp        %7.3f s  %8.1f MB/s\n", cpTime, mb / cpTime);
    std::printf("cp+sync   %7.3f s  %8.1f MB/s\n", cpSync, mb / cpSync);
    // Below 1 the program is faster than cp. Each time is the best of its own five, so the two
    // halves of a ratio may come from different runs.
    std::printf("save / cp+sync %.2f, unflushed save / cp %.2f, open / cp %.2f\n", save / cpSync,
                write / cpTime, open / cpTime);
    platform::RemoveFolder(folder);
    return 0;
}
