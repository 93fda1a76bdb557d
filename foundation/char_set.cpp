/*
 * Holds a set of byte values as 256 bits and fills it from a text description. ProcessCharString
 * cuts the text at commas, processNextMember turns each piece into one code or a range, and
 * GetCharFromToken reads the tokens inside it. Parsing only adds bits, so the constructor and the
 * assignments clear the set first, while the + operators that take text parse into a copy.
 * Malformed text ends the process instead of returning an error.
 */
#include "foundation/char_set.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Lies outside the signed byte range, so no quoted character can produce it; -1 could, because
// byte 0xFF reads as -1.
constexpr short kNothing = 256;  // a token without a character

[[noreturn]] void Malformed() { std::exit(1); }

struct KeyName {
    const char* name;
    short code;
};
constexpr KeyName kKeyNames[] = {
    {"space", 32},   {"enter", 3},    {"bs", 8},         {"tab", 9},
    {"linefeed", 10}, {"cr", 13},     {"leftkey", 28},   {"rightkey", 29},
    {"upkey", 30},   {"downkey", 31}, {"fullstop", 4},   {"ellipsis", 126},
    {"comma", 44},
};

short KeyCode(const char* word) {
    for (const auto& k : kKeyNames)
        if (std::strcmp(k.name, word) == 0) return k.code;
    Malformed();
}

}  // namespace

TCharSet::TCharSet(const char* description) {
    UnSetAll();
    ProcessCharString(description);
}

TCharSet& TCharSet::operator=(const char* description) {
    UnSetAll();
    ProcessCharString(description);
    return *this;
}

TCharSet& TCharSet::operator=(char c) {
    UnSetAll();
    SetChar(c);
    return *this;
}

void TCharSet::UnSetAll() {
    for (auto& w : fWords) w = 0;
}

void TCharSet::SetChar(char c) { SetCode(static_cast<uint8_t>(c)); }

// The top three bits of the byte pick the word and the low five the bit: 'A' (65) is bit 1 of word
// 2.
void TCharSet::UnSetChar(char c) {
    auto u = static_cast<uint8_t>(c);
    fWords[u >> 5] &= ~(1u << (u & 31));
}

TCharSet operator+(TCharSet const& a, TCharSet const& b) {
    TCharSet r;
    for (int i = 0; i < 8; ++i) r.fWords[i] = a.fWords[i] | b.fWords[i];
    return r;
}

TCharSet operator+(TCharSet const& set, const char* description) {
    TCharSet r = set;
    r.ProcessCharString(description);
    return r;
}

TCharSet operator+(const char* description, TCharSet const& set) { return set + description; }

TCharSet operator+(TCharSet const& set, char c) {
    TCharSet r = set;
    r.SetChar(c);
    return r;
}

short TCharSet::GetCharFromToken(const char** cursor) {
    const char* p = *cursor;
    if (p[0] == '.' && p[1] == '.') {
        *cursor = p + 2;
        return 257;
    }
    short code = kNothing;
    char word[32];
    bool wordRead = false;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // A lone '.' ends the token too; the next call then returns kNothing instead of 257, and
        // processNextMember rejects the member.
        if (c == '\0' || c == '.') break;
        if (c == '\'') {
            if (p[1] == '\0' || p[2] != '\'') Malformed();
            code = static_cast<signed char>(p[1]);  // codes above 127 as signed bytes
            p += 3;
        } else if (std::isalpha(c) && !wordRead) {
            size_t n = 0;
            while (std::isalnum(static_cast<unsigned char>(*p))) {
                if (n + 1 >= sizeof word) Malformed();
                word[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
                ++p;
            }
            word[n] = '\0';
            wordRead = true;
        } else if (std::isspace(c)) {
            ++p;
        } else {
            Malformed();
        }
    }
    *cursor = p;
    if (wordRead) code = KeyCode(word);
    return code;
}

void TCharSet::processNextMember(const char* member) {
    const char* cur = member;
    const short first = GetCharFromToken(&cur);
    if (first == 257) Malformed();
    if (*cur == '\0') {
        if (first != kNothing) SetCode(first);  // an empty member adds nothing
        return;
    }
    if (first == kNothing || GetCharFromToken(&cur) != 257) Malformed();
    const short last = GetCharFromToken(&cur);
    // Quoted bytes above 127 are negative here, so a range from 'a' up to one of them fails as
    // last < first. Between two of them the codes run, say, from -3 to -1, and SetCode's cast
    // stores 253 to 255.
    if (last == kNothing || last == 257 || *cur != '\0' || last < first) Malformed();
    for (int c = first; c <= last; ++c) SetCode(c);
}

void TCharSet::ProcessCharString(const char* description) {
    char member[256];
    const char* p = description;
    for (;;) {
        size_t n = 0;
        // Quotes do not protect a comma: ',' in quotes is split into two malformed halves, so the
        // key name comma has to be used. An empty description still gives one empty member.
        while (*p != '\0' && *p != ',') {
            if (n < sizeof member - 1) member[n++] = *p;
            ++p;
        }
        member[n] = '\0';
        processNextMember(member);
        if (*p == '\0') break;
        ++p;  // past the comma
    }
}
