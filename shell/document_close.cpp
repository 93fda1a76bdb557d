/*
 * Closes the document or quits, after giving the user the chance to save. AskToSave turns the
 * alert's answer into go on or stop, and both callers act only once it has returned true.
 * TuttoChiuso then releases the document's resources, closes the windows and puts the menus and
 * title back to the state without a document. QuitCommand does a shorter teardown and sets fine.
 */
#include "shell/document_close.h"

#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "foundation/foundation_resources.h"
#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "shell/shell_resources.h"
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
    // Any other answer counts as Cancel.
    if (hit != kSave) return false;
    // Set before the hook runs, and it stays changed afterwards, so callers that need theitem must
    // set it after this returns.
    theitem = kItemFileSave;
    return Hooks().SaveDocument && Hooks().SaveDocument();
}

uint8_t TuttoChiuso() {
    if (nowindow[kPlanWindow]) return 1;
    // Nothing has been released yet at this point, so Cancel leaves the document whole.
    if (numpunti > 0 && !AskToSave(kAlertSaveBeforeClosing)) return 0;
    Run(Hooks().FreeGraphicPictures);
    Run(Hooks().RemoveDragHandlers);
    Run(Hooks().DeinizializzaLavoro3D);
    Run(Hooks().DisposeUndo);
    CloseAllWindows();
    if (PaletteIsOpen()) DisablePalette();
    EnableItem(kFileMenu, kItemFileNew);
    for (int16_t item : {kItemFileClose, kItemFileSave, kItemFileSaveAs, kItemFilePrint})
        DisableItem(kFileMenu, item);
    for (int16_t item : {kItemExportFerux, kItemExportGdl, kItemExportDxfPolylines, kItemExportDxfFaces,
                         kItemExportDxfFrontView, kItemExportXyzSelected, kItemExportSketra,
                         kItemExportXyzAll, kItemExport3dmf, kItemExport3ds})
        DisableItem(kExportMenu, item);
    DisableItem(kMenu6, 0);
    DisableItem(kImportMenu, kItemImportAddModel);
    SetDocumentName(platform::ToUtf8(platform::GetIndString(kStrTexts, kStrUntitled)));
    return 1;
}

void QuitCommand() {
    if (nowindow[kPlanWindow]) {
        fine = 1;
        return;
    }
    if (!AskToSave(kAlertSaveBeforeQuitting)) return;
    Run(Hooks().RemoveDragHandlers);
    Run(Hooks().DeinizializzaLavoro3D);
    CloseAllWindows();
    fine = 1;
}
