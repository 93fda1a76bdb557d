/*
 * Writes the survey as an XYZ text file: first the points in the column layout of DatoP and
 * TipoForm, then, with EspDivid, the fixed lines as POLY blocks that refer to those points. Both
 * writers collect text in a string and pass it on in pieces, and both stop when uscita is set.
 * ScriviXYZ must run first, because it finds out whether the lines refer to points by name or by
 * number. What would not read back correctly is counted in gXyzExportWarnings, which FaiXYZAsci
 * reports after a successful write.
 */
#include "files/xyz_export.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/export_file.h"
#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "files/xyz_import.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/alerts.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"

XyzExportWarnings gXyzExportWarnings;

namespace {

constexpr const char* kTextType = "TEXT";
constexpr const char* kTextCreator = "ttxt";

// Hands text to the line writers in pieces they take (255 bytes).
void PutText(const std::string& text) {
    // The length byte of a PStr255 limits a piece to 255 bytes: 600 bytes go out as 255, 255 and
    // 90.
    for (size_t at = 0; at < text.size() && !uscita; at += 255) {
        const size_t n = std::min<size_t>(255, text.size() - at);
        PStr255 piece;
        piece[0] = uint8_t(n);
        std::memcpy(&piece[1], text.data() + at, n);
        writeDisco(piece);
    }
}

void AppendPString(std::string& out, const PString& s) { out.append(s.Chars(), s.Lengthp()); }

// The shortest fixed-point text that reads back as v.
template <class T>
void AppendShortest(std::string& out, T v) {
    // Fixed notation gets long at both ends of the range, about 309 digits for the largest doubles
    // and some 330 characters for the smallest, so 400 bytes are enough.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return;
    const char* start = buf;
    if (buf[0] == '-' && v == 0) ++start;  // no negative zero
    out.append(start, size_t(r.ptr - start));
}

// The elevation the file carries: surface 1 - surface 2 with both shown,
// surface 2 with only it shown, else surface 1.
double ShownElevation(const puntotNew& p) {
    if (VediSup[0] && VediSup[1]) return double(p.z[0]) - double(p.z[1]);
    if (VediSup[1]) return p.z[1];
    return p.z[0];
}

// Appends one column's text without a separator. Coordinates are held in metres; the display form
// divides them by the unit's factor, and the import multiplies by it again. With a factor of
// 0.3048, 3.048 m is written as 10.
void AppendField(std::string& out, int16_t kind, int32_t number, const puntotNew& p, XyzNumbers numbers) {
    const UnitaMisuraT& u = UnitaMCorrente;
    const bool full = numbers == XyzNumbers::kMetresFull;
    switch (kind) {
    case kColX:
    case kColY: {
        const double v = kind == kColX ? p.x : p.y;
        if (full)
            AppendShortest(out, v);
        else
            AppendPString(out, formatreal(v / u.lunghezza.fattore, 10, u.lunghezza.decimali));
        break;
    }
    case kColZ: {
        const bool both = VediSup[0] && VediSup[1];
        // A single surface is written as a float: as a double, the float nearest 0.1 would come
        // out as 0.10000000149011612 instead of 0.1. The difference of two surfaces is computed in
        // double and keeps that precision.
        if (full && !both) {
            AppendShortest(out, float(ShownElevation(p)));
            break;
        }
        const double z = ShownElevation(p);
        if (full)
            AppendShortest(out, z);
        else
            AppendPString(out, formatreal(z / u.quota.fattore, 10,
                                          TipoForm == kFormTab && both ? 3 : u.quota.decimali));
        break;
    }
    case kColNome: {
        std::string name = platform::MacRomanToUtf8(std::string_view(p.nome.Chars(), p.nome.Lengthp()));
        // A TAB inside a name would be read as a column end and shift the fields after it.
        if (TipoForm == kFormTab)
            for (char& c : name)
                if (c == '\t') c = ' ';
        out += name;
        break;
    }
    case kColNumero:
        // This is the point's number in the table, even when only selected points are written; the
        // import skips this column.
        AppendPString(out, formatint(number, 1));
        break;
    default:  // kind 0: an empty text (the reader takes a line for it)
        break;
    }
}

// True when the reader would take this line for a comment or a block start.
bool Misread(const char* line, size_t n) {
    if (n > 0 && line[0] == '!') return true;
    // Case is ignored, as in the reader's IsPolyLine: "poly" counts, "POLY1" with its 5 bytes does
    // not.
    if (n != 4) return false;
    static const char kPoly[] = "POLY";
    for (size_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != kPoly[i]) return false;
    return true;
}

bool Written(int32_t n) { return theitem != kItemExportXyzSelected || punto[n]->selected; }

void PollAbort(int32_t n) {
    // Asks for an abort only at every 1024th item, to keep the loop fast.
    if ((n & 1023) == 0 && checkuscita()) uscita = 1;
}

}  // namespace

// Finds the last used column first, because TABs go between fields and never after the last one.
// Unused columns leave no empty field: X, none, Y gives "X TAB Y". namesFlag is set before the
// early returns, so EsportaFisse gets the right value even when no point is written.
void ScriviXYZ(uint8_t& namesFlag, XyzNumbers numbers) {
    namesFlag = 0;
    int lastColumn = -1;
    for (int c = 0; c < 4; ++c) {
        if (DatoP[c] == kColNome) namesFlag = 1;
        if (DatoP[c] != kColNessuna) lastColumn = c;
    }
    gXyzExportWarnings.misreadNames = 0;
    if (numpunti <= 0 || lastColumn < 0) return;
    if (TipoForm != kFormRiga && TipoForm != kFormTab) return;
    std::string text;
    text.reserve(1 << 16);
    for (int32_t n = 1; n <= numpunti && !uscita; ++n) {
        if (!Written(n)) continue;
        const puntotNew& p = *punto[n];
        bool misread = false;
        size_t lineStart = text.size();
        for (int c = 0; c <= lastColumn; ++c) {
            const int16_t kind = DatoP[c];
            if (kind == kColNessuna) continue;
            AppendField(text, kind, n, p, numbers);
            if (TipoForm == kFormTab && c != lastColumn) {
                text += '\t';
                continue;
            }
            // In the TAB layout this is reached once, for the whole line; in the other layout each
            // column is a line of its own and is tested by itself. A point counts once, however
            // many of its lines are misread.
            misread = misread || Misread(text.data() + lineStart, text.size() - lineStart);
            text += '\r';
            lineStart = text.size();
        }
        if (misread) ++gXyzExportWarnings.misreadNames;
        // Passing the text on 1 KB before the reserved 64 KB are full keeps the string from
        // growing in ordinary files.
        if (text.size() >= (1 << 16) - 1024) {
            PutText(text);
            text.clear();
        }
        PollAbort(n);
    }
    PutText(text);
}

// Must see the same theitem and the same selection as the ScriviXYZ call before it, or the
// references would lead to other points than those in the file.
void EsportaFisse(uint8_t namesFlag) {
    gXyzExportWarnings.unreachableLines = 0;
    // A reference by number is the point's place among the written points;
    // by name, the first written point of that name.
    std::vector<int32_t> place;
    std::unordered_map<std::string, int32_t> firstNamed;
    if (theitem == kItemExportXyzSelected && !namesFlag) {
        place.assign(size_t(numpunti) + 1, 0);
        int32_t k = 0;
        // With points 2 and 5 selected, place[2] is 1 and place[5] is 2, so the line between them
        // is written as POLY, 2, 1, 2.
        for (int32_t n = 1; n <= numpunti; ++n)
            if (punto[n]->selected) place[size_t(n)] = ++k;
    }
    if (namesFlag)
        for (int32_t n = 1; n <= numpunti; ++n)
            if (Written(n)) firstNamed.emplace(PointNameKey(punto[n]->nome), n);
    std::string text;
    for (int32_t i = 0; i < segmfissi && !uscita; ++i) {
        const int32_t ends[2] = {Segm[i].a, Segm[i].b};
        if (ends[0] < 1 || ends[0] > numpunti || ends[1] < 1 || ends[1] > numpunti) continue;
        if (!Written(ends[0]) || !Written(ends[1])) continue;
        text += "POLY\r2\r";
        bool reachable = true;
        for (int32_t e : ends) {
            if (namesFlag) {
                const PStr15& name = punto[e]->nome;
                text += platform::MacRomanToUtf8(std::string_view(name.Chars(), name.Lengthp()));
                // If points 3 and 7 are both called A, a line ending at 7 would be read back as
                // ending at 3. It is still written, but counted.
                reachable = reachable && firstNamed[PointNameKey(name)] == e;
            } else {
                AppendPString(text, formatint(place.empty() ? e : place[size_t(e)], 1));
            }
            text += '\r';
        }
        if (!reachable) ++gXyzExportWarnings.unreachableLines;
        if (text.size() >= (1 << 16) - 1024) {
            PutText(text);
            text.clear();
        }
        PollAbort(i + 1);
    }
    PutText(text);
}

bool WriteXyzFile(const std::string& path, XyzNumbers numbers) {
    // RefNum is put back on success and failure alike, so a caller can have another file open
    // meanwhile.
    const int16_t savedRef = RefNum;
    bool ok = BeginExportFile(path);
    if (ok) {
        uint8_t names = 0;
        gXyzExportWarnings = XyzExportWarnings{};
        ScriviXYZ(names, numbers);
        if (EspDivid && !uscita) EsportaFisse(names);
        ok = EndExportFile(path, kTextType, kTextCreator);
    }
    RefNum = savedRef;
    return ok;
}

bool ApriXYZ(std::string& path) {
    if (!gNavServicesExists) return false;
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Save;
    r.clientName = "Kelvo C";
    r.title = platform::ToUtf8(platform::GetIndString(kStrTexts, kStrExportXyzTitle));
    // An untitled survey has no XYZ name yet: its document name with ".xyz".
    r.defaultName = filexyz.empty() ? documentName + ".xyz" : filexyz;
    r.type = kTextType;
    r.creator = kTextCreator;
    r.flags = platform::kNoTypePopup;
    if (!platform::FileDialogs().Run(r, path)) return false;
    // Only the file name is remembered; the folder is left out.
    filexyz = std::filesystem::path(path).filename().string();
    return true;
}

void FaiXYZAsci() {
    // The status text is saved here and restored on each path, also when the dialog is cancelled.
    const PStr255 saved = StrOperCorr;
    StrOperCorr = platform::GetIndString(kStrTexts, kStrWritingXyz);
    DrawOperazCorr();
    uscita = 0;
    std::string path;
    if (ApriXYZ(path)) {
        platform::System().SetCursor(platform::kClockCursor);
        const bool ok = WriteXyzFile(path);
        platform::System().SetCursor(platform::kArrowCursor);
        if (ok && gXyzExportWarnings.unreachableLines > 0) {
            platform::ParamText(std::to_string(gXyzExportWarnings.unreachableLines).c_str());
            platform::NoteAlert(kAlertXyzLinesByName);
        }
        if (ok && gXyzExportWarnings.misreadNames > 0) {
            platform::ParamText(std::to_string(gXyzExportWarnings.misreadNames).c_str());
            platform::NoteAlert(kAlertXyzNamesMisread);
        }
    }
    StrOperCorr = saved;
    DrawOperazCorr();
}
