// The program's menus as the menu resources give them, the command number
// of a menu choice, and the enable and check state the program asks for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A command: the menu number in the high 16 bits, the item in the low 16.
constexpr int32_t MakeCommand(int16_t menu, int16_t item) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(menu)) << 16) |
                                static_cast<uint16_t>(item));
}
constexpr int16_t CommandMenu(int32_t command) {
    return static_cast<int16_t>(static_cast<uint32_t>(command) >> 16);
}
constexpr int16_t CommandItem(int32_t command) {
    return static_cast<int16_t>(static_cast<uint32_t>(command) & 0xFFFF);
}

struct MenuItemDef {
    std::string text;  // UTF-8; "-" is a separator
    std::string key;   // Ctrl shortcut: one character, "Shift+X" for Ctrl+Shift+X
    int16_t submenu = 0;
    bool separator() const { return text == "-"; }
};

struct MenuDef {
    int16_t id = 0;
    std::string title;
    std::vector<MenuItemDef> items;  // item 1 first
};

// MENU id from the resources; false when there is none.
bool LoadMenuDef(int16_t id, MenuDef& out);

// The menus of the menu bar, in order (slots 0 to 6 of the menu table).
const std::vector<int16_t>& MenuBarMenus();
// Every menu the program loads for its menu bar and submenus.
const std::vector<int16_t>& AllProgramMenus();

// The command whose Ctrl shortcut is the character c (MenuKey), 0 for none.
int32_t MenuKey(char c, bool shift);

// What the program has asked of each item: enabled (item 0 stands for the
// whole menu) and checked. Items start enabled and unchecked.
class MenuState {
public:
    void SetEnabled(int16_t menu, int16_t item, bool on) { enabled_[{menu, item}] = on; }
    void SetChecked(int16_t menu, int16_t item, bool on) { checked_[{menu, item}] = on; }
    bool Wanted(int16_t menu, int16_t item) const;
    bool Checked(int16_t menu, int16_t item) const;
    void Clear() { enabled_.clear(), checked_.clear(); }

private:
    std::map<std::pair<int16_t, int16_t>, bool> enabled_, checked_;
};

MenuState& Menus();
