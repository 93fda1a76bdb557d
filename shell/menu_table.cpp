#include "shell/menu_table.h"

#include <cctype>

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
