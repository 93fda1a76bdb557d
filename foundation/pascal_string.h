// Length-prefixed strings of fixed capacity: byte 0 the length, then the
// characters (Mac Roman bytes), no terminator, no heap. Every operation that
// would pass the capacity cuts the text there without notice.
#pragma once

#include <cstdint>

class PStr255;
class PStr15;
class PStr7;

// Common base: holds no member of its own. The sized class's storage starts
// at the address of the object, byte 0 being the length.
class PString {
public:
    unsigned char& Lengthp() { return Bytes()[0]; }
    unsigned char Lengthp() const { return Bytes()[0]; }

    operator unsigned char*() { return Bytes(); }
    operator unsigned char const*() const { return Bytes(); }

    // Index 0 is the length byte; no bounds check.
    unsigned char& operator[](int i) { return Bytes()[i]; }
    unsigned char operator[](int i) const { return Bytes()[i]; }
    // The characters (position 1 onwards).
    const char* Chars() const { return reinterpret_cast<const char*>(Bytes() + 1); }

    // The characters at positions 1 to 4 as one 32-bit value, read big-endian
    // (a four-character code compares the same on every machine).
    operator long() const;

    // 1-based position of the first exact occurrence of the pattern at or
    // after start, 0 when there is none; an empty pattern is found at start.
    uint8_t Pos(const char* pattern, uint8_t start = 1) const;
    uint8_t Pos(char pattern, uint8_t start = 1) const;
    uint8_t Pos(const PString& pattern, uint8_t start = 1) const;

    // Inserts text at position pos into a string of capacity cap.
    void InsertHelper(const PString& text, int16_t pos, int16_t cap);
    void InsertHelper(const char* text, int16_t pos, int16_t cap);

protected:
    PString() = default;
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this); }
    unsigned char const* Bytes() const { return reinterpret_cast<unsigned char const*>(this); }
    // Shared by the sized classes.
    void AssignC(const char* s, int cap);
    void AssignChar(char c);
    void AssignP(const unsigned char* p, int cap);
    void CopyInto(PString& dest, int16_t index, int16_t count, int cap) const;
    void AppendChar(char c, int cap);
};

// Declares one sized class of capacity N with the members every class has.
#define KELVO_PSTR_COMMON(Name, N)                                                  \
public:                                                                             \
    static constexpr int kCapacity = N;                                             \
    Name() { if constexpr (N <= 15) for (auto& b : fData) b = 0; }                  \
    Name(const char* s) { AssignC(s, N); }                                          \
    Name(char c) { AssignChar(c); }                                                 \
    Name Copy(int16_t index, int16_t count) const {                                 \
        Name r;                                                                     \
        CopyInto(r, index, count, N);                                               \
        return r;                                                                   \
    }                                                                               \
                                                                                    \
private:                                                                            \
    unsigned char fData[N + 1];                                                     \
                                                                                    \
public:

#define KELVO_PSTR_APPEND(Name, N)                                                  \
    Name& operator+=(const PString& s) {                                            \
        InsertHelper(s, int16_t(Lengthp() + 1), N);                                 \
        return *this;                                                               \
    }                                                                               \
    Name& operator+=(const char* s) {                                               \
        InsertHelper(s, int16_t(Lengthp() + 1), N);                                 \
        return *this;                                                               \
    }                                                                               \
    Name& operator+=(char c) {                                                      \
        AppendChar(c, N);                                                           \
        return *this;                                                               \
    }

class PStr255 : public PString {
    KELVO_PSTR_COMMON(PStr255, 255)
    KELVO_PSTR_APPEND(PStr255, 255)
    explicit PStr255(const unsigned char* raw) { AssignP(raw, 255); }
    PStr255(const PStr255& s) { AssignP(s, 255); }
    PStr255(const PStr15& s);
    PStr255(const PStr7& s);
    PStr255& operator=(const PStr255& s) {
        AssignP(s, 255);
        return *this;
    }
    PStr255& operator=(const class PStr31& s);
    PStr255& operator=(const PStr15& s);
    PStr255& operator=(const unsigned char* raw) {
        AssignP(raw, 255);
        return *this;
    }
    PStr255& operator=(const char* s) {
        AssignC(s, 255);
        return *this;
    }
    PStr255& operator=(char c) {
        AssignChar(c);
        return *this;
    }
};

class PStr63 : public PString {
    KELVO_PSTR_COMMON(PStr63, 63)
    KELVO_PSTR_APPEND(PStr63, 63)
    PStr63& operator=(const char* s) {
        AssignC(s, 63);
        return *this;
    }
};

class PStr32 : public PString {
    KELVO_PSTR_COMMON(PStr32, 32)
};

class PStr31 : public PString {
    KELVO_PSTR_COMMON(PStr31, 31)
    KELVO_PSTR_APPEND(PStr31, 31)
    PStr31& operator=(const char* s) {
        AssignC(s, 31);
        return *this;
    }
};

class PStr15 : public PString {
    KELVO_PSTR_COMMON(PStr15, 15)
    KELVO_PSTR_APPEND(PStr15, 15)
    // The whole 16 bytes, as records are copied.
    PStr15(const PStr15&) = default;
    PStr15& operator=(const PStr15&) = default;
    PStr15(const PStr255& s) { AssignP(s, 15); }
    PStr15& operator=(const char* s) {
        AssignC(s, 15);
        return *this;
    }
};

class PStr7 : public PString {
    KELVO_PSTR_COMMON(PStr7, 7)
    KELVO_PSTR_APPEND(PStr7, 7)
    PStr7& operator=(const char* s) {
        AssignC(s, 7);
        return *this;
    }
};

static_assert(sizeof(PStr255) == 256 && sizeof(PStr63) == 64 && sizeof(PStr32) == 33);
static_assert(sizeof(PStr31) == 32 && sizeof(PStr15) == 16 && sizeof(PStr7) == 8);

inline PStr255::PStr255(const PStr15& s) { AssignP(s, 255); }
inline PStr255::PStr255(const PStr7& s) { AssignP(s, 255); }
inline PStr255& PStr255::operator=(const PStr31& s) {
    AssignP(s, 255);
    return *this;
}
inline PStr255& PStr255::operator=(const PStr15& s) {
    AssignP(s, 255);
    return *this;
}

// Three-way comparison: case ignored, diacritical marks respected (-1, 0, 1).
int RelString(const unsigned char* a, const unsigned char* b);

bool operator==(const PString& a, const PString& b);
bool operator!=(const PString& a, const PString& b);
bool operator<(const PString& a, const PString& b);
bool operator>(const PString& a, const PString& b);
bool operator<=(const PString& a, const PString& b);
bool operator>=(const PString& a, const PString& b);
bool operator==(const PString& a, const char* b);
bool operator!=(const PString& a, const char* b);
bool operator<(const PString& a, const char* b);
bool operator>(const PString& a, const char* b);
bool operator<=(const PString& a, const char* b);
bool operator>=(const PString& a, const char* b);
bool operator==(const char* a, const PString& b);
bool operator!=(const char* a, const PString& b);
bool operator<(const char* a, const PString& b);
bool operator>(const char* a, const PString& b);
bool operator<=(const char* a, const PString& b);
bool operator>=(const char* a, const PString& b);

PStr255 operator+(const PString& a, const PString& b);
PStr255 operator+(const PString& a, const char* b);
PStr255 operator+(const char* a, const PString& b);

PStr255 ConCat2(PStr255 a, PStr255 b);
PStr255 ConCat3(PStr255 a, PStr255 b, PStr255 c);
PStr255 ConCat4(PStr255 a, PStr255 b, PStr255 c, PStr255 d);
PStr255 ConCat5(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e);
PStr255 ConCat6(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e, PStr255 f);
PStr255 ConCat7(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e, PStr255 f, PStr255 g);
PStr255 ConCat8(PStr255 a, PStr255 b, PStr255 c, PStr255 d, PStr255 e, PStr255 f, PStr255 g,
                PStr255 h);

// A zero-terminated copy in one of three rotating static buffers; valid until
// three further calls.
char* GetCStringRef(const PString& s);
// Copies length byte and characters into a raw buffer of at least L + 1 bytes.
void CopyPString(const PString& s, unsigned char* dest);
