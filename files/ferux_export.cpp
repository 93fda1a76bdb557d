/*
 * Writes the triangulated model in binary to the open RefNum. ScriviFerux first checks extent and
 * triangle count, then writes the header field by field in a fixed order, and DatiCmWrite adds the
 * triangles. Each record is a copy of a constant head followed by its three corners.
 */
#include "files/ferux_export.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "files/block_io.h"
#include "files/files_resources.h"
#include "files/le_bytes.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "platform/alerts.h"
#include "platform/system.h"
#include "terrain/model_lookup.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"

namespace {

constexpr int kRecordBytes = 134;

// Shifting makes the result independent of the machine's byte order: 1.0 gives 3F F0 and six zero
// bytes.
void PutBE64(unsigned char* p, double v) {
    const uint64_t b = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(b >> (56 - 8 * i));
}

// The record's first 62 bytes, the same for every triangle.
void RecordHead(unsigned char* r) {
    std::memset(r, 0, 62);
    le::PutI16(r + 6, 3);
    // Length byte of the seven characters that follow.
    r[44] = 7;
    std::memcpy(r + 45, "Kelvo C", 7);
    le::PutI16(r + 58, 2);
    r[60] = 1;
}

// North and East must choose their axis as the sheet origin in DatiCmWrite does, or the positions
// would be offset along the wrong axis.
double North(const puntotNew& p) { return orientcorrente == 0 ? p.x : p.y; }
double East(const puntotNew& p) { return orientcorrente == 0 ? p.y : p.x; }

}  // namespace

void scriviS(PStr255 const& s) {
    if (uscita) return;
    // The length byte is stored ahead of the characters, hence the + 1; an empty text writes a
    // single zero byte.
    WriteBlock(static_cast<const unsigned char*>(s), s.Lengthp() + 1);
}

void DatiCmWrite() {
    const double north0 = orientcorrente == 0 ? xfoglio[0] : yfoglio[0];
    const double east0 = orientcorrente == 0 ? yfoglio[0] : xfoglio[0];
    // The second surface is exported only when it alone is shown; otherwise the first is.
    const int s = VediSup[1] && !VediSup[0] ? 1 : 0;
    unsigned char head[62];
    RecordHead(head);
    WriteRecords(NumTriangoli, kRecordBytes, [&](int64_t i, unsigned char* r) {
        std::memcpy(r, head, 62);
        for (int k = 0; k < 3; ++k) {
            // Corner k has its north at 62 + 16k, east at 70 + 16k and elevation at 110 + 8k, so
            // the last elevation ends at byte 134, the record's length. A corner 12.5 m north of
            // the origin is stored as 1250.
            const puntotNew& p = *punto[Triangolo[i].v[k]];
            le::PutF64(r + 62 + 16 * k, 100 * (North(p) - north0));
            le::PutF64(r + 70 + 16 * k, 100 * (East(p) - east0));
            PutBE64(r + 110 + 8 * k, 100 * (WidenedElevation(p.z[s]) - ZrifGlob));
        }
    });
}

void ScriviFerux() {
    double maxX, maxY, minX, minY, extX, extY;
    ContrMaxMin(maxX, maxY, minX, minY, extX, extY);
    // Written as a negation so that an extent that is not a number is refused as well.
    if (!(extX > 0)) {
        platform::SysBeep(30);
        uscita = 1;
        return;
    }
    if (NumTriangoli > kFeruxMaxTriangoli) {
        PStr255 count;
        rtostr(NumTriangoli, 0, count);
        platform::ParamText(count, PStr255(), PStr255(), PStr255());
        platform::StopAlert(kAlertFeruxTooManyTriangles);
        uscita = 1;
        return;
    }
    const double north = orientcorrente == 0 ? extX : extY, east = orientcorrente == 0 ? extY : extX;
    scrivir(930.0);
    scrivii(1);
    scrivii(1);
    scrivii(3);
    scrivir(9.2);
    scrivir(0);
    scrivir(0);
    scrivilong(0);
    for (int i = 0; i < 6; ++i) scrivii(0);
    for (int i = 0; i < 4; ++i) scrivilong(0);
    for (int i = 0; i < 6; ++i) scrivir(0);
    for (int i = 0; i < 4; ++i) scriviS("");
    scrivir(0);
    scrivib(0);
    scrivii(6);
    scrivir(0);
    scrivir(0);
    // Rounds to whole centimetres: 12.346 m becomes 1234.6, then 1235.
    scrivir(std::trunc(north * 100 + 0.5));
    scrivir(std::trunc(east * 100 + 0.5));
    scrivir(0);
    scrivib(1);
    scrivib(1);
    scriviS("Kelvo C");
    scriviS("Kelvo C");
    const short flags[7] = {0, 0, 1, 0, 0, 0, 0};
    for (short v : flags) scrivii(v);
    // Fits in 16 bits because larger counts were refused above.
    scrivii(static_cast<short>(NumTriangoli));
    for (int i = 0; i < 3; ++i) scrivii(0);
    DatiCmWrite();
}
