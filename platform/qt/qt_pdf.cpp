/*
 * Writes a PDF in one forward pass. Port calls become page operators, which are cut into chunks,
 * compressed on worker threads and written as numbered objects while offsets_ notes where each
 * begins. Fonts, resources and the page tree wait for Finish, when the used glyphs and patterns
 * are known. The port remembers the colour, width, font and clip in force and emits just the
 * changes, so each write that alters them must keep those fields in step. A port has to be
 * destroyed before its page ends, because its destructor writes the closing operators.
 */
#include "platform/qt/qt_pdf.h"

#include <sys/stat.h>
#include <zlib.h>

#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/qt/qt_page_rules.h"
#include "platform/qt/qt_text.h"
#include "platform/text_encoding.h"

namespace platform::qt {

namespace {

// The decimal digits of u written backwards, ending at end; the first returned.
char* Digits(uint64_t u, char* end) {
    // The body runs before the test, so zero still gives one digit.
    do {
        *--end = char('0' + u % 10);
        u /= 10;
    } while (u);
    return end;
}

}  // namespace

PdfText& PdfText::Int(int64_t v) {
    char buf[24];
    char* end = buf + sizeof buf;
    const bool negative = v < 0;
    // The negation is done unsigned because the lowest int64 has no positive counterpart.
    char* p = Digits(negative ? uint64_t(0) - uint64_t(v) : uint64_t(v), end);
    if (negative) *--p = '-';
    out_.append(p, end);
    out_ += ' ';
    return *this;
}

PdfText& PdfText::Num(double v) {
    // NaN and infinity would not be valid PDF numbers. The size limit keeps the scaled value
    // within int64: 1e12 times 10000 is 1e16.
    if (!std::isfinite(v) || std::abs(v) > 1e12) v = 0;
    const double r = v * 10000.0;
    // 12.34567 becomes 123457 and is written as 12.3457; -0.00001 rounds to 0 and is written
    // without a sign.
    const int64_t scaled = int64_t(r < 0 ? r - 0.5 : r + 0.5);  // half away from zero
    if (scaled % 10000 == 0) return Int(scaled / 10000);
    const uint64_t a = scaled < 0 ? uint64_t(-scaled) : uint64_t(scaled);
    if (scaled < 0) out_ += '-';
    // The whole part, then the decimals without their trailing zeros.
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    // Never zero here, as whole numbers have returned above, so the loop that strips zeros ends.
    // For 12.05 the fraction 500 shrinks to 5 with 2 digits left, and the padding loop writes 5,
    // then 0, backwards to give ".05".
    uint64_t frac = a % 10000;
    int digits = 4;
    while (frac % 10 == 0) frac /= 10, --digits;
    for (int i = 0; i < digits; ++i) *--p = char('0' + frac % 10), frac /= 10;
    *--p = '.';
    p = Digits(a / 10000, p);
    out_.append(p, end);
    out_ += ' ';
    return *this;
}

PdfText& PdfText::Op(const char* op) {
    out_ += op;
    out_ += '\n';
    return *this;
}

PdfText& PdfText::Hex4(unsigned v) {
    static const char kHex[] = "0123456789ABCDEF";
    // Only the low 16 bits are written; callers split larger characters themselves.
    const char h[4] = {kHex[v >> 12 & 15], kHex[v >> 8 & 15], kHex[v >> 4 & 15], kHex[v & 15]};
    out_.append(h, 4);
    return *this;
}

namespace {

// Page content is compressed at a middling level: on worker threads, the
// time hides behind the drawing of the next page.
constexpr int kDeflateLevel = 6;
// Content goes to compression in pieces of this size, so many at a time at most.
constexpr size_t kChunkBytes = 4 << 20;
constexpr size_t kChunksInFlight = 6;

std::string Deflate(const std::string& data) {
    std::string out(compressBound(uLong(data.size())), '\0');
    uLongf size = uLongf(out.size());
    // An empty result means failure. It can't be mistaken for success, because even empty input
    // compresses to a few bytes.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), kDeflateLevel) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::string ObjRef(int object) { return std::to_string(object) + " 0 R"; }

// Removes what was written, when it is a plain file (never a device).
void RemoveIfFile(const std::string& path) {
    // lstat looks at the path itself, so a symbolic link is not a regular file here and is left in
    // place.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
}

uint16_t Be16(const QByteArray& t, int at) {
    // A read past the end gives 0, so a missing or short table needs no check by the caller.
    return at + 1 < t.size() ? uint16_t(uint8_t(t[at]) << 8 | uint8_t(t[at + 1])) : 0;
}

// A PDF name from a font's family and style: letters and digits only.
std::string NameOf(const QString& family, const QString& style) {
    // "Times New Roman" with "Bold Italic" becomes "TimesNewRoman-BoldItalic".
    std::string name;
    for (QChar c : family + "-" + style)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            name += char(c.unicode());
    return name.empty() ? "Font" : name;
}

// A text string as UTF-16 with its byte-order mark, in hex.
std::string HexUtf16(const std::string& utf8) {
    const QString s = QString::fromStdString(utf8);
    PdfText t;
    t.Raw("<FEFF");
    // "A" comes out as <FEFF0041>. Characters beyond 16 bits are already two QChars and so two
    // groups of four digits.
    for (QChar c : s) t.Hex4(c.unicode());
    t.Raw(">");
    return t.Out();
}

}  // namespace

// One font of the document, with what must be gathered while pages are drawn and written at the
// end. Its index in fonts_ is also the number in its resource name, so entries are never removed
// or reordered.
struct PdfDocument::Font {
    QRawFont raw;
    int object = 0;  // the Type0 font, reserved when first used
    bool cff = false, embeddable = true;
    double unitsPerEm = 1000;
    std::vector<uint16_t> advances;  // per glyph, design units
    // Glyph to the character it shows, or 0 while no character is known. The map decides which
    // glyphs get a width and a text entry.
    std::map<uint32_t, char32_t> used;
};

PdfDocument::PdfDocument() = default;

PdfDocument::~PdfDocument() {
    // The workers are waited for before the members go.
    for (Chunk& c : pending_)
        if (c.compressed.valid()) c.compressed.wait();
    // A document never finished is no PDF file: it goes.
    if (file_) {
        std::fclose(file_);
        RemoveIfFile(path_);
    }
}

int PdfDocument::Reserve() {
    // Object numbers start at 1, so object n has its offset at n - 1. A number can be referred to
    // before its object is written, but the object must be started before Finish writes the
    // offsets.
    offsets_.push_back(0);
    return int(offsets_.size());
}

void PdfDocument::Write(const std::string& s) {
    if (!file_ || s.empty()) return;
    // An error is only noted here; drawing goes on and Finish reports it. written_ is the running
    // file position that the offsets are taken from, so all output has to pass through this
    // method.
    if (std::fwrite(s.data(), 1, s.size(), file_) != s.size()) ok_ = false;
    written_ += s.size();
}

void PdfDocument::StartObject(int object) {
    // The position is taken just before the object's first byte. Objects can't be nested: each
    // must be complete before the next starts.
    offsets_[object - 1] = written_;
    Write(std::to_string(object) + " 0 obj\n");
}

void PdfDocument::WriteStream(int object, const std::string& dict, const std::string& data,
                              bool compressed) {
    StartObject(object);
    // The length counts the data as stored, after any compression, and not the line break before
    // endstream.
    Write("<<" + dict + "/Length " + std::to_string(data.size()) +
          (compressed ? "/Filter/FlateDecode" : "") + ">>\nstream\n");
    Write(data);
    Write("\nendstream\nendobj\n");
}

bool PdfDocument::Open(const std::string& path, double paperWidth, double paperHeight, double left,
                       double top, const std::string& title) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    path_ = path;
    width_ = paperWidth, height_ = paperHeight, left_ = left, top_ = top;
    title_ = title;
    // 1.6 for OpenType font files.
    Write("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
    // These five reservations must come first and in this order, since Finish writes the catalogue
    // as 1 and the information as 4 by plain number.
    Reserve();  // 1: the catalogue
    pagesObject_ = Reserve();
    resourcesObject_ = Reserve();
    Reserve();  // 4: the document information
    stateObject_ = Reserve();
    // Stroke adjustment on, as the painter's PDF pages have it.
    StartObject(stateObject_);
    Write("<</Type/ExtGState/SA true/SM 0.02/ca 1/CA 1/AIS false/SMask/None>>\nendobj\n");
    return ok_;
}

PdfText& PdfDocument::BeginPage() {
    page_ = std::make_unique<PdfText>();
    // The extra 64 KB leaves room for the operators that carry a chunk past its limit, so the text
    // seldom has to grow.
    page_->Out().reserve(kChunkBytes + (64 << 10));
    pageChunks_.clear();
    // Points from the printable area's top-left, y down; square caps and
    // miter joins as the printer port strokes.
    page_->Raw("/G0 gs\n1 0 0 -1 ").Num(left_).Num(height_ - top_).Op("cm");
    // The q opens the block that Prepare replaces with "Q q" at a change of origin or clip, and
    // that the port's destructor closes. The settings before it hold for the whole page.
    page_->Raw("2 J 0 j\nq\n");
    return *page_;
}

void PdfDocument::Spill() {
    if (!page_ || page_->Out().empty()) return;
    // A page's content is a run of streams that a reader joins: each is
    // compressed on its own thread while the drawing goes on.
    Chunk c;
    c.object = Reserve();
    // The worker shares ownership of the text, so it can outlast this call. The PdfText object
    // itself stays, which keeps the port's reference to it good.
    auto content = std::make_shared<std::string>(std::move(page_->Out()));
    // A moved-from string has no promised content, so it is set to empty before it is reused.
    page_->Out() = std::string();
    page_->Out().reserve(kChunkBytes + (64 << 10));
    c.compressed = std::async(std::launch::async, [content] { return Deflate(*content); });
    // Listed in drawing order, which is the order the page needs whenever the streams reach the
    // file.
    pageChunks_.push_back(c.object);
    pending_.push_back(std::move(c));
    WriteFinishedChunks(false);
}

void PdfDocument::EndPage() {
    if (!page_) return;
    Spill();
    // From here on the reference that BeginPage returned is dead.
    page_.reset();
    const int object = Reserve();
    PdfText t;
    t.Raw("<</Type/Page/Parent " + ObjRef(pagesObject_) + "/MediaBox[0 0 ")
        .Num(width_)
        .Num(height_)
        .Raw("]/Resources " + ObjRef(resourcesObject_) + "/Contents[");
    // The streams are named by number, so the page can be written while some of them are still
    // being compressed.
    for (int c : pageChunks_) t.Raw(ObjRef(c) + " ");
    t.Raw("]>>\nendobj\n");
    StartObject(object);
    Write(t.Out());
    pageObjects_.push_back(object);
}

void PdfDocument::WriteFinishedChunks(bool all) {
    while (!pending_.empty()) {
        Chunk& c = pending_.front();
        // Chunks leave from the front only. With up to six waiting, an unfinished front one ends
        // the loop; with seven it is waited for, which bounds the memory held when drawing outruns
        // compression.
        if (!all && pending_.size() <= kChunksInFlight &&
            c.compressed.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            break;
        const std::string data = c.compressed.get();
        // The stream is written even after a failed compression, so that its number still has an
        // object; ok_ makes the whole document fail.
        if (data.empty()) ok_ = false;
        WriteStream(c.object, "", data, true);
        pending_.pop_front();
    }
}

// Three caches share the work: the mask depends on the bits, the tile also on the colour, and the
// pattern also on the origin. The same pattern at another origin thus reuses the image.
// FillPattern keeps the address of the returned name, so entries must not move or be dropped.
const std::string& PdfDocument::PatternName(const uint8_t bits[8], uint32_t rgb, int originH,
                                            int originV) {
    uint64_t key = 0;
    // The key only serves for comparison, so the byte order of the machine doesn't matter.
    std::memcpy(&key, bits, 8);
    auto it = patterns_.find({key, rgb, originH, originV});
    if (it != patterns_.end()) return it->second.first;
    // The tile: an 8 x 8 image, the 1 bits in the colour, masked by the bits.
    auto tile = tiles_.find({key, rgb});
    if (tile == tiles_.end()) {
        auto mask = masks_.find(key);
        if (mask == masks_.end()) {
            const int object = Reserve();
            // The reversed decode makes 1 bits paint and 0 bits stay clear.
            WriteStream(object, "/Type/XObject/Subtype/Image/Width 8/Height 8/ImageMask true/Decode[1 0]",
                        std::string(reinterpret_cast<const char*>(bits), 8), false);
            mask = masks_.emplace(key, object).first;
        }
        std::string pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The high bit is the left pixel: 0x80 sets only x = 0.
                const bool on = bits[y] >> (7 - x) & 1;
                pixels += char(on ? rgb >> 16 & 255 : 0);
                pixels += char(on ? rgb >> 8 & 255 : 0);
                pixels += char(on ? rgb & 255 : 0);
            }
        const int object = Reserve();
        WriteStream(object,
                    "/Type/XObject/Subtype/Image/Width 8/Height 8/BitsPerComponent 8/ColorSpace/DeviceRGB/Mask " +
                        ObjRef(mask->second),
                    Deflate(pixels), true);
        tile = tiles_.emplace(std::make_pair(key, rgb), object).first;
    }
    const int object = Reserve();
    const std::string name = "/P" + std::to_string(patterns_.size());
    // A point a bit, row 0 at the top, anchored where the port's (0, 0) lies
    // on the page.
    PdfText dict;
    // A pattern's matrix starts from the page's own space, not from the transformation in force,
    // so the margin, flip and origin are applied again here. With left 36 and originH 10 the
    // anchor lies at x = 26.
    dict.Raw("/Type/Pattern/PatternType 1/PaintType 1/TilingType 1/BBox[0 0 8 8]/XStep 8/YStep 8"
             "/Matrix[1 0 0 -1 ")
        .Num(left_ - originH)
        .Num(height_ - top_ + originV)
        .Raw("]/Resources<</XObject<</T " + ObjRef(tile->second) + ">>>>");
    // The image is turned over inside the cell because the matrix above flips it; together they
    // leave row 0 at the top.
    WriteStream(object, dict.Out(), "8 0 0 -8 0 8 cm /T Do", false);
    return patterns_.emplace(std::make_tuple(key, rgb, originH, originV), std::make_pair(name, object))
        .first->second.first;
}

int PdfDocument::FontOf(const QRawFont& raw) {
    // Two files may share family and style names: their headers tell them apart.
    const auto key = std::make_tuple(raw.familyName(), raw.styleName(), raw.fontTable("head"));
    auto it = fontIndex_.find(key);
    if (it != fontIndex_.end()) return it->second;
    auto font = std::make_unique<Font>();
    font->raw = raw;
    const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"),
                     hmtx = raw.fontTable("hmtx");
    // Without TrueType outlines the font is taken to hold CFF ones; the next step checks that it
    // really does.
    font->cff = raw.fontTable("glyf").isEmpty();
    // A font needs outlines, a header and widths to be embedded. Any other gets no object number,
    // and Glyphs draws its text as filled shapes.
    font->embeddable = !(font->cff && raw.fontTable("CFF ").isEmpty()) && !head.isEmpty() && !hmtx.isEmpty();
    if (font->embeddable) font->object = Reserve();
    // A missing or zero value keeps the default of 1000, so no division by zero follows.
    if (const uint16_t upem = Be16(head, 18)) font->unitsPerEm = upem;
    const int metrics = Be16(hhea, 34);
    // Each entry is four bytes with the advance in the first two. The size test stops at the end
    // of a table shorter than its stated count.
    for (int i = 0; i < metrics && 4 * i + 1 < hmtx.size(); ++i) font->advances.push_back(Be16(hmtx, 4 * i));
    const int index = int(fonts_.size());
    fonts_.push_back(std::move(font));
    fontIndex_.emplace(key, index);
    return index;
}

bool PdfDocument::Embeddable(int font) const { return fonts_[font]->embeddable; }

void PdfDocument::UseGlyph(int font, uint32_t glyph, char32_t unicode) {
    auto& used = fonts_[font]->used;
    // The first known character stays. A glyph first seen with 0 can get its character later, but
    // a later 0 never erases one.
    auto it = used.find(glyph);
    if (it == used.end())
        used.emplace(glyph, unicode);
    else if (!it->second)
        it->second = unicode;
}

double PdfDocument::GlyphWidth(int font, uint32_t glyph) {
    const Font& f = *fonts_[font];
    if (f.advances.empty()) return 0;
    // Glyphs past the end of the list share the last advance, as monospaced fonts use it. The
    // result is in thousandths of the size: 1024 units of 2048 give 500.
    const uint16_t units = glyph < f.advances.size() ? f.advances[glyph] : f.advances.back();
    return units * 1000.0 / f.unitsPerEm;
}

std::string PdfDocument::ImageName(const QImage& image, bool whiteClear) {
    // Each call writes a new image object, even for a picture drawn before.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string pixels;
    pixels.reserve(size_t(rgb.width()) * rgb.height() * 3);
    // Rows are copied singly because Qt pads them to four bytes: 3 pixels take 9 bytes but fill
    // 12.
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), size_t(rgb.width()) * 3);
    const int object = Reserve();
    const std::string name = "/I" + std::to_string(images_.size());
    std::string dict = "/Type/XObject/Subtype/Image/Width " + std::to_string(rgb.width()) + "/Height " +
                       std::to_string(rgb.height()) + "/BitsPerComponent 8/ColorSpace/DeviceRGB";
    // The range covers pure white alone, so nearly white pixels still paint.
    if (whiteClear) dict += "/Mask[255 255 255 255 255 255]";
    WriteStream(object, dict, Deflate(pixels), true);
    images_.emplace_back(name, object);
    return name;
}

namespace {

// The font file rebuilt from its tables (the ones a PDF reader uses).
QByteArray SfntOf(const QRawFont& raw, bool cff) {
    // In ascending byte order, capitals before small letters, as the font's table directory must
    // be sorted.
    static const char* const kTags[] = {"CFF ", "OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head",
                                        "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};
    std::vector<std::pair<const char*, QByteArray>> tables;
    for (const char* tag : kTags) {
        QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty()) tables.emplace_back(tag, std::move(data));
    }
    auto put32 = [](QByteArray& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.append(char(v >> s & 0xFF));
    };
    auto put16 = [](QByteArray& b, uint16_t v) { b.append(char(v >> 8)), b.append(char(v & 0xFF)); };
    const uint16_t n = uint16_t(tables.size());
    uint16_t power = 1, log2 = 0;
    while (power * 2 <= n) power *= 2, ++log2;
    QByteArray out;
    put32(out, cff ? 0x4F54544F : 0x00010000);
    // With 10 tables power is 8 and log2 is 3, so the fields are 10, 128, 3 and 32.
    put16(out, n), put16(out, uint16_t(power * 16)), put16(out, log2), put16(out, uint16_t(n * 16 - power * 16));
    // The first table follows the 12-byte header and 16 bytes per directory entry: at 172 for 10
    // tables.
    uint32_t offset = 12 + 16 * uint32_t(n);
    for (auto& [tag, data] : tables) {
        uint32_t sum = 0;
        for (qsizetype i = 0; i < data.size(); i += 4) {
            uint32_t word = 0;
            // The checksum adds big-endian words and wraps at 32 bits; a short last word is filled
            // up with zeros.
            for (int k = 0; k < 4; ++k) word = word << 8 | (i + k < data.size() ? uint8_t(data[i + k]) : 0);
            sum += word;
        }
        out.append(tag, 4);
        put32(out, sum), put32(out, offset), put32(out, uint32_t(data.size()));
        // Rounded up to four bytes, 54 to 56. The padding in the loop below must match, or the
        // later offsets would point to the wrong place.
        offset += uint32_t((data.size() + 3) & ~qsizetype(3));
    }
    for (auto& [tag, data] : tables) {
        out.append(data);
        while (out.size() % 4) out.append('\0');
    }
    return out;
}

}  // namespace

// Runs once the pages are drawn, since the width and text tables list just the glyphs used. Each
// font gets its file, descriptor, glyph widths, text map and the Type0 object that ties them
// together.
void PdfDocument::WriteFonts() {
    for (size_t index = 0; index < fonts_.size(); ++index) {
        const Font* font = fonts_[index].get();
        if (!font->embeddable) continue;
        const QRawFont& raw = font->raw;
        const std::string name = NameOf(raw.familyName(), raw.styleName());
        const QByteArray sfnt = SfntOf(raw, font->cff);
        const std::string bytes(sfnt.constData(), size_t(sfnt.size()));
        // All four numbers are taken first, so the objects can refer to each other in any order.
        const int file = Reserve(), descriptor = Reserve(), cid = Reserve(), unicode = Reserve();
        WriteStream(file,
                    font->cff ? std::string("/Subtype/OpenType")
                              : "/Length1 " + std::to_string(bytes.size()),
                    Deflate(bytes), true);
        const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea");
        // Brings design units to thousandths. The casts below restore the sign: a descent stored
        // as 65044 is -492, and at 2048 units per em it becomes -240.
        const double k = 1000.0 / font->unitsPerEm;
        PdfText d;
        d.Raw("<</Type/FontDescriptor/FontName/" + name + "/Flags 4/FontBBox[")
            .Int(std::lround(int16_t(Be16(head, 36)) * k))
            .Int(std::lround(int16_t(Be16(head, 38)) * k))
            .Int(std::lround(int16_t(Be16(head, 40)) * k))
            .Int(std::lround(int16_t(Be16(head, 42)) * k))
            .Raw("]/ItalicAngle 0/Ascent ")
            .Int(std::lround(int16_t(Be16(hhea, 4)) * k))
            .Raw("/Descent ")
            .Int(std::lround(int16_t(Be16(hhea, 6)) * k))
            .Raw("/CapHeight ")
            .Int(std::lround(int16_t(Be16(hhea, 4)) * k))
            .Raw("/StemV 80/" + std::string(font->cff ? "FontFile3 " : "FontFile2 ") + ObjRef(file) +
                 ">>\nendobj\n");
        StartObject(descriptor);
        Write(d.Out());
        PdfText w;
        w.Raw("<</Type/Font/Subtype/" + std::string(font->cff ? "CIDFontType0" : "CIDFontType2") +
              "/BaseFont/" + name +
              "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
              ObjRef(descriptor) + (font->cff ? "" : "/CIDToGIDMap/Identity") + "/W[");
        // The widths come from GlyphWidth, the same source Glyphs uses to work out its gaps, so a
        // reader's advances and the written shifts add up to the port's positions.
        for (const auto& [glyph, ch] : font->used) w.Int(glyph).Raw("[").Num(GlyphWidth(int(index), glyph)).Raw("]");
        w.Raw("]>>\nendobj\n");
        StartObject(cid);
        Write(w.Out());
        // The text each glyph stands for, so that readers can copy and search it.
        PdfText map;
        map.Raw("/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n");
        std::vector<std::pair<uint32_t, char32_t>> known;
        // Glyphs without a known character still print, but have no text to copy.
        for (const auto& [glyph, ch] : font->used)
            if (ch && glyph <= 0xFFFF) known.emplace_back(glyph, ch);
        // A CMap block holds at most 100 entries, so 250 glyphs become blocks of 100, 100 and 50.
        for (size_t i = 0; i < known.size(); i += 100) {
            const size_t end = std::min(known.size(), i + 100);
            map.Int(int64_t(end - i)).Raw("beginbfchar\n");
            for (size_t j = i; j < end; ++j) {
                map.Raw("<").Hex4(known[j].first).Raw("><");
                const char32_t c = known[j].second;
                // Above 16 bits the character is split into a surrogate pair: U+1D400 leaves
                // 0xD400, which gives D835 and DC00.
                if (c > 0xFFFF)
                    map.Hex4(0xD800 + ((c - 0x10000) >> 10)).Hex4(0xDC00 + ((c - 0x10000) & 0x3FF));
                else
                    map.Hex4(unsigned(c));
                map.Raw(">\n");
            }
            map.Raw("endbfchar\n");
        }
        map.Raw("endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend");
        WriteStream(unicode, "", Deflate(map.Out()), true);
        // Pages and resources already refer to this number, reserved by FontOf.
        StartObject(font->object);
        Write("<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[" +
              ObjRef(cid) + "]/ToUnicode " + ObjRef(unicode) + ">>\nendobj\n");
    }
}

bool PdfDocument::Finish() {
    if (!file_) return false;
    // All content must be out before the offsets are listed, so this waits for each remaining
    // worker. A second call finds no open file and returns false.
    WriteFinishedChunks(true);
    WriteFonts();
    // One resource dictionary serves all pages, which is why it can be written after them and list
    // everything the document used.
    std::string r = "<</ExtGState<</G0 " + ObjRef(stateObject_) + ">>/ProcSet[/PDF/Text/ImageB/ImageC]";
    r += "/Pattern<<";
    for (const auto& [key, entry] : patterns_) r += entry.first + " " + ObjRef(entry.second);
    r += ">>/Font<<";
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->embeddable) r += "/F" + std::to_string(i) + " " + ObjRef(fonts_[i]->object);
    r += ">>/XObject<<";
    for (const auto& [name, object] : images_) r += name + " " + ObjRef(object);
    r += ">>>>\nendobj\n";
    StartObject(resourcesObject_);
    Write(r);
    std::string kids;
    for (int p : pageObjects_) kids += ObjRef(p) + " ";
    StartObject(pagesObject_);
    Write("<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pageObjects_.size()) + ">>\nendobj\n");
    StartObject(1);
    Write("<</Type/Catalog/Pages " + ObjRef(pagesObject_) + ">>\nendobj\n");
    StartObject(4);
    Write("<</Title" + HexUtf16(title_) + "/Producer" + HexUtf16("Kelvo C") + ">>\nendobj\n");
    const uint64_t xref = written_;
    // The count is one more than the objects because entry 0 heads the list of free numbers.
    std::string x = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (uint64_t at : offsets_) {
        // Each entry must be exactly 20 bytes: ten digits and a tail of ten. Offset 1234 is set
        // against the right end of the zeros as 0000001234.
        char line[24];
        std::string digits = std::to_string(at);
        std::memset(line, '0', 10);
        std::memcpy(line + 10 - digits.size(), digits.data(), digits.size());
        std::memcpy(line + 10, " 00000 n \n", 10);
        x.append(line, 20);
    }
    x += "trailer\n<</Size " + std::to_string(offsets_.size() + 1) + "/Root 1 0 R/Info 4 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
    Write(x);
    // Closing flushes the last buffered bytes, so an error can first show here. Clearing file_
    // keeps the destructor from closing it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    // A file cut short (the disk full) is not left behind as a PDF.
    if (!(ok_ && closed)) RemoveIfFile(path_);
    return ok_ && closed;
}

// The port.

namespace {

// Keeps the high byte of each 16-bit channel, so colours that differ only in the low bytes count
// as the same.
uint32_t RgbOf(const RGBColor& c) { return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8); }

void WriteRgb(PdfText& out, uint32_t rgb) {
    out.Num((rgb >> 16 & 255) / 255.0).Num((rgb >> 8 & 255) / 255.0).Num((rgb & 255) / 255.0);
}

// An ellipse in the box as four curves, as the painter's paths make it.
void Ellipse(PdfText& out, double x, double y, double w, double h) {
    constexpr double kKappa = 0.5522847498;
    // Each quarter is one curve with control points this far from the middle of the sides. A box
    // 100 wide has w2 = 50 and w2k = 27.6.
    const double w2 = w / 2, h2 = h / 2, w2k = w2 * kKappa, h2k = h2 * kKappa;
    out.Num(x + w).Num(y + h2).Op("m");
    out.Num(x + w).Num(y + h2 + h2k).Num(x + w2 + w2k).Num(y + h).Num(x + w2).Num(y + h).Op("c");
    out.Num(x + w2 - w2k).Num(y + h).Num(x).Num(y + h2 + h2k).Num(x).Num(y + h2).Op("c");
    out.Num(x).Num(y + h2 - h2k).Num(x + w2 - w2k).Num(y).Num(x + w2).Num(y).Op("c");
    out.Num(x + w2 + w2k).Num(y).Num(x + w).Num(y + h2 - h2k).Num(x + w).Num(y + h2).Op("c");
    out.Op("h");
}

}  // namespace

PdfPort::PdfPort(PdfDocument& document, PdfText& out, std::map<PdfFaceKey, PdfFace>& faces, int width,
                 int height)
    : Port(Rect{0, 0, int16_t(std::clamp(height, 0, 32767)), int16_t(std::clamp(width, 0, 32767))}),
      doc_(document),
      out_(out),
      faces_(faces) {}

PdfPort::~PdfPort() {
    EndText();
    // Closes the block left open by BeginPage or by the last state change in Prepare, so saves and
    // restores stay paired.
    out_.Op("Q");
}

void PdfPort::EndText() {
    if (!inText_) return;
    // Paths may not be built inside a text object, so whatever draws a shape has to end it first.
    out_.Op("ET");
    inText_ = false;
}

// Brings the output to the port's present state and tells whether the shape can be visible. It
// must run before any operator of a shape is written. A false result means skip the shape, though
// the state change may already have been written.
bool PdfPort::Prepare(const Rect& bounds, bool text) {
    if ((pen_.pnMode & 3) == kSrcXor) return false;  // the selection highlight is never printed
    // Between operators: the content may be cut into its next stream here.
    if (out_.Out().size() >= kChunkBytes) doc_.Spill();
    if (!text) EndText();
    if (stateSerial_ != appliedSerial_) {
        // A new state block for the origin and the clip; what was set in the
        // last one is gone with it.
        EndText();
        appliedSerial_ = stateSerial_;
        // A clip can only be narrowed, so the old one is undone by restoring the state from before
        // it.
        out_.Op("Q q");
        // The restore also took back colours, line width, font and spacing. These values match no
        // real setting, so the next use writes each one again.
        fillKind_ = FillKind::None;
        strokeKnown_ = false;
        lineWidth_ = -1;
        textFont_ = -1;
        charSpacing_ = 0;
        // The shift comes before the clip, so that clip rectangles and shapes share the port's
        // coordinates.
        if (origin_.h || origin_.v) out_.Raw("1 0 0 1 ").Int(-origin_.h).Int(-origin_.v).Op("cm");
        bool clipped = true;
        visible_ = VisiblePart(PortRect(), clip_, clipped);
        if (clip_.Empty()) {
            // The empty box is needed because Touches counts shared edges: a shape at the point
            // (0, 0) would pass the test against an empty visible area.
            out_.Op("0 0 0 0 re W n");
        } else if (clipped) {
            // The rectangles form one path, so the clip is their union.
            for (const Rect& r : clip_.Rects())
                out_.Int(r.left).Int(r.top).Int(r.right - r.left).Int(r.bottom - r.top).Op("re");
            out_.Op("W n");
        }
    }
    return Touches(bounds, visible_);
}

void PdfPort::FillColor(const RGBColor& c) {
    const uint32_t rgb = RgbOf(c);
    if (fillKind_ == FillKind::Solid && fillRgb_ == rgb) return;
    fillKind_ = FillKind::Solid;
    fillRgb_ = rgb;
    WriteRgb(out_, rgb);
    out_.Op("rg");
}

void PdfPort::FillPattern(const Pattern& p, const RGBColor& c) {
    // Asked for each time, as the origin or the bits may have changed. The address comparison
    // below works because equal patterns return the same stored name.
    const std::string& name = doc_.PatternName(p.pat, RgbOf(c), origin_.h, origin_.v);
    if (fillKind_ == FillKind::Patterned && fillPattern_ == &name) return;
    fillKind_ = FillKind::Patterned;
    fillPattern_ = &name;
    out_.Raw("/Pattern cs ").Raw(name).Op(" scn");
}

void PdfPort::StrokeColor(const RGBColor& c) {
    const uint32_t rgb = RgbOf(c);
    if (strokeKnown_ && strokeRgb_ == rgb) return;
    strokeKnown_ = true;
    strokeRgb_ = rgb;
    WriteRgb(out_, rgb);
    out_.Op("RG");
}

void PdfPort::LineWidth(double w) {
    if (w == lineWidth_) return;
    lineWidth_ = w;
    out_.Num(w).Op("w");
}

// Paints one shape by the pen's mode and pattern. The path is passed as a callable because a
// painting operator uses the path up, and a patterned copy needs it twice: first in the back
// colour, then in the pattern.
template <class Path>
void PdfPort::Fill(int verb, Path path, const char* op) {
    const int mode = pen_.pnMode & 3;
    if (verb == kErase || mode == kSrcBic) {
        FillColor(back_);
        path();
        out_.Op(op);
        return;
    }
    // Copy paints the pattern's 0 bits in the back colour; or leaves them.
    const bool solid = SolidPattern(pen_.pnPat);
    if (mode == kSrcCopy && !solid) {
        FillColor(back_);
        path();
        out_.Op(op);
    }
    // In copy mode the back colour is already down, which is all that an empty pattern shows.
    if (EmptyPattern(pen_.pnPat)) return;
    if (solid)
        FillColor(fore_);
    else
        FillPattern(pen_.pnPat, fore_);
    path();
    out_.Op(op);
}

void PdfPort::DoLine(Point from, Point to) {
    const Point ends[2] = {from, to};
    // The box is widened by the pen plus one point, so a line just outside the visible area whose
    // stroke reaches in is kept.
    if (pen_.pnSize.h <= 0 || pen_.pnSize.v <= 0 ||
        !Prepare(BoundsOf(ends, 2, std::max(pen_.pnSize.h, pen_.pnSize.v) + 1)))
        return;
    const bool bic = (pen_.pnMode & 3) == kSrcBic;
    // A line of no length prints nothing, as through the painter.
    if ((EmptyPattern(pen_.pnPat) && !bic) || (from.h == to.h && from.v == to.v)) return;
    // The pen hangs right and down from its point, while a PDF stroke is centred: a 2 by 2 pen at
    // (10, 10) strokes through (11, 11).
    const double dx = pen_.pnSize.h / 2.0, dy = pen_.pnSize.v / 2.0;
    const double x1 = from.h + dx, y1 = from.v + dy, x2 = to.h + dx, y2 = to.v + dy;
    const double width = PrintedPenWidth(pen_, widthScale_);
    if (bic || SolidPattern(pen_.pnPat)) {
        StrokeColor(bic ? back_ : fore_);
        LineWidth(width);
        out_.Num(x1).Num(y1).Op("m").Num(x2).Num(y2).Op("l S");
        return;
    }
    // A patterned pen: the stroke's outline (square caps) filled in the
    // shared pattern. It starts on a side, as the painter's stroker starts
    // it: a reader snaps a path of four corners to its pixels, not this one.
    const double len = std::hypot(x2 - x1, y2 - y1), half = width / 2;
    // u runs along the line and n across it, each half a width long. From (0, 0) to (3, 4) at
    // width 2, u is (0.6, 0.8) and n is (0.8, -0.6). Adding u at the ends makes the square caps.
    const double ux = len > 0 ? (x2 - x1) / len * half : half, uy = len > 0 ? (y2 - y1) / len * half : 0;
    const double nx = uy, ny = -ux;
    FillPattern(pen_.pnPat, fore_);
    out_.Num(x1 + nx).Num(y1 + ny).Op("m");
    out_.Num(x2 + nx + ux).Num(y2 + ny + uy).Op("l");
    out_.Num(x2 - nx + ux).Num(y2 - ny + uy).Op("l");
    out_.Num(x1 - nx - ux).Num(y1 - ny - uy).Op("l");
    out_.Num(x1 + nx - ux).Num(y1 + ny - uy).Op("l h f");
}

void PdfPort::DoRect(int verb, const Rect& r) {
    if (verb == kInvert || r.right <= r.left || r.bottom <= r.top || !Prepare(r)) return;
    const double x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    if (verb == kFrame) {
        if (EmptyPattern(pen_.pnPat)) return;
        const double dx = pen_.pnSize.h / 2.0, dy = pen_.pnSize.v / 2.0;
        const double width = PrintedPenWidth(pen_, widthScale_);
        if (SolidPattern(pen_.pnPat)) {
            StrokeColor(fore_);
            LineWidth(width);
            // Inset by half the pen, so the stroke stays inside the rectangle: a width of 100 with
            // a pen of 2 gives 98.
            out_.Num(x + dx).Num(y + dy).Num(w - 2 * dx).Num(h - 2 * dy).Op("re S");
        } else {
            // The stroke's outline: the frame's outer box less its inner one.
            const double half = width / 2;
            FillPattern(pen_.pnPat, fore_);
            // A box 10 wide with a pen and width of 2 gives an outer box of 10 and an inner one of
            // 6; the even-odd fill leaves the inner one open. When the pen meets itself, the inner
            // box is left out and the whole is filled.
            out_.Num(x + dx - half).Num(y + dy - half).Num(w - 2 * dx + width).Num(h - 2 * dy + width).Op("re");
            if (w - 2 * dx > width && h - 2 * dy > width)
                out_.Num(x + dx + half).Num(y + dy + half).Num(w - 2 * dx - width).Num(h - 2 * dy - width).Op("re");
            out_.Op("f*");
        }
        return;
    }
    Fill(verb, [&] { out_.Num(x).Num(y).Num(w).Num(h).Op("re"); }, "f*");
}

void PdfPort::DoOval(int verb, const Rect& r) {
    if (verb == kInvert || r.right <= r.left || r.bottom <= r.top || !Prepare(r)) return;
    const double x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    if (verb == kFrame) {
        if (EmptyPattern(pen_.pnPat)) return;
        const double dx = pen_.pnSize.h / 2.0, dy = pen_.pnSize.v / 2.0;
        LineWidth(PrintedPenWidth(pen_, widthScale_));
        if (SolidPattern(pen_.pnPat)) {
            StrokeColor(fore_);
        } else {
            out_.Raw("/Pattern CS ").Raw(doc_.PatternName(pen_.pnPat.pat, RgbOf(fore_), origin_.h, origin_.v)).Op(" SCN");
            // The stroke colour is now a pattern, so the remembered RGB no longer holds and the
            // next StrokeColor must write its own.
            strokeKnown_ = false;
        }
        Ellipse(out_, x + dx, y + dy, w - 2 * dx, h - 2 * dy);
        out_.Op("S");
        return;
    }
    Fill(verb, [&] { Ellipse(out_, x, y, w, h); }, "f*");
}

void PdfPort::DoPoly(int verb, const Point* pts, int n) {
    if (n < 2 || verb == kInvert) return;
    if (verb == kFrame) {
        // A framed polygon is a run of separate lines, each with its own visibility test. No line
        // is added from the last point to the first, while a filled one is closed.
        for (int i = 1; i < n; ++i) DoLine(pts[i - 1], pts[i]);
        return;
    }
    if (!Prepare(BoundsOf(pts, n, 1))) return;
    Fill(verb,
         [&] {
             out_.Int(pts[0].h).Int(pts[0].v).Op("m");
             for (int i = 1; i < n; ++i) out_.Int(pts[i].h).Int(pts[i].v).Op("l");
             out_.Op("h");
         },
         "f*");
}

PdfFace& PdfPort::Face() {
    // Text often comes in runs of one face, so the last one is kept and the map search is skipped.
    if (faceKnown_ && faceSet_.font == text_.font && faceSet_.size == text_.size && faceSet_.face == text_.face)
        return *face_;
    faceKnown_ = true;
    faceSet_ = text_;
    // The map is shared by the pages of a job, so the font lookups and glyph tables of a face are
    // set up once per document.
    auto [it, fresh] = faces_.try_emplace(PdfFaceKey{text_.font, text_.size, text_.face});
    PdfFace& f = it->second;
    if (fresh) {
        f.qfont = qt::FontOf(text_.font, text_.size, text_.face);
        f.raw = QRawFont::fromFont(f.qfont);
        // An invalid font leaves the index as it was; DoText draws nothing for a negative one.
        if (f.raw.isValid()) f.font = doc_.FontOf(f.raw);
        f.underline = text_.face & 4;
        // A face the font file lacks is made up as the painter's engine
        // makes it: an italic sheared, a bold drawn twice half a line's width
        // apart. The file's own style bits say what it has (bit 0 of the
        // header's macStyle is bold, bit 1 italic), else its style name.
        const QByteArray head = f.raw.isValid() ? f.raw.fontTable("head") : QByteArray();
        const uint16_t style = Be16(head, 44);
        const QString name = f.raw.styleName();
        const bool hasItalic = head.isEmpty() ? name.contains("Italic", Qt::CaseInsensitive) ||
                                                    name.contains("Oblique", Qt::CaseInsensitive)
                                              : (style & 2) != 0;
        const bool hasBold = head.isEmpty() ? name.contains("Bold", Qt::CaseInsensitive) : (style & 1) != 0;
        f.slanted = (text_.face & 2) && f.raw.isValid() && !hasItalic;
        if ((text_.face & 1) && f.raw.isValid() && !hasBold) f.emboldened = f.raw.lineThickness() / 2;
        f.underlinePos = f.raw.isValid() ? f.raw.underlinePosition() : 0;
        f.underlineWidth = f.raw.isValid() ? f.raw.lineThickness() : 0;
    }
    face_ = &f;
    return f;
}

// Writes n glyphs on one baseline y at the horizontal positions xs, in the fill colour already
// set. It chooses between outlines, one string with even spacing, and a string with a shift before
// individual glyphs.
void PdfPort::Glyphs(int font, const QRawFont& raw, double x, double y, const uint32_t* glyphs,
                     const double* xs, int n, double size, bool slanted) {
    if (!doc_.Embeddable(font)) {
        // The outlines as shapes, in the text's colour.
        EndText();
        // Outline y is negative above the baseline, so a point 10 above moves 3 to the right, the
        // same slant as the text matrix gives below.
        const double shear = slanted ? -0.3 : 0;
        for (int i = 0; i < n; ++i) {
            const QPainterPath path = raw.pathForGlyph(glyphs[i]);
            for (int k = 0; k < path.elementCount(); ++k) {
                const QPainterPath::Element e = path.elementAt(k);
                auto point = [&](const QPainterPath::Element& p) {
                    out_.Num(xs[i] + p.x + shear * p.y).Num(y + p.y);
                };
                if (e.isMoveTo()) {
                    point(e);
                    out_.Op("m");
                } else if (e.isLineTo()) {
                    point(e);
                    out_.Op("l");
                } else if (e.isCurveTo() && k + 2 < path.elementCount()) {
                    // A curve arrives as three elements, its two control points and its end; the
                    // other two are stepped over.
                    point(e), point(path.elementAt(k + 1)), point(path.elementAt(k + 2));
                    out_.Op("c");
                    k += 2;
                }
            }
            if (!path.isEmpty()) out_.Op("f");
        }
        return;
    }
    if (!inText_) {
        out_.Op("BT");
        inText_ = true;
    }
    if (font != textFont_ || size != textSize_) {
        textFont_ = font, textSize_ = size;
        out_.Raw("/F").Int(font).Num(size).Op("Tf");
    }
    // The page has y running down, so the -1 turns the glyphs upright again.
    out_.Raw(slanted ? "1 0 0.3 -1 " : "1 0 0 -1 ").Num(x).Num(y).Op("Tm");
    // Each glyph where the port placed it. The port's advances are the
    // font's rounded to its size: when every glyph is off by the same step
    // (a monospaced font), that step is the character spacing; otherwise
    // each glyph gets its own shift.
    gaps_.resize(size_t(n));
    bool even = true;
    for (int i = 1; i < n; ++i) {
        // The gap is the real position less the one the font's width would give. At size 10 a
        // width of 600 advances 6; a glyph placed 7 further on has a gap of 1.
        gaps_[i] = xs[i] - (xs[i - 1] + doc_.GlyphWidth(font, glyphs[i - 1]) * size / 1000.0);
        even = even && std::abs(gaps_[i] - gaps_[1]) < 1e-9;
    }
    std::string& s = out_.Out();
    if (even) {
        // A single glyph has no gap, and since each call sets its start anew, the spacing in force
        // does no harm and is kept.
        const double spacing = n > 1 ? gaps_[1] : charSpacing_;
        if (std::abs(spacing - charSpacing_) > 1e-9) {
            charSpacing_ = spacing;
            out_.Num(spacing).Op("Tc");
        }
        s += '<';
        for (int i = 0; i < n; ++i) out_.Hex4(glyphs[i] & 0xFFFF);
        s += "> Tj\n";
        return;
    }
    // The gaps were worked out without character spacing, so any left from an earlier string has
    // to be switched off.
    if (charSpacing_ != 0) {
        charSpacing_ = 0;
        out_.Op("0 Tc");
    }
    s += "[<";
    for (int i = 0; i < n; ++i) {
        // Shifts count in thousandths of the size and are subtracted by the reader: a gap of 0.5
        // at size 10 is 50 and is written as -50.
        const double shift = i > 0 ? gaps_[i] * 1000.0 / size : 0;
        if (std::abs(shift) >= 0.0005) {
            s += "> ";
            out_.Num(-shift);
            s += '<';
        }
        out_.Hex4(glyphs[i] & 0xFFFF);
    }
    s += ">] TJ\n";
}

int PdfPort::DoText(Point at, const uint8_t* chars, int n) {
    if (n <= 0 || text_.size <= 0 || (text_.mode & 3) == kSrcXor) return -1;
    if (!Prepare(TextBounds(at, text_.size, n), true)) return -1;
    PdfFace& f = Face();
    if (f.font < 0) return -1;
    FillColor((text_.mode & 3) == kSrcBic ? back_ : fore_);
    const double size = text_.size;
    // Printable ASCII without an f (no ligature can form) goes glyph by glyph
    // from the table; anything else is shaped as the painter shapes it.
    bool plain = true;
    for (int i = 0; i < n && plain; ++i) {
        const uint8_t ch = chars[i];
        // Each byte is looked up once per face, and a failed lookup is remembered too. Recording
        // the glyph here is enough, because both this table and the font's list last for the whole
        // document.
        if (!f.known[ch]) {
            f.known[ch] = true;
            if (ch >= 0x20 && ch < 0x7F && ch != 'f') {
                const QList<quint32> g = f.raw.glyphIndexesForString(QString(QChar(ch)));
                if (g.size() == 1 && g[0] != 0) {
                    f.glyph[ch] = g[0];
                    f.advance[ch] = f.raw.advancesForGlyphIndexes(g).value(0).x();
                    f.usable[ch] = true;
                    doc_.UseGlyph(f.font, g[0], ch);
                }
            }
        }
        plain = f.usable[ch];
    }
    double end = at.h;
    if (plain) {
        glyphs_.resize(size_t(n));
        xs_.resize(size_t(n));
        double x = at.h;
        for (int i = 0; i < n; ++i) {
            glyphs_[i] = f.glyph[chars[i]];
            xs_[i] = x;
            x += f.advance[chars[i]];
        }
        Glyphs(f.font, f.raw, at.h, at.v, glyphs_.data(), xs_.data(), n, size, f.slanted);
        if (f.emboldened > 0) {
            // The second copy lies to the left of the first; the end used for the underline
            // doesn't move.
            for (double& x0 : xs_) x0 -= f.emboldened;
            Glyphs(f.font, f.raw, xs_[0], at.v, glyphs_.data(), xs_.data(), n, size, f.slanted);
        }
        end = x;
    } else {
        const QString text = QString::fromStdString(
            MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(chars), n)));
        QTextLayout layout(text, f.qfont);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        // The layout measures from the top of the line, so the ascent is taken off below to put
        // the baseline at at.v.
        const double baseline = line.ascent();
        end = at.h + line.naturalTextWidth();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            // The layout may take characters from a substitute font, so each run is registered
            // under its own font.
            const int font = doc_.FontOf(raw);
            const QList<quint32> ids = run.glyphIndexes();
            const QList<QPointF> pos = run.positions();
            std::vector<uint32_t> glyphs(ids.begin(), ids.end());
            std::vector<double> xs;
            for (const QPointF& p : pos) xs.push_back(at.h + p.x());
            // Each glyph's text where one character gives one glyph.
            for (QChar c : text) {
                const QList<quint32> g = raw.glyphIndexesForString(QString(c));
                if (g.size() == 1 && g[0]) doc_.UseGlyph(font, g[0], c.unicode());
            }
            // Ligatures and other glyphs that no single character gives are recorded without text,
            // so that they still get a width in the file.
            for (uint32_t g : glyphs) doc_.UseGlyph(font, g, 0);
            // Glyphs takes one baseline, so the run is cut where y changes. Heights 9, 9, 7 give
            // the groups 0 to 1 and 2; the extra pass at the end closes the last group, and an
            // empty run draws nothing.
            for (int i = 0, from = 0; i <= int(glyphs.size()); ++i)
                if (i == int(glyphs.size()) || pos[i].y() != pos[from].y()) {
                    for (int copy = 0; i > from && copy < (f.emboldened > 0 ? 2 : 1); ++copy) {
                        std::vector<double> moved(xs.begin() + from, xs.begin() + i);
                        for (double& x : moved) x -= copy * f.emboldened;
                        Glyphs(font, raw, moved[0], at.v + pos[from].y() - baseline, glyphs.data() + from,
                               moved.data(), i - from, raw.pixelSize(), f.slanted);
                    }
                    from = i;
                }
        }
    }
    if (f.underline && f.underlineWidth > 0) {
        // As the painter underlines: a flat-capped stroke from whole points,
        // its top edge the underline position rounded up below the baseline.
        EndText();
        // An underline position of 1.2 rounds up to 2; with a thickness of 1 the stroke's centre
        // lies 2.5 below the baseline.
        const double y = at.v + std::ceil(f.underlinePos) + f.underlineWidth / 2;
        // The stroke has its own saved state, so the line width and colour remembered by the port
        // stay true after it.
        out_.Raw("q 0 J ");
        WriteRgb(out_, RgbOf((text_.mode & 3) == kSrcBic ? back_ : fore_));
        out_.Raw("RG ").Num(f.underlineWidth).Raw("w ").Num(std::floor(at.h)).Num(y).Raw("m ");
        out_.Num(std::floor(end)).Num(y).Op("l S Q");
    }
    return -1;
}

void PdfPort::DoComment(int16_t kind, const uint8_t* data, int size) {
    // The scale stays in force for later strokes of this port and ends with the page, as each page
    // has a new port.
    ReadWidthComment(kind, data, size, widthScale_);
}

void PdfPort::DoBitmap(const Bitmap& src, const Rect& s, const Rect& d, int16_t mode) {
    if (src.Width() <= 0 || src.Height() <= 0 || d.right <= d.left || d.bottom <= d.top) return;
    if (!Prepare(d)) return;
    // This only wraps the bitmap's pixels, which must stay in place until the copy below has been
    // made.
    const QImage whole(reinterpret_cast<const uchar*>(src.Data()), src.Width(), src.Height(),
                       src.Width() * 4, QImage::Format_RGB32);
    const QImage part = whole.copy(QRect(s.left, s.top, s.right - s.left, s.bottom - s.top));
    if (part.isNull()) return;
    // White source pixels leave the page as it is under or and transparent.
    const std::string name = doc_.ImageName(part, mode == kSrcOr || mode == kTransparent);
    // An image fills a unit square with its top at 1, so it is scaled by a negative height from
    // the bottom edge. Left 10, top 20, right 110 and bottom 70 give 100 0 0 -50 10 70.
    out_.Raw("q ").Int(d.right - d.left).Raw("0 0 ").Int(-(d.bottom - d.top)).Int(d.left).Int(d.bottom).Op("cm");
    out_.Raw(name).Op(" Do Q");
}

namespace {

// Runs one document from opening to end, with one live port at a time. A job dropped before
// EndDocument leaves no file, because its document removes what was never finished.
class PdfJob : public PrintJob {
public:
    PdfJob(int width, int height) : width_(width), height_(height) {}
    bool Begin(const std::string& path, const std::string& title, double paperWidth, double paperHeight,
               double left, double top) {
        return doc_.Open(path, paperWidth, paperHeight, left, top, title);
    }
    Port* BeginPage() override {
        // Starting a page ends the one before it, so a caller may leave out EndPage.
        EndPage();
        PdfText& content = doc_.BeginPage();
        port_ = std::make_unique<PdfPort>(doc_, content, faces_, width_, height_);
        return port_.get();
    }
    void EndPage() override {
        if (!port_) return;
        // The port goes first: its destructor still writes into the page's text, which the
        // document's EndPage then takes away.
        port_.reset();
        doc_.EndPage();
    }
    int16_t EndDocument() override {
        EndPage();
        return doc_.Finish() ? kPrintOk : kPrintFailed;
    }
    // The unfinished file is removed when the document goes.
    void Abort() override { port_.reset(); }

private:
    int width_, height_;
    PdfDocument doc_;
    // Holds font indexes of the document above, so it can't be shared with another job.
    std::map<PdfFaceKey, PdfFace> faces_;
    std::unique_ptr<PdfPort> port_;  // last: it writes into the two above
};

}  // namespace

std::unique_ptr<PrintJob> BeginPdfJob(const std::string& path, const std::string& title,
                                      const PageFormat& format, double paperWidth, double paperHeight,
                                      double left, double top, int16_t& err) {
    auto job = std::make_unique<PdfJob>(int(format.right - format.left), int(format.bottom - format.top));
    // On failure the job is destroyed here, and with it any file that was opened but could not
    // take its header.
    if (!job->Begin(path, title, paperWidth, paperHeight, left, top)) {
        err = kPrintFailed;
        return nullptr;
    }
    err = kPrintOk;
    return job;
}

}  // namespace platform::qt
