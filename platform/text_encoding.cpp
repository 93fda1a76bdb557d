/*
 * Converts text between Mac Roman bytes, UTF-8 and Windows-1252, with Unicode code points as the
 * common middle step. Bytes below 0x80 are the same in all three, so only the upper 128 go through
 * a table: kHigh leads from byte to code point, and a map made from it leads back. The Pascal
 * string functions at the end wrap the two string conversions and add the length byte. Nothing
 * here reports an error: bad or unmappable input is replaced and the conversion goes on.
 */
#include "platform/text_encoding.h"

#include <array>
#include <unordered_map>

#include "foundation/pascal_string.h"

namespace platform {
namespace {

// Unicode code points of Mac Roman 0x80..0xFF.
const char32_t kHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Inverts kHigh on the first call. The map is never freed, so it stays usable while static objects
// are destroyed at exit.
const std::unordered_map<char32_t, unsigned char>& Reverse() {
    static const auto* map = [] {
        auto* m = new std::unordered_map<char32_t, unsigned char>;
        for (int i = 0; i < 128; ++i) (*m)[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        return m;
    }();
    return *map;
}

// Writes the lead byte with the top bits, then six bits per following byte: 0xE9 gives 0xC3 (0xC0
// | 3) and 0xA9 (0x80 | 0x29). The largest value in kHigh is 0xF8FF, so Mac Roman text needs at
// most three bytes per character.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
int DecodeUtf8(std::string_view s, size_t i, char32_t& c) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The leading one bits give the length; a stray continuation byte (0x80 to 0xBF) matches no
    // pattern and gives 0.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Must come before the loop, which reads up to s[i + n - 1].
    if (n == 0 || i + n > s.size()) return 0;
    c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t >> 6) != 2) return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // Rejects overlong forms: 0xC0 0x80 would otherwise decode to 0. By now c has been written, so
    // a caller must not use it after a return of 0.
    if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000)) return 0;
    return n;
}

unsigned char ToMacRoman(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    auto it = Reverse().find(c);
    return it == Reverse().end() ? '?' : it->second;
}

}  // namespace

std::string MacRomanToUtf8(std::string_view macRoman) {
    std::string out;
    out.reserve(macRoman.size());
    for (char ch : macRoman) {
        unsigned char b = static_cast<unsigned char>(ch);
        AppendUtf8(out, b < 0x80 ? b : kHigh[b - 0x80]);
    }
    return out;
}

// The table is filled once, on the first call, by going through the code point: 0x8E is U+00E9 and
// keeps that value as byte 0xE9, while 0xA5 is U+2022, found at k80[21], and becomes 0x95.
unsigned char MacRomanToWindows1252(unsigned char macRoman) {
    static const auto table = [] {
        // The characters of Windows-1252's bytes 0x80 to 0x9F (0 where undefined).
        static const char32_t k80[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char32_t c = b < 0x80 ? char32_t(b) : kHigh[b - 0x80];
            unsigned char w = '?';
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) w = static_cast<unsigned char>(c);
            // The zero entries have to be skipped, or byte 0, whose code point is also 0, would
            // match an undefined slot.
            for (int i = 0; i < 32; ++i)
                if (k80[i] != 0 && k80[i] == c) w = static_cast<unsigned char>(0x80 + i);
            t[b] = w;
        }
        return t;
    }();
    return table[macRoman];
}

std::string Utf8ToMacRoman(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        int n = DecodeUtf8(utf8, i, c);
        if (n == 0) {
            // Overwrites what the failed decode left in c and steps over one byte only, so
            // decoding resumes at the very next byte. A lone 0xE9 at the end of the text becomes
            // U+00E9 and so 0x8E.
            c = static_cast<unsigned char>(utf8[i]);  // Latin-1
            n = 1;
        }
        out += static_cast<char>(ToMacRoman(c));
        i += n;
    }
    return out;
}

// Takes the length from the length byte, so zero bytes inside the string are kept.
std::string ToUtf8(const PString& s) {
    return MacRomanToUtf8(std::string_view(s.Chars(), s.Lengthp()));
}

// Cuts to 255 after the conversion, when one byte is one character; cutting the UTF-8 first could
// split a sequence. Characters start at index 1, after the length byte.
PStr255 FromUtf8(std::string_view utf8) {
    std::string m = Utf8ToMacRoman(utf8);
    PStr255 r;
    size_t n = m.size() > 255 ? 255 : m.size();
    r.Lengthp() = static_cast<unsigned char>(n);
    for (size_t i = 0; i < n; ++i) r[static_cast<int>(i) + 1] = static_cast<unsigned char>(m[i]);
    return r;
}

}  // namespace platform
