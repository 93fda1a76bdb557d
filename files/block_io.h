// Whole blocks of bytes on the open binary file (RefNum), beside the field
// codec: every transfer goes through ioerr2 and nothing is done while uscita
// is set. Also the checks a reader makes before it trusts a count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/field_codec.h"

void WriteBlock(const void* bytes, int32_t count);
void ReadBlock(void* bytes, int32_t count);
// Bytes between the file position and the end; -1 after an error.
int64_t BytesLeft();
// Moves on count bytes (count within BytesLeft).
void SkipBytes(int64_t count);
// Checks that count records of size bytes lie within the file; otherwise the
// end-of-document alert (ioerr2 with -39) and uscita.
bool FileHolds(int64_t count, int64_t size);
// The damaged-document alert (ALRT 142, what = ^0) and uscita.
void DocumentDamaged(const char* what);
// A count read from a document: within 0..capacity, else DocumentDamaged.
bool CountWithin(int64_t count, int64_t capacity, const char* what);

// The largest block of picture or alias bytes the reader takes into memory
// (memory stands in for it; tests lower it).
extern int64_t BlockByteLimit;
// Reads a block of count bytes (count within the file) into out. When it
// cannot be held, the memory alert (ALRT 130) when alert is set, the bytes
// are skipped so that the rest of the file reads right, and false comes back
// with uscita clear.
bool ReadHeldBlock(int64_t count, std::vector<unsigned char>& out, bool alert);

// Records in chunks: encode(i, out) fills record i of size bytes; decode(i,
// in) takes record i and returns false to stop (having set uscita).
constexpr int64_t kChunkBytes = 1 << 20;

template <typename Encode>
void WriteRecords(int64_t count, int size, Encode encode) {
    if (count <= 0 || uscita) return;
    const int64_t per = kChunkBytes / size;
    std::vector<unsigned char> buf(static_cast<size_t>(std::min(count, per) * size));
    for (int64_t i = 0; i < count && !uscita;) {
        const int64_t n = std::min(count - i, per);
        for (int64_t k = 0; k < n; ++k) encode(i + k, buf.data() + k * size);
        WriteBlock(buf.data(), static_cast<int32_t>(n * size));
        i += n;
    }
}

template <typename Decode>
void ReadRecords(int64_t count, int size, Decode decode) {
    if (count <= 0 || uscita) return;
    const int64_t per = kChunkBytes / size;
    std::vector<unsigned char> buf(static_cast<size_t>(std::min(count, per) * size));
    for (int64_t i = 0; i < count && !uscita;) {
        const int64_t n = std::min(count - i, per);
        ReadBlock(buf.data(), static_cast<int32_t>(n * size));
        for (int64_t k = 0; k < n && !uscita; ++k)
            if (!decode(i + k, buf.data() + k * size)) return;
        i += n;
    }
}
