// Conversion between the program's Mac Roman bytes and UTF-8 text.
#pragma once

#include <string>
#include <string_view>

class PString;
class PStr255;

namespace platform {

// UTF-8 of Mac Roman bytes.
std::string MacRomanToUtf8(std::string_view macRoman);
// Mac Roman bytes of UTF-8 text; a character Mac Roman lacks becomes '?'.
// Bytes that are not valid UTF-8 are taken as Latin-1.
std::string Utf8ToMacRoman(std::string_view utf8);

// The Windows-1252 byte of a Mac Roman byte; '?' for a character that
// Windows-1252 lacks.
unsigned char MacRomanToWindows1252(unsigned char macRoman);

std::string ToUtf8(const PString& s);
PStr255 FromUtf8(std::string_view utf8);

}  // namespace platform
