// The twelve tools of the plan's tool column and of the floating palette:
// their table, the one dispatcher both use, and the buttons' state.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

constexpr int16_t kToolCount = 12;
constexpr int16_t kToolColumnWidth = 36;  // LarghIcone while the column shows

struct ToolSpec {
    int16_t icon;      // 24 x 24 icon on a 32 x 32 button
    Point topLeft;     // of the button in the plan window (v, h)
    int16_t menu;      // variants menu, 0 for none
    int16_t tagShort;  // STR# 132 items of its help tag
};
const ToolSpec& Tool(int16_t tool);  // tool 1..12

// The tool's operation is present in the program.
bool ToolAvailable(int16_t tool);
// Runs tool 1..12. variant: the section for tool 1, the menu item (1 or 2)
// for tools 6, 8 and 9, ignored otherwise.
void RunTool(int16_t tool, int16_t variant);
// The section tool with Alt held: the section is asked by its letter first.
void AskSectionAndRun();

// The buttons' side: the column's buttons on Qt (and the palette's). Without
// one installed the calls are recorded.
class ToolButtons {
public:
    virtual ~ToolButtons() = default;
    virtual void SetValue(int16_t tool, int16_t value) = 0;      // 1 shown pressed
    virtual void SetMenuValue(int16_t tool, int16_t item) = 0;   // the variant marked
    virtual void SetEnabled(int16_t tool, bool enabled) = 0;
    virtual void SetVisible(bool visible) = 0;  // the column's buttons (hidden while the palette floats)
};
void SetToolButtons(ToolButtons* buttons);  // null: the recording stand-in

struct ToolButtonsRecord {
    int16_t value[kToolCount + 1] = {};
    int16_t menuValue[kToolCount + 1] = {};
    bool enabled[kToolCount + 1] = {};
    bool visible = true;
};
ToolButtonsRecord& ToolButtonsRecorder();

void SetToolValue(int16_t tool, int16_t value);
void SetToolMenuValue(int16_t tool, int16_t item);
// Every button enabled as its tool is available; tool 7 pressed while the
// calculator is open.
void RefreshToolButtons();
void SetToolButtonsVisible(bool visible);
// A tool chosen in the floating palette: the plan is brought to the front
// first, so the tool follows the mouse in the plan.
void DealwithPalette(int16_t tool, int16_t variant);
// The remembered variant of tools 1, 6, 8, 9 (the section for tool 1).
int16_t ToolVariant(int16_t tool);
// Remembered variants and the recorder as at start-up (tests).
void ResetToolColumn();
