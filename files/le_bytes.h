// Little-endian fields of a record held in a byte buffer (the Sketra and
// Ferux records), the counterpart of be_bytes.h.
#pragma once

#include <bit>
#include <cstdint>

namespace le {

inline void Put(unsigned char* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<unsigned char>(v);
}
inline void PutI16(unsigned char* p, int16_t v) { Put(p, static_cast<uint16_t>(v), 2); }
inline void PutU16(unsigned char* p, uint16_t v) { Put(p, v, 2); }
inline void PutI32(unsigned char* p, int32_t v) { Put(p, static_cast<uint32_t>(v), 4); }
inline void PutF64(unsigned char* p, double v) { Put(p, std::bit_cast<uint64_t>(v), 8); }

}  // namespace le
