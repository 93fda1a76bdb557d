/*
 * Turns the resource texts built into the program into a table of blocks and answers lookups from
 * it. The first lookup makes Table parse each text with ParseResources, look for duplicates and
 * merge split string lists; later lookups reuse the result. An error in the built-in texts aborts
 * the program, while asking for a resource that does not exist gives null, false or an empty
 * string.
 */
#include "platform/resources.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "platform/text_encoding.h"

// Generated from resources/*.txt at build time.
extern const char* const kKelvoResourceTexts[];
extern const int kKelvoResourceTextCount;

namespace platform {
namespace {

// Splits a line at blanks, keeping quoted text together and dropping its quotes: 3 "Save as" gives
// the tokens 3 and Save as. False means that a quote was not closed.
bool Tokenize(const std::string& line, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '"') {
            std::string t;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // \n and \r become control characters, and another escaped character stands for
                // itself. A backslash that ends the line has nothing to escape and is kept.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char e = line[i + 1];
                    t += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    t += line[i++];
                }
            }
            if (!closed) return false;
            out.push_back(t);
        } else {
            // A quote inside a bare word does not start a string: ab"c" is one word, quotes
            // included.
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

using Key = std::pair<std::string, int>;

const std::map<Key, ResourceBlock>& Table() {
    // Built once, on first use, and not freed, so the block pointers that FindResource returns
    // stay valid for the whole run.
    static const auto* table = [] {
        auto* t = new std::map<Key, ResourceBlock>;
        // A resource error is a build error of the program itself.
        auto fail = [](const std::string& error) {
            std::fprintf(stderr, "resources: %s\n", error.c_str());
            std::abort();
        };
        std::vector<ResourceBlock> blocks;
        for (int i = 0; i < kKelvoResourceTextCount; ++i) {
            std::string error;
            if (!ParseResources(kKelvoResourceTexts[i], blocks, error)) fail(error);
        }
        // This has to come before the blocks enter the map, where a second block of the same key
        // would silently replace the first.
        const std::string duplicate = DuplicateResource(blocks);
        if (!duplicate.empty()) fail(duplicate + " is defined twice");
        {
            for (auto& b : blocks) {
                // A string list may be given in parts, in several files.
                auto it = t->find({b.type, b.id});
                // Later parts add their lines after those already there; only the first part's
                // header is kept.
                if (it != t->end() && b.type == "STR#")
                    it->second.lines.insert(it->second.lines.end(), b.lines.begin(), b.lines.end());
                else
                    (*t)[{b.type, b.id}] = std::move(b);
            }
        }
        return t;
    }();
    return *table;
}

}  // namespace

std::string DuplicateResource(const std::vector<ResourceBlock>& blocks) {
    std::set<Key> seen;
    std::set<std::pair<int, int>> items;
    for (const auto& b : blocks) {
        if (b.type != "STR#") {
            if (!seen.insert({b.type, b.id}).second) return b.type + " " + std::to_string(b.id);
            continue;
        }
        // Item numbers are compared as integers, so 1 and 01 count as the same item.
        for (const auto& l : b.lines)
            if (!l.empty() && !items.insert({b.id, std::atoi(l[0].c_str())}).second)
                return "STR# " + std::to_string(b.id) + " item " + l[0];
    }
    return {};
}

bool ParseResources(const std::string& text, std::vector<ResourceBlock>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Points into out. This holds because out grows only while no block is open, so its storage
    // cannot move under the pointer.
    ResourceBlock* open = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> tokens;
        if (!Tokenize(line, tokens)) {
            error = "unclosed quote at line " + std::to_string(lineNo);
            return false;
        }
        if (!open) {
            if (tokens.size() < 2) {
                error = "resource header expected at line " + std::to_string(lineNo);
                return false;
            }
            ResourceBlock b;
            b.type = tokens[0];
            char* end = nullptr;
            b.id = static_cast<int>(std::strtol(tokens[1].c_str(), &end, 10));
            // The number must use up the whole token: 12x stops at the x and is refused.
            if (*end != 0) {
                error = "bad resource number at line " + std::to_string(lineNo);
                return false;
            }
            b.header.assign(tokens.begin() + 2, tokens.end());
            out.push_back(std::move(b));
            open = &out.back();
        } else if (tokens.size() == 1 && tokens[0] == "end") {
            open = nullptr;
        } else {
            open->lines.push_back(std::move(tokens));
        }
    }
    if (open) {
        error = "missing end of " + open->type + " " + std::to_string(open->id);
        return false;
    }
    return true;
}

const ResourceBlock* FindResource(const std::string& type, int id) {
    auto it = Table().find({type, id});
    return it == Table().end() ? nullptr : &it->second;
}

PStr255 GetIndString(int16_t id, int16_t index) {
    PStr255 r("");
    const ResourceBlock* b = FindResource("STR#", id);
    if (!b) return r;
    // The first line with that number wins; a line that has a number but no text is passed over.
    for (const auto& l : b->lines)
        if (l.size() >= 2 && std::atoi(l[0].c_str()) == index) return FromUtf8(l[1]);
    return r;
}

void GetIndString(PStr255& out, int16_t id, int16_t index) { out = GetIndString(id, index); }

// The text is the first token after the number, on the header line itself, and body lines are not
// looked at. The type has no trailing blank because tokens are cut at blanks.
PStr255 GetStringResource(int16_t id) {
    const ResourceBlock* b = FindResource("STR", id);
    if (!b || b->header.empty()) return PStr255("");
    return FromUtf8(b->header[0]);
}

bool GetAlertResource(int16_t id, AlertResource& out) {
    const ResourceBlock* b = FindResource("ALRT", id);
    if (!b) return false;
    out = AlertResource();
    out.id = id;
    // A missing or unknown kind gives a plain alert rather than a failure.
    std::string kind = b->header.empty() ? "plain" : b->header[0];
    out.kind = kind == "stop"      ? AlertKind::Stop
               : kind == "note"    ? AlertKind::Note
               : kind == "caution" ? AlertKind::Caution
                                   : AlertKind::Plain;
    for (const auto& l : b->lines) {
        // Several text lines are joined with line breaks, in file order.
        if (l.size() >= 2 && l[0] == "text") out.text += (out.text.empty() ? "" : "\n") + l[1];
        if (l.size() >= 2 && l[0] == "button") out.buttons.push_back(l[1]);
    }
    // Callers can count on at least one button.
    if (out.buttons.empty()) out.buttons.push_back("OK");
    return true;
}

}  // namespace platform
