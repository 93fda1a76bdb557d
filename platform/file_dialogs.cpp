/*
 * Hands out the installed dialog service, which is not owned here, or the headless one while
 * gService is null.
 */
#include "platform/file_dialogs.h"

#include "platform/headless/headless_file_dialogs.h"

namespace platform {
namespace {
FileDialogService* gService = nullptr;
}

FileDialogService& FileDialogs() { return gService ? *gService : headless::FileDialogs(); }
void SetFileDialogService(FileDialogService* service) { gService = service; }

}  // namespace platform
