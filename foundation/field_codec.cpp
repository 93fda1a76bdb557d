/*
 * Moves fixed-size big-endian fields between memory and the file open on RefNum. Values become bit
 * patterns that leave through WriteField or come back through ReadField, and failures go to
 * ioerr2, which alerts and sets uscita. From then on the calls do nothing and the reads return 0,
 * so a caller can run a long sequence of fields and test uscita once at the end. Nothing here
 * clears the flag.
 */
#include "foundation/field_codec.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/endian_convert.h"
#include "foundation/file_errors.h"
#include "platform/files.h"

int16_t RefNum = 0;
uint8_t uscita = 0;

namespace {

void WriteField(uint64_t pattern, int n) {
    if (uscita) return;
    uint8_t b[8];
    PutBE(b, pattern, n);
    int32_t count = n;
    ioerr2(platform::FSWriteBytes(RefNum, count, b));
}

// Reads n bytes into b; false (and nothing meaningful in b) once uscita is set.
bool ReadField(uint8_t* b, int n) {
    if (uscita) return false;
    int32_t count = n;
    platform::OSErr err = platform::FSReadBytes(RefNum, count, b);
    // A short read without an error code becomes eofErr, so a truncated document raises an alert
    // instead of yielding a partial field.
    if (err == platform::noErr && count != n) err = platform::eofErr;
    ioerr2(err);
    return !uscita;
}

uint64_t ReadPattern(int n) {
    uint8_t b[8];
    return ReadField(b, n) ? GetBE(b, n) : 0;
}

// Rounds the 64-bit significand m to keep bits (half to even).
uint64_t RoundBits(uint64_t m, int drop) {
    if (drop <= 0) return m;
    if (drop > 64) return 0;
    const uint64_t kept = drop == 64 ? 0 : m >> drop;
    const uint64_t rest = drop == 64 ? m : m & ((uint64_t(1) << drop) - 1);
    const uint64_t half = uint64_t(1) << (drop - 1);
    // With drop 2, 6 is a tie with an odd kept of 1 and goes up to 2, while 2 is a tie with an
    // even kept of 0 and stays 0.
    if (rest > half || (rest == half && (kept & 1))) return kept + 1;
    return kept;
}

}  // namespace

void scrivib(unsigned char b) { WriteField(b, 1); }
void scrivii(short v) { WriteField(static_cast<uint16_t>(v), 2); }
void scrivilong(long v) { WriteField(static_cast<uint32_t>(static_cast<int32_t>(v)), 4); }
void scrivir(double const& v) { WriteField(std::bit_cast<uint64_t>(v), 8); }

unsigned char leggib() { return static_cast<unsigned char>(ReadPattern(1)); }
short leggii() { return static_cast<short>(static_cast<uint16_t>(ReadPattern(2))); }
long leggilong() { return static_cast<int32_t>(static_cast<uint32_t>(ReadPattern(4))); }
double leggir() { return std::bit_cast<double>(ReadPattern(8)); }

double X80toD(const uint8_t bytes[10]) {
    const uint16_t se = static_cast<uint16_t>(GetBE(bytes, 2));
    uint64_t m = GetBE(bytes + 2, 8);
    const bool negative = se & 0x8000;
    const int exp = se & 0x7FFF;
    double r;
    if (exp == 0x7FFF) {
        // The shift discards the explicit integer bit, so infinity is recognised whether or not
        // that bit is set.
        r = (m << 1) == 0 ? INFINITY : NAN;
    } else if (m == 0) {
        r = 0;
    } else {
        // value = m x 2^(exp - 16383 - 63); normalise unnormals first.
        int e2 = exp - 16383 - 63;
        if (exp == 0) e2 = 1 - 16383 - 63;
        const int lead = std::countl_zero(m);
        m <<= lead;
        e2 -= lead;
        const int top = e2 + 63;  // exponent of the leading bit
        int drop = 64 - 53;
        // With top -1023, drop is 12 and 52 bits stay. Rounding once here leaves ldexp nothing to
        // round.
        if (top < -1022) drop += -1022 - top;  // subnormal: fewer bits kept
        const uint64_t kept = RoundBits(m, drop);
        r = std::ldexp(static_cast<double>(kept), e2 + drop);
    }
    return negative ? -r : r;
}

double leggiOldr() {
    static uint8_t buffer[10];
    if (!ReadField(buffer, 10)) return 0;
    return X80toD(buffer);
}
