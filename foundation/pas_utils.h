// One-line utilities: number to text, bit masks, character steps, the key
// map and line readers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/pascal_string.h"

// Decimal format record: style 1 fixed point (digits = places after the
// point), 0 floating (digits = significant figures).
struct decform {
    enum : uint8_t { FLOATDECIMAL = 0, FIXEDDECIMAL = 1 };
    uint8_t style;
    int16_t digits;
};

// The value as text under the format, correctly rounded to the nearest; a
// value that rounds to zero has no minus sign.
void Num2Str(decform const& form, double value, PStr255& out);
// The fixed-point text of value with places decimals, as std::to_chars writes
// it, when |value| < 1e9 and places is 0 to 9: the end of the text written
// at out, nullptr otherwise (nothing written).
char* FixedDecimalsShort(double value, int places, char* out);
// The fixed-point text of Num2Str (no minus sign on a value that rounds to
// zero), places taken within 0 to 300, written at out, which must hold
// 330 + places bytes: the end of the text.
char* FixedDecimalText(double value, int places, char* out);

inline bool BITTST(unsigned long word, unsigned long mask) { return (word & mask) != 0; }
inline void BITSET(unsigned long& word, unsigned long mask) { word |= mask; }
inline void BITCLR(unsigned long& word, unsigned long mask) { word &= ~mask; }
inline long MIN(long a, long b) { return a < b ? a : b; }
inline long MAX(long a, long b) { return a > b ? a : b; }
inline char succ(char c) { return static_cast<char>(static_cast<uint8_t>(c) + 1); }
inline char pred(char c) { return static_cast<char>(static_cast<uint8_t>(c) - 1); }
inline bool odd(short v) { return (v & 1) != 0; }

// True when key code k is down in the key map (bit k mod 8 of byte k div 8).
bool IsThisKeyDown(short k);
// atof of the text.
double Str2Num(PStr255 const& s);

// Skips input up to and including the next line feed, or to the end.
void ReadLn(FILE* f);
// Read up to the next line feed (or the end) into s, at most 255 characters
// kept; the line feed is pushed back, or consumed by the Ln forms.
void ScanfString(PStr255& s);
void ScanfStringLn(PStr255& s);
void FscanfString(FILE* f, PStr255& s);
void FscanfStringLn(FILE* f, PStr255& s);
