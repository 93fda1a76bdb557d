/*
 * Holds the operations shared by the sized Pascal strings: search, insertion, assignment,
 * comparison, joining and conversion to C strings. The base class does not know its capacity, so
 * the sized classes pass theirs to the helpers that write. Strings are appended by inserting just
 * past the end, and the comparison operators all end in RelString. Searching compares exact bytes,
 * whereas comparison ignores case, so two strings can be equal without one being found in the
 * other. C strings given to comparisons and joins first become a PStr255 and are cut at 255
 * characters.
 */
#include "foundation/pascal_string.h"

#include <cstring>


namespace {

// Mac Roman upper-case fold: ASCII letters and the accented lower-case
// letters map to their capitals; every other code maps to itself.
struct CaseFold {
    // Indexed by character code; gives the code under which that character is compared.
    unsigned char up[256];
    CaseFold() {
        // The identity fill comes first because the two later loops overwrite parts of it.
        for (int i = 0; i < 256; ++i) up[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) up[c] = static_cast<unsigned char>(c - 32);
        static const unsigned char pairs[][2] = {
            {0x8A, 0x80}, {0x8C, 0x81}, {0x8D, 0x82}, {0x8E, 0x83}, {0x96, 0x84}, {0x9A, 0x85},
            {0x9F, 0x86}, {0x88, 0xCB}, {0x8B, 0xCC}, {0x9B, 0xCD}, {0xBE, 0xAE}, {0xBF, 0xAF},
            {0xCF, 0xCE}, {0x89, 0xE5}, {0x90, 0xE6}, {0x87, 0xE7}, {0x91, 0xE8}, {0x8F, 0xE9},
            {0x92, 0xEA}, {0x94, 0xEB}, {0x95, 0xEC}, {0x93, 0xED}, {0x97, 0xEE}, {0x99, 0xEF},
            {0x98, 0xF1}, {0x9C, 0xF2}, {0x9E, 0xF3}, {0x9D, 0xF4}, {0xD8, 0xD9}};
        for (auto& p : pairs) up[p[0]] = p[1];
    }
};
// Filled during static initialisation, so a comparison made by another static initialiser must not
// run before it.
const CaseFold kFold;

PStr255 FromC(const char* s) { return PStr255(s); }

// Byte search in text[from..len) for pat of length plen, stopping at the first
// zero byte of the text.
uint8_t SearchBytes(const unsigned char* text, int len, const unsigned char* pat, int plen,
                    int start) {
    // A start of 0 counts as 1. An empty pattern is then reported at start, even when that lies
    // past the end of the text.
    if (start < 1) start = 1;
    if (plen == 0) return static_cast<uint8_t>(start);
    int end = len;
    // Only zero bytes from start onwards limit the search; end becomes the last position before
    // the first of them.
    for (int i = start; i <= len; ++i)
        if (text[i] == 0) {
            end = i - 1;
            break;
        }
    // The whole pattern must lie within end: with end = 5 and a pattern of 2, the last position
    // tried is 4.
    for (int i = start; i + plen - 1 <= end; ++i)
        if (std::memcmp(text + i, pat, plen) == 0) return static_cast<uint8_t>(i);
    return 0;
}

}  // namespace

// The length is not consulted, so positions 1 to 4 must hold meaningful bytes. ABCD gives
// 0x41424344; the cast through int32_t makes the result negative when the first byte is 0x80 or
// more.
PString::operator long() const {
    const unsigned char* b = Bytes();
    return static_cast<long>(static_cast<int32_t>((uint32_t(b[1]) << 24) | (uint32_t(b[2]) << 16) |
                                                  (uint32_t(b[3]) << 8) | uint32_t(b[4])));
}

uint8_t PString::Pos(const char* pattern, uint8_t start) const {
    // A null pattern has length 0 and so behaves as an empty one.
    int plen = pattern ? static_cast<int>(std::strlen(pattern)) : 0;
    return SearchBytes(Bytes(), Lengthp(), reinterpret_cast<const unsigned char*>(pattern), plen,
                       start);
}

uint8_t PString::Pos(char pattern, uint8_t start) const {
    if (pattern == 0) return start;
    unsigned char c = static_cast<unsigned char>(pattern);
    return SearchBytes(Bytes(), Lengthp(), &c, 1, start);
}

uint8_t PString::Pos(const PString& pattern, uint8_t start) const {
    // The pattern becomes a zero-terminated string: it ends at its first zero.
    int plen = 0;
    while (plen < pattern.Lengthp() && pattern[plen + 1] != 0) ++plen;
    return SearchBytes(Bytes(), Lengthp(), static_cast<const unsigned char*>(pattern) + 1, plen,
                       start);
}

// P is the insertion position, M the capacity, C the count of inserted characters that fit, E the
// last position they take and K the count kept from the old tail. Inserting xyz at 3 into ABCDE
// with capacity 7 gives C = 3, E = 5 and K = 2, hence ABxyzCD: the tail loses its end before the
// inserted text does.
void PString::InsertHelper(const PString& text, int16_t P, int16_t M) {
    unsigned char* s = Bytes();
    int16_t L = s[0];
    int16_t T = text.Lengthp();
    // A position beyond the end becomes an append, and one below 1 an insertion at the front.
    if (P > L + 1) P = static_cast<int16_t>(L + 1);
    if (P < 1) P = 1;
    int16_t C = (P + T > M) ? static_cast<int16_t>(M - P + 1) : T;
    if (C < 0) C = 0;
    int16_t E = static_cast<int16_t>(P + C - 1);
    int16_t K = (E + (L - P) + 2 > M) ? static_cast<int16_t>(M - E) : static_cast<int16_t>(L - P + 1);
    if (K < 0) K = 0;
    // Copy the text first when it is this very string.
    unsigned char tmp[256];
    std::memcpy(tmp, static_cast<const unsigned char*>(text) + 1, C);
    // The tail must move before the new text is written over its old place. Its old and new ranges
    // can overlap, hence memmove.
    std::memmove(s + E + 1, s + P, K);
    std::memcpy(s + P, tmp, C);
    s[0] = static_cast<unsigned char>(E + K);
}

void PString::InsertHelper(const char* text, int16_t pos, int16_t cap) {
    InsertHelper(FromC(text), pos, cap);
}

// A null pointer gives the empty string. The source must not lie inside this string, since memcpy
// does not allow overlap.
void PString::AssignC(const char* s, int cap) {
    unsigned char* b = Bytes();
    if (!s) {
        b[0] = 0;
        return;
    }
    size_t n = std::strlen(s);
    if (n > static_cast<size_t>(cap)) n = cap;
    std::memcpy(b + 1, s, n);
    b[0] = static_cast<unsigned char>(n);
}

void PString::AssignChar(char c) {
    unsigned char* b = Bytes();
    // A zero character gives the empty string, not a string of length 1.
    if (c == 0) {
        b[0] = 0;
    } else {
        b[0] = 1;
        b[1] = static_cast<unsigned char>(c);
    }
}

void PString::AssignP(const unsigned char* p, int cap) {
    unsigned char* b = Bytes();
    // Self-assignment has no characters to move; only the length may need cutting to cap.
    if (p == b) {
        if (b[0] > cap) b[0] = static_cast<unsigned char>(cap);
        return;
    }
    int n = p[0] > cap ? cap : p[0];
    std::memmove(b + 1, p + 1, n);
    b[0] = static_cast<unsigned char>(n);
}

void PString::CopyInto(PString& dest, int16_t I, int16_t Q, int cap) const {
    int L = Lengthp();
    if (I < 1) I = 1;
    int q = Q;
    if (q > L - I + 1) q = L - I + 1;
    if (q > cap) q = cap;
    if (q <= 0) {
        dest.Lengthp() = 0;
        return;
    }
    std::memcpy(dest.Bytes() + 1, Bytes() + I, q);
    dest.Lengthp() = static_cast<unsigned char>(q);
}

void PString::AppendChar(char c, int cap) {
    unsigned char* b = Bytes();
    // On a full string the character is dropped. The test also keeps the length byte from wrapping
    // at 255.
    if (b[0] < cap) {
        b[0] = static_cast<unsigned char>(b[0] + 1);
        b[b[0]] = static_cast<unsigned char>(c);
    }
}

// The first differing folded character decides, by its code and not by any alphabet, so accented
// letters sort after Z. When one string is the start of the other, the shorter comes first: AB is
// below abc.
int RelString(const unsigned char* a, const unsigned char* b) {
    int la = a[0], lb = b[0];
    int n = la < lb ? la : lb;
    for (int i = 1; i <= n; ++i) {
        unsigned char ca = kFold.up[a[i]], cb = kFold.up[b[i]];
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (la == lb) return 0;
    return la < lb ? -1 : 1;
}

bool operator==(const PString& a, const PString& b) { return RelString(a, b) == 0; }
bool operator!=(const PString& a, const PString& b) { return RelString(a, b) != 0; }
bool operator<(const PString& a, const PString& b) { return RelString(a, b) < 0; }
bool operator>(const PString& a, const PString& b) { return RelString(a, b) > 0; }
bool operator<=(const PString& a, const PString& b) { return RelString(a, b) <= 0; }
bool operator>=(const PString& a, const PString& b) { return RelString(a, b) >= 0; }
bool operator==(const PString& a, const char* b) { return a == FromC(b); }
bool operator!=(const PString& a, const char* b) { return a != FromC(b); }
bool operator<(const PString& a, const char* b) { return a < FromC(b); }
bool operator>(const PString& a, const char* b) { return a > FromC(b); }
bool operator<=(const PString& a, const char* b) { return a <= FromC(b); }
bool operator>=(const PString& a, const char* b) { return a >= FromC(b); }
bool operator==(const char* a, const PString& b) { return FromC(a) == b; }
bool operator!=(const char* a, const PString& b) { return FromC(a) != b; }
bool operator<(const char* a, const PString& b) { return FromC(a) < b; }
bool operator>(const char* a, const PString& b) { return FromC(a) > b; }
bool operator<=(const char* a, const PString& b) { return FromC(a) <= b; }
bool operator>=(const char* a, const PString& b) { return FromC(a) >= b; }

PStr255 operator+(const PString& a, const PString& b) {
    PStr255 r(static_cast<const unsigned char*>(a));
    r += b;
    return r;
}
PStr255 operator+(const PString& a, const char* b) { return a + FromC(b); }
PStr255 operator+(const char* a, const PString& b) { return FromC(a) + b; }

// The parameters are copies, so a can be extended and returned without touching the caller's
// string. The longer forms build on this one, and whatever passes 255 characters is lost from the
// right.
PStr255 ConCat2(PStr255 a, PStr255 b) {
    a += b;
    return a;
}
PStr255 ConCat3(PStr255 a, PStr255 b, PStr255 c) {
    a += b;
    a += c;
    return a;
}
PStr255 ConCat4(PStr255 a, PStr255 b, PStr255 c, PStr255 d) {
    return ConCat2(ConCat3(a, b, c), d);
}
PStr255 ConCat5(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e) {
    return ConCat2(ConCat4(a, b, c, d), e);
}
PStr255 ConCat6(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e, PStr255 f) {
    return ConCat2(ConCat5(a, b, c, d, e), f);
}
PStr255 ConCat7(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e, PStr255 f, PStr255 g) {
    return ConCat2(ConCat6(a, b, c, d, e, f), g);
}
PStr255 ConCat8(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e, PStr255 f, PStr255 g,
                PStr255 h) {
    return ConCat2(ConCat7(a, b, c, d, e, f, g), h);
}

namespace {
// Shared by all callers in the program; a result that must last longer has to be copied out.
char aPermTempString[3][256];
int16_t currentPString = 0;
}  // namespace

char* GetCStringRef(const PString& s) {
    currentPString = static_cast<int16_t>((currentPString + 1) % 3);
    char* buf = aPermTempString[currentPString];
    int L = s.Lengthp();
    int i = 0;
    // Copying stops at an embedded zero and the rest up to L is cleared, so no text from an
    // earlier use of the buffer shows through.
    for (; i < L && s[i + 1] != 0; ++i) buf[i] = static_cast<char>(s[i + 1]);
    for (; i < L; ++i) buf[i] = 0;
    buf[L] = 0;
    return buf;
}

void CopyPString(const PString& s, unsigned char* dest) {
    // Copies only the length byte and the characters in use, not the full capacity.
    std::memcpy(dest, static_cast<const unsigned char*>(s), s.Lengthp() + 1);
}
