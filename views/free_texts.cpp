/*
 * Turns the text dialog and the Font, Size and Style menus into changes either of the selected
 * text or of the defaults for new ones. PoniTesti runs the dialog and hands the typed string to
 * CambiaTesti when a text is selected for editing, else to FaiTesto, which stores a new element.
 * The menu handlers ask SelectedElement first: with a selection the change goes through
 * ChangeSelected, without one it goes to gFontID, gFontSize or gTxStyle and moves the check marks.
 * SetUpTextMenus has to run before CheckFontMac can accept an item, because it fills
 * gMenuFamilies.
 */
#include "views/free_texts.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "params/colour_table.h"
#include "platform/alerts.h"
#include "platform/dialogs.h"
#include "platform/drawing.h"
#include "platform/files.h"
#include "platform/font_table.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "terrain/graphic_elements.h"
#include "views/selection.h"
#include "terrain/view_services.h"

namespace {

constexpr int16_t kTextDialog = 131, kSizeDialog = 2029;
constexpr int16_t kTextItem = 4, kRevertItem = 5;
constexpr int16_t kChangeTextPrompt = 80, kNewTextPrompt = 81;
constexpr int16_t kViewMenu = 4, kTextCommandItem = 7;
constexpr int kMaxTextChars = 40;
constexpr int16_t kMenuSizes[7] = {7, 9, 10, 12, 14, 18, 24};
constexpr int16_t kLargestSize = 100;

std::vector<std::string> gMenuFamilies;

// The item is passed as both ends of the range, so its neighbours keep their marks; 0 lies outside
// that range and so checks nothing.
void Check(int16_t menu, int16_t item, bool on) { ChkOnOffItem(menu, on ? item : 0, item, item); }

ElemGrafT* SelectedText() {
    ElemGrafT* e = SelectedElement();
    return e && e->tipo == kElemTesto ? e : nullptr;
}

// The style menus on the selected element: a text changes (and is measured
// again), a picture beeps. The menus' check marks stay.
template <typename Change>
void ChangeSelected(ElemGrafT& e, Change change) {
    if (e.tipo != kElemTesto) {
        platform::SysBeep(30);
        return;
    }
    // The change and the measuring work on a copy, so the element receives its new style and its
    // new measurements in one assignment.
    ElemGrafT copy = e;
    change(copy.testo);
    MeasureText(copy);
    e = copy;
    InvalWind(kPlanWindow);
}

}  // namespace

// The index in puntoSel counts from 1 and is tested against IndElemGraf, so a selection left
// beyond the end of the list gives null. The pointer is to the live element: callers change it in
// place.
ElemGrafT* SelectedElement() {
    if (!puntoSel.selected || puntoSel.kind != 3) return nullptr;
    if (puntoSel.index < 1 || puntoSel.index > IndElemGraf) return nullptr;
    return ArrElemGraf[puntoSel.index - 1];
}

void PoniTesti(int16_t edit, double x, double y) {
    platform::System().SetCursor(platform::kArrowCursor);
    const bool change = edit == 1 && puntoSel.selected;
    ElemGrafT* text = edit == 1 ? SelectedText() : nullptr;
    platform::ParamText(platform::GetIndString(129, change ? kChangeTextPrompt : kNewTextPrompt),
                        PStr255(" "), PStr255(" "), PStr255(" "));
    std::unique_ptr<platform::Dialog> dialog = platform::GetNewDialog(kTextDialog);
    if (!dialog) return;
    dialog->SetDefaultItem(1);
    // Serves both the first showing and the revert item, which puts back the stored text, or an
    // empty field for a new one.
    auto fill = [&] {
        PStr255 first("");
        if (text) first = PStr255(text->testo.testo);
        dialog->SetItemText(kTextItem, first);
        dialog->SelectText(kTextItem, 0, int16_t(first.Lengthp()));
    };
    fill();
    PStr255 typed;
    for (;;) {
        const int16_t item = dialog->ModalStep(nullptr);
        if (item == 2) return;
        if (item == kRevertItem) {
            fill();
            continue;
        }
        if (item != 1) continue;
        typed = dialog->GetItemText(kTextItem);
        // The loop ends only on a text of at most 40 characters or on cancel. A longer one stays
        // in the field with the characters after the 40th selected, ready to be deleted: with 46
        // typed, the last 6.
        if (typed.Lengthp() <= kMaxTextChars) break;
        platform::SysBeep(30);
        dialog->SelectText(kTextItem, kMaxTextChars, 100);
    }
    dialog.reset();
    if (text) {
        // CambiaTesti reads a full 41-byte field whatever the length, so the string goes into a
        // zeroed buffer first. The length check above guarantees that the length byte and the
        // characters fit.
        unsigned char bytes[41] = {};
        std::memcpy(bytes, static_cast<const unsigned char*>(typed), size_t(typed.Lengthp()) + 1);
        CambiaTesti(bytes, uint8_t(edit));
    } else {
        FaiTesto(typed, x, y);
    }
}

void FaiTesto(const PString& text, double x, double y) {
    // The pen mode and colour set below are undone by RestoreStato, so the caller's drawing state
    // survives the new text.
    SaveRecord state;
    SaveStato(state);
    platform::PenMode(platform::kPatCopy);
    platform::ForeColor(platform::kBlackColor);
    Memorizza(kElemTesto, x, y, 0, 0, ColorCorrente, static_cast<const unsigned char*>(text));
    InvalWind(kPlanWindow);
    RestoreStato(state);
}

void CambiaTesti(const unsigned char* text, uint8_t edit) {
    ElemGrafT* e = edit == 1 ? SelectedText() : nullptr;
    if (!e) {
        platform::SysBeep(30);
        return;
    }
    // Copies the whole field, not just the characters in use, so text must point to at least that
    // many readable bytes. The length byte is then held to 40, before MeasureText reads the
    // string.
    std::memcpy(e->testo.testo, text, sizeof e->testo.testo);
    e->testo.testo[0] = std::min<uint8_t>(e->testo.testo[0], kMaxTextChars);
    MeasureText(*e);
    InvalWind(kPlanWindow);
}

void TextCommand() {
    if (SelectedText()) {
        PoniTesti(1, 0, 0);
        return;
    }
    OperazCorrGraf = OperazCorrGraf == 1 ? 0 : 1;
    Check(kViewMenu, kTextCommandItem, OperazCorrGraf == 1);
}

void LeaveTextPlacement() {
    OperazCorrGraf = 0;
    Check(kViewMenu, kTextCommandItem, false);
}

void CheckFontMac(int16_t item) {
    if (item < 1 || item > int16_t(gMenuFamilies.size())) return;
    const int16_t number = platform::FontNumberOf(gMenuFamilies[size_t(item) - 1]);
    if (number < 0) return;
    if (ElemGrafT* e = SelectedElement()) {
        ChangeSelected(*e, [&](ElemTestoT& t) { t.font = number; });
        return;
    }
    gFontID = number;
    // Unchecking the old item before checking the new one matters when both are the same: in the
    // other order the item would end unchecked.
    Check(kFontMenu, TheOldFontIt, false);
    Check(kFontMenu, item, true);
    TheOldFontIt = item;
}

void CheckDimFMac(int16_t item) {
    ElemGrafT* e = SelectedElement();
    if (e && e->tipo != kElemTesto) {
        platform::SysBeep(30);  // no size asked for a picture
        return;
    }
    // Size 0 means that nothing was chosen, and neither a text nor gFontSize takes it. Items 1 to
    // 7 index the table from 1, so item 4 gives 12.
    int16_t size = 0;
    if (item >= 1 && item <= 7)
        size = kMenuSizes[item - 1];
    else if (item == kOtherSizeItem)
        size = ScegliDimFMac(kLargestSize, e ? e->testo.size : int16_t(gFontSize));
    if (e) {
        if (size > 0) ChangeSelected(*e, [&](ElemTestoT& t) { t.size = size; });
        return;
    }
    if (size > 0) gFontSize = size;
    // A cancelled size dialog leaves the check mark on the size still in force.
    if (item == kOtherSizeItem && size == 0) return;
    gTxStyle.size = int16_t(gFontSize);
    Check(kSizeMenu, TheOldDimFIt, false);
    Check(kSizeMenu, item, true);
    TheOldDimFIt = item;
}

void CheckStile(int16_t item) {
    // Each face item toggles one bit, counted from the first face item: item 3 is bit 0 and item 7
    // is bit 4. With face 1, item 4 gives 1 ^ 2 = 3, and choosing it again gives 1. The plain item
    // clears all the bits.
    auto apply = [item](uint8_t face) -> uint8_t {
        if (item == kPlainItem) return 0;
        if (item >= kFirstFaceItem && item <= kLastFaceItem)
            return uint8_t(face ^ (1u << (item - kFirstFaceItem)));
        return face;
    };
    if (ElemGrafT* e = SelectedElement()) {
        ChangeSelected(*e, [&](ElemTestoT& t) { t.stile = apply(t.stile); });
        return;
    }
    gTxStyle.face = apply(gTxStyle.face);
    Check(kStyleMenu, kPlainItem, gTxStyle.face == 0);
    for (int16_t i = kFirstFaceItem; i <= kLastFaceItem; ++i)
        Check(kStyleMenu, i, gTxStyle.face & (1u << (i - kFirstFaceItem)));
}

int16_t ScegliDimFMac(int16_t largest, int16_t current) {
    return int16_t(ChooseNumber(kSizeDialog, largest, current));
}

const std::vector<std::string>& FontMenuFamilies() { return gMenuFamilies; }

// The order matters: the numbering must be installed before FontNumberOf can filter the families,
// and the menu is filled after the filter so that item n stays entry n - 1 of gMenuFamilies.
void SetUpTextMenus() {
    gMenuFamilies = platform::InstalledFontFamilies();
    const std::string folder = platform::ParameterFolder(true);
    const std::string path = platform::FindFileNoCase(folder, kFontListFile);
    const std::vector<std::string> kept = platform::ReadFontList(path);
    std::vector<std::string> numbered = platform::NumberFamilies(kept, gMenuFamilies);
    if (numbered != kept) platform::WriteFontList(path, numbered);  // a failure is harmless
    platform::SetFontNumbering(std::move(numbered));
    // Only families that have a number can be chosen.
    std::erase_if(gMenuFamilies, [](const std::string& f) { return platform::FontNumberOf(f) < 0; });

    platform::DeleteAllMenuItems(kFontMenu);
    for (const std::string& f : gMenuFamilies) platform::AppendMenuItem(kFontMenu, platform::FromUtf8(f));
    TheOldFontIt = 1;
    gFontID = gMenuFamilies.empty() ? int16_t(0) : platform::FontNumberOf(gMenuFamilies.front());
    if (!gMenuFamilies.empty()) Check(kFontMenu, 1, true);
    gTxStyle.face = 0;
    ChkOnOffItem(kStyleMenu, kPlainItem, kPlainItem, kLastFaceItem);
    gFontSize = 9;
    gTxStyle.size = 9;
    // Item 2 is the 9 of kMenuSizes, matching the default size set just above.
    TheOldDimFIt = 2;
    ChkOnOffItem(kSizeMenu, 2, 1, 7);
    Check(kSizeMenu, kOtherSizeItem, false);
}
