/*
 * Reads menus from the MENU resources, finds the command for a shortcut key and answers what has
 * been asked of each item's state. Item numbers are positions in the loaded list counted from 1,
 * so separators count too.
 */
#include "shell/menu_table.h"

#include <cctype>
#include <cstdlib>

#include "platform/resources.h"

bool LoadMenuDef(int16_t id, MenuDef& out) {
    const platform::ResourceBlock* b = platform::FindResource("MENU", id);
    if (!b) return false;
    out = MenuDef();
    out.id = id;
    if (!b->header.empty()) out.title = b->header[0];
    for (const auto& l : b->lines) {
        if (l.size() < 2 || l[0] != "item") continue;
        MenuItemDef item;
        item.text = l[1];
        // After the text come pairs of name and value: item, Zoom, sub, 40 gives submenu 40. A
        // last name without a value is ignored.
        for (size_t i = 2; i + 1 < l.size(); i += 2) {
            if (l[i] == "key") item.key = l[i + 1];
            if (l[i] == "sub") item.submenu = static_cast<int16_t>(std::atoi(l[i + 1].c_str()));
        }
        out.items.push_back(item);
    }
    return true;
}

const std::vector<int16_t>& MenuBarMenus() {
    static const std::vector<int16_t> ids = {1, 2, 3, 4, 5, 6, 7};
    return ids;
}

const std::vector<int16_t>& AllProgramMenus() {
    static const std::vector<int16_t> ids = {1,  2,  3,  4,   5,   6,   7,   40,  41,  42,
                                             43, 44, 100, 101, 102, 103, 104, 105, 106, 107};
    return ids;
}

int32_t MenuKey(char c, bool shift) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The first match in list order wins, so the menu bar's menus come before the submenus. The
    // enabled state is not looked at here, and the menus are loaded again on each call.
    for (int16_t id : AllProgramMenus()) {
        MenuDef m;
        if (!LoadMenuDef(id, m)) continue;
        for (size_t i = 0; i < m.items.size(); ++i) {
            const std::string& k = m.items[i].key;
            bool match = shift ? (k.size() == 7 && k.compare(0, 6, "Shift+") == 0 && k[6] == up)
                               : (k.size() == 1 && std::toupper(static_cast<unsigned char>(k[0])) == up);
            if (match) return MakeCommand(id, static_cast<int16_t>(i + 1));
        }
    }
    return 0;
}

bool MenuState::Wanted(int16_t menu, int16_t item) const {
    auto whole = enabled_.find({menu, 0});
    // A menu switched off as a whole overrides its items, whatever was set for them singly.
    if (whole != enabled_.end() && !whole->second) return false;
    if (item == 0) return true;
    auto it = enabled_.find({menu, item});
    return it == enabled_.end() || it->second;
}

bool MenuState::Checked(int16_t menu, int16_t item) const {
    auto it = checked_.find({menu, item});
    return it != checked_.end() && it->second;
}

MenuState& Menus() {
    static MenuState state;
    return state;
}
