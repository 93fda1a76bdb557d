// Byte-order conversions between the files' big-endian order (B) and the
// machine's (N). Reals are swapped as bit patterns, so every NaN survives.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

struct TQ3Vector3D {
    float x, y, z;
};
struct TQ3Point3D {
    float x, y, z;
};
struct TQ3BoundingBox {
    TQ3Point3D min;
    TQ3Point3D max;
    uint32_t isEmpty;  // copied unchanged by the conversions
};
static_assert(sizeof(TQ3Vector3D) == 12 && sizeof(TQ3BoundingBox) == 28);

using Fixed = int32_t;

double EndiansDouble_BtoN(double v);
double EndiansDouble_NtoB(double v);
float EndiansFloat_BtoN(float v);
float EndiansFloat_NtoB(float v);  // a double argument is narrowed by the caller
RGBColor EndiansRGB_BtoN(RGBColor c);
RGBColor EndiansRGB_NtoB(RGBColor c);
Rect EndiansRect_BtoN(Rect r);
Rect EndiansRect_NtoB(Rect r);
Point EndiansPoint_BtoN(Point p);
Point EndiansPoint_NtoB(Point p);
// Each 16-bit half swapped in place.
Fixed EndiansFixed_BtoN(Fixed f);
Fixed EndiansFixed_NtoB(Fixed f);
TQ3Vector3D EndiansTQ3Vector3D_BtoN(TQ3Vector3D v);
TQ3Vector3D EndiansTQ3Vector3D_NtoB(TQ3Vector3D v);
TQ3Point3D EndiansTQ3Point3D_BtoN(TQ3Point3D p);
TQ3Point3D EndiansTQ3Point3D_NtoB(TQ3Point3D p);
TQ3BoundingBox EndiansTQ3BoundingBox_BtoN(TQ3BoundingBox b);
TQ3BoundingBox EndiansTQ3BoundingBox_NtoB(TQ3BoundingBox b);
// A bitmap of size bytes in place: with 4 bytes per pixel each 32-bit pixel
// word is reversed, with 2 each 16-bit one; other sizes are left alone.
void EndiansBitMapFlip_BtoN(long size, short bytesPerPixel, uint32_t* pixels);
void EndiansBitMapFlip_NtoB(long size, short bytesPerPixel, uint32_t* pixels);

// Big-endian bytes of 16/32/64-bit patterns, for the field codec.
inline void PutBE(uint8_t* b, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) b[i] = static_cast<uint8_t>(v);
}
inline uint64_t GetBE(const uint8_t* b, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
}
