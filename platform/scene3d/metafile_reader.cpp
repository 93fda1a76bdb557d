/*
 * Turns a 3DMF file, binary or text, into a group of drawable objects. ReadMetafile tells the form
 * from the first bytes and hands the objects to ReadSequence, which reads each through ReadNext
 * and ReadObject; results travel upwards as Items. Fields hides the form, and Next and Finish must
 * come in pairs, since the bodies in the text form share one stream. Reader holds what the whole
 * file shares: the table of contents, objects already resolved, the triangle total and the error.
 * A failure returns false through every level and ends the reading.
 */
#include "platform/scene3d/metafile_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>

namespace scene3d {

namespace {

// The object types the reader knows, with their text names.
struct TypeName {
    uint32_t type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {FourCC("cntr"), "Container"},         {FourCC("attr"), "AttributeSet"},
    {FourCC("kdif"), "DiffuseColor"},      {FourCC("tmsh"), "TriMesh"},
    {FourCC("atar"), "AttributeArray"},    {FourCC("plyg"), "Polygon"},
    {FourCC("trng"), "Triangle"},          {FourCC("bgng"), "BeginGroup"},
    {FourCC("endg"), "EndGroup"},          {FourCC("dspg"), "DisplayGroup"},
    {FourCC("ordg"), "OrderedDisplayGroup"}, {FourCC("trns"), "Translate"},
    {FourCC("scal"), "Scale"},             {FourCC("rott"), "Rotate"},
    {FourCC("rtaa"), "RotateAboutAxis"},   {FourCC("mtrx"), "Matrix"},
    {FourCC("push"), "Push"},              {FourCC("pop "), "Pop"},
    {FourCC("intp"), "InterpolationStyle"}, {FourCC("bckf"), "BackfacingStyle"},
    {FourCC("fist"), "FillStyle"},         {FourCC("lmil"), "LambertIllumination"},
    {FourCC("phil"), "PhongIllumination"}, {FourCC("nuil"), "NULLIllumination"},
    {FourCC("txsu"), "TextureShader"},     {FourCC("txpm"), "PixmapTexture"},
    {FourCC("shdr"), "ShaderData"},        {FourCC("rfrn"), "Reference"},
    {FourCC("toc "), "TableOfContents"},   {FourCC("vwhn"), "ViewHints"},
};

// Makes type codes usable as case labels. The parameter takes exactly four characters and the
// closing NUL, so a short code does not compile and "pop " needs its blank.
constexpr uint32_t T(const char (&s)[5]) { return FourCC(s); }

// Only the text form needs this, as binary objects carry the code itself. Names must match in
// case, unlike the keywords below. A name not in the table gives 0, which ReadObject drops without
// failing, so files with unknown objects can still be read.
uint32_t TypeOfName(std::string_view name) {
    for (const TypeName& t : kTypeNames)
        if (name == t.name) return t.type;
    return 0;
}

// Keyword values of the text form, by field.
struct Keyword {
    const char* name;
    uint32_t value;
};
constexpr Keyword kBooleans[] = {{"False", 0}, {"True", 1}};
constexpr Keyword kAxes[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
constexpr Keyword kInterpolations[] = {{"None", 0}, {"Vertex", 1}, {"Pixel", 2}};
constexpr Keyword kBackfacings[] = {{"Both", 0}, {"Remove", 1}, {"Flip", 2}};
constexpr Keyword kFills[] = {{"Filled", 0}, {"Edges", 1}, {"Points", 2}};
constexpr Keyword kPixelTypes[] = {{"RGB32", 0}, {"ARGB32", 1}, {"RGB16", 2},
                                   {"ARGB16", 3}, {"RGB16_565", 4}, {"RGB24", 5}};
constexpr Keyword kEndians[] = {{"BigEndian", 0}, {"LittleEndian", 1}};
struct Keywords {
    const Keyword* begin;
    size_t count;
};
template <size_t N>
constexpr Keywords Of(const Keyword (&k)[N]) {
    return {k, N};
}

// Keeps a damaged text, such as one with a lost closing quote, from making the whole rest of the
// file one token.
constexpr size_t kMaxToken = 256;
// A run of raw bytes in hexadecimal ("0x..."): a row of the widest texture.
constexpr size_t kMaxRawToken = 2 + 2 * 4 * size_t(kMetafileMaxTextureSide);

// The fields of one object's data, read in order: binary (big- or
// little-endian) or text.
class Fields {
public:
    virtual ~Fields() = default;
    // An unsigned number stored in bytes (1, 2 or 4) in the binary form.
    virtual bool Uint(uint32_t& v, int bytes) = 0;
    virtual bool F32(float& v) = 0;
    virtual bool Enum(Keywords k, uint32_t& v) = 0;
    // count elements of bytes each (binary) or fields each (text) can still
    // be in this object's data.
    virtual bool Holds(uint64_t count, uint64_t bytes, uint64_t fields) const = 0;
    virtual bool AtEnd() = 0;
    // The next object inside this one: its type (0 unknown) and its data.
    // The caller calls Finish on the data when done with it.
    virtual bool Next(uint32_t& type, std::unique_ptr<Fields>& body, std::string& error) = 0;
    virtual bool Finish(std::string& error) = 0;
    // Text: what was wrong with the text itself, once something was.
    virtual std::string StreamError() const { return {}; }
    // Binary: bytes left in the data; text: -1.
    virtual int64_t BytesLeft() const = 0;
    // Binary: the raw bytes that follow (count within BytesLeft).
    virtual const uint8_t* Take(size_t count) = 0;
    // count raw bytes (binary: as they are; text: "0x" runs of hexadecimal
    // digits), checked against what is left before anything is allocated.
    // p points at them, in the data or in store.
    virtual bool Raw(uint64_t count, std::vector<uint8_t>& store, const uint8_t*& p, std::string& error) = 0;
    // Text: the next field as it is written (a label reference "name>").
    virtual bool Token(std::string_view&) { return false; }
};

// A window from pos_ to end_ on the file's bytes. base_ is the start of the file, so positions are
// file offsets and padding is counted from there. pos_ must not pass end_, because the differences
// are unsigned. Next moves the parent past the child at once, which is why Finish has nothing to
// do and a body may be left half read.
class BinaryFields : public Fields {
public:
    BinaryFields(const uint8_t* base, size_t pos, size_t end, bool little)
        : base_(base), pos_(pos), end_(end), little_(little) {}

    bool Uint(uint32_t& v, int bytes) override {
        if (end_ - pos_ < size_t(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) {
            const uint32_t b = base_[pos_ + i];
            // Built byte by byte, so the machine's own order does not matter: the bytes 01 02 give
            // 0x0102 in a big-endian file and 0x0201 in a little-endian one.
            v |= little_ ? b << (8 * i) : b << (8 * (bytes - 1 - i));
        }
        pos_ += bytes;
        return true;
    }
    bool F32(float& v) override {
        uint32_t u;
        if (!Uint(u, 4)) return false;
        std::memcpy(&v, &u, 4);
        // Infinities and NaN are refused here, so the geometry built from these values starts out
        // finite.
        return std::isfinite(v);
    }
    bool Enum(Keywords, uint32_t& v) override { return Uint(v, 4); }
    bool Holds(uint64_t count, uint64_t bytes, uint64_t) const override {
        // Dividing what is left avoids the overflow that count * bytes could have: with 40 bytes
        // left, 12-byte points are accepted up to a count of 3.
        return bytes == 0 || count <= (end_ - pos_) / bytes;
    }
    // An object's header takes 8 bytes, type and size, so a shorter rest cannot hold another
    // object and is passed over as the end.
    bool AtEnd() override { return end_ - pos_ < 8; }
    bool Next(uint32_t& type, std::unique_ptr<Fields>& body, std::string& error) override {
        uint32_t size;
        if (!Uint(type, 4) || !Uint(size, 4)) {
            error = "an object's header is cut short";
            return false;
        }
        if (size > end_ - pos_) {
            error = "an object's size runs past the end of what holds it";
            return false;
        }
        body = std::make_unique<BinaryFields>(base_, pos_, pos_ + size, little_);
        // A body of 5 bytes that starts at offset 24 ends at 29, and the next object is looked for
        // at 32. The step stops at end_, so a last object without its padding is accepted.
        pos_ += size;
        // Data is padded to a multiple of four.
        while ((pos_ & 3) != 0 && pos_ < end_) ++pos_;
        return true;
    }
    bool Finish(std::string&) override { return true; }
    int64_t BytesLeft() const override { return int64_t(end_ - pos_); }
    // Does not check count: the caller must have compared it with BytesLeft, as Raw does.
    const uint8_t* Take(size_t count) override {
        const uint8_t* p = base_ + pos_;
        pos_ += count;
        return p;
    }
    bool Raw(uint64_t count, std::vector<uint8_t>&, const uint8_t*& p, std::string& error) override {
        if (count > end_ - pos_) {
            error = "run past its data";
            return false;
        }
        // Nothing is copied: p points into the file's bytes, is valid only as long as they are,
        // and store stays unused.
        p = Take(size_t(count));
        return true;
    }

private:
    const uint8_t* base_;
    size_t pos_, end_;
    bool little_;
};

// The characters that end a word: separators, parentheses, the start of a
// comment or a string, and NUL.
constexpr std::array<bool, 256> WordEnds() {
    std::array<bool, 256> ends{};
    for (const char c : {' ', '\t', '\r', '\n', '\f', ',', '(', ')', '#', '"', '\0'})
        ends[static_cast<unsigned char>(c)] = true;
    return ends;
}
// Looked up with an unsigned char, as a plain char may be negative for bytes above 127.
constexpr std::array<bool, 256> kEndsWord = WordEnds();

// What the text's streams may read between them: the file once, its
// labels once and each referenced object once more, with room to spare. A
// file whose references re-read it over and over is refused.
struct TextBudget {
    // Counted in characters. The streams that were given the same budget add to used, so reading
    // one object again through another reference counts again.
    uint64_t used = 0, limit = 0;
};

// The text form's tokens, read as they come: words, quoted strings and
// parentheses; '#' starts a comment to the end of the line; CR, LF or CR LF.
class TextStream {
public:
    TextStream(const char* text, size_t size, size_t start = 0, TextBudget* budget = nullptr)
        : text_(text), size_(size), pos_(start), budget_(budget) {}

    // The next token without taking it; empty at the end. error is set for a
    // token that is too long or a string that does not end.
    std::string_view Peek(std::string& error) {
        // The scanned token is kept until Take, so peeking again costs nothing and gives the same
        // token. The views point into the text itself rather than into the stream, which is why
        // labels may be kept after the stream that found them is gone.
        if (!peeked_) {
            peekStart_ = Scan(error_, peekEnd_);
            peeked_ = true;
        }
        if (!error_.empty()) {
            error = error_;
            return {};
        }
        return std::string_view(text_ + peekStart_, peekEnd_ - peekStart_);
    }
    void Take() {
        peeked_ = false;
        // Counts from the old position, so blanks and comments skipped before the token are
        // charged too. Take must follow a Peek, which is what sets peekEnd_.
        if (budget_) budget_->used += peekEnd_ - pos_;
        pos_ = peekEnd_;
    }
    size_t Left() const { return size_ - pos_; }
    size_t Pos() const { return pos_; }
    const std::string& Error() const { return error_; }

private:
    size_t Scan(std::string& error, size_t& end) {
        size_t p = pos_;
        // Tested before each scan, so reading can go over the limit by one token and what was
        // skipped before it, and the next token is then refused.
        if (budget_ && budget_->used > budget_->limit) {
            error = "the file's references read it over and over";
            end = p;
            return p;
        }
        // Goes round again after a comment, because more blanks or another comment may follow.
        // Commas count as blanks.
        for (;;) {
            while (p < size_ && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r' || text_[p] == '\n' ||
                                 text_[p] == '\f' || text_[p] == ','))
                ++p;
            if (p < size_ && text_[p] == '#') {
                while (p < size_ && text_[p] != '\r' && text_[p] != '\n') ++p;
                continue;
            }
            break;
        }
        const size_t start = p;
        // An empty token without an error is how callers recognise the end of the text.
        if (p >= size_) {
            end = p;
            return start;
        }
        if (text_[p] == '(' || text_[p] == ')') {
            end = p + 1;
            return start;
        }
        // The token keeps both quotes, which is how callers tell a string from a word. There are
        // no escapes: the next quote ends the string.
        if (text_[p] == '"') {
            ++p;
            while (p < size_ && text_[p] != '"' && p - start <= kMaxToken) ++p;
            if (p >= size_ || text_[p] != '"') {
                error = p >= size_ ? "a string does not end" : "a string is too long";
                end = start;
                return start;
            }
            end = p + 1;
            return start;
        }
        // Only words that start with 0x may have the length of a row of pixels; others keep the
        // short limit.
        const bool raw = size_ - p > 2 && text_[p] == '0' && (text_[p + 1] == 'x' || text_[p + 1] == 'X');
        const size_t longest = raw ? kMaxRawToken : kMaxToken;
        // One character past the limit is enough to see that a word is too long, without running
        // through the rest of the file.
        const size_t last = std::min(size_, start + longest + 1);
        while (p < last && !kEndsWord[static_cast<unsigned char>(text_[p])]) ++p;
        if (p - start > longest) {
            error = "a word is too long";
            end = start;
            return start;
        }
        if (p == start) {  // a NUL byte
            error = "the text holds a character that is not text";
            end = start;
            return start;
        }
        end = p;
        return start;
    }

    const char* text_;
    size_t size_, pos_;
    TextBudget* budget_;
    bool peeked_ = false;
    size_t peekStart_ = 0, peekEnd_ = 0;
    std::string error_;  // once set, every token after it is refused
};

// Decimal only, and the whole word must be used up: 12a, 0x10 and -1 are refused, and so is
// 4294967296, which does not fit in 32 bits.
bool ParseUint(std::string_view s, uint32_t& v) {
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& v) {
    if (s.empty()) return false;
    const char* b = s.data();
    // from_chars does not take a leading plus sign, so it is stepped over. It does read inf and
    // nan, which the test for a finite value then refuses.
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EqualNoCase(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// All bodies read from the same stream at the same place, so a parent may go on only after Finish
// has taken the child's ')'. Word leaves parentheses where they are; an object with too few fields
// therefore fails instead of reading into what follows it.
class TextFields : public Fields {
public:
    explicit TextFields(TextStream& s) : s_(s) {}

    bool Uint(uint32_t& v, int) override {
        std::string_view t;
        return Word(t) && ParseUint(t, v);
    }
    bool F32(float& v) override {
        std::string_view t;
        return Word(t) && ParseFloat(t, v);
    }
    bool Enum(Keywords k, uint32_t& v) override {
        std::string_view t;
        if (!Word(t)) return false;
        for (size_t i = 0; i < k.count; ++i)
            if (EqualNoCase(t, k.begin[i].name)) {
                v = k.begin[i].value;
                return true;
            }
        // What is not a keyword may still be its number: for an interpolation, Pixel, pixel and 2
        // all give 2. The number is not checked against the list, so callers test its range.
        return ParseUint(t, v);
    }
    // A number takes at least two characters with its separator.
    bool Holds(uint64_t count, uint64_t, uint64_t fields) const override {
        // The extra one allows for a last number without a separator. With 60 characters left and
        // 3 fields an element, up to 60 / 6 + 1 = 11 elements are accepted. This is only a bound
        // for allocation; the reads themselves still find a short list.
        return fields == 0 || count <= s_.Left() / (2 * fields) + 1;
    }
    // Also true once the stream has an error, as Peek then gives an empty token. Loops over an
    // object's children stop there, and the Finish of that object reports the error.
    bool AtEnd() override {
        std::string err;
        const std::string_view t = s_.Peek(err);
        return t.empty() || t == ")";
    }
    bool Next(uint32_t& type, std::unique_ptr<Fields>& body, std::string& error) override {
        std::string_view t = s_.Peek(error);
        if (!error.empty()) return false;
        // A label such as box: may stand before the object's name. It is only stepped over here,
        // since ScanLabels collects the labels separately.
        if (t.size() > 1 && t.back() == ':') {  // a label
            s_.Take();
            t = s_.Peek(error);
            if (!error.empty()) return false;
        }
        if (t.empty() || t == "(" || t == ")" || t[0] == '"') {
            error = "an object's name is missing";
            return false;
        }
        type = TypeOfName(t);
        s_.Take();
        if (s_.Peek(error) != "(") {
            if (error.empty()) error = "an object's name is not followed by '('";
            return false;
        }
        s_.Take();
        body = std::make_unique<TextFields>(s_);
        return true;
    }
    // Skips what was not read, nested objects included, and the ')'.
    bool Finish(std::string& error) override {
        // Counts the parentheses of nested objects that nobody read, so only the ')' of this
        // object ends the loop. A parenthesis inside a string does not count, because the string
        // is one token.
        size_t depth = 0;
        for (;;) {
            const std::string_view t = s_.Peek(error);
            if (!error.empty()) return false;
            if (t.empty()) {
                error = "the file ends inside an object";
                return false;
            }
            s_.Take();
            if (t == "(") {
                ++depth;
            } else if (t == ")") {
                if (depth == 0) return true;
                --depth;
            }
        }
    }
    int64_t BytesLeft() const override { return -1; }
    const uint8_t* Take(size_t) override { return nullptr; }
    bool Raw(uint64_t count, std::vector<uint8_t>& store, const uint8_t*& p, std::string& error) override {
        // Two digits a byte.
        if (count > s_.Left() / 2) {
            error = "run past its data";
            return false;
        }
        store.clear();
        // The test above limits count to half of the text left, so a wild count in a small file
        // cannot ask for much memory.
        store.reserve(size_t(count));
        while (store.size() < count) {
            std::string_view t;
            if (!Word(t)) {
                error = "are cut short";
                return false;
            }
            // A run needs 0x and at least one pair of digits: 0x1A2B gives the bytes 26 and 43,
            // while 0x1 or an odd number of digits is refused. The bytes may be spread over as
            // many runs as the writer likes.
            if (t.size() < 4 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X') || t.size() % 2 != 0) {
                error = "are not written as hexadecimal bytes";
                return false;
            }
            for (size_t i = 2; i < t.size(); i += 2) {
                const int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
                if (hi < 0 || lo < 0) {
                    error = "are not written as hexadecimal bytes";
                    return false;
                }
                // What follows the last byte pads the data to four.
                if (store.size() < count) store.push_back(uint8_t(hi << 4 | lo));
            }
        }
        p = store.data();
        return true;
    }
    bool Token(std::string_view& t) override { return Word(t); }
    std::string StreamError() const override { return s_.Error(); }

private:
    bool Word(std::string_view& t) {
        std::string err;
        t = s_.Peek(err);
        if (!err.empty() || t.empty() || t == "(" || t == ")") return false;
        s_.Take();
        return true;
    }
    TextStream& s_;
};

// What one object gave.
struct Item {
    // kNone is the result of an object that was dropped, which is not an error. kTexture and
    // kAttributes may come with a null object: the bare object only marks what its container is,
    // and ReadContainer makes the real one.
    enum class Kind { kNone, kDrawable, kAttributes, kTexture, kArray, kBeginGroup, kEndGroup, kPush, kPop,
                      kDiffuse };
    Kind kind = Kind::kNone;
    ObjectRef object;
    // kArray: the attribute type, where it applies (0 triangles, 1 edges,
    // 2 points) and its floats.
    uint32_t arrayType = 0, arrayPosition = 0;
    std::vector<float> values;
    // kArray: its raw data waits for the mesh's counts.
    std::unique_ptr<Fields> pending;
    // kTexture (a texture shader's parts).
    std::shared_ptr<platform::Bitmap> pixmap;
    bool wrapU = true, wrapV = true;
};

// The state of one file. It keeps views and pointers into the file's bytes, so these must outlive
// it.
struct Reader {
    const uint8_t* file = nullptr;
    size_t fileSize = 0;
    bool little = false;
    std::map<uint32_t, uint64_t> toc;  // reference id to file offset
    // The text form: its labels (where the object after each begins), found
    // when the first reference is read, and its table of contents, which
    // names labels.
    const char* text = nullptr;
    std::string_view tocLabel;  // the header's
    bool textTocRead = false;
    std::map<std::string_view, size_t> labels;
    std::map<uint32_t, std::string_view> textToc;
    TextBudget budget;
    // Keyed by place in the file and not by reference id, so two ids for the same object share one
    // result.
    std::map<uint64_t, std::pair<Item::Kind, ObjectRef>> resolved;
    // The places being read at this moment, further up the call chain; meeting one again means a
    // cycle.
    std::set<uint64_t> resolving;
    uint64_t triangles = 0;
    MetafileLimits limits;
    std::string error;

    bool Fail(const std::string& what) {
        // The first error is kept, as it is nearest to the cause; callers further up may fail
        // again with something vaguer.
        if (error.empty()) error = what;
        return false;
    }

    bool ReadObject(uint32_t type, Fields& f, int depth, Item& out);
    bool ReadContainer(Fields& f, int depth, Item& out);
    bool ReadSequence(Fields& f, Group& into, int depth, bool nested);
    bool ReadTriMesh(Fields& f, Item& out);
    bool ReadPolygon(Fields& f, uint32_t type, Item& out);
    bool ReadArrayHead(Fields& f, Item& out);
    bool ApplyArray(TriangleSet& mesh, Item& array);
    bool ReadPixmap(Fields& f, Item& out);
    bool ReadReference(Fields& f, int depth, Item& out);
    bool ReadToc(uint64_t offset);
    bool ReadTextToc();
    bool ReadTextTocAt(size_t at, std::string_view& next);
    bool CountTriangles(uint64_t n) {
        // Written as a subtraction so that the sum cannot overflow; the first test keeps the
        // subtraction from wrapping. With a limit of 100 and 60 counted, 40 more pass and 41 are
        // refused. Callers count before they make room for the triangles.
        if (n > limits.maxTriangles || triangles > limits.maxTriangles - n)
            return Fail("the model has more than " + std::to_string(limits.maxTriangles) + " triangles");
        triangles += n;
        return true;
    }
    // Reads and finishes the next object of f into out.
    // An attribute array's data waits in out.pending when keepArray is set,
    // to be read with its mesh's counts before anything else is read.
    bool ReadNext(Fields& f, int depth, Item& out, bool keepArray = false) {
        uint32_t type = 0;
        std::unique_ptr<Fields> body;
        std::string err;
        if (!f.Next(type, body, err)) return Fail(err);
        if (!ReadObject(type, *body, depth, out)) {
            // A fault of the text says more than the field it cut short.
            if (const std::string e = body->StreamError(); !e.empty()) error = e;
            return false;
        }
        // The body is left unfinished here, so in the text form the stream still stands inside the
        // array. The caller must finish it before it reads another object from f.
        if (keepArray && out.kind == Item::Kind::kArray) {
            out.pending = std::move(body);
            return true;
        }
        // This passes over the fields that ReadObject left, which is how unknown objects are
        // skipped with all they hold.
        if (!body->Finish(err)) return Fail(err);
        return true;
    }
};

std::shared_ptr<TriangleSet> NewMesh() { return std::make_shared<TriangleSet>(kTypeTriMesh); }

bool ReadPoint(Fields& f, std::vector<float>& out) {
    float x, y, z;
    // Nothing is added until all three are read, so out holds whole points even after a failure.
    if (!f.F32(x) || !f.F32(y) || !f.F32(z)) return false;
    out.push_back(x), out.push_back(y), out.push_back(z);
    return true;
}

// The data comes in a fixed order: six counts, triangles, edges, points. The three counts of
// attribute types are read only to get past them, since the arrays follow as separate objects in
// the container and reach the mesh through ApplyArray.
bool Reader::ReadTriMesh(Fields& f, Item& out) {
    uint32_t nt, ntat, ne, neat, np, nvat;
    if (!f.Uint(nt, 4) || !f.Uint(ntat, 4) || !f.Uint(ne, 4) || !f.Uint(neat, 4) || !f.Uint(np, 4) ||
        !f.Uint(nvat, 4))
        return Fail("a triangle mesh's counts are cut short");
    if (!CountTriangles(nt)) return false;
    // The index width by the number of points; at exactly 255 or 65,535
    // points writers differ, so the data's size decides.
    int width = np <= 0xFF ? 1 : np <= 0xFFFF ? 2 : 4;
    if (f.BytesLeft() >= 0 && (np == 0xFF || np == 0xFFFF)) {
        // Compares the size the data would have with narrow and with wide indices. For 255 points,
        // 500 triangles and no edges there are 1500 indices: narrow is 1500 + 3060 + 28 = 4588
        // bytes and wide is 6088, so 6088 bytes or more mean two-byte indices. If padding would
        // hide the difference, the narrow width stays. Text has no byte size and skips this.
        const uint64_t indices = uint64_t(nt) * 3 + uint64_t(ne) * 4;
        const uint64_t narrow = indices * width + uint64_t(np) * 12 + 28, wide = narrow + indices * width;
        if ((narrow + 3) / 4 * 4 < wide && uint64_t(f.BytesLeft()) >= wide) width *= 2;
    }
    // Checked before the resize, so memory is taken only for triangles the data has room for.
    if (!f.Holds(uint64_t(nt) * 3, width, 1)) return Fail("a triangle mesh's triangles run past its data");
    auto mesh = NewMesh();
    mesh->indices.resize(size_t(nt) * 3);
    for (size_t i = 0; i < mesh->indices.size(); ++i) {
        uint32_t v;
        if (!f.Uint(v, width)) return Fail("a triangle mesh's triangles are cut short");
        // ApplyArray's colours and WithTriangleColours use the indices without testing them again,
        // so a bad one must be stopped here.
        if (v >= np)
            return Fail("a triangle refers to point " + std::to_string(v) + " of a mesh of " + std::to_string(np) +
                        " points");
        mesh->indices[i] = v;
    }
    if (!f.Holds(uint64_t(ne) * 4, width, 1)) return Fail("a triangle mesh's edges run past its data");
    // Edges are not kept, but they stand before the points and have to be read past. The 64-bit
    // counter is needed because ne * 4 can exceed 32 bits.
    for (uint64_t i = 0; i < uint64_t(ne) * 4; ++i) {
        uint32_t v;
        if (!f.Uint(v, width)) return Fail("a triangle mesh's edges are cut short");
    }
    if (!f.Holds(np, 12, 3)) return Fail("a triangle mesh's points run past its data");
    mesh->positions.reserve(size_t(np) * 3);
    for (uint32_t i = 0; i < np; ++i)
        if (!ReadPoint(f, mesh->positions)) return Fail("a triangle mesh's point is cut short or not a number");
    // The stored box is not trusted: the renderer works it out.
    out.kind = Item::Kind::kDrawable;
    out.object = mesh;
    return true;
}

bool Reader::ReadPolygon(Fields& f, uint32_t type, Item& out) {
    // A triangle object stores no count; its three corners follow at once.
    uint32_t n = 3;
    if (type == T("plyg")) {
        if (!f.Uint(n, 4)) return Fail("a polygon's count is cut short");
        if (n < 3) return Fail("a polygon has fewer than three corners");
    }
    if (!f.Holds(n, 12, 3)) return Fail("a polygon's corners run past its data");
    // A fan over n corners has n - 2 triangles, which cannot wrap as n is at least 3. Five corners
    // give 0 1 2, 0 2 3 and 0 3 4.
    if (!CountTriangles(n - 2)) return false;
    auto mesh = NewMesh();
    mesh->positions.reserve(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i)
        if (!ReadPoint(f, mesh->positions)) return Fail("a polygon's corner is cut short or not a number");
    // Polygons are convex: a fan from the first corner.
    for (uint32_t i = 1; i + 1 < n; ++i) mesh->indices.insert(mesh->indices.end(), {0, i, i + 1});
    out.kind = Item::Kind::kDrawable;
    out.object = mesh;
    return true;
}

// Floats per element of the attribute types the reader keeps: 1 surface UV,
// 2 shading UV, 3 normal, 5 diffuse colour.
int FloatsOf(uint32_t attributeType) {
    switch (attributeType) {
        case 1:
        case 2: return 2;
        case 3:
        case 5: return 3;
        default: return 0;
    }
}

// Reads only the five leading numbers. How many values follow depends on the mesh the array
// belongs to, so they stay in the body until ApplyArray knows it. Setting the type to 0 marks an
// array to be skipped, which ApplyArray does by finishing it unread.
bool Reader::ReadArrayHead(Fields& f, Item& out) {
    uint32_t type, reserved, position, inArray, useFlag;
    if (!f.Uint(type, 4) || !f.Uint(reserved, 4) || !f.Uint(position, 4) || !f.Uint(inArray, 4) ||
        !f.Uint(useFlag, 4))
        return Fail("an attribute array's head is cut short");
    out.kind = Item::Kind::kArray;
    out.arrayType = type;
    out.arrayPosition = position;
    // Arrays with a use mask, and types not kept, are skipped.
    if (useFlag != 0 || FloatsOf(type) == 0 || position > 2) out.arrayType = 0;
    return true;
}

// Needs array.pending, which ReadNext sets when asked to keep arrays. Once it has succeeded the
// body is finished and released, and the container can read its next child.
bool Reader::ApplyArray(TriangleSet& mesh, Item& array) {
    std::string err;
    Fields& f = *array.pending;
    const int k = FloatsOf(array.arrayType);
    // The file gives no count, so it comes from the mesh: one element for each triangle or each
    // point. Edge arrays get 0 and are skipped, as the edges were not kept.
    const uint64_t count = array.arrayPosition == 0 ? mesh.TriangleCount()
                           : array.arrayPosition == 2 ? mesh.PointCount()
                                                      : 0;
    if (array.arrayType != 0 && count > 0) {
        if (!f.Holds(count, 4 * k, k)) return Fail("an attribute array runs past its data");
        std::vector<float> v(size_t(count) * k);
        for (float& x : v)
            if (!f.F32(x)) return Fail("an attribute array is cut short or holds a value that is not a number");
        const uint32_t t = array.arrayType;
        if (t == 3 && array.arrayPosition == 0) mesh.faceNormals = std::move(v);
        if (t == 3 && array.arrayPosition == 2) mesh.vertexNormals = std::move(v);
        // Surface and shading coordinates go to the same place, and whichever array comes first is
        // kept.
        if ((t == 1 || t == 2) && array.arrayPosition == 2 && mesh.uv.empty()) mesh.uv = std::move(v);
        if (t == 5) array.values = std::move(v);  // colours: made polygons by the container
    }
    if (!f.Finish(err)) return Fail(err);
    array.pending.reset();
    return true;
}

// Reads the head, checks that the rows fit in the data, then converts each pixel to opaque 32-bit
// colour. The bitmap is made only after Raw has found all the bytes, so a false size in a small
// file does not allocate an image.
bool Reader::ReadPixmap(Fields& f, Item& out) {
    uint32_t w, h, rowBytes, pixelSize, pixelType, bitOrder, byteOrder;
    if (!f.Uint(w, 4) || !f.Uint(h, 4) || !f.Uint(rowBytes, 4) || !f.Uint(pixelSize, 4) ||
        !f.Enum(Of(kPixelTypes), pixelType) || !f.Enum(Of(kEndians), bitOrder) || !f.Enum(Of(kEndians), byteOrder))
        return Fail("a texture's head is cut short");
    out.kind = Item::Kind::kTexture;
    if (w == 0 || h == 0 || w > uint32_t(kMetafileMaxTextureSide) || h > uint32_t(kMetafileMaxTextureSide))
        return Fail("a texture's size is outside 1 to 8192 pixels");
    // Pixel types: 0 RGB 32, 1 ARGB 32, 2 RGB 16 (5-5-5), 5 RGB 24.
    const int bytes = pixelType <= 1 ? 4 : pixelType == 2 ? 2 : pixelType == 5 ? 3 : 0;
    if (bytes == 0 || pixelSize != uint32_t(bytes * 8)) return Fail("a texture's pixel type is not one the program reads");
    // Rows may be longer than their pixels need; the loop steps by rowBytes, so the extra bytes at
    // the end of a row are ignored.
    if (rowBytes < uint64_t(w) * bytes) return Fail("a texture's rows are shorter than its width");
    std::vector<uint8_t> store;
    const uint8_t* p = nullptr;
    std::string err;
    if (!f.Raw(uint64_t(rowBytes) * h, store, p, err)) return Fail("a texture's pixels " + err);
    auto bm = std::make_shared<platform::Bitmap>(int(w), int(h));
    const bool little = byteOrder == 1;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* q = p + size_t(y) * rowBytes + size_t(x) * bytes;
            uint32_t v = 0;
            // Puts the pixel's bytes together in the file's byte order. The big-endian bytes 7C 00
            // give 0x7C00, whose top five bits are 31 and the others 0: pure red.
            for (int i = 0; i < bytes; ++i) v |= uint32_t(q[i]) << (8 * (little ? i : bytes - 1 - i));
            uint32_t r, g, b;
            if (bytes == 2) {
                // Spreads 0 to 31 over 0 to 255 so that full stays full: 31 gives 255 and 16 gives
                // 131.
                r = (v >> 10 & 31) * 255 / 31, g = (v >> 5 & 31) * 255 / 31, b = (v & 31) * 255 / 31;
            } else {
                r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
            }
            // Alpha is set to opaque for every type, so the alpha byte of a 32-bit ARGB pixel is
            // not used.
            bm->Set(int(x), int(y), 0xFF000000u | r << 16 | g << 8 | b);
        }
    out.pixmap = std::move(bm);
    return true;
}

// Follows the chain of tables from the header's offset, adding the entries of each to toc, until a
// next offset of 0. An id found again replaces the earlier entry.
bool Reader::ReadToc(uint64_t offset) {
    std::set<uint64_t> seen;
    while (offset != 0) {
        if (!seen.insert(offset).second) return Fail("the tables of contents refer to each other");
        // The subtraction cannot wrap: ReadMetafile has already found a header of at least 24
        // bytes.
        if (offset < 16 || offset > fileSize - 8) return Fail("a table of contents lies outside the file");
        BinaryFields at(file, size_t(offset), fileSize, little);
        uint32_t type;
        std::unique_ptr<Fields> body;
        std::string err;
        if (!at.Next(type, body, err)) return Fail(err);
        if (type != T("toc ")) return Fail("the table of contents is not where the header says");
        uint32_t hi, lo, refSeed, typeSeed, entryType, entrySize, n;
        if (!body->Uint(hi, 4) || !body->Uint(lo, 4) || !body->Uint(refSeed, 4) || !body->Uint(typeSeed, 4) ||
            !body->Uint(entryType, 4) || !body->Uint(entrySize, 4) || !body->Uint(n, 4))
            return Fail("a table of contents is cut short");
        // A 64-bit offset is read as two 32-bit halves, and a little-endian file stores the low
        // half first. The bytes 00 01 00 00 00 00 00 00 are read as 256 and 0, and only the swap
        // makes them offset 256.
        if (little) std::swap(hi, lo);
        if ((entryType == 0 && entrySize != 12) || (entryType == 1 && entrySize != 16) || entryType > 1)
            return Fail("a table of contents has entries of an unknown kind");
        // With this and the entry size checked, the reads in the loop cannot run out, which is why
        // their results are not tested.
        if (!body->Holds(n, entrySize, 0)) return Fail("a table of contents has more entries than it holds");
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t id, a, b, objType = 0;
            body->Uint(id, 4), body->Uint(a, 4), body->Uint(b, 4);
            if (entryType == 1) body->Uint(objType, 4);
            if (little) std::swap(a, b);
            toc[id] = uint64_t(a) << 32 | b;
        }
        offset = uint64_t(hi) << 32 | lo;
    }
    return true;
}

// "name>" as written in the text form: the label it refers to.
std::string_view LabelOf(std::string_view t) {
    // box> gives box. Anything else, such as a plain 0, gives an empty view, which callers take as
    // no label.
    return t.size() > 1 && t.back() == '>' ? t.substr(0, t.size() - 1) : std::string_view{};
}

// Every "name:" of the text and where the object it names begins.
bool ScanLabels(const char* text, size_t size, std::map<std::string_view, size_t>& labels, std::string& error) {
    // This stream has no budget; the scan goes through the file once, whatever its references do.
    TextStream s(text, size);
    for (;;) {
        const std::string_view t = s.Peek(error);
        if (!error.empty()) return false;
        if (t.empty()) return true;
        // Taken before Pos is asked for, so the place stored is just past the colon, where the
        // object's name follows.
        s.Take();
        if (t.size() > 1 && t.back() == ':' && t[0] != '"' &&
            !labels.emplace(t.substr(0, t.size() - 1), s.Pos()).second) {
            error = "two objects have the label " + std::string(t.substr(0, std::min<size_t>(t.size() - 1, 40)));
            return false;
        }
    }
}

bool Reader::ReadTextToc() {
    // The work is done once, at the first reference, so a file without references is not scanned
    // for labels. The flag is set before the work, so a failed attempt is not repeated and a later
    // call only reports the failure.
    if (textTocRead) return error.empty();
    textTocRead = true;
    std::string err;
    if (!ScanLabels(text, fileSize, labels, err)) return Fail(err);
    // The header may name a table that is not there (some writers name
    // one always): then the file has none.
    std::set<size_t> seen;
    for (std::string_view name = tocLabel; !name.empty();) {
        const auto it = labels.find(name);
        if (it == labels.end()) break;
        if (!seen.insert(it->second).second) return Fail("the tables of contents refer to each other");
        if (!ReadTextTocAt(it->second, name)) return false;
    }
    return true;
}

// TableOfContents ( next> refSeed typeSeed entryType entrySize n
//                   id name> [type] ... )
bool Reader::ReadTextTocAt(size_t at, std::string_view& next) {
    // A stream of its own, so the one that met the reference keeps its place; it still draws on
    // the same budget.
    TextStream s(text, fileSize, at, &budget);
    TextFields place(s);
    uint32_t type = 0, entryType = 0, entrySize = 0, n = 0;
    std::unique_ptr<Fields> body;
    std::string err;
    if (!place.Next(type, body, err)) return Fail(err);
    if (type != T("toc ")) return Fail("the table of contents is not where its label is");
    std::string_view nextToc, seed;
    // Both seeds go into the same variable, as they are read only to reach the fields after them.
    // The entry size is not used either: text entries are counted in fields.
    if (!body->Token(nextToc) || !body->Token(seed) || !body->Token(seed) || !body->Uint(entryType, 4) ||
        !body->Uint(entrySize, 4) || !body->Uint(n, 4))
        return Fail("a table of contents is cut short");
    if (entryType > 1) return Fail("a table of contents has entries of an unknown kind");
    if (!body->Holds(n, 0, 2)) return Fail("a table of contents has more entries than it holds");
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id;
        std::string_view name, objType;
        if (!body->Uint(id, 4) || !body->Token(name) || (entryType == 1 && !body->Token(objType)))
            return Fail("a table of contents is cut short");
        if (LabelOf(name).empty()) return Fail("a table of contents entry names no label");
        textToc[id] = LabelOf(name);
    }
    if (!body->Finish(err)) return Fail(err);
    next = LabelOf(nextToc);
    return true;
}

// Turns the id into a place in the file, through toc or through the label in textToc, and then
// takes the object already read there or reads it now.
bool Reader::ReadReference(Fields& f, int depth, Item& out) {
    uint32_t id;
    if (!f.Uint(id, 4)) return Fail("a reference is cut short");
    uint64_t at = 0;
    if (text) {
        if (!ReadTextToc()) return false;
        const auto it = textToc.find(id);
        if (it == textToc.end()) return Fail("a reference names no entry of the table of contents");
        const auto label = labels.find(it->second);
        if (label == labels.end()) return Fail("a reference names a label that is not in the file");
        at = label->second;
    } else {
        const auto it = toc.find(id);
        if (it == toc.end()) return Fail("a reference names no entry of the table of contents");
        at = it->second;
        if (at < 16 || at > fileSize - 8) return Fail("a reference points outside the file");
    }
    // References to one place get the same object and not copies, so a change to it shows wherever
    // it is used.
    if (const auto r = resolved.find(at); r != resolved.end()) {
        out.kind = r->second.first;
        out.object = r->second.second;
        return true;
    }
    // If A holds a reference to B and B one to A, the second visit to A finds its place still in
    // the set and fails here instead of recursing without end.
    if (!resolving.insert(at).second) return Fail("a reference refers to itself");
    Item target;
    if (text) {
        // The depth goes on from the place of the reference, so long chains of references meet the
        // same nesting limit as nested objects.
        TextStream s(text, fileSize, size_t(at), &budget);
        TextFields there(s);
        if (!ReadNext(there, depth + 1, target)) return false;
    } else {
        BinaryFields there(file, size_t(at), fileSize, little);
        if (!ReadNext(there, depth + 1, target)) return false;
    }
    resolving.erase(at);
    // Each object is read once, however often it is referred to; what a
    // reference cannot stand for (an array, a group's begin) stands for nothing.
    const bool keeps = target.kind == Item::Kind::kDrawable || target.kind == Item::Kind::kAttributes ||
                       target.kind == Item::Kind::kTexture;
    resolved[at] = {keeps ? target.kind : Item::Kind::kNone, keeps ? target.object : nullptr};
    out.kind = resolved[at].first;
    out.object = resolved[at].second;
    return true;
}

// The angle is in radians and the product works from right to left: move origin to zero, turn,
// move back. A quarter turn about the z axis through (1, 0, 0) takes (2, 0, 0) to (1, 0, 0), then
// (0, 1, 0), then (1, 1, 0). An axis of length zero has no direction, so it returns early instead
// of dividing by zero.
Matrix4 RotateAbout(const Vec3& origin, Vec3 axis, double angle) {
    const double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    Matrix4 m;
    if (len == 0) return m;
    axis = {axis.x / len, axis.y / len, axis.z / len};
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    Matrix4 to, back;
    to.m[0][3] = origin.x, to.m[1][3] = origin.y, to.m[2][3] = origin.z;
    back.m[0][3] = -origin.x, back.m[1][3] = -origin.y, back.m[2][3] = -origin.z;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
    return to * m * back;
}

// Reads the fields of one object according to its type. It may leave fields unread and need not
// know every type, because ReadNext finishes the body afterwards.
bool Reader::ReadObject(uint32_t type, Fields& f, int depth, Item& out) {
    if (depth > kMetafileMaxDepth) return Fail("objects are nested more than 64 deep");
    float v[16];
    auto floats = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (!f.F32(v[i])) return false;
        return true;
    };
    auto drawable = [&](ObjectRef o) {
        out.kind = Item::Kind::kDrawable;
        out.object = std::move(o);
        return true;
    };
    switch (type) {
        case T("cntr"): return ReadContainer(f, depth + 1, out);
        case T("tmsh"): return ReadTriMesh(f, out);
        case T("plyg"):
        case T("trng"): return ReadPolygon(f, type, out);
        case T("atar"): {
            if (!ReadArrayHead(f, out)) return false;
            return true;
        }
        case T("kdif"):
            if (!floats(3)) return Fail("a diffuse colour is cut short or not a number");
            out.kind = Item::Kind::kDiffuse;
            out.values.assign(v, v + 3);
            return true;
        // An attribute set and a texture shader have nothing to read here: their parts are the
        // objects that follow them in the same container, where ReadContainer gathers them.
        case T("attr"): out.kind = Item::Kind::kAttributes; return true;
        case T("txsu"): out.kind = Item::Kind::kTexture; return true;
        case T("txpm"): return ReadPixmap(f, out);
        case T("bgng"): {
            // Holds the group object; its kind does not matter here.
            while (!f.AtEnd()) {
                Item inner;
                if (!ReadNext(f, depth + 1, inner)) return false;
            }
            out.kind = Item::Kind::kBeginGroup;
            return true;
        }
        case T("endg"): out.kind = Item::Kind::kEndGroup; return true;
        case T("push"): out.kind = Item::Kind::kPush; return true;
        case T("pop "): out.kind = Item::Kind::kPop; return true;
        case T("trns"):
            if (!floats(3)) return Fail("a translation is cut short or not a number");
            return drawable(NewTranslateTransform({v[0], v[1], v[2]}));
        case T("scal"):
            if (!floats(3)) return Fail("a scale is cut short or not a number");
            return drawable(NewScaleTransform({v[0], v[1], v[2]}));
        case T("rott"): {
            uint32_t axis;
            // The axis may be given as a number, which Enum does not limit, so it is tested before
            // it is used.
            if (!f.Enum(Of(kAxes), axis) || axis > 2 || !floats(1)) return Fail("a rotation is cut short or wrong");
            return drawable(NewRotateTransform(int(axis), v[0]));
        }
        case T("rtaa"):
            if (!floats(7)) return Fail("a rotation about an axis is cut short or not a number");
            return drawable(std::make_shared<Transform>(RotateAbout({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6])));
        case T("mtrx"): {
            if (!floats(16)) return Fail("a matrix is cut short or not a number");
            // Stored for row vectors: the transpose of ours.
            Matrix4 m;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) m.m[j][i] = v[i * 4 + j];
            return drawable(std::make_shared<Transform>(m));
        }
        case T("intp"):
        case T("bckf"):
        case T("fist"): {
            const StyleKind kind = type == T("intp") ? StyleKind::kInterpolation
                                   : type == T("bckf") ? StyleKind::kBackfacing
                                                       : StyleKind::kFill;
            const Keywords k = type == T("intp") ? Of(kInterpolations) : type == T("bckf") ? Of(kBackfacings) : Of(kFills);
            uint32_t code;
            if (!f.Enum(k, code)) return Fail("a style is cut short");
            if (auto s = NewStyle(kind, code > 2 ? -1 : int(code))) return drawable(s);
            return true;  // an unknown code: dropped
        }
        case T("lmil"): return drawable(std::make_shared<IlluminationShader>(IlluminationModel::kLambert));
        case T("phil"): return drawable(std::make_shared<IlluminationShader>(IlluminationModel::kPhong));
        case T("nuil"): return drawable(std::make_shared<IlluminationShader>(IlluminationModel::kNull));
        case T("rfrn"): return ReadReference(f, depth, out);
        default: return true;  // not drawable, or not known: dropped
    }
}

// Makes a mesh with a colour per triangle a polygon set (its texture
// coordinates then go per corner).
std::shared_ptr<TriangleSet> WithTriangleColours(const TriangleSet& mesh, std::vector<float> colours) {
    auto set = std::make_shared<TriangleSet>(kTypePolygonSet);
    set->origin = mesh.origin;
    set->positions = mesh.positions;
    set->indices = mesh.indices;
    set->colours = std::move(colours);
    set->attributes = mesh.attributes;
    // Coordinates for each point are repeated for each corner: 4 points and 2 triangles turn 8
    // numbers into 12. Coordinates that do not match the number of points are left out.
    if (mesh.uv.size() == mesh.PointCount() * 2) {
        set->uv.reserve(mesh.indices.size() * 2);
        for (uint32_t i : mesh.indices) set->uv.insert(set->uv.end(), {mesh.uv[i * 2], mesh.uv[i * 2 + 1]});
    }
    return set;
}

// The first object in a container says what it is, and those after it describe it: arrays and
// attributes for a mesh, colour and shader for an attribute set, a pixmap for a texture shader.
// Children that do not suit the first object are read and ignored.
bool Reader::ReadContainer(Fields& f, int depth, Item& out) {
    if (depth > kMetafileMaxDepth) return Fail("objects are nested more than 64 deep");
    if (f.AtEnd()) return true;
    Item main;
    if (!ReadNext(f, depth, main)) return false;
    std::shared_ptr<AttributeSet> attributes;
    std::vector<float> triangleColours;
    while (!f.AtEnd()) {
        Item child;
        if (!ReadNext(f, depth, child, true)) return false;
        switch (main.kind) {
            case Item::Kind::kAttributes: break;
            case Item::Kind::kTexture:
                // The continue below goes to the next child, so a texture shader takes nothing but
                // a pixmap from its children, and the last one counts.
                if (child.pixmap) main.pixmap = std::move(child.pixmap);
                continue;
            default: break;
        }
        if (child.kind == Item::Kind::kArray && child.pending) {
            auto* mesh = dynamic_cast<TriangleSet*>(main.object.get());
            if (mesh && main.kind == Item::Kind::kDrawable) {
                if (!ApplyArray(*mesh, child)) return false;
                if (child.arrayType == 5 && !child.values.empty()) {
                    std::vector<float> c = std::move(child.values);
                    // A polygon set has one colour for each triangle, so corners with reds of 0,
                    // 0.3 and 0.6 give the triangle a red of 0.3.
                    if (child.arrayPosition == 2) {  // per point: the mean of the corners
                        std::vector<float> t(mesh->TriangleCount() * 3);
                        for (size_t i = 0; i < mesh->TriangleCount(); ++i)
                            for (int k = 0; k < 3; ++k)
                                t[i * 3 + k] = (c[mesh->indices[i * 3] * 3 + k] + c[mesh->indices[i * 3 + 1] * 3 + k] +
                                                c[mesh->indices[i * 3 + 2] * 3 + k]) / 3;
                        c = std::move(t);
                    }
                    triangleColours = std::move(c);
                }
            } else {
                std::string err;
                // An array that belongs to no mesh must still be finished, or the text stream
                // would stay inside it.
                if (!child.pending->Finish(err)) return Fail(err);
            }
            continue;
        }
        if (main.kind == Item::Kind::kAttributes) {
            // The attributes of the set: its colour and its surface shader.
            if (!attributes) attributes = std::make_shared<AttributeSet>();
            if (child.kind == Item::Kind::kDiffuse) {
                attributes->hasDiffuse = true;
                attributes->diffuse = {child.values[0], child.values[1], child.values[2]};
            }
            // The cast relies on the end of this method, where the object of a kTexture item is
            // always made as a TextureShader; references only pass such items on.
            if (child.kind == Item::Kind::kTexture && child.object)
                attributes->surfaceShader = std::static_pointer_cast<TextureShader>(child.object);
            continue;
        }
        if (child.kind == Item::Kind::kAttributes && child.object) attributes = std::static_pointer_cast<AttributeSet>(child.object);
    }
    if (main.kind == Item::Kind::kAttributes) {
        out.kind = Item::Kind::kAttributes;
        // An attribute set without children is still a set, so it gives an empty one rather than
        // null.
        out.object = attributes ? attributes : std::make_shared<AttributeSet>();
        return true;
    }
    if (main.kind == Item::Kind::kTexture) {
        out.kind = Item::Kind::kTexture;
        // Without a pixmap the item keeps a null object, and the attribute set that holds it gets
        // no shader.
        if (main.pixmap) {
            auto shader = std::make_shared<TextureShader>(std::move(*main.pixmap));
            out.object = shader;
        }
        return true;
    }
    if (auto* mesh = dynamic_cast<TriangleSet*>(main.object.get())) {
        // Set before the colours are applied, because WithTriangleColours copies the mesh's
        // attributes into the new set.
        if (attributes) mesh->attributes = attributes;
        if (!triangleColours.empty() && triangleColours.size() == mesh->TriangleCount() * 3)
            main.object = WithTriangleColours(*mesh, std::move(triangleColours));
    }
    out = std::move(main);
    return true;
}

// A group's members are not inside its begin object but follow it, up to a matching end. The call
// for an inner group therefore reads on from the same fields and takes the closing object itself.
// An end and a pop close whatever was opened last, and the end of the data closes what is still
// open.
bool Reader::ReadSequence(Fields& f, Group& into, int depth, bool nested) {
    if (depth > kMetafileMaxDepth) return Fail("groups are nested more than 64 deep");
    while (!f.AtEnd()) {
        Item item;
        if (!ReadNext(f, depth, item)) return false;
        switch (item.kind) {
            case Item::Kind::kBeginGroup:
            case Item::Kind::kPush: {
                // A push state lasts to its pop, as a group's does to its end.
                auto g = std::make_shared<Group>();
                if (!ReadSequence(f, *g, depth + 1, true)) return false;
                into.Add(g);
                break;
            }
            case Item::Kind::kEndGroup:
            case Item::Kind::kPop:
                if (nested) return true;
                break;  // nothing open: ignored
            case Item::Kind::kDrawable:
                if (item.object) into.Add(item.object);
                break;
            default: break;  // attribute sets, textures and arrays alone are not drawn
        }
    }
    return true;
}

}  // namespace

bool ReadMetafile(const std::vector<uint8_t>& bytes, GroupRef& group, std::string& error,
                  const MetafileLimits& limits) {
    // The caller gets a group even on failure, holding what was read until then, so the result has
    // to be tested.
    group = std::make_shared<Group>();
    error.clear();
    Reader r;
    r.file = bytes.data();
    r.fileSize = bytes.size();
    r.limits = limits;
    const auto is = [&](const char* magic) { return bytes.size() >= 4 && std::memcmp(bytes.data(), magic, 4) == 0; };
    if (is("3DMF") || is("FMD3")) {
        r.little = is("FMD3");
        BinaryFields top(bytes.data(), 0, bytes.size(), r.little);
        uint32_t type, size, version, flags, hi, lo;
        // The four fields read here take 16 bytes, the least size a header may have. The checks
        // stand in this order because bytes.size() - 8 is meaningful only once 8 bytes have been
        // read.
        if (!top.Uint(type, 4) || !top.Uint(size, 4) || size < 16 || size > bytes.size() - 8 || !top.Uint(version, 4) ||
            !top.Uint(flags, 4) || !top.Uint(hi, 4) || !top.Uint(lo, 4)) {
            error = "the file's header is cut short or damaged";
            return false;
        }
        if (r.little) std::swap(hi, lo);
        const uint64_t tocAt = uint64_t(hi) << 32 | lo;
        // Read before the objects, as ReadReference looks ids up in toc directly; the text form
        // puts this off to its first reference.
        if (tocAt != 0 && !r.ReadToc(tocAt)) {
            error = r.error;
            return false;
        }
        // The objects start after the 8 bytes of type and size and the header's own data: at
        // offset 24 for a header of 16.
        BinaryFields body(bytes.data(), 8 + size_t(size), bytes.size(), r.little);
        if (!r.ReadSequence(body, *group, 0, false)) {
            error = r.error;
            return false;
        }
        return true;
    }
    r.text = reinterpret_cast<const char*>(bytes.data());
    // A file of 1,000,000 bytes may be read for 3,000,000 + 1,048,576 characters in all.
    r.budget.limit = 3 * uint64_t(bytes.size()) + (1 << 20);
    TextStream s(r.text, bytes.size(), 0, &r.budget);
    TextFields top(s);
    {
        std::string err;
        // Only peeked at, so Next below reads it again as an ordinary object. Its name is not
        // among the known types and gives 0, which does not matter here.
        if (s.Peek(err) != "3DMetafile") {
            error = "the file is not a 3DMF file";
            return false;
        }
    }
    uint32_t type;
    std::unique_ptr<Fields> header;
    uint32_t major = 0, minor = 0;
    std::string err;
    bool ok = top.Next(type, header, err) && header->Uint(major, 4) && header->Uint(minor, 4);
    // Then the flags and the label of the first table of contents.
    std::string_view flags, toc;
    // These two fields are optional: a header that ends after its version leaves tocLabel empty,
    // which stands for no table of contents.
    if (ok && header->Token(flags) && header->Token(toc)) r.tocLabel = LabelOf(toc);
    if (!ok || !header->Finish(err)) {
        error = err.empty() ? "the file's header is damaged" : err;
        return false;
    }
    if (!r.ReadSequence(top, *group, 0, false)) {
        error = r.error;
        return false;
    }
    // ReadSequence also stops at a ')', so a token still standing here is one that no object
    // opened.
    if (!s.Peek(err).empty()) {
        error = err.empty() ? "a ')' closes nothing" : err;
        return false;
    }
    return true;
}

}  // namespace scene3d
