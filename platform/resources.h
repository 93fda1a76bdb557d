// Numbered resources (string lists, alerts, dialogs, menus...) compiled into
// the program from the readable text files of resources/.
//
// Text form, one block per resource:
//   TYPE id [header tokens...]
//     line tokens...
//   end
// Tokens are words, numbers or "quoted UTF-8 text" (\" and \\ escape).
// Lines starting with # are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/pascal_string.h"

namespace platform {

struct ResourceBlock {
    std::string type;
    int id = 0;
    std::vector<std::string> header;               // tokens after the id
    std::vector<std::vector<std::string>> lines;  // body lines, tokenized
};

// The block of that type and number, null when there is none.
const ResourceBlock* FindResource(const std::string& type, int id);

// Parses resource text into blocks; returns false and a message on a bad line.
bool ParseResources(const std::string& text, std::vector<ResourceBlock>& out, std::string& error);

// The first resource given twice in blocks ("STR# 129 item 1", "DLOG 133"), empty when none.
// A string list may be split over several blocks, but each item number only once.
std::string DuplicateResource(const std::vector<ResourceBlock>& blocks);

// Item index (1-based) of string list id, empty when missing (GetIndString).
PStr255 GetIndString(int16_t id, int16_t index);
void GetIndString(PStr255& out, int16_t id, int16_t index);
// The single string resource id ("STR " blocks), empty when missing.
PStr255 GetStringResource(int16_t id);

enum class AlertKind { Plain, Stop, Note, Caution };

struct AlertResource {
    int16_t id = 0;
    AlertKind kind = AlertKind::Plain;
    std::string text;                  // UTF-8, with ^0..^3 placeholders
    std::vector<std::string> buttons;  // item 1 first
};

// The alert of that number; false when the program has no such alert.
bool GetAlertResource(int16_t id, AlertResource& out);

}  // namespace platform

// The string resource of that number (from the compiled resources), empty when
// there is none.
inline PStr255 GetPString(short id) { return platform::GetStringResource(id); }
