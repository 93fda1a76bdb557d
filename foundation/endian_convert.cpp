/*
 * Converts numbers, Mac structures and pixel buffers between big-endian and the machine's own byte
 * order. Swapping twice restores the bytes, so an NtoB function either forwards to its BtoN twin
 * or uses the same helper. Structures go field by field, since swapping one as a block would also
 * reorder its fields. On a big-endian machine the data stays unchanged.
 */
#include "foundation/endian_convert.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr bool kLittle = std::endian::native == std::endian::little;

inline uint16_t ByteSwap(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t ByteSwap(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap(uint64_t v) { return __builtin_bswap64(v); }

// U must be an unsigned integer of T's size, since both copies move sizeof u bytes. Copying with
// memcpy gets at the bits without breaking the aliasing rules.
template <class T, class U>
T Swapped(T v) {
    U u;
    std::memcpy(&u, &v, sizeof u);
    if constexpr (kLittle) u = ByteSwap(u);
    std::memcpy(&v, &u, sizeof u);
    return v;
}

uint16_t S16(uint16_t v) { return kLittle ? ByteSwap(v) : v; }
// Goes through the unsigned overload so that the swap sees raw bits: on a little-endian machine -2
// (FFFE) becomes -257 (FEFF).
int16_t S16(int16_t v) { return static_cast<int16_t>(S16(static_cast<uint16_t>(v))); }

}  // namespace

double EndiansDouble_BtoN(double v) { return Swapped<double, uint64_t>(v); }
double EndiansDouble_NtoB(double v) { return Swapped<double, uint64_t>(v); }
float EndiansFloat_BtoN(float v) { return Swapped<float, uint32_t>(v); }
float EndiansFloat_NtoB(float v) { return Swapped<float, uint32_t>(v); }

RGBColor EndiansRGB_BtoN(RGBColor c) { return {S16(c.red), S16(c.green), S16(c.blue)}; }
RGBColor EndiansRGB_NtoB(RGBColor c) { return EndiansRGB_BtoN(c); }
Rect EndiansRect_BtoN(Rect r) { return {S16(r.top), S16(r.left), S16(r.bottom), S16(r.right)}; }
Rect EndiansRect_NtoB(Rect r) { return EndiansRect_BtoN(r); }
Point EndiansPoint_BtoN(Point p) { return {S16(p.v), S16(p.h)}; }
Point EndiansPoint_NtoB(Point p) { return EndiansPoint_BtoN(p); }

// Each 16-bit half is swapped by itself and keeps its place in memory: on a little-endian machine
// bytes 00 01 80 00 become 01 00 00 80.
Fixed EndiansFixed_BtoN(Fixed f) {
    uint16_t h[2];
    std::memcpy(h, &f, 4);
    h[0] = S16(h[0]);
    h[1] = S16(h[1]);
    std::memcpy(&f, h, 4);
    return f;
}
Fixed EndiansFixed_NtoB(Fixed f) { return EndiansFixed_BtoN(f); }

TQ3Vector3D EndiansTQ3Vector3D_BtoN(TQ3Vector3D v) {
    return {EndiansFloat_BtoN(v.x), EndiansFloat_BtoN(v.y), EndiansFloat_BtoN(v.z)};
}
TQ3Vector3D EndiansTQ3Vector3D_NtoB(TQ3Vector3D v) { return EndiansTQ3Vector3D_BtoN(v); }
TQ3Point3D EndiansTQ3Point3D_BtoN(TQ3Point3D p) {
    return {EndiansFloat_BtoN(p.x), EndiansFloat_BtoN(p.y), EndiansFloat_BtoN(p.z)};
}
TQ3Point3D EndiansTQ3Point3D_NtoB(TQ3Point3D p) { return EndiansTQ3Point3D_BtoN(p); }
TQ3BoundingBox EndiansTQ3BoundingBox_BtoN(TQ3BoundingBox b) {
    return {EndiansTQ3Point3D_BtoN(b.min), EndiansTQ3Point3D_BtoN(b.max), b.isEmpty};
}
TQ3BoundingBox EndiansTQ3BoundingBox_NtoB(TQ3BoundingBox b) { return EndiansTQ3BoundingBox_BtoN(b); }

// Works in place, and size counts bytes, not pixels: 10 bytes at 4 per pixel swap two pixels and
// leave the last two bytes alone. Depths other than 4 and 2 are left untouched.
void EndiansBitMapFlip_BtoN(long size, short bytesPerPixel, uint32_t* pixels) {
    if (!kLittle || size <= 0 || pixels == nullptr) return;
    if (bytesPerPixel == 4) {
        for (long i = 0; i < size / 4; ++i) pixels[i] = ByteSwap(pixels[i]);
    } else if (bytesPerPixel == 2) {
        auto* bytes = reinterpret_cast<uint8_t*>(pixels);
        for (long i = 0; i + 1 < size; i += 2) std::swap(bytes[i], bytes[i + 1]);
    }
}
void EndiansBitMapFlip_NtoB(long size, short bytesPerPixel, uint32_t* pixels) {
    EndiansBitMapFlip_BtoN(size, bytesPerPixel, pixels);
}
