// Modal dialogs built from numbered DLOG resources, and the pop-up menus
// (MENU resources) shown in them.
//
// Text form (see platform/resources.h):
//   DLOG id top left bottom right "title"
//     kind number top left bottom right "text" [menu id]
//   end
// kind: button, check, radio, edit, static, user, popup. Rectangles are in
// 72-dpi points, in the dialog's own coordinates. Static texts may hold ^0
// to ^3, replaced by the parameter texts (ParamText) in force when the
// dialog is made or redrawn. User and pop-up items are painted by the
// program; a pop-up item names the MENU it shows.
//   MENU id "title"
//     item "text"
//   end
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/pascal_string.h"
#include "platform/events.h"
#include "platform/qd_types.h"

namespace platform {

enum class DialogItemKind { Button, CheckBox, RadioButton, EditText, StaticText, UserItem, PopUp };

struct DialogItemSpec {
    int16_t number = 0;
    DialogItemKind kind = DialogItemKind::StaticText;
    Rect rect{0, 0, 0, 0};
    std::string text;  // UTF-8
    int16_t menu = 0;  // pop-up items
};

struct DialogSpec {
    int16_t id = 0;
    Rect bounds{0, 0, 0, 0};
    std::string title;
    std::vector<DialogItemSpec> items;
    const DialogItemSpec* Item(int16_t number) const;
};

struct MenuItemSpec {
    std::string text;  // UTF-8; "-" is a separator
    std::string key;   // Ctrl shortcut: one character, "Shift+X" for Ctrl+Shift+X
    int16_t submenu = 0;
    bool separator() const { return text == "-"; }
};

struct MenuSpec {
    int16_t id = 0;
    std::string title;
    std::vector<MenuItemSpec> items;  // item 1 first
};

bool GetDialogResource(int16_t id, DialogSpec& out);
// MENU id as the program has it now: the resource, or its edited form once
// the program edited its items.
bool GetMenuResource(int16_t id, MenuSpec& out);

// Menus whose items the program changes at run time (the colour menu). The
// first edit of a menu starts from its resource; item numbers are 1-based
// and out-of-range numbers are ignored.
void DeleteAllMenuItems(int16_t id);
void AppendMenuItem(int16_t id, const PString& text);
void SetMenuItemText(int16_t id, int16_t item, const PString& text);
void DeleteMenuItem(int16_t id, int16_t item);
int16_t CountMenuItems(int16_t id);
// The edited menus, by id (kept and restored by the tests).
std::map<int16_t, MenuSpec>& EditedMenus();
// Told the id of a menu after each edit (the menu bar rebuilds it); null none.
void SetMenuEditedHook(void (*hook)(int16_t id));
// Text of item (1-based) of MENU id, empty when there is none.
PStr255 GetMenuItemText(int16_t id, int16_t item);

// One drawing operation of a user item, in dialog coordinates.
struct DialogDrawOp {
    enum Kind { Fill, Frame, Line, Text } kind = Fill;
    Rect rect{0, 0, 0, 0};           // Fill, Frame
    RGBColor color{0, 0, 0};         // Fill, Frame, Line, Text
    Point from{0, 0}, to{0, 0};      // Line; Text starts at from (baseline)
    std::string text;                // UTF-8
};

class Dialog;

// A modal-dialog event filter: true when it handled the event, with item the
// item hit (0 for none). Mouse positions are in dialog coordinates; an update
// event carries the window index (1 to 5, other numbers any other window) in
// message.
using ModalFilter = bool (*)(Dialog& dialog, EventRecord& event, int16_t& item);

// One open modal dialog.
class Dialog {
public:
    explicit Dialog(DialogSpec spec) : spec_(std::move(spec)) {}
    virtual ~Dialog() = default;

    const DialogSpec& Spec() const { return spec_; }
    // The item's rectangle (all zero when there is no such item).
    Rect ItemRect(int16_t item) const;
    DialogItemKind ItemKind(int16_t item) const;
    // The item under the point, 0 when none.
    int16_t FindItem(Point where) const;

    virtual void SetItemText(int16_t item, const PString& text) = 0;
    virtual PStr255 GetItemText(int16_t item) = 0;
    // Check boxes and radio buttons: 0 off, 1 on.
    virtual void SetValue(int16_t item, int16_t value) = 0;
    virtual int16_t GetValue(int16_t item) = 0;
    // Selects characters start to end (0-based, end excluded) of an edit item
    // and makes it the one being typed into.
    virtual void SelectText(int16_t item, int16_t start, int16_t end) = 0;
    // 0 enabled, 255 disabled.
    virtual void Hilite(int16_t item, int16_t hilite) = 0;
    virtual void SetDefaultItem(int16_t item) = 0;
    // Replaces the picture of a user or pop-up item.
    virtual void SetItemDrawing(int16_t item, std::vector<DialogDrawOp> ops) = 0;
    // Shows a user item as a one-column list of rows (UTF-8), one row
    // selected at a time: a click on a row hits clickItem, a double click
    // doubleClickItem. Rows count from 0; -1 is no row.
    virtual void SetListRows(int16_t item, const std::vector<std::string>& rows, int16_t clickItem,
                             int16_t doubleClickItem) {}
    virtual void SelectRow(int16_t item, int16_t row) {}
    virtual int16_t SelectedRow(int16_t item) { return -1; }
    // Redraws the whole dialog (static texts take the parameter texts anew).
    virtual void Draw() = 0;
    // Pops menuId up at the item's top-left corner with item marked checked;
    // the item chosen, 0 when dismissed.
    virtual int16_t PopUpMenu(int16_t item, int16_t menuId, int16_t marked) = 0;
    // Waits for the next item hit, each event first offered to filter (null:
    // the standard filter, Return and Enter hit item 1).
    virtual int16_t ModalStep(ModalFilter filter) = 0;

private:
    DialogSpec spec_;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::unique_ptr<Dialog> NewDialog(const DialogSpec& spec) = 0;
};

DialogService& Dialogs();
void SetDialogService(DialogService* service);  // null restores the headless one

// The dialog of DLOG id in front of all windows; null when there is no such
// resource.
std::unique_ptr<Dialog> GetNewDialog(int16_t id);

// Static text with ^0..^3 replaced by the current parameter texts (UTF-8).
std::string ExpandDialogText(const std::string& text);

}  // namespace platform
