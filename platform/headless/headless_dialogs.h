// Headless dialogs and colour picker: what the user does comes from a script
// ("type 12.5 into item 21, click item 1"); what the program showed is
// recorded, one entry per dialog made.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/color_picker.h"
#include "platform/dialogs.h"

namespace platform::headless {

struct DialogStep {
    enum Kind { Type, Click, Key, Update, ClickRow, DoubleClickRow } kind;
    int16_t item = 0;  // Type, Click, the list of ClickRow; the window for Update
    std::string text;  // Type: the new text (UTF-8); Key: the character; the row
};

// What one dialog showed, kept after it closed.
struct ShownDialog {
    int16_t id = 0;
    std::array<std::string, 4> params;     // parameter texts when it was made
    std::map<int16_t, std::string> texts;  // edit and static items, as now
    std::map<int16_t, int16_t> values;     // check boxes and radio buttons
    std::map<int16_t, int16_t> hilites;    // controls disabled (255) or enabled (0)
    std::map<int16_t, std::vector<DialogDrawOp>> drawings;
    int16_t defaultItem = 0;
    std::map<int16_t, std::vector<std::string>> rows;  // list items
    std::map<int16_t, int16_t> selectedRow;            // -1 none
    int draws = 0;               // Draw() calls
    std::vector<std::string> log;  // "select 21 0 100", "hit 1", "popup 4 33 3 -> 6" ...
    bool closed = false;

    std::string Text(int16_t item) const;
    int16_t Value(int16_t item) const;
    int16_t Hilite(int16_t item) const;
    // Log entries that start with prefix.
    std::vector<std::string> Logged(const std::string& prefix) const;
};

class HeadlessDialogs : public DialogService {
public:
    std::unique_ptr<Dialog> NewDialog(const DialogSpec& spec) override;

    // Script for ModalStep, taken in order by every dialog.
    void Type(int16_t item, const std::string& text) { script.push_back({DialogStep::Type, item, text}); }
    void Click(int16_t item) { script.push_back({DialogStep::Click, item, ""}); }
    void Key(char c) { script.push_back({DialogStep::Key, 0, std::string(1, c)}); }
    void Update(int16_t window) { script.push_back({DialogStep::Update, window, ""}); }
    void ClickRow(int16_t list, int16_t row) { script.push_back({DialogStep::ClickRow, list, std::to_string(row)}); }
    void DoubleClickRow(int16_t list, int16_t row) {
        script.push_back({DialogStep::DoubleClickRow, list, std::to_string(row)});
    }
    // Answers of PopUpMenu, in order (0 dismisses); none left dismisses.
    std::deque<int16_t> popUpAnswers;

    std::deque<DialogStep> script;
    std::vector<ShownDialog> shown;
    int exhausted = 0;  // ModalStep calls met with an empty script

    void Reset();
};

HeadlessDialogs& Dialogs();

class HeadlessColorPicker : public ColorPickerService {
public:
    bool PickColor(const PString& prompt, const RGBColor& start, RGBColor& out) override;
    // Answers in order: a colour, or nullopt for Cancel; none left cancels.
    std::deque<std::optional<RGBColor>> answers;
    std::vector<std::string> prompts;
    std::vector<RGBColor> starts;
    void Reset() {
        answers.clear();
        prompts.clear();
        starts.clear();
    }
};

HeadlessColorPicker& ColorPicker();

}  // namespace platform::headless
