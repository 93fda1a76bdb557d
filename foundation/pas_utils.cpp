/*
 * Turns doubles into decimal text, tests a key in the key map and reads input lines into Pascal
 * strings. Num2Str sends fixed-point requests through FixedDecimalText, which first tries the
 * integer arithmetic of FixedDecimalsShort and falls back on std::to_chars when that declines;
 * floating style goes straight to std::to_chars. The four line readers share ReadLine and differ
 * only in the stream and in what happens to the line feed.
 */
#include "foundation/pas_utils.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/system.h"

// value = m * 2^e exactly; value * 10^places rounded to the nearest, ties to
// even, from the exact product m * 10^places.
char* FixedDecimalsShort(double value, int places, char* out) {
    // Written as a negation so that NaN is refused too. The limits keep the scaled value within
    // about 1e18, which fits the 64 bits of n.
    if (!(std::fabs(value) < 1e9) || places < 0 || places > 9) return nullptr;
    static constexpr uint64_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int exponent = int(bits >> 52) & 0x7FF;
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    const uint64_t m = exponent == 0 ? fraction : fraction | uint64_t(1) << 52;
    // Below 1e9 the exponent field is at most 1052, so shift is at least 23 and shift - 1 below is
    // valid.
    const int shift = (exponent == 0 ? 1074 : 1075 - exponent);  // > 0 below 2^52
    const unsigned __int128 product = (unsigned __int128)m * kPow10[places];
    uint64_t n = 0;
    // The product is under 2^83, so for a shift of 128 or more the result is far below one half
    // and n stays 0.
    if (shift < 128) {
        n = uint64_t(product >> shift);
        const unsigned __int128 rest = product & (((unsigned __int128)1 << shift) - 1);
        const unsigned __int128 half = (unsigned __int128)1 << (shift - 1);
        // A tie goes to the even neighbour: 0.125 with 2 places scales to 12.5 and gives 0.12,
        // while 0.375 scales to 37.5 and gives 0.38.
        if (rest > half || (rest == half && (n & 1))) ++n;
    }
    // The digits of n, with zeros in front up to one digit before the point.
    char digits[32];
    std::fill(digits, digits + 10, '0');
    const char* end = std::to_chars(digits + 10, digits + sizeof digits, n).ptr;
    // For n = 5 and 3 places, first steps back over three of the zeros to give 0005, written as
    // 0.005. With at most 9 places, the ten zeros suffice.
    const char* first = std::min<const char*>(digits + 10, end - places - 1);
    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    p = std::copy(first, end - places, p);
    if (places > 0) *p++ = '.';
    return std::copy(end - places, end, p);
}

char* FixedDecimalText(double value, int places, char* out) {
    places = std::clamp(places, 0, 300);
    char* end = FixedDecimalsShort(value, places, out);
    if (end == nullptr) {
        const auto r = std::to_chars(out, out + 330 + places, value, std::chars_format::fixed, places);
        end = r.ec == std::errc() ? r.ptr : out;
    }
    if (out[0] == '-' && end > out + 1) {
        bool zero = true;  // "-0.000": the rounded value is not negative
        for (const char* p = out + 1; p < end; ++p)
            if (*p >= '1' && *p <= '9') zero = false;
        // The text moves left over its sign; a forward copy is valid here because the destination
        // starts before the source.
        if (zero) end = std::copy(out + 1, end, out);
    }
    return end;
}

void Num2Str(decform const& form, double value, PStr255& out) {
    char buf[1024];
    char* end;
    if (form.style == decform::FIXEDDECIMAL) {
        end = FixedDecimalText(value, form.digits, buf);
    } else {
        const int figures = form.digits < 1 ? 1 : (form.digits > 300 ? 300 : form.digits);
        // One figure stands before the point, so the precision is one less: 3 figures turn 1234.5
        // into 1.23e+03.
        const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific,
                                     figures - 1);
        end = r.ec == std::errc() ? r.ptr : buf;
        if (buf[0] == '-') {
            bool zero = true;
            for (const char* p = buf + 1; p < end && *p != 'e'; ++p)
                if (*p >= '1' && *p <= '9') zero = false;
            if (zero) end = std::copy(buf + 1, end, buf);
        }
    }
    *end = '\0';
    out = buf;
}

bool IsThisKeyDown(short k) {
    uint8_t keys[16];
    platform::System().GetKeys(keys);
    // The mask keeps the index inside the 16 bytes, for negative codes too. Code 55 reads bit 7 of
    // byte 6.
    const auto u = static_cast<uint16_t>(k) & 127;
    return (keys[u >> 3] >> (u & 7)) & 1;
}

// Takes one of the rotating buffers of GetCStringRef. Text that does not start with a number gives
// 0.
double Str2Num(PStr255 const& s) { return std::atof(GetCStringRef(s)); }

void ReadLn(FILE* f) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != 10) {
    }
}

namespace {

void ReadLine(FILE* f, PStr255& s, bool consume) {
    unsigned char* b = s;
    int n = 0;
    int c;
    // Characters past 255 are still read, then dropped, so the next read does not start in the
    // middle of this line.
    while ((c = std::fgetc(f)) != EOF && c != 10)
        if (n < 255) b[++n] = static_cast<unsigned char>(c);
    // With the line feed pushed back, another read without ReadLn in between gives an empty
    // string.
    if (c == 10 && !consume) std::ungetc(c, f);
    b[0] = static_cast<unsigned char>(n);
}

}  // namespace

void ScanfString(PStr255& s) { ReadLine(stdin, s, false); }
void ScanfStringLn(PStr255& s) { ReadLine(stdin, s, true); }
void FscanfString(FILE* f, PStr255& s) { ReadLine(f, s, false); }
void FscanfStringLn(FILE* f, PStr255& s) { ReadLine(f, s, true); }
