// Big-endian fields of a record held in a byte buffer (the document's
// records are encoded and decoded field by field through these).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/endian_convert.h"
#include "platform/qd_types.h"

namespace be {

// No length is passed to these functions, so the caller must guarantee that p has the full width
// of the value behind it.
inline uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(GetBE(p, 2)); }
inline uint32_t Get32(const unsigned char* p) { return static_cast<uint32_t>(GetBE(p, 4)); }
inline uint64_t Get64(const unsigned char* p) { return GetBE(p, 8); }
// Signed values pass through the unsigned form of the same width: FF FE becomes 0xFFFE and then
// -2.
inline int16_t GetI16(const unsigned char* p) { return static_cast<int16_t>(Get16(p)); }
inline int32_t GetI32(const unsigned char* p) { return static_cast<int32_t>(Get32(p)); }
// The bits are reinterpreted, not converted: 3F 80 00 00 gives 1.0.
inline float GetF32(const unsigned char* p) { return std::bit_cast<float>(Get32(p)); }
inline double GetF64(const unsigned char* p) { return std::bit_cast<double>(Get64(p)); }

inline void Put16(unsigned char* p, uint16_t v) { PutBE(p, v, 2); }
inline void Put32(unsigned char* p, uint32_t v) { PutBE(p, v, 4); }
inline void Put64(unsigned char* p, uint64_t v) { PutBE(p, v, 8); }
inline void PutI16(unsigned char* p, int16_t v) { Put16(p, static_cast<uint16_t>(v)); }
inline void PutI32(unsigned char* p, int32_t v) { Put32(p, static_cast<uint32_t>(v)); }
inline void PutF32(unsigned char* p, float v) { Put32(p, std::bit_cast<uint32_t>(v)); }
inline void PutF64(unsigned char* p, double v) { Put64(p, std::bit_cast<uint64_t>(v)); }

// Takes 6 bytes, red first.
inline void PutRGB(unsigned char* p, const RGBColor& c) {
    Put16(p, c.red);
    Put16(p + 2, c.green);
    Put16(p + 4, c.blue);
}
inline RGBColor GetRGB(const unsigned char* p) { return {Get16(p), Get16(p + 2), Get16(p + 4)}; }
inline void PutRect(unsigned char* p, const Rect& r) {
    PutI16(p, r.top);
    PutI16(p + 2, r.left);
    PutI16(p + 4, r.bottom);
    PutI16(p + 6, r.right);
}
// The braces fill Rect in member order, which must stay top, left, bottom, right to match PutRect.
inline Rect GetRect(const unsigned char* p) {
    return {GetI16(p), GetI16(p + 2), GetI16(p + 4), GetI16(p + 6)};
}
// Takes 12 bytes, so vectors stored in a row lie 12 apart.
inline void PutVector(unsigned char* p, float x, float y, float z) {
    PutF32(p, x);
    PutF32(p + 4, y);
    PutF32(p + 8, z);
}
// Accepts a type with x, y and z members and hands them to the three-float form above.
template <typename V>
void PutVector(unsigned char* p, V v) {
    PutVector(p, v.x, v.y, v.z);
}
// V cannot be deduced from the argument, so the caller names it, and its members must be declared
// in the order x, y, z.
template <typename V>
V GetVector(const unsigned char* p) {
    return {GetF32(p), GetF32(p + 4), GetF32(p + 8)};
}

}  // namespace be
