/*
 * Runs the plan's tools for both sets of buttons. RunTool checks that the tool's hook is present,
 * remembers a chosen variant in gVariant and keeps the button pressed while the operation runs;
 * DealwithPalette brings the plan forward and then calls it. Button changes pass through
 * Buttons(), which picks the installed ToolButtons or a recorder. The section is the exception
 * among the variants: SezCorrente holds it, whatever gVariant says.
 */
#include "shell/tool_column.h"

#include "foundation/foundation_resources.h"
#include "shell/calculator.h"
#include "shell/letter_dialog.h"
#include "platform/resources.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
#include "terrain/shell_services.h"
#include "shell/windows.h"
#include "terrain/survey_tables.h"
#include "views/free_texts.h"

namespace {

// Tool i: icon, button top-left (v, h), variants menu, tag item 2i - 1.
constexpr ToolSpec kTools[kToolCount] = {
    {13, {12, 2}, 40, 1},   {14, {46, 2}, 0, 3},    {80, {78, 2}, 0, 5},    {15, {112, 2}, 0, 7},
    {16, {144, 2}, 0, 9},   {17, {176, 2}, 105, 11}, {18, {210, 2}, 0, 13},  {31, {244, 2}, 106, 15},
    {32, {276, 2}, 104, 17}, {33, {308, 2}, 0, 19}, {50, {340, 2}, 0, 21},  {51, {372, 2}, 0, 23},
};

// Entry 0 is unused; each tool starts with variant 1.
int16_t gVariant[kToolCount + 1] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

class RecordingButtons : public ToolButtons {
public:
    void SetValue(int16_t tool, int16_t value) override { ToolButtonsRecorder().value[tool] = value; }
    void SetMenuValue(int16_t tool, int16_t item) override { ToolButtonsRecorder().menuValue[tool] = item; }
    void SetEnabled(int16_t tool, bool on) override { ToolButtonsRecorder().enabled[tool] = on; }
    void SetVisible(bool on) override { ToolButtonsRecorder().visible = on; }
};

ToolButtons* gButtons = nullptr;

// Looked up at every call, so installing or removing the buttons takes effect at once and callers
// need no null test.
ToolButtons& Buttons() {
    static RecordingButtons recorder;
    return gButtons ? *gButtons : recorder;
}

bool Valid(int16_t tool) { return tool >= 1 && tool <= kToolCount; }

// run must return only when the operation is over, since the button is released right after it.
template <typename F>
void Pressed(int16_t tool, F run) {
    SetToolValue(tool, 1);
    run();
    SetToolValue(tool, 0);
}

}  // namespace

// A number out of range gives tool 1's entry, so the reference is valid for any argument.
const ToolSpec& Tool(int16_t tool) { return kTools[Valid(tool) ? tool - 1 : 0]; }

bool ToolAvailable(int16_t tool) {
    const ShellHooks& h = Hooks();
    switch (tool) {
        case 1: return bool(h.FaiSezioneCorrente);
        case 2: return bool(h.DisSegmento);
        case 3: return bool(h.DisPoligono);
        case 4: case 5: return bool(h.SelRettCalc);
        case 6: return bool(h.DisPolCalc);
        case 7: return true;
        case 8: return bool(h.FaiNuovopunto);
        // Both hooks are needed, because the menu can pick either variant.
        case 9: return h.MuoviZpunti && h.MuoviZprecedente;
        case 10: return bool(h.SpostaNodoTria);
        case 11: return bool(h.SpostaZpunti);
        case 12: return bool(h.SpostaPunti);
        default: return false;
    }
}

void RunTool(int16_t tool, int16_t variant) {
    // This test is what lets the cases below call their hooks unchecked.
    if (!ToolAvailable(tool)) return;
    ShellHooks& h = Hooks();
    // A variant of 0 keeps the remembered one.
    if (Tool(tool).menu != 0 && variant >= 1) {
        gVariant[tool] = variant;
        SetToolMenuValue(tool, variant);
    }
    // For tool 9, item 2 runs MuoviZprecedente and item 1 runs MuoviZpunti.
    const bool second = gVariant[tool] == 2;
    // Tools 10 to 12 leave text placement as it is.
    if (tool <= 9) LeaveTextPlacement();
    switch (tool) {
        case 1:
            // The hook takes no section number, so the section has to be current before it runs.
            // Numbers out of range keep the present one.
            if (variant >= 1 && variant <= kMaxSezioni && variant != SezCorrente) scegliSezione(variant);
            h.FaiSezioneCorrente();
            Ridisegna();
            // Tool 1 does not go through Pressed, and the click left its button checked.
            SetToolValue(1, 0);
            break;
        case 2: Pressed(tool, [&] { h.DisSegmento(); }); break;
        case 3: Pressed(tool, [&] { h.DisPoligono(); }); break;
        case 4: Pressed(tool, [&] { h.SelRettCalc(1); }); break;
        case 5: Pressed(tool, [&] { h.SelRettCalc(0); }); break;
        case 6: Pressed(tool, [&] { h.DisPolCalc(second ? 1 : 0); }); break;
        case 7: FaiCalcolatrice(); break;
        case 8: Pressed(tool, [&] { h.FaiNuovopunto(second ? 1 : 0); }); break;
        case 9: Pressed(tool, [&] { second ? h.MuoviZprecedente() : h.MuoviZpunti(); }); break;
        case 10: Pressed(tool, [&] { h.SpostaNodoTria(); }); break;
        case 11: Pressed(tool, [&] { h.SpostaZpunti(); }); break;
        case 12: Pressed(tool, [&] { h.SpostaPunti(); }); break;
        default: break;
    }
    // The calculator's button follows the calculator, whichever way it closed.
    SetToolValue(7, CalcWindow ? 1 : 0);
}

void AskSectionAndRun() {
    if (!ToolAvailable(1)) return;
    int16_t chosen = 0;
    const bool ok =
        D_SCELTA_OPE(platform::GetIndString(kStrTexts, kStrSectionToDraw), 20, 20, SezCorrente, chosen);
    // chosen counts only after OK. The plan is redrawn even on cancel; on OK it is redrawn again
    // once the section has been made.
    if (ok) scegliSezione(chosen);
    Ridisegna();
    if (!ok) return;
    Hooks().FaiSezioneCorrente();
    Ridisegna();
}

void SetToolButtons(ToolButtons* buttons) { gButtons = buttons; }

ToolButtonsRecord& ToolButtonsRecorder() {
    static ToolButtonsRecord record;
    return record;
}

void SetToolValue(int16_t tool, int16_t value) {
    if (Valid(tool)) Buttons().SetValue(tool, value);
}

void SetToolMenuValue(int16_t tool, int16_t item) {
    if (Valid(tool)) Buttons().SetMenuValue(tool, item);
}

void RefreshToolButtons() {
    for (int16_t t = 1; t <= kToolCount; ++t) {
        Buttons().SetEnabled(t, ToolAvailable(t));
        // Tool 1's mark comes from SezCorrente, which can change without the tool being used.
        if (Tool(t).menu != 0) Buttons().SetMenuValue(t, t == 1 ? SezCorrente : gVariant[t]);
    }
    SetToolValue(7, CalcWindow ? 1 : 0);
}

void SetToolButtonsVisible(bool visible) { Buttons().SetVisible(visible); }

void DealwithPalette(int16_t tool, int16_t variant) {
    // Without a plan window there is nothing for a tool to work on.
    if (nowindow[kPlanWindow]) return;
    if (CercaWindowFront() != kPlanWindow) SelectNFWindow(kPlanWindow);
    RunTool(tool, variant);
}

int16_t ToolVariant(int16_t tool) {
    if (tool == 1) return SezCorrente;
    // An unknown tool gives 1, the variant every tool starts with.
    return Valid(tool) ? gVariant[tool] : 1;
}

void ResetToolColumn() {
    // SezCorrente is not touched, so tool 1 still reports the current section.
    for (int16_t t = 1; t <= kToolCount; ++t) gVariant[t] = 1;
    ToolButtonsRecorder() = ToolButtonsRecord();
}
