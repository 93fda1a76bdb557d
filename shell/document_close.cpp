#include "shell/document_close.h"

#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "shell/windows.h"
#include "terrain/survey_tables.h"

namespace {

void Run(const ShellHooks::Fn& f) {
    if (f) f();
}

}  // namespace

bool AskToSave(int16_t alertId) {
    platform::ParamTextUtf8(documentName);
    const int16_t hit = platform::Alert(alertId);
    if (hit == kDontSave) return true;
    if (hit != kSave) return false;
    theitem = 4;
    return Hooks().SaveDocument && Hooks().SaveDocument();
}

uint8_t TuttoChiuso() {
    if (nowindow[kPlanWindow]) return 1;
    if (numpunti > 0 && !AskToSave(3001)) return 0;
    Run(Hooks().FreeGraphicPictures);
    Run(Hooks().RemoveDragHandlers);
    Run(Hooks().DeinizializzaLavoro3D);
    Run(Hooks().DisposeUndo);
    CloseAllWindows();
    if (PaletteIsOpen()) DisablePalette();
    EnableItem(kFileMenu, 1);
    for (int16_t item : {3, 4, 5, 15}) DisableItem(kFileMenu, item);
    for (int16_t item : {4, 5, 6, 7, 8, 2, 3, 1, 9, 10}) DisableItem(kExportMenu, item);
    DisableItem(kMenu6, 0);
    DisableItem(kImportMenu, 6);
    SetDocumentName(platform::ToUtf8(platform::GetIndString(129, 83)));
    return 1;
}

void QuitCommand() {
    if (nowindow[kPlanWindow]) {
        fine = 1;
        return;
    }
    if (!AskToSave(3002)) return;
    Run(Hooks().RemoveDragHandlers);
    Run(Hooks().DeinizializzaLavoro3D);
    CloseAllWindows();
    fine = 1;
}
