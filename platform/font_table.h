// Font numbers as free texts carry them. The numbers of the old platform's
// built-in fonts (below kFirstFamilyNumber) name a kind of family; the
// families installed here are numbered from kFirstFamilyNumber on, in the
// order of a list kept with the settings, so that a number saved in a
// document keeps naming the same family when fonts come and go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class FontKind : uint8_t { Sans, Serif, Mono };

constexpr int16_t kMonoFontNumber = 4;
constexpr int16_t kFirstFamilyNumber = 1024;

// What a font number draws with: a family by name, or (family empty) the
// default family of the kind.
struct FontChoice {
    std::string family;  // UTF-8
    FontKind kind = FontKind::Sans;
    bool operator==(const FontChoice&) const = default;
};

// An unknown number gives the default sans family.
FontChoice FontOfNumber(int16_t number);
// The number of an installed family; -1 when it has none.
int16_t FontNumberOf(const std::string& family);

// The numbering list: kept (from the settings) first, then the installed
// families it lacks in their order; at most as many as fit in 16 bits.
std::vector<std::string> NumberFamilies(const std::vector<std::string>& kept,
                                        const std::vector<std::string>& installed);
void SetFontNumbering(std::vector<std::string> families);
const std::vector<std::string>& FontNumbering();

// The list file: one family a line, UTF-8. Unreadable: empty.
std::vector<std::string> ReadFontList(const std::string& path);
bool WriteFontList(const std::string& path, const std::vector<std::string>& families);

// The families the platform has, in the order of the Font menu (the default
// family first). Without a service (tests): three stand-in names.
using InstalledFontsFn = std::vector<std::string> (*)();
void SetInstalledFontsService(InstalledFontsFn fn);
std::vector<std::string> InstalledFontFamilies();

}  // namespace platform
