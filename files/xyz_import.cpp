/*
 * Reads XYZ text files into the point table and, on request, merges the points into the existing
 * model. RunImport opens the file, places it in RefNum, takes the undo snapshot and runs the
 * reader; LEGGI then loops over points, each built from lines that LeggiRiga delivers, and POLY
 * blocks met on the way become fixed lines. Errors go through ContrErr, whose stop answer ends all
 * the loops through the member stop. Two incremental indexes, by position and by name, replace
 * linear searches and catch up with the table at each search.
 */
#include "files/xyz_import.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/alerts.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "terrain/model_lookup.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "terrain/view3d_services.h"
#include "terrain/view_state.h"

// Selects the indexes or the plain loops CercaPuntoVicino and Rif_Punto. Both ways of looking for
// a near point give the lowest matching number.
XyzSearchPath gXyzSearchPath = XyzSearchPath::kIndexed;

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kMaxRawLine = 4 * 255 + 4;  // UTF-8 bytes of 255 characters, and more

// Point names hold 15 characters; a longer text loses its end without notice.
void CopyCut(const PString& from, PStr15& to) {
    int n = std::min<int>(from.Lengthp(), 15);
    to[0] = uint8_t(n);
    for (int i = 1; i <= n; ++i) to[i] = from[i];
}

// Characters from position from (1-based) to the end of text are blanks.
bool OnlyBlanksAfter(const PStr255& text, int from) {
    for (int i = std::max(from, 1); i <= text.Lengthp(); ++i)
        if (text[i] != ' ') return false;
    return true;
}

bool IsPolyLine(const PStr255& line) {
    if (line.Lengthp() != 4) return false;
    static const char kPoly[] = "POLY";
    for (int i = 0; i < 4; ++i)
        if (std::toupper(line[i + 1]) != kPoly[i]) return false;
    return true;
}

// Inserts point p into the edge or triangle of the model it falls on; false
// when it falls on none.
bool InsertIntoModel(int32_t p) {
    DeferredStep step;
    // An edge is tried before a triangle. calcolaZ uses triangle t as PuntoInTria found it, so it
    // has to run before the insertion changes the model.
    if (InserisciInLinea(p)) return true;
    int32_t t = 0;
    if (!PuntoInTria(*punto[p], t)) return false;
    calcolaZ(p, t);
    Ins_P_inTria(p);
    return true;
}

// Case folding of RelString: each byte to the smallest byte it equals.
const unsigned char* FoldTable() {
    // Built once, at the first call, and kept for the rest of the run. Each byte is compared with
    // the smaller ones in rising order and takes the first that RelString calls equal, so equal
    // bytes share one entry.
    static const auto* table = [] {
        auto* t = new unsigned char[256];
        for (int c = 0; c < 256; ++c) {
            unsigned char a[2] = {1, uint8_t(c)};
            t[c] = uint8_t(c);
            for (int d = 0; d < c; ++d) {
                unsigned char b[2] = {1, uint8_t(d)};
                if (RelString(a, b) == 0) {
                    t[c] = uint8_t(d);
                    break;
                }
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

// Quick parser for the usual forms, an optional minus, digits and an optional fraction. Blanks, a
// plus sign, exponents, ".5" and "5." give false, value stays untouched, and ConvertField turns to
// strtofp. For "-12.50" digits becomes 1250 and decimals 2; 1250 / 100 is 12.5, then the sign is
// applied.
bool ParsePlainDecimal(const char* s, size_t n, double& value) {
    if (n == 0 || n > 40) return false;
    const bool negative = s[0] == '-';
    size_t i = negative ? 1 : 0;
    const size_t intStart = i;
    uint64_t digits = 0;  // the digits as one integer, while they are at most 15
    while (i < n && s[i] >= '0' && s[i] <= '9') digits = digits * 10 + uint64_t(s[i++] - '0');
    if (i == intStart) return false;
    size_t decimals = 0;
    if (i < n) {
        if (s[i] != '.') return false;
        const size_t fracStart = ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') digits = digits * 10 + uint64_t(s[i++] - '0');
        if (i == fracStart || i < n) return false;
        decimals = n - fracStart;
    }
    // Counts the digits without sign and point. Beyond 15 digits the integer may be inexact or
    // have wrapped round, so it is dropped and from_chars reads the text again.
    if (n - intStart - (decimals ? 1 : 0) <= 15) {
        // Both the integer (below 2^53) and the power of ten are exact
        // doubles, and their quotient is correctly rounded: the value
        // from_chars gives.
        static constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = double(digits) / kPow10[decimals];
        value = v == 0 ? 0.0 : (negative ? -v : v);
        return true;
    }
    double v = 0;
    const auto r = std::from_chars(s, s + n, v);
    if (r.ec != std::errc() || r.ptr != s + n || !(std::fabs(v) < 1e30)) return false;
    value = v == 0 ? 0.0 : v;  // the parser gives no negative zero
    return true;
}

// Near means less than vic away on each axis separately, a square and not a circle. The lowest
// number wins; 0 means none, since points count from 1.
int32_t CercaPuntoVicino(double x, double y, int32_t last) {
    for (int32_t j = 1; j <= last; ++j) {
        const puntotNew& q = *punto[j];
        if (std::fabs(q.x - x) < vic && std::fabs(q.y - y) < vic) return j;
    }
    return 0;
}

// Maps a coordinate to its grid cell: with vic 0.5 the cells are 1 wide, so 3.2 falls in cell 3
// and -0.2 in cell -1. The limits keep the conversion to an integer defined.
int64_t NearPointIndex::Cell(double v) {
    // Cells of 2 vic.
    double c = std::floor(v / (2 * vic));
    if (!(c > -1e15)) return int64_t(-1e15);  // NaN and far values share an end cell
    if (c > 1e15) return int64_t(1e15);
    return int64_t(c);
}

// Returns the slot holding the cell, or the free slot where it belongs. The mask needs a table
// size that is a power of two, which Grow keeps by starting at 1024 and doubling. The table must
// not be empty, and the probing ends only because Add keeps at least half the slots free.
size_t NearPointIndex::SlotOf(int64_t cx, int64_t cy) const {
    const size_t mask = slots_.size() - 1;
    // Cells next to each other in y get slots next to each other, so that a
    // search's four cells cost two cache lines.
    uint64_t h = uint64_t(cx) * 0x9E3779B97F4A7C15ull;
    size_t i = size_t((h ^ (h >> 29)) + uint64_t(cy) * 2) & mask;
    while (slots_[i].head && (slots_[i].cx != cx || slots_[i].cy != cy)) i = (i + 1) & mask;
    return i;
}

// Slot positions depend on the table size, so the occupied slots are placed anew. The chains in
// next_ are linked by point number and need no change.
void NearPointIndex::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    for (const Slot& s : old)
        if (s.head) slots_[SlotOf(s.cx, s.cy)] = s;
}

void NearPointIndex::Add(int32_t n) {
    // Grows before more than half the slots are taken: 1024 slots take 512 cells, and the 513th
    // doubles the table. It must come before the slot is looked up, because growing moves the
    // slots.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    if (next_.size() <= size_t(n)) next_.resize(std::max<size_t>(size_t(n) + 1, next_.size() * 2));
    next_[size_t(n)] = 0;
    const puntotNew& q = *punto[n];
    const int64_t cx = Cell(q.x), cy = Cell(q.y);
    Slot& s = slots_[SlotOf(cx, cy)];
    if (!s.head) {
        s = Slot{cx, cy, n, n};
        ++used_;
    } else {
        // New points go to the end of the cell's chain. As they are added in rising order, each
        // chain is sorted by number, and Find depends on that.
        next_[size_t(s.tail)] = n;
        s.tail = n;
    }
}

void NearPointIndex::Clear() {
    slots_.clear();
    next_.clear();
    used_ = 0;
    indexed_ = 0;
}

// Indexes the points up to last that are still missing, then searches. A smaller last than before
// means points have gone, and the index is rebuilt. Coordinates of indexed points must not change
// meanwhile, as their cells would no longer fit; MergeStep alters only names and elevations of
// earlier points.
int32_t NearPointIndex::Find(double x, double y, int32_t last) {
    if (last < indexed_) Clear();
    while (indexed_ < last) Add(++indexed_);
    if (slots_.empty()) return 0;
    // A point within vic lies in the cells of x - vic to x + vic (rounding
    // is monotone, so no cell is missed): two per axis.
    int32_t best = 0;
    // With vic 0.5 and x 3.2 the limits 2.7 and 3.7 give cells 2 and 3.
    const int64_t x0 = Cell(x - vic), x1 = Cell(x + vic), y0 = Cell(y - vic), y1 = Cell(y + vic);
    for (int64_t i = x0; i <= x1; ++i)
        for (int64_t j = y0; j <= y1; ++j) {
            const Slot& s = slots_[SlotOf(i, j)];
            // The chain is sorted, so the walk can stop at the first hit or once n reaches the
            // best number found in another cell. The result is the lowest near point, as in
            // CercaPuntoVicino.
            for (int32_t n = s.head; n && (!best || n < best); n = next_[size_t(n)]) {
                const puntotNew& q = *punto[n];
                if (std::fabs(q.x - x) < vic && std::fabs(q.y - y) < vic) {
                    best = n;
                    break;
                }
            }
        }
    return best;
}

bool Rif_Punto(const PStr15& name, int32_t& n) {
    for (int32_t j = 1; j <= numpunti; ++j)
        if (RelString(punto[j]->nome, name) == 0) {
            n = j;
            return true;
        }
    n = 0;
    return false;
}

// Gives names that match under RelString's byte folding the same key, so that a hash map can stand
// in for comparing them one by one.
std::string PointNameKey(const PString& name) {
    const unsigned char* fold = FoldTable();
    std::string k(name.Lengthp(), '\0');
    for (int i = 0; i < name.Lengthp(); ++i) k[size_t(i)] = char(fold[name[i + 1]]);
    return k;
}

void PointNameIndex::Clear() {
    first_.clear();
    indexed_ = 0;
}

bool PointNameIndex::Find(const PStr15& name, int32_t& n) {
    if (numpunti < indexed_) Clear();
    // emplace ignores a name already present, so the first point of a name stays the one found, as
    // in Rif_Punto.
    for (; indexed_ < numpunti; ++indexed_) first_.emplace(PointNameKey(punto[indexed_ + 1]->nome), indexed_ + 1);
    auto it = first_.find(PointNameKey(name));
    n = it == first_.end() ? 0 : it->second;
    return n != 0;
}

// Loads the next piece of RefNum and returns false when there is nothing more. The end-of-file
// code is no error, as the last bytes may come with it. After a read error the bytes received are
// still used, and the next call returns false at once, so the alert appears once.
bool TLeggiXYZ::FillBuffer() {
    if (readFailed_) return false;
    if (buffer_.size() < kBufferSize) buffer_.resize(kBufferSize);
    int32_t count = int32_t(kBufferSize);
    platform::OSErr e = platform::FSReadBytes(RefNum, count, buffer_.data());
    bufferPos_ = 0;
    bufferEnd_ = size_t(std::max<int32_t>(count, 0));
    if (e != platform::noErr && e != platform::eofErr) {
        // Reported once; what was read is used and the file counts as ended.
        CompactDeletions();  // the tables whole behind the alert
        ioerr2(e);
        readFailed_ = true;
    }
    return bufferEnd_ > 0;
}

// Lets LEGGI tell a file that ends in blank lines from one with more data. It consumes the line
// ends it passes, so it is for use after the last point has been read.
bool TLeggiXYZ::OnlyLineEndsLeft() {
    for (;;) {
        if (bufferPos_ == bufferEnd_ && !FillBuffer()) return true;
        unsigned char c = buffer_[bufferPos_];
        if (c != 10 && c != 13) return false;
        ++bufferPos_;
    }
}

// Delivers the next line that is not a comment, in Mac Roman. lineCount includes the comments, so
// that alerts give the line's true place in the file. endOfFile can be set together with a last
// line that has text but no line end, which is why callers test for endOfFile and an empty line
// together.
void TLeggiXYZ::LeggiRiga(PStr255& line) {
    for (;;) {
        lineTooLong = 0;
        if (stop) {
            line[0] = 0;
            ++lineCount;
            return;
        }
        raw_.clear();
        bool overflow = false;
        bool fast = false;
        for (;;) {
            if (bufferPos_ == bufferEnd_ && !FillBuffer()) {
                endOfFile = 1;
                break;
            }
            const unsigned char* b = buffer_.data() + bufferPos_;
            const unsigned char* e = buffer_.data() + bufferEnd_;
            // CR, LF and CR LF all end a line. The flag is a member because the CR may be the last
            // byte of one buffer and its LF the first of the next.
            if (previousCR_ && *b == 10) {
                // The LF of a CR LF ends nothing.
                previousCR_ = false;
                ++bufferPos_;
                continue;
            }
            previousCR_ = false;
            const unsigned char* p = b;
            // Collects the bits of all bytes in the line; bit 0x80 then shows whether one of them
            // is outside ASCII, without a second pass. The first line of the file never takes the
            // quick way, since it may begin with a byte order mark.
            unsigned char high = 0;
            while (p < e && *p != 10 && *p != 13) high |= *p++;
            size_t take = size_t(p - b);
            if (p < e && raw_.empty() && take <= 255 && !(high & 0x80) && !atStart_) {
                // The usual line: ASCII, whole in the buffer.
                line[0] = uint8_t(take);
                std::memcpy(&line[1], b, take);
                previousCR_ = *p == 13;
                bufferPos_ = size_t(p - buffer_.data()) + 1;
                ++lineCount;
                if (take == 0 || line[1] != '!') return;
                fast = true;
                break;
            }
            // Bytes beyond 1024 are consumed but not kept, so a file without line ends cannot fill
            // the memory. The line is then reported as too long.
            if (raw_.size() + take > kMaxRawLine) {
                overflow = true;
                take = raw_.size() < kMaxRawLine ? kMaxRawLine - raw_.size() : 0;
            }
            raw_.append(reinterpret_cast<const char*>(b), take);
            bufferPos_ = size_t(p - buffer_.data());
            // The buffer ended inside the line; the loop loads the next piece and appends to raw_.
            if (p == e) continue;
            previousCR_ = *p == 13;
            ++bufferPos_;
            break;
        }
        if (fast) continue;  // a comment
        if (atStart_) {
            atStart_ = false;
            if (raw_.compare(0, 3, "\xEF\xBB\xBF") == 0) raw_.erase(0, 3);
        }
        bool ascii = true;
        for (unsigned char c : raw_)
            if (c >= 0x80) {
                ascii = false;
                break;
            }
        if (!ascii) raw_ = platform::Utf8ToMacRoman(raw_);
        size_t n = raw_.size();
        // Measured after the conversion, because the limit is in characters: 255 accented letters
        // may take 510 bytes in UTF-8 and still fit.
        if (n > 255 || overflow) {
            lineTooLong = 1;
            n = std::min<size_t>(n, 255);
        }
        line[0] = uint8_t(n);
        std::memcpy(&line[1], raw_.data(), n);
        ++lineCount;
        if (n == 0 || line[1] != '!') return;
        if (endOfFile) {
            // A comment stays a comment on the last line too.
            line[0] = 0;
            lineTooLong = 0;
            return;
        }
    }
}

// Handles any POLY blocks standing before the next point line. blockMet stays set until LEGGI
// starts again, so after the first block ordinary lines give no more points, while further blocks
// are still read.
void TLeggiXYZ::LeggiRigaPoly(PStr255& line) {
    LeggiRiga(line);
    while (!stop && IsPolyLine(line) && !lineTooLong) {
        LeggiPoly(line);
        blockMet = 1;
        LeggiRiga(line);
    }
}

// A status above 0 passes. Otherwise the user sees the line number and may go on, in which case
// the caller drops the item, or stop, which ends the reading.
void TLeggiXYZ::ContrErr(short st) {
    if (st > 0) return;
    CompactDeletions();
    platform::ParamText(std::to_string(lineCount).c_str());
    if (platform::CautionAlert(kAlertLineUnreadable) == kAnswerStop) {
        stop = 1;
        platform::System().SetCursor(platform::kArrowCursor);
    }
}

bool TLeggiXYZ::ResolveReference(PStr255& line, int32_t& n) {
    n = 0;
    bool valid = false;
    if (namesColumn) {
        PStr15 name;
        // Cut to 15 characters like the names in the table, so that a longer reference still finds
        // its point.
        CopyCut(line, name);
        if (!lineTooLong)
            valid = gXyzSearchPath == XyzSearchPath::kIndexed ? nameIndex_.Find(name, n) : Rif_Punto(name, n);
        if (!valid) {
            CompactDeletions();  // the tables whole behind the alert
            platform::ParamText(name, PStr255(""), PStr255(""), PStr255(""));
            platform::NoteAlert(kAlertPolylineNoPoint);
        }
        return valid;
    }
    long value = 0;
    short errpos = 0;
    // Numbers run from 1 to the points in the table now, so a block can refer only to points
    // already read.
    status = lineTooLong ? 0 : strtoint(1L, long(numpunti), line, value, errpos);
    ContrErr(status);
    if (stop) return false;
    if (status != 1) {
        CompactDeletions();
        platform::ParamText(line, PStr255(""), PStr255(""), PStr255(""));
        platform::NoteAlert(kAlertPolylineNoPoint);
        return false;
    }
    n = int32_t(value);
    return true;
}

void TLeggiXYZ::LeggiPoly(PStr255& line) {
    // The end of the file ends a block quietly, whatever its count said.
    if (endOfFile) return;
    LeggiRiga(line);
    if (endOfFile && line.Lengthp() == 0) return;
    long count = 0;
    short errpos = 0;
    // A block holds 2 to 1000 references. With an unreadable count the block is left here, and the
    // lines after it are treated like any others.
    status = lineTooLong ? 0 : strtoint(2L, 1000L, line, count, errpos);
    ContrErr(status);
    if (stop || status != 1) return;
    int32_t previous = 0;
    bool previousValid = false;
    for (long k = 0; k < count; ++k) {
        if (endOfFile) return;
        LeggiRiga(line);
        if (endOfFile && line.Lengthp() == 0) return;
        int32_t current = 0;
        bool valid = ResolveReference(line, current);
        if (stop) return;
        if (k > 0) {
            if (previousValid && valid) IntersSegmFissi(previous, current);
            ShowCounts(false);
        }
        previous = current;
        previousValid = valid;
    }
}

bool TLeggiXYZ::ConvertField(int16_t kindOf, PStr255& text, puntotNew& p, float& z) {
    switch (kindOf) {
    case kColX:
    case kColY:
    case kColZ: {
        double v = 0;
        short errpos = 0;
        if (lineTooLong)
            status = 0;
        else if (ParsePlainDecimal(text.Chars(), text.Lengthp(), v)) {
            status = 1;
            uscita = 0;  // as a successful parse leaves it
        } else {
            status = strtofp(-1e30, 1e30, text, v, errpos);
            // The parse stops at the first blank: anything after it but blanks
            // makes the field bad ("100.0 200.0 10.0" is not one coordinate).
            if (status == 1 && !OnlyBlanksAfter(text, errpos + 2)) status = 0;
        }
        if (status != 1) {
            ContrErr(status);
            return false;
        }
        // The factors turn the file's display units into metres. An elevation goes to both
        // surfaces and also to z, from which MergeStep later fills the hidden ones.
        if (kindOf == kColX) {
            p.x = v * UnitaMCorrente.lunghezza.fattore;
        } else if (kindOf == kColY) {
            p.y = v * UnitaMCorrente.lunghezza.fattore;
        } else {
            z = float(v * UnitaMCorrente.quota.fattore);
            p.z[0] = p.z[1] = z;
        }
        return true;
    }
    case kColNome:
        CopyCut(text, p.nome);
        status = 1;
        if (lineTooLong) {
            status = 0;
            ContrErr(status);
            return false;
        }
        return true;
    default:  // a skipped field: consumed, nothing checked
        return true;
    }
}

// One value per line. Only the first line of a point is checked for POLY, so a name "POLY" in a
// later column is taken as data.
bool TLeggiXYZ::ReadPoint11(puntotNew& p, float& z) {
    PStr255 line;
    LeggiRigaPoly(line);
    if (stop || blockMet || (endOfFile && line.Lengthp() == 0)) return false;
    bool good = true;
    bool first = true;
    for (int c = 0; c < 4; ++c) {
        const int16_t k = DatoP[c];
        if (k == kColNessuna) continue;
        if (!first) LeggiRiga(line);
        first = false;
        if (stop) return false;
        // After a bad field the point's other lines are consumed unread.
        if (good) good = ConvertField(k, line, p, z);
        if (stop) return false;
    }
    return good;
}

bool TLeggiXYZ::ReadPoint13(puntotNew& p, float& z) {
    PStr255 line;
    LeggiRigaPoly(line);
    if (stop || blockMet || (endOfFile && line.Lengthp() == 0)) return false;
    const int len = line.Lengthp();
    int pos = 1;
    for (int f = 0; f < columnCount; ++f) {
        // The last field is the whole rest, surplus TABs included.
        int tab = pos;
        if (f == columnCount - 1)
            tab = len + 1;
        else
            while (tab <= len && line[tab] != 9) ++tab;
        // A line with too few TABs leaves the remaining fields empty: "10 TAB 20" with three
        // columns gives "10", "20" and an empty text, as pos then stays at len + 1.
        const int n = (tab <= len ? tab : len + 1) - pos;
        fields[f][0] = uint8_t(n);
        std::memcpy(&fields[f][1], &line[pos], size_t(std::max(n, 0)));
        pos = tab <= len ? tab + 1 : len + 1;
        separatorPos = int16_t(tab);
    }
    fieldIndex = 0;
    for (int c = 0; c < 4; ++c) {
        const int16_t k = DatoP[c];
        if (k == kColNessuna) continue;
        // fieldIndex counts the used columns only, in step with the splitting above. The first bad
        // field rejects the whole point.
        if (!ConvertField(k, fields[fieldIndex++], p, z)) return false;
    }
    return true;
}

// The new point is the last in the table. If an earlier one is near, that one keeps its place,
// takes the new name and the elevation on hidden surfaces, and the new point is dropped. Otherwise
// it is inserted into the model, and only hidden surfaces get the file's elevation. A point
// outside the model stays in the table with pointPlaced 0.
void TLeggiXYZ::MergeStep(float z) {
    const int32_t n = numpunti;
    puntotNew& P = *punto[n];
    const int32_t j = gXyzSearchPath == XyzSearchPath::kIndexed ? nearIndex_.Find(P.x, P.y, n - 1)
                                                                 : CercaPuntoVicino(P.x, P.y, n - 1);
    if (j) {
        puntotNew& Q = *punto[j];
        for (int s = 0; s < 2; ++s)
            if (!VediSup[s]) Q.z[s] = z;
        Q.nome = P.nome;
        --numpunti;
        pointPlaced = 1;
        return;
    }
    pointPlaced = InsertIntoModel(n) ? 1 : 0;
    if (pointPlaced) {
        puntotNew& R = *punto[n];
        for (int s = 0; s < 2; ++s)
            if (!VediSup[s]) R.z[s] = z;
    }
}

void TLeggiXYZ::ShowCounts(bool force) {
    // Shown at most every 10 ticks: a large file must not spend its time
    // drawing the status line.
    const uint32_t now = platform::TickCount();
    // The unsigned difference stays right when the tick counter wraps round.
    if (!force && now - lastStatusTick_ < 10) return;
    lastStatusTick_ = now;
    StrOperCorr = ConCat4(PStr255("P = "), formatint(numpunti, 1), PStr255("  S = "), formatint(LiveEdgeCount(), 1));
    DrawOperazCorr();
}

// Expects the open file in RefNum and resets the reader's state first, so one reader can serve
// several files. Points read before a stop or a read error stay in the table.
void TLeggiXYZ::LEGGI() {
    stop = endOfFile = blockMet = 0;
    lineCount = 0;
    separator = "\t";
    columnCount = 0;
    namesColumn = 0;
    for (int c = 0; c < 4; ++c) {
        if (DatoP[c] != kColNessuna) ++columnCount;
        if (DatoP[c] == kColNome) namesColumn = 1;
    }
    NumSegmInt = 0;
    bufferPos_ = bufferEnd_ = 0;
    readFailed_ = false;
    previousCR_ = false;
    atStart_ = true;
    lastStatusTick_ = platform::TickCount();
    nearIndex_.Clear();
    nameIndex_.Clear();
    // With no column in use every line would make an empty point at 0, 0.
    if (columnCount == 0) return;
    const bool layout13 = TipoForm == kFormTab;
    // The merge and the polylines edit the model point by point; the points'
    // deletions close the tables up once, at the end or before anything
    // else reads them.
    ModelLookupScope lookups;
    DeletionBatch deletions;
    while (!endOfFile && !stop && numpunti < MaxPunti) {
        puntotNew p;
        InitNewPoint(p, 0, 0, 0, 0);
        float z = 0;
        pointPlaced = 0;
        const bool got = layout13 ? ReadPoint13(p, z) : ReadPoint11(p, z);
        if (got && !stop) {
            // The point is built apart and enters the table only when complete; numpunti rises
            // after the slot is filled. A rejected point leaves no gap.
            AssignPoint(*punto[numpunti + 1], p);
            ++numpunti;
            if (ImpSupCorrente) MergeStep(z);
        }
        ShowCounts(false);
    }
    CompactDeletions();
    // A full table is reported only if something other than line ends remains, so a file with
    // exactly MaxPunti points gives no alert.
    if (numpunti >= MaxPunti && !endOfFile && !stop && !OnlyLineEndsLeft()) {
        platform::ParamText(std::to_string(numpunti).c_str());
        platform::StopAlert(kAlertPointTableFull);
    }
    ShowCounts(true);
}

// Does nothing when the plan window already exists, so its view is kept. The rotation centre
// becomes the middle of the sheet: limits 100 and 500 give 300.
void OpenPlanForImport() {
    if (!nowindow[kPlanWindow]) return;
    setupwindow(1000, kPlanWindow);
    AddPalletteControl(kPlanWindow);
    if (PaletteIsOpen()) {
        SelectNFWindow(kPlanWindow);
        HidePaletteControls();
        EnablePalette();
    }
    CentroXRotra = xfoglio[0] + (xfinefoglio[0] - xfoglio[0]) / 2;
    CentroYRotra = yfoglio[0] + (yfinefoglio[0] - yfoglio[0]) / 2;
}

void EnableAfterImport() {
    aggdati = 1;
    for (int16_t item : {kItemFileClose, kItemFileSave, kItemFileSaveAs, kItemFilePrint})
        EnableItem(kFileMenu, item);
    DisableItem(kFileMenu, kItemFileNew);
    for (int16_t item : {kItemExportXyzAll, kItemExportXyzSelected, kItemExportSketra, kItemExportFerux,
                         kItemExportDxfPolylines})
        EnableItem(kExportMenu, item);
    // Item 0 stands for the menu as a whole.
    EnableItem(kMenu5, 0);
    EnableItem(kMenu5, kItemDataEditPoint);
    EnableItem(kMenu6, 0);
    if (!gQuickDraw3DOk) DisableItem(kMenu6, kItemCompute3DView);
    invalfinestre();
}

// Frames each text import; read finds the file in RefNum, which is valid only during that call.
// The snapshot is taken before read changes the model. The result is true once the file was
// opened, even if the reading stopped early.
bool RunImport(const std::string& path, int16_t statusItem, const std::function<void()>& read) {
    const PStr255 saved = StrOperCorr;
    StrOperCorr = platform::GetIndString(kStrTexts, statusItem);
    uscita = 0;
    int16_t ref = 0;
    const platform::OSErr e = platform::FSOpenFile(path, platform::FileMode::Read, ref);
    if (e != platform::noErr) {
        // Nothing read, so nothing is enabled, snapshotted or redrawn.
        ioerr2(e);
        StrOperCorr = saved;
        DrawOperazCorr();
        return false;
    }
    OpenPlanForImport();
    DrawOperazCorr();
    RefNum = ref;
    SetUndo(1);
    read();
    ioerr2(platform::FSCloseFile(ref));
    RefNum = 0;
    EnableAfterImport();
    StrOperCorr = saved;
    DrawOperazCorr();
    return true;
}

bool ImportTextFile(const std::string& path, TLeggiXYZ& reader, int16_t statusItem) {
    return RunImport(path, statusItem, [&reader] { reader.LEGGI(); });
}

bool ImportXYZFile(const std::string& path) {
    TLeggiXYZ reader;
    return ImportTextFile(path, reader, kStrImportingXyz);
}

bool AskImportFile(int16_t titleItem, std::string& path) {
    if (!gNavServicesExists) return false;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Open;
    request.clientName = "Kelvo C";
    request.title = platform::ToUtf8(platform::GetIndString(kStrTexts, titleItem));
    // The selectable types come from the resource, the first entry of each line; without it the
    // list stays empty.
    if (const platform::ResourceBlock* types = platform::FindResource("open", 302))
        for (const auto& l : types->lines)
            if (!l.empty()) request.types.push_back(l[0]);
    request.flags = platform::kNoTypePopup | platform::kAllReadableFiles;
    return platform::FileDialogs().Run(request, path);
}

void LeggiXYZ() {
    std::string path;
    if (AskImportFile(kStrImportXyzTitle, path)) ImportXYZFile(path);
}
