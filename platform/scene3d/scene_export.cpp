/*
 * Writes scene objects as 3DMF, in text or binary, or as 3DS, and passes the bytes to the caller's
 * sink. For 3DMF, MetafileWriter walks the objects through Impl, which describes each one as a
 * begin, its fields and an end; Emitter turns those calls into the form chosen at construction.
 * The constructor writes the header, and Finish has to come last, as it sends what is still
 * buffered and tells whether the sink took everything. For 3DS, CollectTriangleSets flattens a
 * group into sets with their matrices, and Write3DS builds the file from them in memory.
 */
#include "platform/scene3d/scene_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace scene3d {

namespace {

// A soft limit of 1,048,576 bytes: End checks it only when no object is open, so a larger object
// is still held whole.
constexpr size_t kFlushBytes = 1 << 20;

// Objects as binary (type, size patched at the end, data padded to four)
// or as text (Name ( fields ) with nested objects indented).
class Emitter {
public:
    Emitter(bool text, ByteSink sink) : text_(text), sink_(std::move(sink)) {}

    // Opens an object; each Begin needs its End, innermost first. Binary writes a size of 0 and
    // remembers where the data starts, so that End finds the size in the four bytes before it. In
    // text the number of open objects sets the indentation.
    void Begin(uint32_t type, const char* name) {
        if (text_) {
            Indent();
            Text(name);
            Text(" (");
            fieldsOnLine_ = 0;
            inFields_ = false;
        } else {
            Put32(type);
            Put32(0);
        }
        open_.push_back(buf_.size());
    }
    // The width counts only in binary, where the low bytes go out highest first: 0x0102 in 2 bytes
    // gives 01 02. Text prints the decimal value whatever the width.
    void U32(uint32_t v, int bytes = 4) {
        if (text_) {
            char b[16];
            Field(std::string_view(b, std::to_chars(b, b + sizeof b, v).ptr - b));
            return;
        }
        for (int i = bytes - 1; i >= 0; --i) buf_.push_back(uint8_t(v >> (8 * i)));
    }
    void F32(float v) {
        if (text_) {
            char b[32];
            // to_chars gives the shortest text that reads back as the same float, and it ignores
            // the locale, so the decimal sign is always a point.
            Field(std::string_view(b, std::to_chars(b, b + sizeof b, v).ptr - b));
            return;
        }
        uint32_t u;
        std::memcpy(&u, &v, 4);
        Put32(u);
    }
    // A keyword in text, its code in binary.
    void Word(const char* word, uint32_t code) {
        if (text_)
            Field(word);
        else
            Put32(code);
    }
    // Raw bytes: as they are in binary; in text, lines of "0x" and two
    // hexadecimal digits a byte.
    void Data(const uint8_t* p, size_t n) {
        if (!text_) {
            buf_.insert(buf_.end(), p, p + n);
            return;
        }
        static const char kHex[] = "0123456789ABCDEF";
        std::string run;
        for (size_t i = 0; i < n; i += kBytesPerLine) {
            run = "0x";
            for (size_t k = i; k < std::min(n, i + kBytesPerLine); ++k) run += {kHex[p[k] >> 4], kHex[p[k] & 15]};
            // Pretending the line is full makes Field wrap, so each run gets a line of its own: 70
            // bytes give runs of 32, 32 and 6.
            fieldsOnLine_ = kPerLine;
            Field(run);
        }
        fieldsOnLine_ = kPerLine;
    }
    // Text: the next fields start a new line.
    void Break() {
        // Straight after Begin there is no field on the line yet, so the first row stays beside
        // the object's name.
        if (text_ && fieldsOnLine_ > 0) fieldsOnLine_ = kPerLine;
    }
    // Closes the innermost object. Binary pads the data to a multiple of four and counts the
    // padding in the size: 6 bytes of data are stored as 8. Nested objects lie inside the parent's
    // data, so their heads and data count towards its size too.
    void End() {
        const size_t start = open_.back();
        open_.pop_back();
        if (text_) {
            if (inFields_) Text(" ");
            Text(")");
            Newline();
            inFields_ = false;
        } else {
            while ((buf_.size() - start) % 4 != 0) buf_.push_back(0);
            const uint32_t size = uint32_t(buf_.size() - start);
            for (int i = 0; i < 4; ++i) buf_[start - 4 + i] = uint8_t(size >> (8 * (3 - i)));
        }
        // open_ holds offsets into buf_, so the buffer may be emptied only when nothing is open;
        // otherwise a later size would be patched in the wrong place.
        if (open_.empty() && buf_.size() >= kFlushBytes) Flush();
    }
    bool Flush() {
        // Once the sink has refused, ok_ stays false: later data is dropped without another call,
        // and Finish returns the failure.
        if (ok_ && !buf_.empty()) ok_ = sink_(buf_.data(), buf_.size());
        buf_.clear();
        return ok_;
    }
    void Raw(std::string_view s) { Text(s); }
    bool IsText() const { return text_; }

private:
    static constexpr int kPerLine = 12;
    static constexpr size_t kBytesPerLine = 32;
    void Put32(uint32_t v) {
        for (int i = 3; i >= 0; --i) buf_.push_back(uint8_t(v >> (8 * i)));
    }
    void Text(std::string_view s) { buf_.insert(buf_.end(), s.begin(), s.end()); }
    void Newline() {
        buf_.push_back('\r');
        atLineStart_ = true;
    }
    void Indent() {
        // The first nested object has to leave its parent's line; after an End a new line has
        // already been started.
        if (!atLineStart_) Newline();
        for (size_t i = 0; i < open_.size(); ++i) Text("  ");
        atLineStart_ = false;
    }
    void Field(std::string_view s) {
        if (fieldsOnLine_ >= kPerLine) {
            Newline();
            // open_ already counts the object itself, so wrapped fields stand two levels deeper
            // than its name and one deeper than its nested objects.
            for (size_t i = 0; i <= open_.size(); ++i) Text("  ");
            fieldsOnLine_ = 0;
        } else {
            Text(" ");
        }
        Text(s);
        ++fieldsOnLine_;
        inFields_ = true;
        atLineStart_ = false;
    }

    bool text_;
    ByteSink sink_;
    std::vector<uint8_t> buf_;
    // Offset in buf_ at which the data of each open object starts, innermost last.
    std::vector<size_t> open_;
    int fieldsOnLine_ = 0;
    bool inFields_ = false, atLineStart_ = true, ok_ = true;
};

constexpr uint32_t T(const char (&s)[5]) { return FourCC(s); }

// True when the matrix only moves points: the 3 x 3 part is exactly the identity and the last row
// is 0 0 0 1. The translation itself is not looked at.
bool IsIdentityLinear(const Matrix4& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m.m[i][j] != (i == j ? 1.0 : 0.0)) return false;
    return m.m[3][0] == 0 && m.m[3][1] == 0 && m.m[3][2] == 0 && m.m[3][3] == 1;
}

}  // namespace

struct MetafileWriter::Impl {
    Emitter e;
    Impl(bool text, ByteSink sink) : e(text, std::move(sink)) {}

    void Header() {
        if (e.IsText()) {
            // The return at the end is needed: Emitter starts out taking itself to be at the start
            // of a line, so the first Begin adds none.
            e.Raw("3DMetafile ( 1 6 Normal toc0> )\r");
            return;
        }
        e.Begin(T("3DMF"), "");
        // The fields take 2 + 2 + 4 + 4 + 4 = 16 bytes, so End records 16 and has nothing to pad.
        e.U32(1, 2), e.U32(6, 2), e.U32(0), e.U32(0), e.U32(0);
        e.End();
    }

    // The empty AttributeSet comes first and the colour follows beside it in the same container,
    // not inside it. Texture and Attributes lay out their containers in the same way.
    void Colour(const Color& c) {
        e.Begin(T("cntr"), "Container");
        e.Begin(T("attr"), "AttributeSet");
        e.End();
        e.Begin(T("kdif"), "DiffuseColor");
        e.F32(c.r), e.F32(c.g), e.F32(c.b);
        e.End();
        e.End();
    }

    void Texture(const TextureShader& t) {
        const platform::Bitmap& p = t.Pixmap();
        e.Begin(T("cntr"), "Container");
        e.Begin(T("txsu"), "TextureShader");
        e.End();
        e.Begin(T("txpm"), "PixmapTexture");
        // RGB 32 bits, big-endian bit and byte order.
        e.U32(p.Width()), e.U32(p.Height()), e.U32(p.Width() * 4), e.U32(32);
        e.Word("RGB32", 0), e.Word("BigEndian", 0), e.Word("BigEndian", 0);
        std::vector<uint8_t> row(size_t(p.Width()) * 4);
        for (int y = 0; y < p.Height(); ++y) {
            for (int x = 0; x < p.Width(); ++x) {
                const uint32_t v = p.At(x, y);
                // The top byte is written as zero, not copied: a pixel 0xFF112233 is stored as 00
                // 11 22 33.
                row[size_t(x) * 4] = 0;
                row[size_t(x) * 4 + 1] = uint8_t(v >> 16), row[size_t(x) * 4 + 2] = uint8_t(v >> 8);
                row[size_t(x) * 4 + 3] = uint8_t(v);
            }
            e.Data(row.data(), row.size());
        }
        e.End();
        e.End();
    }

    void Attributes(const AttributeSet* a, bool texture) {
        // Decided before the first Begin, so a mesh with neither a colour nor a texture to write
        // gets no empty container.
        if (!a || (!a->hasDiffuse && !(texture && a->surfaceShader))) return;
        e.Begin(T("cntr"), "Container");
        e.Begin(T("attr"), "AttributeSet");
        e.End();
        if (a->hasDiffuse) {
            e.Begin(T("kdif"), "DiffuseColor");
            e.F32(a->diffuse.r), e.F32(a->diffuse.g), e.F32(a->diffuse.b);
            e.End();
        }
        if (texture && a->surfaceShader) Texture(*a->surfaceShader);
        e.End();
    }

    // Writes one array of values beside a mesh, with per values to a line in text. Mesh passes
    // type 3 for normals and 1 for texture coordinates, and position 0 for values per triangle and
    // 2 for values per point.
    void Array(uint32_t type, uint32_t position, const std::vector<float>& v, int per) {
        e.Begin(T("atar"), "AttributeArray");
        e.U32(type), e.U32(0), e.U32(position), e.U32(0), e.U32(0);
        for (size_t i = 0; i < v.size(); ++i) {
            if (i % per == 0) e.Break();
            e.F32(v[i]);
        }
        e.End();
    }

    // Puts the mesh first in a container and its arrays and attributes after it. An optional array
    // whose length does not fit the triangle or point count is left out, not cut or filled up.
    void Mesh(const TriangleSet& s, const Vec3& shift) {
        size_t np = s.PointCount();
        // At exactly 255 or 65,535 points readers differ on the index width:
        // an unused point more makes them agree.
        const bool extra = np == 0xFF || np == 0xFFFF;
        const size_t written = np + (extra ? 1 : 0);
        // Taken from the count that is written, with the extra point: 254 points use 1 byte, 255
        // become 256 and use 2, and 65,535 become 65,536 and use 4.
        const int width = written <= 0xFF ? 1 : written <= 0xFFFF ? 2 : 4;
        const Vec3 o{s.origin.x + shift.x, s.origin.y + shift.y, s.origin.z + shift.z};
        std::vector<float> pts(written * 3);
        BoundingBox box;
        for (size_t i = 0; i < written; ++i) {
            // The extra point repeats point 0, so it lies inside the box and no triangle uses it.
            const size_t k = i < np ? i : 0;
            // Origin, shift and position are summed in double and narrowed to float only once, at
            // the end.
            const Vec3 p{s.positions[k * 3] + o.x, s.positions[k * 3 + 1] + o.y, s.positions[k * 3 + 2] + o.z};
            pts[i * 3] = float(p.x), pts[i * 3 + 1] = float(p.y), pts[i * 3 + 2] = float(p.z);
            // The box takes the rounded floats, so it encloses the points exactly as they are
            // stored.
            box.Add({pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]});
        }
        const size_t nt = s.TriangleCount();
        const bool faceNormals = s.faceNormals.size() == nt * 3 && nt > 0;
        // With the extra point an array per point would be one entry short of the written count,
        // so normals and texture coordinates are given up in that case.
        const bool vertexNormals = s.vertexNormals.size() == np * 3 && np > 0 && !extra;
        const bool uv = s.uv.size() == np * 2 && np > 0 && !extra;
        e.Begin(T("cntr"), "Container");
        e.Begin(T("tmsh"), "TriMesh");
        // The attribute counts here and on the next line have to agree with the arrays written
        // after the mesh: one per triangle for face normals, up to two per point for vertex
        // normals and texture coordinates.
        e.U32(uint32_t(nt)), e.U32(faceNormals ? 1 : 0), e.U32(0), e.U32(0), e.U32(uint32_t(written));
        e.U32((vertexNormals ? 1 : 0) + (uv ? 1 : 0));
        for (size_t t = 0; t < nt; ++t) {
            e.Break();
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = s.indices[t * 3 + k];
                // An index beyond the points becomes 0. Leaving the triangle out would break the
                // count already written and shift the face normals against their triangles.
                e.U32(v < np ? v : 0, width);
            }
        }
        if (!e.IsText()) {
            // The triangle indices are padded to four bytes only at the end
            // of the object: nothing to do between the fields.
        }
        for (size_t i = 0; i < written; ++i) {
            e.Break();
            e.F32(pts[i * 3]), e.F32(pts[i * 3 + 1]), e.F32(pts[i * 3 + 2]);
        }
        e.Break();
        e.F32(float(box.min.x)), e.F32(float(box.min.y)), e.F32(float(box.min.z));
        e.F32(float(box.max.x)), e.F32(float(box.max.y)), e.F32(float(box.max.z));
        // A mesh without points gets a box of zeros, and this flag marks it as empty.
        e.Word(box.isEmpty ? "True" : "False", box.isEmpty ? 1 : 0);
        e.End();
        if (faceNormals) Array(3, 0, s.faceNormals, 3);
        if (vertexNormals) Array(3, 2, s.vertexNormals, 3);
        if (uv) Array(1, 2, s.uv, 2);
        // A texture is of use only with coordinates, so it is written only when they were.
        Attributes(s.attributes.get(), uv);
        e.End();
    }

    // A polygon set: a group of one polygon per triangle, each with its colour.
    void Polygons(const TriangleSet& s, const Vec3& shift) {
        const size_t nt = s.TriangleCount(), np = s.PointCount();
        const bool colours = s.colours.size() == nt * 3;
        BeginGroup();
        for (size_t t = 0; t < nt; ++t) {
            e.Begin(T("cntr"), "Container");
            e.Begin(T("plyg"), "Polygon");
            // Polygons do not share points: two triangles over four points are written as six
            // positions.
            e.U32(3);
            for (int k = 0; k < 3; ++k) {
                uint32_t v = s.indices[t * 3 + k];
                if (v >= np) v = 0;
                e.F32(float(s.positions[v * 3] + s.origin.x + shift.x));
                e.F32(float(s.positions[v * 3 + 1] + s.origin.y + shift.y));
                e.F32(float(s.positions[v * 3 + 2] + s.origin.z + shift.z));
            }
            e.End();
            // The set's own colours count only when there is one for each triangle. Otherwise its
            // diffuse colour is repeated for each polygon, and without that the polygon gets no
            // colour.
            if (colours)
                Colour({s.colours[t * 3], s.colours[t * 3 + 1], s.colours[t * 3 + 2]});
            else if (s.attributes && s.attributes->hasDiffuse)
                Colour(s.attributes->diffuse);
            e.End();
        }
        EndGroup();
    }

    // The BeginGroup object is closed at once, and the contents follow it as objects of their own
    // up to EndGroup. In Emitter they therefore stand at the outermost level, which lets a long
    // group be flushed piece by piece.
    void BeginGroup() {
        e.Begin(T("bgng"), "BeginGroup");
        e.Begin(T("dspg"), "DisplayGroup");
        e.End();
        e.End();
    }
    void EndGroup() {
        e.Begin(T("endg"), "EndGroup");
        e.End();
    }

    // Picks the smallest object that holds the matrix: Translate for a pure move, Scale for a pure
    // scaling along the axes, Matrix for the rest. The identity passes the first test and becomes
    // a Translate by 0 0 0; a scaling that also moves fails both and is stored in full.
    void TransformOf(const Matrix4& m) {
        if (IsIdentityLinear(m)) {
            e.Begin(T("trns"), "Translate");
            e.F32(float(m.m[0][3])), e.F32(float(m.m[1][3])), e.F32(float(m.m[2][3]));
            e.End();
            return;
        }
        const bool diagonal = m.m[0][1] == 0 && m.m[0][2] == 0 && m.m[1][0] == 0 && m.m[1][2] == 0 &&
                              m.m[2][0] == 0 && m.m[2][1] == 0 && m.m[0][3] == 0 && m.m[1][3] == 0 &&
                              m.m[2][3] == 0 && m.m[3][0] == 0 && m.m[3][1] == 0 && m.m[3][2] == 0 &&
                              m.m[3][3] == 1;
        if (diagonal) {
            e.Begin(T("scal"), "Scale");
            e.F32(float(m.m[0][0])), e.F32(float(m.m[1][1])), e.F32(float(m.m[2][2]));
            e.End();
            return;
        }
        // Stored for row vectors: the transpose of ours.
        e.Begin(T("mtrx"), "Matrix");
        for (int i = 0; i < 4; ++i) {
            e.Break();
            // With the indices swapped, the translation held in m[0][3] to m[2][3] ends up in the
            // last row of four.
            for (int j = 0; j < 4; ++j) e.F32(float(m.m[j][i]));
        }
        e.End();
    }

    // The shift is added to the points of triangle sets only; transforms are written unchanged. A
    // group passes the same shift on to its contents.
    void Write(const Object& o, const Vec3& shift) {
        switch (o.Type()) {
            case kTypeStyle: {
                const auto& s = static_cast<const Style&>(o);
                static const char* const kNames[3][3] = {
                    {"None", "Vertex", "Pixel"}, {"Both", "Remove", "Flip"}, {"Filled", "Edges", "Points"}};
                const int k = s.kind == StyleKind::kInterpolation ? 0 : s.kind == StyleKind::kBackfacing ? 1 : 2;
                // A Style built without NewStyle can hold any code, and the clamp keeps the lookup
                // inside kNames.
                const int code = std::clamp(s.code, 0, 2);
                e.Begin(k == 0 ? T("intp") : k == 1 ? T("bckf") : T("fist"),
                        k == 0 ? "InterpolationStyle" : k == 1 ? "BackfacingStyle" : "FillStyle");
                e.Word(kNames[k][code], uint32_t(code));
                e.End();
                break;
            }
            case kTypeTransform: TransformOf(static_cast<const Transform&>(o).matrix); break;
            case kTypeIlluminationShader: {
                const auto m = static_cast<const IlluminationShader&>(o).model;
                if (m == IlluminationModel::kLambert)
                    e.Begin(T("lmil"), "LambertIllumination");
                else if (m == IlluminationModel::kPhong)
                    e.Begin(T("phil"), "PhongIllumination");
                else
                    e.Begin(T("nuil"), "NULLIllumination");
                e.End();
                break;
            }
            case kTypeTriMesh: Mesh(static_cast<const TriangleSet&>(o), shift); break;
            case kTypePolygonSet: Polygons(static_cast<const TriangleSet&>(o), shift); break;
            case kTypeGroup: {
                // A light group also has the type kTypeGroup, so it has to be stopped here before
                // it is opened as a display group.
                if (o.IsA(kTypeLight)) break;
                BeginGroup();
                for (const ObjectRef& c : static_cast<const Group&>(o).Objects())
                    if (c) Write(*c, shift);
                EndGroup();
                break;
            }
            default: break;
        }
    }
};

MetafileWriter::MetafileWriter(Form form, ByteSink sink)
    : impl_(std::make_unique<Impl>(form == Form::kText, std::move(sink))) {
    impl_->Header();
}
// Sends nothing: what is still buffered goes to the sink only through Finish.
MetafileWriter::~MetafileWriter() = default;
void MetafileWriter::Write(const Object& o, const Vec3& shift) { impl_->Write(o, shift); }
// A complete object without fields, so nothing stays open in Emitter; matching it with a Pop is up
// to the caller.
void MetafileWriter::Push() {
    impl_->e.Begin(T("push"), "Push");
    impl_->e.End();
}
void MetafileWriter::Pop() {
    impl_->e.Begin(T("pop "), "Pop");
    impl_->e.End();
}
bool MetafileWriter::Finish() { return impl_->e.Flush(); }

// Walks the group depth first and appends to out without clearing it. A transform acts on the
// objects after it in its group and on the groups nested there; each call works on its own copy of
// the matrix, so the change ends with the group. Styles and shaders are passed over.
void CollectTriangleSets(const Group& g, const Matrix4& m0, int surface, std::vector<PlacedSet>& out) {
    Matrix4 m = m0;
    for (const ObjectRef& o : g.Objects()) {
        if (!o) continue;
        if (o->Type() == kTypeTransform)
            m = m * static_cast<const Transform&>(*o).matrix;
        else if (o->Type() == kTypeGroup && !o->IsA(kTypeLight))
            CollectTriangleSets(static_cast<const Group&>(*o), m, surface, out);
        else if (o->Type() == kTypeTriMesh || o->Type() == kTypePolygonSet)
            out.push_back({std::static_pointer_cast<const TriangleSet>(o), m, surface});
    }
}

namespace {

// 3DS: little-endian chunks, an id and a length that counts the 6-byte head.
class Chunks {
public:
    void Begin(uint16_t id) {
        U16(id);
        open_.push_back(buf.size());
        U32(0);
    }
    void End() {
        const size_t at = open_.back();
        open_.pop_back();
        // at is where the length field starts, so the 2 adds the id before it. A chunk holding one
        // U32 has 4 + 4 bytes from there and gets the length 10.
        const uint32_t len = uint32_t(buf.size() - at + 2);
        for (int i = 0; i < 4; ++i) buf[at + i] = uint8_t(len >> (8 * i));
    }
    void U16(uint16_t v) { buf.push_back(uint8_t(v)), buf.push_back(uint8_t(v >> 8)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) buf.push_back(uint8_t(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Name(const std::string& s) {
        buf.insert(buf.end(), s.begin(), s.end());
        buf.push_back(0);
    }
    bool Open() const { return !open_.empty(); }
    std::vector<uint8_t> buf;

private:
    std::vector<size_t> open_;
};

// Colour part to a byte: 0.5 gives 128, and values outside 0 to 1 are clamped. Infinities and NaN
// become 0, since converting a NaN would give no defined result.
uint8_t Byte(float c) { return uint8_t(std::lround(std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, 1.0f) * 255)); }

}  // namespace

bool Write3DS(const std::vector<PlacedSet>& sets, const Vec3& shift, const ByteSink& sink) {
    // Materials: each set's colours in order of first use, "S<set>C<k>".
    struct Material {
        std::string name;
        uint8_t rgb[3];
    };
    std::vector<Material> materials;
    std::vector<std::vector<int>> faceMaterial(sets.size());  // per set, per triangle
    for (size_t s = 0; s < sets.size(); ++s) {
        const TriangleSet& t = *sets[s].set;
        const size_t nt = t.TriangleCount();
        const bool per = t.IsPolygonSet() && t.colours.size() == nt * 3;
        // Starts afresh for each set, so a colour used in two sets becomes two materials.
        std::map<uint32_t, int> index;
        faceMaterial[s].resize(nt);
        for (size_t i = 0; i < nt; ++i) {
            Color c{1, 1, 1};
            if (per)
                c = {t.colours[i * 3], t.colours[i * 3 + 1], t.colours[i * 3 + 2]};
            else if (t.attributes && t.attributes->hasDiffuse)
                c = t.attributes->diffuse;
            // Colours are compared after rounding to bytes, so two that differ by less than that
            // share one material.
            const uint32_t key = uint32_t(Byte(c.r)) << 16 | uint32_t(Byte(c.g)) << 8 | Byte(c.b);
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, int(materials.size())).first;
                // The map already holds the new colour, hence the - 1: the first colour of the
                // second set is named S2C0.
                materials.push_back({"S" + std::to_string(s + 1) + "C" + std::to_string(index.size() - 1),
                                     {Byte(c.r), Byte(c.g), Byte(c.b)}});
            }
            faceMaterial[s][i] = it->second;
        }
    }
    Chunks c;
    c.Begin(0x4D4D);
    c.Begin(0x0002);
    c.U32(3);
    c.End();
    c.Begin(0x3D3D);
    c.Begin(0x3D3E);
    c.U32(3);
    c.End();
    // The materials come before the objects, whose face lists refer to them by name.
    for (const Material& m : materials) {
        c.Begin(0xAFFF);
        c.Begin(0xA000);
        c.Name(m.name);
        c.End();
        c.Begin(0xA020);
        c.Begin(0x0011);
        c.buf.insert(c.buf.end(), m.rgb, m.rgb + 3);
        c.End();
        c.End();
        c.End();
    }
    // Objects of at most 65,535 points and faces, the points renumbered.
    int object = 0;
    constexpr size_t kMax = 0xFFFF;
    for (size_t s = 0; s < sets.size(); ++s) {
        const TriangleSet& t = *sets[s].set;
        const Matrix4& m = sets[s].toScene;
        const size_t nt = t.TriangleCount(), np = t.PointCount();
        const bool uvPoints = !t.IsPolygonSet() && t.uv.size() == np * 2;
        const bool uvCorners = t.IsPolygonSet() && t.uv.size() == nt * 6;
        size_t next = 0;
        // Each turn writes at most one object and goes on at the triangle where the last one
        // stopped, so a large set is split over several objects.
        while (next < nt) {
            std::vector<uint32_t> local;  // new index to source point (or corner)
            std::map<uint32_t, uint16_t> remap;
            std::vector<uint16_t> faces;
            // Source triangle of each face in this object. It is needed to look up the material,
            // because after a split or a left-out triangle the two numbers differ.
            std::vector<size_t> faceOf;
            for (; next < nt && faces.size() / 3 < kMax; ++next) {
                uint32_t v[3];
                bool valid = true;
                for (int k = 0; k < 3; ++k) {
                    // With coordinates per corner, each corner becomes a point of its own, since
                    // corners that share a point may differ in u and v.
                    v[k] = uvCorners ? uint32_t(next * 3 + k) : t.indices[next * 3 + k];
                    if (!uvCorners && v[k] >= np) valid = false;
                }
                if (!valid) continue;
                // Counted before anything is added, so a triangle that does not fit leaves the
                // object as it was. A new point named twice in one triangle counts twice, which
                // can only end the object a little early.
                size_t fresh = 0;
                for (int k = 0; k < 3; ++k)
                    if (!remap.count(v[k])) ++fresh;
                // The break skips the ++next, so this triangle opens the next object, where three
                // points always fit. With coordinates per corner an object is full after 65,535 /
                // 3 = 21,845 triangles.
                if (local.size() + fresh > kMax) break;
                for (int k = 0; k < 3; ++k) {
                    auto it = remap.find(v[k]);
                    if (it == remap.end()) {
                        it = remap.emplace(v[k], uint16_t(local.size())).first;
                        local.push_back(v[k]);
                    }
                    faces.push_back(it->second);
                }
                faceOf.push_back(next);
            }
            if (faces.empty()) continue;
            c.Begin(0x4000);
            // Numbered across all sets and only when there are faces to write, so the names run
            // K0, K1, K2 without gaps.
            c.Name("K" + std::to_string(object++));
            c.Begin(0x4100);
            c.Begin(0x4110);
            c.U16(uint16_t(local.size()));
            for (uint32_t src : local) {
                // A corner number leads to its point through the indices; a point number is used
                // directly. The texture coordinates below are looked up by src itself in both
                // cases.
                const uint32_t p = uvCorners ? t.indices[src] : src;
                // The matrix is applied first and the shift added after it, so the shift is in
                // scene coordinates. Both steps are in double, and only the result is narrowed.
                const Vec3 q = m.Apply({t.positions[p * 3] + t.origin.x, t.positions[p * 3 + 1] + t.origin.y,
                                        t.positions[p * 3 + 2] + t.origin.z});
                c.F32(float(q.x + shift.x)), c.F32(float(q.y + shift.y)), c.F32(float(q.z + shift.z));
            }
            c.End();
            if (uvPoints || uvCorners) {
                c.Begin(0x4140);
                c.U16(uint16_t(local.size()));
                for (uint32_t src : local) c.F32(t.uv[src * 2]), c.F32(t.uv[src * 2 + 1]);
                c.End();
            }
            c.Begin(0x4120);
            c.U16(uint16_t(faces.size() / 3));
            for (size_t f = 0; f < faces.size(); f += 3) c.U16(faces[f]), c.U16(faces[f + 1]), c.U16(faces[f + 2]), c.U16(7);
            // The faces of each material.
            std::map<int, std::vector<uint16_t>> byMaterial;
            // The lists hold the number of a face within this object, not in the source set, and
            // that number always fits in 16 bits because of kMax.
            for (size_t f = 0; f < faceOf.size(); ++f) byMaterial[faceMaterial[s][faceOf[f]]].push_back(uint16_t(f));
            for (const auto& [mat, list] : byMaterial) {
                // Written while the 0x4120 chunk is still open, so the material lists, and the
                // 0x4150 chunk after them, count towards its length.
                c.Begin(0x4130);
                c.Name(materials[mat].name);
                c.U16(uint16_t(list.size()));
                for (uint16_t f : list) c.U16(f);
                c.End();
            }
            c.Begin(0x4150);
            for (size_t f = 0; f < faceOf.size(); ++f) c.U32(1);
            c.End();
            c.End();  // faces
            c.Begin(0x4160);
            // The points are already in scene coordinates, so these are the unit axes and an
            // origin of zero.
            const float axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            for (float a : axes) c.F32(a);
            c.End();
            c.End();  // mesh
            c.End();  // object
        }
    }
    c.End();  // editor
    c.End();  // main
    // The sink is called once, at the very end, because the length of the outermost chunk is known
    // only after its End. Without any sets the file still has its main and editor chunks.
    return sink(c.buf.data(), c.buf.size());
}

}  // namespace scene3d
