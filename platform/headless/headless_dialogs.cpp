/*
 * Runs dialogs from a script and records what the program puts in them. NewDialog appends a
 * ShownDialog and returns a HeadlessDialog that writes to that entry by index. ModalStep then
 * takes steps from one queue shared by all dialogs until a step produces an item hit. Records
 * outlive their dialogs, but a live dialog still writes to its own, even in its destructor, so
 * Reset belongs after the dialogs are gone. The colour picker has a separate queue of answers.
 */
#include "platform/headless/headless_dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/alerts.h"
#include "platform/text_encoding.h"

namespace platform::headless {
namespace {

// A script that ran dry means a test forgot a step; a dialog that would then
// loop for ever is stopped here.
constexpr int kMaxExhausted = 200;

class HeadlessDialog : public Dialog {
public:
    // The record must already be in owner.shown, because the body fills it through Rec(). Edit
    // texts are stored as given, while static and button texts are expanded with the current
    // parameter texts. Only static texts keep their template, so Draw never expands a button
    // again.
    HeadlessDialog(const DialogSpec& spec, HeadlessDialogs& owner, size_t index)
        : Dialog(spec), owner_(owner), index_(index) {
        for (const auto& i : spec.items) {
            if (i.kind == DialogItemKind::EditText) Rec().texts[i.number] = i.text;
            if (i.kind == DialogItemKind::StaticText) templates_[i.number] = i.text;
            if (i.kind == DialogItemKind::StaticText || i.kind == DialogItemKind::Button)
                Rec().texts[i.number] = ExpandDialogText(i.text);
            if (i.kind == DialogItemKind::CheckBox || i.kind == DialogItemKind::RadioButton)
                Rec().values[i.number] = 0;
        }
    }
    ~HeadlessDialog() override {
        Rec().closed = true;
        Log("close");
    }

    // The template of a static item changes too; otherwise the next Draw would bring the old text
    // back. Markers such as ^0 in the new text stay unexpanded until that Draw.
    void SetItemText(int16_t item, const PString& text) override {
        Rec().texts[item] = ToUtf8(text);
        if (templates_.count(item)) templates_[item] = Rec().texts[item];
    }
    PStr255 GetItemText(int16_t item) override {
        auto it = Rec().texts.find(item);
        return it == Rec().texts.end() ? PStr255("") : FromUtf8(it->second);
    }
    void SetValue(int16_t item, int16_t value) override { Rec().values[item] = value; }
    int16_t GetValue(int16_t item) override { return Rec().Value(item); }
    void SelectText(int16_t item, int16_t start, int16_t end) override {
        Log("select " + std::to_string(item) + " " + std::to_string(start) + " " +
            std::to_string(end));
    }
    void Hilite(int16_t item, int16_t hilite) override { Rec().hilites[item] = hilite; }
    void SetDefaultItem(int16_t item) override { Rec().defaultItem = item; }
    void SetItemDrawing(int16_t item, std::vector<DialogDrawOp> ops) override {
        Rec().drawings[item] = std::move(ops);
    }
    // Expands from the templates each time, so parameter texts changed since the dialog was made
    // show up in the record.
    void Draw() override {
        ++Rec().draws;
        for (const auto& [item, text] : templates_) Rec().texts[item] = ExpandDialogText(text);
    }
    // New rows drop any earlier selection. The two item numbers are kept for ModalStep, which
    // reports them when a scripted step clicks or double-clicks a row.
    void SetListRows(int16_t item, const std::vector<std::string>& rows, int16_t clickItem,
                     int16_t doubleClickItem) override {
        Rec().rows[item] = rows;
        Rec().selectedRow[item] = -1;
        listHits_[item] = {clickItem, doubleClickItem};
    }
    void SelectRow(int16_t item, int16_t row) override { Rec().selectedRow[item] = row; }
    int16_t SelectedRow(int16_t item) override {
        auto it = Rec().selectedRow.find(item);
        return it == Rec().selectedRow.end() ? -1 : it->second;
    }
    int16_t PopUpMenu(int16_t item, int16_t menuId, int16_t marked) override {
        int16_t choice = 0;
        if (!owner_.popUpAnswers.empty()) {
            choice = owner_.popUpAnswers.front();
            owner_.popUpAnswers.pop_front();
        }
        Log("popup " + std::to_string(item) + " " + std::to_string(menuId) + " " +
            std::to_string(marked) + " -> " + std::to_string(choice));
        return choice;
    }

    // Each pass takes one step. A step that hits an item returns; an ignored or unclaimed one uses
    // continue to go on to the next, so one call may consume several steps.
    int16_t ModalStep(ModalFilter filter) override {
        for (;;) {
            if (owner_.script.empty()) {
                // The count runs across all dialogs until Reset: 200 calls with an empty script
                // get an answer and the next one aborts.
                if (++owner_.exhausted > kMaxExhausted) {
                    std::fprintf(stderr, "headless dialog %d: script exhausted\n", Spec().id);
                    std::abort();
                }
                // Without a script the dialog is answered with item 2 if it exists and is not
                // disabled, otherwise with item 1.
                return Hit(Spec().Item(2) && Rec().Hilite(2) != 255 ? 2 : 1);
            }
            DialogStep step = owner_.script.front();
            owner_.script.pop_front();
            int16_t item = 0;
            switch (step.kind) {
            case DialogStep::Type:
                if (ItemKind(step.item) != DialogItemKind::EditText) {
                    Log("ignored type " + std::to_string(step.item));
                    continue;
                }
                // Replaces the whole text rather than inserting at a selection, and reports the
                // hit without passing key events to the filter.
                Rec().texts[step.item] = step.text;
                Log("type " + std::to_string(step.item) + " " + step.text);
                return Hit(step.item);
            case DialogStep::Click: {
                if (!Spec().Item(step.item) || Rec().Hilite(step.item) == 255) {
                    Log("ignored click " + std::to_string(step.item));
                    continue;
                }
                Rect r = ItemRect(step.item);
                EventRecord e;
                e.what = mouseDown;
                // The centre of the item, vertical coordinate first: top 10 and bottom 30 give 20.
                e.where = {int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
                // The filter sees the click first and can report a different item through its last
                // argument.
                if (filter && filter(*this, e, item)) return Hit(item);
                return Hit(step.item);
            }
            case DialogStep::Key: {
                EventRecord e;
                e.what = keyDown;
                // The cast keeps characters above 127 in the range 128 to 255; a signed char would
                // be sign-extended.
                e.message = static_cast<unsigned char>(step.text[0]);
                if (filter && filter(*this, e, item)) return Hit(item);
                // Return (13) and Enter (3) press the default item, or item 1 when none was set.
                // Other keys the filter declines are only logged; they do not change an edit text.
                if (e.message == 13 || e.message == 3)
                    return Hit(Rec().defaultItem ? Rec().defaultItem : 1);
                Log("ignored key " + std::to_string(e.message));
                continue;
            }
            case DialogStep::ClickRow:
            case DialogStep::DoubleClickRow: {
                const auto hits = listHits_.find(step.item);
                const int row = std::atoi(step.text.c_str());
                // Rows count from 0, so a list of three accepts 0 to 2. Testing listHits_ first
                // keeps the rows lookup from adding an entry for an item that is not a list.
                if (hits == listHits_.end() || row < 0 || row >= int(Rec().rows[step.item].size())) {
                    Log("ignored row " + step.text);
                    continue;
                }
                // Set before the hit is returned, so the caller can read the clicked row with
                // SelectedRow. Row steps bypass the filter.
                Rec().selectedRow[step.item] = int16_t(row);
                return Hit(step.kind == DialogStep::ClickRow ? hits->second.first : hits->second.second);
            }
            case DialogStep::Update: {
                EventRecord e;
                e.what = updateEvt;
                e.message = uint32_t(step.item);
                Log("update " + std::to_string(step.item));
                // An update ends the call only if the filter claims it; otherwise the script goes
                // on.
                if (filter && filter(*this, e, item)) return Hit(item);
                continue;
            }
            }
        }
    }

private:
    // Looked up by index on every use, because opening another dialog may reallocate shown and
    // would leave a stored reference dangling.
    ShownDialog& Rec() { return owner_.shown[index_]; }
    void Log(const std::string& s) { Rec().log.push_back(s); }
    int16_t Hit(int16_t item) {
        Log("hit " + std::to_string(item));
        return item;
    }

    HeadlessDialogs& owner_;
    size_t index_;
    std::map<int16_t, std::string> templates_;  // static texts before ^0..^3
    std::map<int16_t, std::pair<int16_t, int16_t>> listHits_;  // list: click, double-click items
};

}  // namespace

std::string ShownDialog::Text(int16_t item) const {
    auto it = texts.find(item);
    return it == texts.end() ? std::string() : it->second;
}

int16_t ShownDialog::Value(int16_t item) const {
    auto it = values.find(item);
    return it == values.end() ? 0 : it->second;
}

int16_t ShownDialog::Hilite(int16_t item) const {
    auto it = hilites.find(item);
    return it == hilites.end() ? 0 : it->second;
}

// A plain prefix match: "hit 1" also finds "hit 12", and an empty prefix returns the whole log.
std::vector<std::string> ShownDialog::Logged(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const auto& l : log)
        if (l.compare(0, prefix.size(), prefix) == 0) r.push_back(l);
    return r;
}

std::unique_ptr<Dialog> HeadlessDialogs::NewDialog(const DialogSpec& spec) {
    ShownDialog rec;
    rec.id = spec.id;
    for (int i = 0; i < 4; ++i) rec.params[i] = CurrentParamTextUtf8()[i];
    // Must precede the construction below, whose constructor already writes to this entry; its
    // index is then shown.size() - 1.
    shown.push_back(rec);
    return std::make_unique<HeadlessDialog>(spec, *this, shown.size() - 1);
}

void HeadlessDialogs::Reset() {
    script.clear();
    popUpAnswers.clear();
    shown.clear();
    exhausted = 0;
}

HeadlessDialogs& Dialogs() {
    static HeadlessDialogs instance;
    return instance;
}

// The prompt and starting colour are recorded even when the answer is a cancel. On false, out is
// left untouched.
bool HeadlessColorPicker::PickColor(const PString& prompt, const RGBColor& start, RGBColor& out) {
    prompts.push_back(ToUtf8(prompt));
    starts.push_back(start);
    if (answers.empty()) return false;
    auto a = answers.front();
    answers.pop_front();
    if (!a) return false;
    out = *a;
    return true;
}

HeadlessColorPicker& ColorPicker() {
    static HeadlessColorPicker instance;
    return instance;
}

}  // namespace platform::headless
