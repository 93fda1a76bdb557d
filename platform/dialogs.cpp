/*
 * Builds dialogs and menus from their text resources and keeps run-time edits of menus.
 * GetNewDialog parses a DLOG into a DialogSpec and passes it to the dialog service, which makes
 * the actual window. Menu edits go into copies held by EditedMenus; GetMenuResource looks there
 * first, so counts and item texts follow the edits while the resource stays unchanged. The edit
 * hook is called after a change so that what displays the menu can be rebuilt.
 */
#include "platform/dialogs.h"

#include <cstdlib>

#include "platform/alerts.h"
#include "platform/color_picker.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"

namespace platform {
namespace {

DialogService* gDialogs = nullptr;
ColorPickerService* gPicker = nullptr;

bool ToInt(const std::string& s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The whole string must be a number: "12" passes, "12a" and the empty string fail and leave
    // out unchanged.
    if (s.empty() || *end != 0) return false;
    out = static_cast<int>(v);
    return true;
}

bool ToRect(const std::vector<std::string>& t, size_t first, Rect& r) {
    int v[4];
    // Four numbers are needed from position first: 0 in a DLOG header, 2 in an item line, after
    // the kind and number. r is written once all four have parsed.
    if (t.size() < first + 4) return false;
    for (int i = 0; i < 4; ++i)
        if (!ToInt(t[first + i], v[i])) return false;
    r = {int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3])};
    return true;
}

bool KindOf(const std::string& s, DialogItemKind& k) {
    static const std::pair<const char*, DialogItemKind> kNames[] = {
        {"button", DialogItemKind::Button},      {"check", DialogItemKind::CheckBox},
        {"radio", DialogItemKind::RadioButton},  {"edit", DialogItemKind::EditText},
        {"static", DialogItemKind::StaticText},  {"user", DialogItemKind::UserItem},
        {"popup", DialogItemKind::PopUp}};
    for (const auto& [name, kind] : kNames)
        if (s == name) {
            k = kind;
            return true;
        }
    return false;
}

}  // namespace

const DialogItemSpec* DialogSpec::Item(int16_t number) const {
    for (const auto& i : items)
        if (i.number == number) return &i;
    return nullptr;
}

bool GetDialogResource(int16_t id, DialogSpec& out) {
    const ResourceBlock* b = FindResource("DLOG", id);
    if (!b) return false;
    // Starts from an empty spec so nothing from an earlier use of out remains. A false return
    // further down can leave it partly filled.
    out = DialogSpec();
    out.id = id;
    if (!ToRect(b->header, 0, out.bounds)) return false;
    if (b->header.size() > 4) out.title = b->header[4];
    for (const auto& l : b->lines) {
        DialogItemSpec item;
        int n = 0;
        // The size test comes first because the others index into l. One bad line rejects the
        // whole dialog instead of opening it with an item missing.
        if (l.size() < 6 || !KindOf(l[0], item.kind) || !ToInt(l[1], n) || !ToRect(l, 2, item.rect))
            return false;
        item.number = int16_t(n);
        if (l.size() > 6) item.text = l[6];
        // The menu number follows the text as a pair, fields 7 and 8, so a pop-up without a text
        // must still give an empty one.
        if (l.size() >= 9 && l[7] == "menu") {
            int m = 0;
            if (ToInt(l[8], m)) item.menu = int16_t(m);
        }
        out.items.push_back(item);
    }
    return true;
}

namespace {

void (*gMenuEditedHook)(int16_t) = nullptr;

// The edited form of menu id, made from its resource on the first edit.
MenuSpec& Edited(int16_t id) {
    auto& menus = EditedMenus();
    auto it = menus.find(id);
    // Map entries do not move when others are added, so the returned reference stays valid until
    // its menu is erased.
    if (it != menus.end()) return it->second;
    MenuSpec m;
    // With no edited form yet, this reads the resource; an unknown id starts as an empty menu.
    if (!GetMenuResource(id, m)) m.id = id;
    return menus[id] = m;
}

void Changed(int16_t id) {
    if (gMenuEditedHook) gMenuEditedHook(id);
}

}  // namespace

std::map<int16_t, MenuSpec>& EditedMenus() {
    static std::map<int16_t, MenuSpec> menus;
    return menus;
}

void SetMenuEditedHook(void (*hook)(int16_t id)) { gMenuEditedHook = hook; }

void DeleteAllMenuItems(int16_t id) {
    // The emptied menu stays in the map, so the resource's items do not come back; the title is
    // kept.
    Edited(id).items.clear();
    Changed(id);
}

void AppendMenuItem(int16_t id, const PString& text) {
    MenuItemSpec item;
    item.text = ToUtf8(text);
    Edited(id).items.push_back(item);
    Changed(id);
}

void SetMenuItemText(int16_t id, int16_t item, const PString& text) {
    MenuSpec& m = Edited(id);
    // Leaves without calling the hook, as no item changed.
    if (item < 1 || item > int(m.items.size())) return;
    m.items[item - 1].text = ToUtf8(text);
    Changed(id);
}

void DeleteMenuItem(int16_t id, int16_t item) {
    MenuSpec& m = Edited(id);
    if (item < 1 || item > int(m.items.size())) return;
    // Later items move down one number: after deleting item 2, the former item 3 answers to 2.
    m.items.erase(m.items.begin() + (item - 1));
    Changed(id);
}

int16_t CountMenuItems(int16_t id) {
    MenuSpec m;
    // Separators count too, since they take item numbers.
    return GetMenuResource(id, m) ? int16_t(m.items.size()) : 0;
}

bool GetMenuResource(int16_t id, MenuSpec& out) {
    if (auto it = EditedMenus().find(id); it != EditedMenus().end()) {
        // A copy: changing out does not alter the edited menu.
        out = it->second;
        return true;
    }
    const ResourceBlock* b = FindResource("MENU", id);
    if (!b) return false;
    out = MenuSpec();
    out.id = id;
    if (!b->header.empty()) out.title = b->header[0];
    for (const auto& l : b->lines) {
        // Lines that are not items, or have no text, are skipped, unlike the dialog reader, which
        // fails on a bad line.
        if (l.size() < 2 || l[0] != "item") continue;
        MenuItemSpec item;
        item.text = l[1];
        // After the text come name and value pairs: with "key" O "sub" 5, i is 2 and then 4. A
        // last name without a value is ignored.
        for (size_t i = 2; i + 1 < l.size(); i += 2) {
            if (l[i] == "key") item.key = l[i + 1];
            if (l[i] == "sub") item.submenu = static_cast<int16_t>(std::atoi(l[i + 1].c_str()));
        }
        out.items.push_back(item);
    }
    return true;
}

PStr255 GetMenuItemText(int16_t id, int16_t item) {
    MenuSpec m;
    if (!GetMenuResource(id, m) || item < 1 || item > int(m.items.size())) return PStr255("");
    return FromUtf8(m.items[item - 1].text);
}

Rect Dialog::ItemRect(int16_t item) const {
    const DialogItemSpec* i = spec_.Item(item);
    return i ? i->rect : Rect{0, 0, 0, 0};
}

DialogItemKind Dialog::ItemKind(int16_t item) const {
    const DialogItemSpec* i = spec_.Item(item);
    // A missing item looks like a static text, so this cannot tell whether an item exists.
    return i ? i->kind : DialogItemKind::StaticText;
}

int16_t Dialog::FindItem(Point where) const {
    // Items are tried in resource order and the first match wins where they overlap. The bottom
    // and right edges lie outside: top 10, bottom 20 takes v from 10 to 19.
    for (const auto& i : spec_.items)
        if (where.v >= i.rect.top && where.v < i.rect.bottom && where.h >= i.rect.left &&
            where.h < i.rect.right)
            return i.number;
    return 0;
}

DialogService& Dialogs() { return gDialogs ? *gDialogs : headless::Dialogs(); }
void SetDialogService(DialogService* service) { gDialogs = service; }

std::unique_ptr<Dialog> GetNewDialog(int16_t id) {
    DialogSpec spec;
    if (!GetDialogResource(id, spec)) return nullptr;
    return Dialogs().NewDialog(spec);
}

std::string ExpandDialogText(const std::string& text) {
    // Uses the parameter texts in force at the time of the call, so text expanded earlier does not
    // follow a later ParamText.
    return ExpandAlertText(text, CurrentParamTextUtf8());
}

ColorPickerService& ColorPicker() { return gPicker ? *gPicker : headless::ColorPicker(); }
void SetColorPickerService(ColorPickerService* service) { gPicker = service; }

}  // namespace platform
