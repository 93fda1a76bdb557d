#include "files/dxf_import.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "files/files_resources.h"
#include "files/xyz_import.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/params_resources.h"
#include "params/units.h"
#include "platform/alerts.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "terrain/model_edit.h"
#include "terrain/model_lookup.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"

double filtroDXF = 0;

namespace {

constexpr size_t kBufferSize = 1 << 16;

// Group-code and value lines in pairs. A code line is trimmed and read as an
// integer; a value line is kept to its first 255 characters (a longer line is
// read to its end, so the pairs stay in step).
class DxfPairs {
public:
    explicit DxfPairs(int16_t ref) : ref_(ref), buffer_(kBufferSize) {}

    // The next pair; false at the end of the file or on a damaged code line.
    bool Next() {
        if (damaged || ended) return false;
        std::string_view code;
        if (!ReadLine(codeLine_)) {
            ended = true;
            return false;
        }
        code = Trim(codeLine_);
        const auto r = std::from_chars(code.data(), code.data() + code.size(), this->code);
        if (code.empty() || r.ec != std::errc() || r.ptr != code.data() + code.size()) {
            damaged = true;
            return false;
        }
        if (!ReadLine(valueLine_)) {
            damaged = true;  // a code without its value: cut short
            return false;
        }
        value = Trim(valueLine_);
        return true;
    }
    bool Is(const char* name) const { return value == name; }
    // The value as a real between -1e99 and 1e99; false after the parser's alert.
    bool Real(double& v) {
        if (ParsePlainDecimal(value.data(), value.size(), v)) return true;
        PStr255 text;
        text[0] = uint8_t(std::min<size_t>(valueLine_.size(), 255));
        std::memcpy(&text[1], valueLine_.data(), text[0]);
        short errpos = 0;
        return strtofp(-1e99, 1e99, text, v, errpos) == 1;
    }
    bool Int(int32_t& v) {
        const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
        if (!value.empty() && r.ec == std::errc() && r.ptr == value.data() + value.size()) return true;
        PStr255 text;
        text[0] = uint8_t(std::min<size_t>(valueLine_.size(), 255));
        std::memcpy(&text[1], valueLine_.data(), text[0]);
        long l = 0;
        short errpos = 0;
        const bool ok = strtoint(-32768L, 32767L, text, l, errpos) == 1;
        v = int32_t(l);
        return ok;
    }
    // The first bytes are the binary sentinel.
    bool Binary() {
        static const char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
        const size_t n = sizeof kSentinel - 1;
        if (!Fill(n)) return false;
        return bufferEnd_ - bufferPos_ >= n && std::memcmp(&buffer_[bufferPos_], kSentinel, n) == 0;
    }

    int code = 0;
    std::string_view value;
    int64_t line = 0;  // lines read
    bool ended = false, damaged = false;

private:
    static std::string_view Trim(const std::string& s) {
        size_t b = 0, e = s.size();
        while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
        return std::string_view(s).substr(b, e - b);
    }
    // At least n bytes buffered unless the file ends first.
    bool Fill(size_t n) {
        if (bufferEnd_ - bufferPos_ >= n) return true;
        if (readFailed_) return bufferEnd_ > bufferPos_;
        std::memmove(buffer_.data(), buffer_.data() + bufferPos_, bufferEnd_ - bufferPos_);
        bufferEnd_ -= bufferPos_;
        bufferPos_ = 0;
        int32_t count = int32_t(kBufferSize - bufferEnd_);
        const platform::OSErr e = platform::FSReadBytes(ref_, count, buffer_.data() + bufferEnd_);
        bufferEnd_ += size_t(std::max<int32_t>(count, 0));
        if (e != platform::noErr && e != platform::eofErr) {
            ioerr2(e);
            readFailed_ = true;
        } else if (count == 0) {
            readFailed_ = true;  // at the end: nothing more to ask for
        }
        return bufferEnd_ > bufferPos_;
    }
    // A line without its end (CR, LF or CR LF); false at the end of the file.
    bool ReadLine(std::string& out) {
        out.clear();
        bool any = false;
        for (;;) {
            if (bufferPos_ == bufferEnd_ && !Fill(1)) break;
            any = true;
            const unsigned char* b = buffer_.data() + bufferPos_;
            const unsigned char* e = buffer_.data() + bufferEnd_;
            if (previousCR_ && *b == 10) {
                previousCR_ = false;
                ++bufferPos_;
                any = !out.empty();
                continue;
            }
            previousCR_ = false;
            const unsigned char* p = b;
            while (p < e && *p != 10 && *p != 13) ++p;
            const size_t room = out.size() < 255 ? 255 - out.size() : 0;
            out.append(reinterpret_cast<const char*>(b), std::min<size_t>(room, size_t(p - b)));
            bufferPos_ = size_t(p - buffer_.data());
            if (p == e) continue;
            previousCR_ = *p == 13;
            ++bufferPos_;
            ++line;
            return true;
        }
        if (any) ++line;
        return any;
    }

    int16_t ref_;
    std::vector<unsigned char> buffer_;
    size_t bufferPos_ = 0, bufferEnd_ = 0;
    bool readFailed_ = false, previousCR_ = false;
    std::string codeLine_, valueLine_;
};

// The codes of one entity that the import uses.
struct EntityFields {
    double x[4] = {}, y[4] = {}, z[4] = {};
    bool given[4] = {};  // a corner's x or y was given
    bool zGiven = false;
    int32_t flags = 0;
};

// The model as it was before the import, for a read that fails.
struct ModelBefore {
    int32_t numpunti, numsegm, segmfissi, numTriangoli;
    std::vector<SegmentoT> segm;
    std::vector<TriangoloT> triangles;

    ModelBefore()
        : numpunti(::numpunti), numsegm(::numsegm), segmfissi(::segmfissi), numTriangoli(NumTriangoli),
          segm(Segm, Segm + ::numsegm), triangles(Triangolo, Triangolo + NumTriangoli) {}
    // Points are only appended and edges and triangles only edited by the import.
    void Restore() const {
        ::numpunti = numpunti;
        ::numsegm = numsegm;
        ::segmfissi = segmfissi;
        NumTriangoli = numTriangoli;
        std::copy(segm.begin(), segm.end(), Segm);
        std::copy(triangles.begin(), triangles.end(), Triangolo);
    }
};

enum class Outcome { kRead, kFull, kDamaged, kBadNumber, kAborted };

class DxfReader {
public:
    explicit DxfReader(DxfPairs& in) : in_(in) {}

    Outcome Read() {
        while (in_.Next()) {
            if (in_.code != 0) continue;
            if (in_.Is("EOF")) return Outcome::kRead;
            if (!in_.Is("SECTION")) continue;
            sections_ = true;
            if (!in_.Next() || in_.code != 2) return Outcome::kDamaged;
            const bool entities = in_.Is("ENTITIES");
            if (!in_.Next()) return Outcome::kDamaged;
            const Outcome o = entities ? Entities() : SkipSection();
            if (o != Outcome::kRead) return o;
        }
        // A file may end after its last section without the EOF marker; one
        // without any section is no drawing.
        return in_.damaged || !sections_ ? Outcome::kDamaged : Outcome::kRead;
    }

private:
    Outcome SkipSection() {
        while (!(in_.code == 0 && in_.Is("ENDSEC")))
            if (!in_.Next()) return Outcome::kDamaged;
        return Outcome::kRead;
    }

    // Reads the pairs after an entity's type up to the next "0"; false when
    // the file ends first or a number is bad (bad_ set).
    bool Fields(EntityFields& f) {
        for (;;) {
            if (!in_.Next()) return false;
            const int c = in_.code;
            if (c == 0) return true;
            double v = 0;
            if ((c >= 10 && c <= 13) || (c >= 20 && c <= 23) || (c >= 30 && c <= 33) || c == 38) {
                if (!in_.Real(v)) {
                    bad_ = true;
                    return false;
                }
                const int k = c == 38 ? 0 : c % 10;
                if (c < 20) f.x[k] = v, f.given[k] = true;
                else if (c < 30) f.y[k] = v, f.given[k] = true;
                else f.z[k] = v, f.zGiven = f.zGiven || k == 0;
            } else if (c == 70) {
                if (!in_.Int(f.flags)) {
                    bad_ = true;
                    return false;
                }
            }
        }
    }

    Outcome Failed() const { return bad_ ? Outcome::kBadNumber : Outcome::kDamaged; }

    // The point for a vertex: the first within vic, else a new one; 0 when
    // the table is full.
    int32_t Place(double x, double y, double z) {
        if (numpunti >= MaxPunti) {
            full_ = true;
            return 0;
        }
        const double lx = x * UnitaMCorrente.lunghezza.fattore, ly = y * UnitaMCorrente.lunghezza.fattore;
        const int32_t near = ModelLookupActive() ? LookupPointNear(lx, ly) : CercaPuntoVicino(lx, ly, numpunti);
        if (near) return near;
        const float fz = float(z * UnitaMCorrente.quota.fattore);
        ++numpunti;
        InitNewPoint(*punto[numpunti], lx, ly, fz, fz);
        return numpunti;
    }

    void Status(const char* what) {
        const uint32_t now = platform::TickCount();
        if (now - lastStatus_ < 10) return;
        lastStatus_ = now;
        StrOperCorr = what;
        DrawOperazCorr();
    }

    Outcome Entities() {
        int64_t count = 0;
        while (!(in_.code == 0 && in_.Is("ENDSEC"))) {
            if (full_) return Outcome::kFull;
            if ((++count & 255) == 0 && checkuscita()) return Outcome::kAborted;
            if (in_.code != 0) {
                if (!in_.Next()) return Outcome::kDamaged;
                continue;
            }
            bool ok = true;
            if (in_.Is("POINT")) ok = Point();
            else if (in_.Is("LINE")) ok = Line();
            else if (in_.Is("POLYLINE")) ok = Polyline();
            else if (in_.Is("3DFACE")) ok = Face();
            else ok = SkipEntity();
            if (!ok) return Failed();
        }
        return full_ ? Outcome::kFull : Outcome::kRead;
    }

    bool SkipEntity() {
        do {
            if (!in_.Next()) return false;
        } while (in_.code != 0);
        return true;
    }

    bool Point() {
        Status("POINT");
        EntityFields f;
        if (!Fields(f)) return false;
        if (numpunti >= MaxPunti) {
            full_ = true;
            return true;
        }
        const float z = float(f.z[0] * UnitaMCorrente.quota.fattore);
        ++numpunti;
        InitNewPoint(*punto[numpunti], f.x[0] * UnitaMCorrente.lunghezza.fattore,
                     f.y[0] * UnitaMCorrente.lunghezza.fattore, z, z);
        return true;
    }

    bool Line() {
        Status("Line");
        EntityFields f;
        if (!Fields(f)) return false;
        const int32_t a = Place(f.x[0], f.y[0], f.z[0]);
        const int32_t b = a ? Place(f.x[1], f.y[1], f.z[1]) : 0;
        if (a && b) AggSegmFissi(b, a);
        return true;
    }

    bool Face() {
        Status("3DFace");
        EntityFields f;
        if (!Fields(f)) return false;
        if (!f.given[3]) {
            // A triangle: the fourth corner repeats the third.
            f.x[3] = f.x[2];
            f.y[3] = f.y[2];
            f.z[3] = f.z[2];
        }
        int32_t first = 0, previous = 0, placed = 0;
        for (int k = 0; k < 4; ++k) {
            const int32_t p = Place(f.x[k], f.y[k], f.z[k]);
            if (!p) break;
            if (!placed) first = p;
            else if (p != previous) AggSegmFissi(p, previous);
            previous = p;
            ++placed;
        }
        if (placed >= 3) AggSegmFissi(first, previous);
        return true;
    }

    bool Polyline() {
        Status("Polyline");
        EntityFields header;
        if (!Fields(header)) return false;
        const bool closed = header.flags & 1;
        // 3D polylines, meshes and polyface meshes carry their elevations in
        // the vertices; a 2D polyline's elevation is the header's.
        const bool flat = (header.flags & (8 | 16 | 64)) == 0;
        const double elevation = header.z[0];
        EntityFields vertex;  // a vertex keeps the previous one's values for codes it lacks
        int32_t first = 0, previous = 0, taken = 0;
        while (in_.code == 0 && in_.Is("VERTEX")) {
            vertex.flags = 0;
            if (!Fields(vertex)) return false;
            // A polyface mesh's face records are no vertices.
            if ((vertex.flags & 128) && !(vertex.flags & 64)) continue;
            if (full_) continue;
            const double x = vertex.x[0], y = vertex.y[0], z = flat ? elevation : vertex.z[0];
            if (taken > 0) {
                const puntotNew& q = *punto[previous];
                const double f = filtroDXF;
                const double lx = x * UnitaMCorrente.lunghezza.fattore, ly = y * UnitaMCorrente.lunghezza.fattore;
                if (std::fabs(lx - q.x) <= f && std::fabs(ly - q.y) <= f) continue;
            }
            const int32_t p = Place(x, y, z);
            if (!p) continue;
            if (!taken) first = p;
            else if (p != previous) AggSegmFissi(p, previous);
            previous = p;
            ++taken;
        }
        if (closed && taken > 0) AggSegmFissi(first, previous);
        if (in_.code == 0 && in_.Is("SEQEND")) return SkipEntity();
        return true;  // another entity ends the polyline and is read as its own
    }

    DxfPairs& in_;
    bool full_ = false, bad_ = false, sections_ = false;
    uint32_t lastStatus_ = 0;
};

}  // namespace

bool ReadDxf() {
    DxfPairs in(RefNum);
    if (in.Binary()) {
        platform::StopAlert(kAlertDxfBinary);
        return false;
    }
    platform::System().SetCursor(platform::kClockCursor);
    const PStr255 status = StrOperCorr;
    Outcome outcome;
    {
        DeferredContours contours;
        const ModelBefore before;
        {
            ModelLookupScope lookups;
            DxfReader reader(in);
            outcome = reader.Read();
        }
        if (outcome == Outcome::kDamaged || outcome == Outcome::kBadNumber || outcome == Outcome::kAborted)
            before.Restore();
    }
    StrOperCorr = status;
    DrawOperazCorr();
    platform::System().SetCursor(platform::kArrowCursor);
    switch (outcome) {
    case Outcome::kDamaged:
        if (!uscita) {  // a read error has had its alert
            platform::ParamText(std::to_string(in.line).c_str());
            platform::StopAlert(kAlertDxfTruncated);
        }
        return false;
    case Outcome::kFull:
        platform::ParamText(std::to_string(numpunti).c_str());
        platform::StopAlert(kAlertPointTableFull);
        return true;
    case Outcome::kRead:
        return true;
    default:  // the parser's alert, or the user's abort
        return false;
    }
}

void TparamDXF::Display() {
    const UnitaMisuraT& u = UnitaMCorrente;
    ShowReal(0, kDxfFilterItem, filtroDXF, u.lunghezza.fattore, u.lunghezza.decimali);
}

void TparamDXF::inggene(uint8_t) {
    FetchFields(kDxfFilterItem, 2, 1);
    ParseReal(0, kDxfFilterItem, 0, 1e99, UnitaMCorrente.lunghezza.fattore, filtroDXF);
}

void ParamDXF() {
    TparamDXF p;
    p.poni(kItemOk, kItemCancel, 0, 0, kDialogDxfImport);
    p.pass();
}

bool ImportDxfFile(const std::string& path) {
    return RunImport(path, kStrImportDxfTitle, [] {
        // The import goes on after OK and after Cancel alike.
        ParamDXF();
        uscita = 0;
        ReadDxf();
    });
}

void LeggiDXF() {
    if (!gNavServicesExists) return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Open;
    request.clientName = "Kelvo C";
    request.title = platform::ToUtf8(platform::GetIndString(kStrTexts, kStrImportDxfTitle));
    request.extensions = {".dxf"};
    request.flags = platform::kNoTypePopup | platform::kAllReadableFiles;
    std::string path;
    if (platform::FileDialogs().Run(request, path)) ImportDxfFile(path);
}
