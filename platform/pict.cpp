/*
 * Reads and writes QuickDraw pictures, a big-endian stream of opcodes. DecodePict checks the
 * header and walks the opcodes: those that hold an image fill a PixelImage, which is drawn into an
 * offscreen port, and the rest are skipped by length. Data that runs out or an opcode that cannot
 * be read fails the whole decode. WritePixelPict and WrapImagePict build pictures with Writer,
 * between BeginPict and EndPict, in layouts the readers accept. Wrapped images can be decoded only
 * after a codec is installed with SetImageCodecService.
 */
#include "platform/pict.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/drawing.h"

namespace platform {

namespace {

ImageCodecService* gCodec = nullptr;

// Big-endian reads that fail, never overrun, past the end of the data.
class Reader {
public:
    // Borrows the data, so the bytes must outlive the reader. pos_ never passes size_, which keeps
    // the subtraction in Left() from wrapping.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Pos() const { return pos_; }
    size_t Left() const { return size_ - pos_; }
    // n has 64 bits so that a length from the data is compared whole before it is narrowed to
    // size_t.
    bool Skip(uint64_t n) {
        if (n > Left()) return false;
        pos_ += size_t(n);
        return true;
    }
    bool U8(uint8_t& v) {
        if (Left() < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool U16(uint16_t& v) {
        if (Left() < 2) return false;
        v = uint16_t(data_[pos_] << 8 | data_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool I16(int16_t& v) {
        uint16_t u;
        if (!U16(u)) return false;
        v = int16_t(u);
        return true;
    }
    bool U32(uint32_t& v) {
        uint16_t hi, lo;
        // If the low half is missing the high half has still been consumed, so callers give up
        // instead of retrying.
        if (!U16(hi) || !U16(lo)) return false;
        v = uint32_t(hi) << 16 | lo;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u;
        if (!U32(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool Fixed(double& v) {
        int32_t f;
        if (!I32(f)) return false;
        // Signed 16.16 fixed point: 0x00480000 is 4718592, and dividing by 65536 gives 72.0.
        v = f / 65536.0;
        return true;
    }
    bool ReadRect(Rect& r) { return I16(r.top) && I16(r.left) && I16(r.bottom) && I16(r.right); }
    const uint8_t* Here() const { return data_ + pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Rejects empty and inverted rectangles, so an accepted one has a width and height of at least 1.
bool Proper(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

int Width(const Rect& r) { return int(r.right) - int(r.left); }
int Height(const Rect& r) { return int(r.bottom) - int(r.top); }

// Unpacks a PackBits run of exactly `out` bytes from `in`; false when the
// data does not give that many bytes, or gives more.
bool UnpackBits(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize, int unit) {
    size_t i = 0, o = 0;
    while (o < outSize) {
        if (i >= inSize) return false;
        // A flag of 0 to 127 copies flag + 1 units as they are, -1 to -127 repeats the next unit 1
        // - flag times, and -128 does nothing. With a unit of 2, 0xFE is -2: three copies of two
        // bytes, six bytes out.
        const int8_t flag = int8_t(in[i++]);
        if (flag == -128) continue;
        if (flag >= 0) {
            const size_t n = size_t(flag + 1) * size_t(unit);
            if (n > inSize - i || n > outSize - o) return false;
            std::memcpy(out + o, in + i, n);
            i += n;
            o += n;
        } else {
            const size_t count = size_t(1 - flag);
            if (size_t(unit) > inSize - i || count * size_t(unit) > outSize - o) return false;
            for (size_t k = 0; k < count; ++k) std::memcpy(out + o + k * unit, in + i, unit);
            i += size_t(unit);
            o += count * size_t(unit);
        }
    }
    return true;
}

// The fields of a pixel map that follow its bounds.
struct PixMapFields {
    // The defaults describe one bit per pixel. ReadIndexed relies on that for a plain bit map,
    // whose data has none of these fields.
    int16_t packType = 0;
    double hRes = 72, vRes = 72;
    int16_t pixelType = 0, pixelSize = 1, cmpCount = 1, cmpSize = 1;
};

bool ReadPixMapFields(Reader& in, PixMapFields& pm) {
    // These locals are read only to step over them; the order of the chain is the order of the
    // fields in the data.
    int16_t pmVersion;
    int32_t packSize, planeBytes, pmTable, pmReserved;
    return in.I16(pmVersion) && in.I16(pm.packType) && in.I32(packSize) && in.Fixed(pm.hRes) &&
           in.Fixed(pm.vRes) && in.I16(pm.pixelType) && in.I16(pm.pixelSize) &&
           in.I16(pm.cmpCount) && in.I16(pm.cmpSize) && in.I32(planeBytes) && in.I32(pmTable) &&
           in.I32(pmReserved);
}

uint32_t Rgb16(uint16_t r, uint16_t g, uint16_t b) {
    // Keeps the high byte of each 16-bit component, so 0xDD6B becomes 0xDD, and makes the pixel
    // opaque.
    return 0xFF000000u | uint32_t(r >> 8) << 16 | uint32_t(g >> 8) << 8 | uint32_t(b >> 8);
}

// One packed row: its byte count (8 bits when rowBytes is at most 250, else
// 16) and the PackBits data giving exactly outSize bytes.
bool UnpackRow(Reader& in, int rowBytes, uint8_t* out, size_t outSize, int unit) {
    uint16_t count;
    if (rowBytes > 250) {
        if (!in.U16(count)) return false;
    } else {
        uint8_t c;
        if (!in.U8(c)) return false;
        count = c;
    }
    if (count > in.Left() || !UnpackBits(in.Here(), count, out, outSize, unit)) return false;
    // Moves on by the stated count, not by what UnpackBits used, so the next row starts where the
    // data puts it.
    in.Skip(count);
    return true;
}

// srcRect is given in the bounds' coordinates; the bitmap's start at 0.
Rect InBitmap(const Rect& r, const Rect& bounds) {
    // With bounds starting at left 20, a source left of 25 becomes column 5.
    return Rect{int16_t(r.top - bounds.top), int16_t(r.left - bounds.left),
                int16_t(r.bottom - bounds.top), int16_t(r.right - bounds.left)};
}

// Reads every row of a pixel image into rows of rowBytes bytes.
bool ReadRows(Reader& in, int rows, int rowBytes, int packType, int unit,
              std::vector<uint8_t>& out) {
    out.assign(size_t(rows) * size_t(rowBytes), 0);
    // Rows under 8 bytes are stored plain whatever the pack type. Callers pass 1 to force plain
    // rows.
    const bool packed = rowBytes >= 8 && packType != 1 && packType != 2;
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = out.data() + size_t(y) * size_t(rowBytes);
        if (!packed) {
            if (size_t(rowBytes) > in.Left()) return false;
            std::memcpy(row, in.Here(), size_t(rowBytes));
            in.Skip(size_t(rowBytes));
            continue;
        }
        if (!UnpackRow(in, rowBytes, row, size_t(rowBytes), unit)) return false;
    }
    return true;
}

// What the image readers hand to DecodePict: srcRect already in the bitmap's coordinates, dstRect
// in the picture's, and mode as stored, before DrawMode narrows it.
struct PixelImage {
    Bitmap pixels;
    Rect srcRect, dstRect;
    int16_t mode;
};

bool ReadMaskRegion(Reader& in) {
    uint16_t size;
    // The size counts its own two bytes, and 10 is that word plus a bounding rectangle. The region
    // is stepped over, not applied to the drawing.
    return in.U16(size) && size >= 10 && in.Skip(size - 2);
}

// 0x0090, 0x0091, 0x0098, 0x0099: a bit map, or an indexed pixel map.
bool ReadIndexed(Reader& in, bool packedOp, bool region, PixelImage& img) {
    uint16_t rb;
    Rect bounds;
    if (!in.U16(rb) || !in.ReadRect(bounds) || !Proper(bounds)) return false;
    // The top bit tells a pixel map from a bit map; the low 14 bits are the bytes per row.
    const bool pixmap = rb & 0x8000;
    const int rowBytes = rb & 0x3FFF;
    PixMapFields pm;
    std::vector<uint32_t> table;
    if (pixmap) {
        if (!ReadPixMapFields(in, pm)) return false;
        if (pm.pixelSize != 1 && pm.pixelSize != 2 && pm.pixelSize != 4 && pm.pixelSize != 8)
            return false;
        int32_t seed;
        uint16_t flags, last;
        if (!in.I32(seed) || !in.U16(flags) || !in.U16(last)) return false;
        // The data gives the last index, so 255 means 256 entries, and 0xFFFF is -1, an empty
        // table.
        const int count = last == 0xFFFF ? 0 : int(last) + 1;
        // An entry takes 8 bytes. Checking for all of them here is why the reads in the loop can
        // ignore their results.
        if (uint64_t(count) * 8 > in.Left()) return false;
        // One slot for each value a pixel can hold, so the lookup below needs no range check.
        // Slots the data leaves out stay black.
        table.assign(size_t(1) << pm.pixelSize, kBlackPixel);
        for (int i = 0; i < count; ++i) {
            uint16_t value = 0, r = 0, g = 0, b = 0;
            in.U16(value), in.U16(r), in.U16(g), in.U16(b);
            // With the top flag bit set, entries count by position and their value field is
            // ignored. Otherwise that field names the slot, and one beyond the table is dropped.
            const unsigned index = (flags & 0x8000) ? unsigned(i) : value;
            if (index < table.size()) table[index] = Rgb16(r, g, b);
        }
    } else {
        table = {kWhitePixel, kBlackPixel};
    }
    if (!in.ReadRect(img.srcRect) || !in.ReadRect(img.dstRect) || !in.I16(img.mode)) return false;
    if (region && !ReadMaskRegion(in)) return false;
    const int w = Width(bounds), h = Height(bounds);
    // A row must hold the full width: 10 pixels of 4 bits are 40 bits, so at least 5 bytes. The
    // pixel loop needs this to stay inside its row.
    if (int64_t(rowBytes) * 8 < int64_t(w) * pm.pixelSize) return false;
    if (int64_t(w) * h > kMaxPictPixels) return false;
    std::vector<uint8_t> rows;
    if (!ReadRows(in, h, rowBytes, packedOp ? 0 : 1, 1, rows)) return false;
    img.pixels.Resize(w, h);
    const int bits = pm.pixelSize, mask = (1 << bits) - 1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rows.data() + size_t(y) * size_t(rowBytes);
        uint32_t* outRow = img.pixels.Row(y);
        for (int x = 0; x < w; ++x) {
            const int bit = x * bits;
            // Pixels fill a byte from its high end. With 2 bits and x = 5, bit is 10: byte 1,
            // shifted right by 8 - 2 - 2 = 4, then masked with 3.
            const int v = (row[bit >> 3] >> (8 - bits - (bit & 7))) & mask;
            outRow[x] = table[size_t(v)];
        }
    }
    img.srcRect = InBitmap(img.srcRect, bounds);
    return true;
}

// 0x009A, 0x009B: a direct pixel map of 16 or 32 bits.
bool ReadDirect(Reader& in, bool region, PixelImage& img) {
    uint32_t baseAddr;
    uint16_t rb;
    Rect bounds;
    PixMapFields pm;
    if (!in.U32(baseAddr) || !in.U16(rb) || !in.ReadRect(bounds) || !Proper(bounds) ||
        !ReadPixMapFields(in, pm))
        return false;
    if (!in.ReadRect(img.srcRect) || !in.ReadRect(img.dstRect) || !in.I16(img.mode)) return false;
    if (region && !ReadMaskRegion(in)) return false;
    const int rowBytes = rb & 0x3FFF;
    const int w = Width(bounds), h = Height(bounds);
    if (int64_t(w) * h > kMaxPictPixels) return false;
    img.pixels.Resize(w, h);
    std::vector<uint8_t> rows;
    if (pm.pixelSize == 16) {
        if (rowBytes < 2 * w) return false;
        // Zero selects the default packing. In type 3 the runs count whole 16-bit pixels, hence
        // the unit of 2 given to ReadRows.
        const int packType = pm.packType == 0 ? 3 : pm.packType;
        if (packType != 1 && packType != 3) return false;
        if (!ReadRows(in, h, rowBytes, packType, 2, rows)) return false;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = rows.data() + size_t(y) * size_t(rowBytes);
            for (int x = 0; x < w; ++x) {
                const unsigned v = unsigned(row[2 * x]) << 8 | row[2 * x + 1];
                // Widens 5 bits to 8 by repeating the top bits at the bottom, so 31 becomes 255
                // and 16 becomes 132.
                auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
                img.pixels.Set(x, y, 0xFF000000u | widen((v >> 10) & 31) << 16 |
                                         widen((v >> 5) & 31) << 8 | widen(v & 31));
            }
        }
    } else if (pm.pixelSize == 32) {
        const int packType = pm.packType == 0 ? 4 : pm.packType;
        if (pm.cmpCount != 3 && pm.cmpCount != 4) return false;
        // Rows this short are plain four-byte pixels whatever the pack type; the first byte of
        // each pixel is ignored.
        if (rowBytes < 8 || packType == 1) {
            if (rowBytes < 4 * w || !ReadRows(in, h, rowBytes, 1, 1, rows)) return false;
            for (int y = 0; y < h; ++y) {
                const uint8_t* p = rows.data() + size_t(y) * size_t(rowBytes);
                for (int x = 0; x < w; ++x, p += 4)
                    img.pixels.Set(x, y, 0xFF000000u | uint32_t(p[1]) << 16 | p[2] << 8 | p[3]);
            }
        } else if (packType == 2) {
            // Pack type 2 leaves out the unused byte, so a row is 3 * w bytes and rowBytes plays
            // no part. The 1 tells ReadRows not to unpack.
            if (!ReadRows(in, h, 3 * w, 1, 1, rows)) return false;
            for (int y = 0; y < h; ++y) {
                const uint8_t* p = rows.data() + size_t(y) * size_t(3 * w);
                for (int x = 0; x < w; ++x, p += 3)
                    img.pixels.Set(x, y, 0xFF000000u | uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
            }
        } else if (packType == 4) {
            if (rowBytes < 4 * w) return false;
            // Each row packs its planes one after another: [alpha,] red, green, blue.
            const int planes = pm.cmpCount, planeRow = planes * w;
            std::vector<uint8_t> row(static_cast<size_t>(planeRow), 0);
            for (int y = 0; y < h; ++y) {
                // rowBytes decides only how wide the count is; the row itself unpacks to planeRow
                // bytes.
                if (!UnpackRow(in, rowBytes, row.data(), row.size(), 1)) return false;
                // Steps over the alpha plane if there is one. With four planes and w = 100, red
                // starts at 100, green at 200 and blue at 300; with three, red starts at 0.
                const uint8_t* r = row.data() + size_t(planes - 3) * w;
                const uint8_t* g = r + w;
                const uint8_t* b = g + w;
                uint32_t* out = img.pixels.Row(y);
                for (int x = 0; x < w; ++x)
                    out[x] = 0xFF000000u | uint32_t(r[x]) << 16 | uint32_t(g[x]) << 8 | b[x];
            }
        } else {
            return false;
        }
    } else {
        return false;
    }
    img.srcRect = InBitmap(img.srcRect, bounds);
    return true;
}

// 0x8200: an image of another format wrapped in the picture.
bool ReadCompressed(Reader& in, uint32_t length, PixelImage& img) {
    if (length > in.Left()) return false;
    // A separate reader keeps the fields within this opcode. The outer one moves past it at once,
    // so DecodePict resumes at the next opcode however much of the payload was used.
    Reader op(in.Here(), length);
    in.Skip(length);
    int16_t version, mode;
    int32_t m[9];
    int32_t matteSize, accuracy, maskSize;
    Rect matteRect, srcRect;
    if (!op.I16(version)) return false;
    for (int32_t& v : m)
        if (!op.I32(v)) return false;
    if (!op.I32(matteSize) || !op.ReadRect(matteRect) || !op.I16(mode) || !op.ReadRect(srcRect) ||
        !op.I32(accuracy) || !op.I32(maskSize))
        return false;
    if (matteSize < 0 || maskSize < 0 || !op.Skip(uint64_t(matteSize)) ||
        !op.Skip(uint64_t(maskSize)))
        return false;
    // idSize counts from here. The fields read below take 48 bytes, so the smallest accepted
    // description, 86, leaves 38 to skip before the image data.
    const size_t desc = op.Pos();
    int32_t idSize, dataSize;
    uint32_t codec;
    int16_t width, height;
    if (!op.I32(idSize) || !op.U32(codec) || !op.Skip(24) || !op.I16(width) || !op.I16(height) ||
        !op.Skip(8) || !op.I32(dataSize))
        return false;
    if (idSize < 86 || dataSize < 0) return false;
    if (op.Pos() - desc > size_t(idSize)) return false;
    if (!op.Skip(uint64_t(idSize) - (op.Pos() - desc))) return false;
    if (uint64_t(dataSize) > op.Left()) return false;
    // Only a plain scale and translation of the source.
    if (m[1] != 0 || m[3] != 0 || m[0] <= 0 || m[4] <= 0) return false;
    if (!Proper(srcRect) || width <= 0 || height <= 0) return false;
    if (int64_t(width) * height > kMaxPictPixels) return false;
    static const uint32_t kCodecs[] = {FourCC("jpeg"), FourCC("png "), FourCC("tiff"),
                                       FourCC("gif "), FourCC("BMPf")};
    if (std::find(std::begin(kCodecs), std::end(kCodecs), codec) == std::end(kCodecs))
        return false;
    ImageCodecService* service = ImageCodec();
    if (!service) return false;
    std::optional<Bitmap> bits = service->Decode(codec, op.Here(), size_t(dataSize));
    if (!bits || bits->Width() <= 0 || bits->Height() <= 0) return false;
    img.pixels = std::move(*bits);
    // Uses the decoded image's own size, not the one in the description, limited to what a 16-bit
    // coordinate holds.
    img.srcRect = Rect{0, 0, int16_t(std::min(img.pixels.Height(), 32767)),
                       int16_t(std::min(img.pixels.Width(), 32767))};
    auto map = [](double v, int32_t scale, int32_t offset) {
        // Scale and offset are 16.16: v = 100 with scale 0x8000 and offset 0xA0000 gives 50 + 10 =
        // 60. The clamp comes before the cast so that large results do not wrap.
        return int16_t(std::clamp(std::lround(v * scale / 65536.0 + offset / 65536.0), -32767L,
                                  32767L));
    };
    img.dstRect = Rect{map(srcRect.top, m[4], m[7]), map(srcRect.left, m[0], m[6]),
                       map(srcRect.bottom, m[4], m[7]), map(srcRect.right, m[0], m[6])};
    img.mode = mode;
    return true;
}

int16_t DrawMode(int16_t mode) {
    if (mode == kSrcOr) return kSrcOr;
    if (mode == kTransparent) return kTransparent;
    // A mode other than the two above is drawn as a plain copy, not refused.
    return kSrcCopy;
}

// The data length of an opcode that carries nothing to draw: -1 for an
// opcode read here otherwise or not at all, -2 for a 16-bit length field,
// -4 for a 32-bit one.
int FixedLength(uint16_t op, bool v2) {
    switch (op) {
        case 0x0000: case 0x0017: case 0x0018: case 0x0019: case 0x001C: case 0x001E:
            return 0;
        case 0x0004: return 1;
        case 0x0003: case 0x0005: case 0x0008: case 0x000D: case 0x0015: case 0x0016:
        case 0x00A0:
            return 2;
        case 0x0006: case 0x0007: case 0x000B: case 0x000E: case 0x000F:
            return 4;
        case 0x001A: case 0x001B: case 0x001D: case 0x001F:
            return 6;
        case 0x0002: case 0x0009: case 0x000A: case 0x0010:
            return 8;
        default: break;
    }
    // The ranges below hold for version 2 only; in a version 1 picture such an opcode ends the
    // decode as unreadable.
    if (!v2) return -1;
    if ((op >= 0x0024 && op <= 0x0027) || op == 0x002F || (op >= 0x009C && op <= 0x009F) ||
        (op >= 0x00A2 && op <= 0x00AF))
        return -2;
    if (op >= 0x00B0 && op <= 0x00CF) return 0;
    if (op >= 0x00D0 && op <= 0x00FE) return -4;
    // The high byte is the number of data words: 0x0C00 would carry 12 * 2 = 24 bytes.
    if (op >= 0x0100 && op <= 0x7FFF) return (op >> 8) * 2;
    if (op >= 0x8000 && op <= 0x80FF) return 0;
    if (op >= 0x8100 && op != 0x8200 && op != 0x8201) return -4;
    return -1;
}

bool ReadHeader(Reader& in, PictInfo& info) {
    uint16_t size;
    if (!in.U16(size) || !in.ReadRect(info.frame) || !Proper(info.frame)) return false;
    uint8_t a, b;
    if (!in.U8(a) || !in.U8(b)) return false;
    // Version 1 has one-byte opcodes, so 0x11 0x01 is its whole version mark. Version 2 has 0x0011
    // 0x02FF and must go on with the 0x0C00 header opcode.
    if (a == 0x11 && b == 0x01) {
        info.version = 1;
        return true;
    }
    uint16_t v;
    if (a != 0x00 || b != 0x11 || !in.U16(v) || v != 0x02FF) return false;
    uint16_t op;
    if (!in.U16(op) || op != 0x0C00) return false;
    // A second reader looks into the 24 bytes while the first skips them as a block. Once that
    // skip succeeds, the reads from h have enough data.
    Reader h(in.Here(), std::min<size_t>(24, in.Left()));
    if (!in.Skip(24)) return false;
    int16_t version;
    h.I16(version);
    // Only this header form carries resolutions; with another the values already in info stand.
    if (version == -2) {
        double hr, vr;
        h.Skip(2);
        h.Fixed(hr);
        h.Fixed(vr);
        info.hRes = UsableResolution(hr);
        info.vRes = UsableResolution(vr);
    }
    info.version = 2;
    return true;
}

}  // namespace

ImageCodecService* ImageCodec() { return gCodec; }
// The pointer is kept without ownership, so the service must stay alive while installed. With
// null, pictures that wrap an image fail to decode.
void SetImageCodecService(ImageCodecService* service) { gCodec = service; }

double UsableResolution(double ppi) {
    return std::isfinite(ppi) && ppi >= 1.0 && ppi <= 10000.0 ? ppi : 72.0;
}

PictInfo ReadPictInfo(const uint8_t* data, size_t size) {
    Reader in(data, size);
    PictInfo info;
    // Version 0 marks an unreadable header. The frame may be partly filled by then, so test the
    // version first.
    if (!ReadHeader(in, info)) info.version = 0;
    return info;
}

std::optional<DecodedPict> DecodePict(const uint8_t* data, size_t size) {
    Reader in(data, size);
    DecodedPict out;
    if (!ReadHeader(in, out.info)) return std::nullopt;
    const Rect frame = out.info.frame;
    const bool v2 = out.info.version == 2;
    // Tested before the port is created, so an oversized frame never leads to an allocation.
    if (int64_t(Width(frame)) * Height(frame) > kMaxPictPixels) return std::nullopt;
    RasterPort port(Width(frame), Height(frame));
    // The current port is shared state. The loop below is left only by break or by its condition,
    // never by return, so the SetPort that restores it also runs after a failure.
    Port* saved = GetPort();
    SetPort(&port);
    // Lets images be drawn in the picture's own coordinates when the frame does not start at 0, 0.
    SetOrigin(frame.left, frame.top);
    bool ended = false, ok = true, drewAny = false;
    while (ok && !ended) {
        const size_t opStart = in.Pos();
        uint16_t op;
        if (v2) {
            // Each opcode starts at an even offset from the header's version opcode.
            if ((opStart & 1) && !in.Skip(1)) { ok = false; break; }
            if (!in.U16(op)) { ok = false; break; }
        } else {
            uint8_t b;
            if (!in.U8(b)) { ok = false; break; }
            op = b;
        }
        PixelImage img;
        bool image = false;
        switch (op) {
            case 0x00FF:
                ended = true;
                break;
            case 0x0001: {
                uint16_t rsize;
                // The clip region is stepped over by its size, which includes the size word, and
                // does not limit the drawing.
                ok = in.U16(rsize) && rsize >= 10 && in.Skip(rsize - 2);
                break;
            }
            case 0x0011:
                ok = in.Skip(v2 ? 2 : 1);
                break;
            case 0x00A1: {
                int16_t kind;
                uint16_t len;
                ok = in.I16(kind) && in.U16(len) && in.Skip(len);
                break;
            }
            case 0x0090: case 0x0091: case 0x0098: case 0x0099:
                // Opcodes from 0x0098 are packed and odd ones carry a mask region, so 0x0099 has
                // both.
                ok = image = ReadIndexed(in, op >= 0x0098, op & 1, img);
                break;
            case 0x009A: case 0x009B:
                ok = image = v2 && ReadDirect(in, op == 0x009B, img);
                break;
            case 0x8200: {
                uint32_t len;
                ok = image = v2 && in.U32(len) && ReadCompressed(in, len, img);
                break;
            }
            default: {
                const int len = FixedLength(op, v2);
                if (len >= 0) {
                    ok = in.Skip(size_t(len));
                } else if (len == -2) {
                    uint16_t n;
                    ok = in.U16(n) && in.Skip(n);
                } else if (len == -4) {
                    uint32_t n;
                    ok = in.U32(n) && in.Skip(n);
                } else {
                    ok = false;  // something to draw that is not read here
                }
            }
        }
        if (ok && image) {
            if (!Proper(img.srcRect) || !Proper(img.dstRect)) {
                ok = false;
            } else {
                DrawBitmap(img.pixels, img.srcRect, img.dstRect, DrawMode(img.mode));
                drewAny = true;
            }
        }
    }
    SetPort(saved);
    // A picture that lacks the end opcode or holds no image is a failure, so the caller does not
    // receive an empty port as a result.
    if (!ok || !ended || !drewAny) return std::nullopt;
    out.pixels = std::move(port.Pixels());
    return out;
}

std::vector<uint8_t> PackBits(const uint8_t* data, size_t size, int unit) {
    std::vector<uint8_t> out;
    // Only whole units are encoded; bytes left over after the last one are dropped.
    const size_t n = size / size_t(unit);
    auto same = [&](size_t a, size_t b) {
        return std::memcmp(data + a * unit, data + b * unit, size_t(unit)) == 0;
    };
    auto runAt = [&](size_t at) {
        // Runs stop at 128 units, the longest the flag byte can state: 1 - 128 = -127.
        size_t run = 1;
        while (at + run < n && run < 128 && same(at, at + run)) ++run;
        return run;
    };
    // Repeats of three or more units are runs; everything else is literal.
    size_t i = 0;
    while (i < n) {
        const size_t run = runAt(i);
        if (run >= 3) {
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.insert(out.end(), data + i * unit, data + (i + 1) * unit);
            i += run;
            continue;
        }
        // A literal starts with these one or two units and grows until a run of three begins or it
        // reaches 128. A A B C C C becomes 2, A, A, B and then 0xFE, C.
        size_t lit = run;
        while (i + lit < n && lit < 128 && runAt(i + lit) < 3) lit += std::min(runAt(i + lit), 128 - lit);
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), data + i * unit, data + (i + lit) * unit);
        i += lit;
    }
    return out;
}

namespace {

class Writer {
public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v >> 16));
        U16(uint16_t(v));
    }
    // The inverse of Reader::Fixed: 72.0 becomes 0x00480000. Callers pass values through
    // UsableResolution first, so the product fits 32 bits.
    void Fixed(double v) { U32(uint32_t(int32_t(std::lround(v * 65536.0)))); }
    void WriteRect(int top, int left, int bottom, int right) {
        U16(uint16_t(top)), U16(uint16_t(left)), U16(uint16_t(bottom)), U16(uint16_t(right));
    }
    // Version 2 opcodes start at even offsets, and DecodePict skips a byte at an odd one, so this
    // must come before an opcode that follows data of odd length.
    void Pad() {
        if (bytes.size() & 1) U8(0);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void Put(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
};

// Header and extended version 2 header opcode of a width x height picture.
void BeginPict(Writer& w, int width, int height, double hRes, double vRes) {
    w.U16(0);  // the size, set at the end
    w.WriteRect(0, 0, height, width);
    w.U16(0x0011);
    w.U16(0x02FF);
    w.U16(0x0C00);
    // From here to the last zero word is the 24-byte payload of 0x0C00; -2 is the mark ReadHeader
    // needs to take the resolutions.
    w.U16(uint16_t(-2));
    w.U16(0);
    w.Fixed(hRes);
    w.Fixed(vRes);
    w.WriteRect(0, 0, height, width);
    w.U32(0);
    w.U16(0x001E);
}

void EndPict(Writer& w) {
    w.Pad();
    w.U16(0x00FF);
    // Only the low 16 bits fit: a picture of 70000 bytes stores 4464. ReadHeader reads the field
    // but does not use it.
    w.bytes[0] = uint8_t(w.bytes.size() >> 8);
    w.bytes[1] = uint8_t(w.bytes.size());
}

void PixMapFieldsOut(Writer& w, double hRes, double vRes) {
    // The order and widths must match ReadPixMapFields.
    w.U16(0);  // pmVersion
    w.U16(4);  // packType: one PackBits plane per component
    w.U32(0);
    w.Fixed(hRes);
    w.Fixed(vRes);
    w.U16(16);  // RGB direct
    w.U16(32);
    w.U16(3);
    w.U16(8);
    w.U32(0), w.U32(0), w.U32(0);
}

}  // namespace

std::vector<uint8_t> WritePixelPict(const Bitmap& pixels, double hRes, double vRes, int16_t mode) {
    const int width = pixels.Width(), height = pixels.Height();
    // Picture coordinates are signed 16-bit, so larger sizes give an empty result.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return {};
    hRes = UsableResolution(hRes);
    vRes = UsableResolution(vRes);
    Writer w;
    BeginPict(w, width, height, hRes, vRes);
    // rowBytes has 14 bits: wide pictures go as strips of at most 4,000 pixels.
    constexpr int kStrip = 4000;
    std::vector<uint8_t> row;
    for (int x0 = 0; x0 < width; x0 += kStrip) {
        // A width of 9000 gives strips of 4000, 4000 and 1000. At four bytes a pixel the widest is
        // 16000, under the 14-bit limit of 16383.
        const int sw = std::min(kStrip, width - x0);
        const int rowBytes = sw * 4;
        w.Pad();
        w.U16(0x009A);
        w.U32(0x000000FF);
        w.U16(uint16_t(0x8000 | rowBytes));
        // Bounds, source and destination are the same rectangle, so each strip lands on its own
        // columns.
        w.WriteRect(0, x0, height, x0 + sw);
        PixMapFieldsOut(w, hRes, vRes);
        w.WriteRect(0, x0, height, x0 + sw);
        w.WriteRect(0, x0, height, x0 + sw);
        w.U16(uint16_t(mode));
        row.resize(size_t(sw) * 3);
        for (int y = 0; y < height; ++y) {
            const uint32_t* p = pixels.Row(y) + x0;
            // A strip one pixel wide, as at the end of a width of 4001, has 4-byte rows, which
            // ReadDirect expects unpacked.
            if (rowBytes < 8) {
                for (int x = 0; x < sw; ++x) w.U32(p[x] & 0x00FFFFFFu);
                continue;
            }
            for (int x = 0; x < sw; ++x) {
                row[size_t(x)] = uint8_t(p[x] >> 16);
                row[size_t(sw + x)] = uint8_t(p[x] >> 8);
                row[size_t(2 * sw + x)] = uint8_t(p[x]);
            }
            const std::vector<uint8_t> packed = PackBits(row.data(), row.size());
            // Must agree with UnpackRow: 62 pixels make 248 and a one-byte count, 63 make 252 and
            // a two-byte count.
            if (rowBytes > 250)
                w.U16(uint16_t(packed.size()));
            else
                w.U8(uint8_t(packed.size()));
            w.Put(packed.data(), packed.size());
        }
    }
    EndPict(w);
    return std::move(w.bytes);
}

std::vector<uint8_t> WrapImagePict(uint32_t codec, const std::vector<uint8_t>& fileBytes,
                                   int width, int height, double hRes, double vRes) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return {};
    // 154 bytes of fields precede the file's bytes, so the margin of 200 keeps both stored lengths
    // within a signed 32-bit value.
    if (fileBytes.size() > 0x7FFFFFFFu - 200) return {};
    hRes = UsableResolution(hRes);
    vRes = UsableResolution(vRes);
    Writer w;
    BeginPict(w, width, height, hRes, vRes);
    w.Pad();
    w.U16(0x8200);
    const size_t lengthAt = w.bytes.size();
    w.U32(0);
    const size_t start = w.bytes.size();
    w.U16(0);  // version
    // 0x10000 is 1.0 in 16.16, so the image is neither scaled nor moved and passes the matrix test
    // in ReadCompressed.
    const int32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (int32_t v : identity) w.U32(uint32_t(v));
    w.U32(0);  // matte size
    w.WriteRect(0, 0, 0, 0);
    w.U16(0);  // mode
    w.WriteRect(0, 0, height, width);
    w.U32(0);  // accuracy
    w.U32(0);  // mask size
    // The image description.
    w.U32(86);
    w.U32(codec);
    w.U32(0), w.U16(0), w.U16(0);  // reserved, data reference index
    w.U16(0), w.U16(0);            // version, revision
    w.U32(0), w.U32(0), w.U32(0);  // vendor, temporal and spatial quality
    w.U16(uint16_t(width));
    w.U16(uint16_t(height));
    w.Fixed(hRes);
    w.Fixed(vRes);
    w.U32(uint32_t(fileBytes.size()));
    w.U16(1);  // frame count
    w.Zeros(32);
    w.U16(24);
    w.U16(uint16_t(-1));
    w.Put(fileBytes.data(), fileBytes.size());
    const uint32_t length = uint32_t(w.bytes.size() - start);
    // Fills in the length reserved above, high byte first. It is taken before EndPict, so a
    // padding byte after odd-sized data is not counted.
    for (int k = 0; k < 4; ++k) w.bytes[lengthAt + k] = uint8_t(length >> (24 - 8 * k));
    EndPict(w);
    return std::move(w.bytes);
}

}  // namespace platform
