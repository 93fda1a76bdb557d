// Free texts on the plan: the text dialog that makes a new one or changes the
// selected one, the text-placement mode, and the Font, Size and Style menus,
// which set the style of new texts or change the selected text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/menu_items.h"
#include "foundation/pascal_string.h"

struct ElemGrafT;

// Items of the Font, Size and Style menus (foundation/menu_items.h).
enum : int16_t { kOtherSizeItem = 9, kPlainItem = 1, kFirstFaceItem = 3, kLastFaceItem = 7 };

// The text dialog (DLOG 131): edit 0 makes a new text at sheet centimetres
// x, y; edit 1 with a free text selected changes that text.
void PoniTesti(int16_t edit, double x, double y);
// Appends a free text at the current style and colour; invalidates the plan.
void FaiTesto(const PString& text, double x, double y);
// Gives the selected free text these 41 bytes (length and up to 40
// characters) and measures it again; beep 30 when no free text is selected.
void CambiaTesti(const unsigned char* text, uint8_t edit);

// Menu 4 item 7 and the text cell of the plan's strip: the text dialog on
// the selected free text, else text placement turned on or off.
void TextCommand();
// Text placement ends (a tool of the column, a new plan window).
void LeaveTextPlacement();

// The Font (100), Size (101) and Style (102) menus with the chosen item.
void CheckFontMac(int16_t item);
void CheckDimFMac(int16_t item);
void CheckStile(int16_t item);
// A text size from 1 to largest (DLOG 2029), current shown first when > 0;
// 0 when cancelled.
int16_t ScegliDimFMac(int16_t largest, int16_t current);

// The selected graphic element, null when none is selected.
ElemGrafT* SelectedElement();

// Fills the Font menu with the installed families, numbers them (the list
// kept in the parameter folder as kFontListFile) and sets the text defaults
// with their check marks.
constexpr const char* kFontListFile = "FontNumbers";
void SetUpTextMenus();
// The family of each Font menu item, item 1 first.
const std::vector<std::string>& FontMenuFamilies();
