// Sets of the 256 character codes, built from a short description: members
// separated by commas, each a quoted character ('a'), a key name (space, cr,
// comma...) or a range of two of them joined by "..".
#pragma once

#include <cstdint>

class TCharSet {
public:
    TCharSet() { UnSetAll(); }
    explicit TCharSet(const char* description);
    TCharSet& operator=(const char* description);
    TCharSet& operator=(char c);

    void UnSetAll();
    void SetChar(char c);
    void UnSetChar(char c);
    // True when the low byte of code is a member.
    bool IN(short code) const {
        auto c = static_cast<uint8_t>(code);
        return (fWords[c >> 5] >> (c & 31)) & 1u;
    }

    friend TCharSet operator+(TCharSet const& a, TCharSet const& b);

    // Adds the members of a description; a malformed one ends the program
    // with status 1.
    void ProcessCharString(const char* description);
    // Adds one member (a token or a range).
    void processNextMember(const char* member);
    // Reads one token at *cursor and moves the cursor past it: the code, 257
    // for the range mark "..", -1 when the token holds nothing.
    static short GetCharFromToken(const char** cursor);

private:
    void SetCode(int code) {
        auto c = static_cast<uint8_t>(code);
        fWords[c >> 5] |= 1u << (c & 31);
    }
    uint32_t fWords[8];
};
static_assert(sizeof(TCharSet) == 32);

TCharSet operator+(TCharSet const& set, const char* description);
TCharSet operator+(const char* description, TCharSet const& set);
TCharSet operator+(TCharSet const& set, char c);

// One flag word; nothing uses it.
struct TFlagList {
    TFlagList() : fFlags(0) {}
    uint32_t fFlags;
};
