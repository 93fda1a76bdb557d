/*
 * Translates between 16-bit font numbers and family names. A numbering starts as the kept list
 * read by ReadFontList, NumberFamilies adds the installed families to it, and SetFontNumbering
 * makes the result current for FontOfNumber and FontNumberOf. A family's position in the list is
 * its number, so the order must survive saving and merging.
 */
#include "platform/font_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "platform/files.h"
#include "platform/text_renderer.h"

namespace platform {
namespace {

// gNumbering[i] has the number kFirstFamilyNumber + i; gNumbers is the reverse lookup, and
// SetFontNumbering rebuilds both together.
std::vector<std::string> gNumbering;
std::unordered_map<std::string, int16_t> gNumbers;
InstalledFontsFn gInstalled = nullptr;

// A longer file is not a font list of ours.
constexpr int32_t kMaxListBytes = 4 << 20;
// Numbers 1024 to 32767 are available, so 31744 families fit and the last one still converts to
// int16_t.
constexpr size_t kMaxFamilies = size_t(std::numeric_limits<int16_t>::max()) - kFirstFamilyNumber + 1;

FontKind ClassicKind(int16_t number) {
    switch (number) {
        case 2: case 20: return FontKind::Serif;
        case 4: case 22: return FontKind::Mono;
        default: return FontKind::Sans;
    }
}

}  // namespace

FontChoice FontOfNumber(int16_t number) {
    if (number >= 0 && number < kFirstFamilyNumber) return FontChoice{"", ClassicKind(number)};
    // With the first family at 1024, number 1026 gives index 2. A negative number wraps to a huge
    // size_t, and the test on the next line turns it away.
    const size_t i = size_t(number) - size_t(kFirstFamilyNumber);
    if (number > 0 && i < gNumbering.size()) return FontChoice{gNumbering[i], FontKind::Sans};
    return FontChoice{};
}

int16_t FontNumberOf(const std::string& family) {
    auto it = gNumbers.find(family);
    return it == gNumbers.end() ? int16_t(-1) : it->second;
}

std::vector<std::string> NumberFamilies(const std::vector<std::string>& kept,
                                        const std::vector<std::string>& installed) {
    std::vector<std::string> out;
    std::unordered_map<std::string, bool> seen;
    for (const auto* list : {&kept, &installed})
        for (const std::string& f : *list) {
            // Kept names go in first and so hold their positions. A repeated name would use up a
            // second number, so only its first occurrence counts.
            if (f.empty() || out.size() >= kMaxFamilies || seen[f]) continue;
            seen[f] = true;
            out.push_back(f);
        }
    return out;
}

void SetFontNumbering(std::vector<std::string> families) {
    if (families.size() > kMaxFamilies) families.resize(kMaxFamilies);
    gNumbering = std::move(families);
    gNumbers.clear();
    // emplace leaves an existing entry alone, so a family listed twice answers with its lower
    // number.
    for (size_t i = 0; i < gNumbering.size(); ++i)
        gNumbers.emplace(gNumbering[i], int16_t(kFirstFamilyNumber + i));
    // Called last, when both tables already hold the new numbering.
    TextFontsChanged();
}

const std::vector<std::string>& FontNumbering() { return gNumbering; }

std::vector<std::string> ReadFontList(const std::string& path) {
    std::vector<std::string> out;
    int16_t ref = 0;
    if (FSOpenFile(path, FileMode::Read, ref) != noErr) return out;
    int32_t size = 0;
    std::string body;
    if (FSGetEOF(ref, size) == noErr && size > 0 && size <= kMaxListBytes) {
        body.resize(size_t(size));
        // A short read also counts as failure and gives an empty list, not a truncated one.
        if (FSReadBytes(ref, size, body.data()) != noErr) body.clear();
    }
    FSCloseFile(ref);
    size_t start = 0;
    while (start < body.size() && out.size() < kMaxFamilies) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(std::move(line));
        // For a last line without a newline, end is body.size(), so start passes the end and the
        // loop stops.
        start = end + 1;
    }
    return out;
}

bool WriteFontList(const std::string& path, const std::vector<std::string>& families) {
    std::string body;
    // A name containing a newline would read back as two families, so it is left out.
    for (const std::string& f : families)
        if (f.find('\n') == std::string::npos) body += f + '\n';
    int16_t ref = 0;
    if (FSOpenFile(path, FileMode::Replace, ref) != noErr) return false;
    int32_t count = int32_t(body.size());
    if (FSWriteBytes(ref, count, body.data()) != noErr) {
        FSDiscardFile(ref);
        return false;
    }
    // The close puts the new list in place, so its result decides success.
    return FSCloseFile(ref) == noErr;
}

void SetInstalledFontsService(InstalledFontsFn fn) { gInstalled = fn; }

std::vector<std::string> InstalledFontFamilies() {
    if (gInstalled) return gInstalled();
    return {"Sans", "Serif", "Monospace"};
}

}  // namespace platform
