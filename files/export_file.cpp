/*
 * Takes an export from the file dialog to the finished file through AskExportFile, BeginExportFile
 * and EndExportFile, in that order; RunExport chains them around a writing function. The steps
 * share two globals: RefNum is the open file, and a nonzero uscita means cancelled or failed.
 * Writers report errors by setting uscita, which EndExportFile reads to keep or discard the new
 * contents.
 */
#include "files/export_file.h"

#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"

std::string SuggestedExportName(PStr255 const& untitled, const char* extension) {
    if (RelString(nomed, untitled) == 0) return extension;
    return documentName + extension;
}

bool AskExportFile(const ExportFileRequest& request, std::string& path) {
    bool chosen = false;
    if (gNavServicesExists) {
        platform::FileDialogRequest r;
        r.kind = platform::FileDialogRequest::Kind::Save;
        r.clientName = "Kelvo C";
        r.title = platform::ToUtf8(platform::GetIndString(kStrTexts, request.titleItem));
        r.defaultName = request.suggestedName;
        r.type = request.type;
        r.creator = request.dialogCreator ? request.dialogCreator : request.creator;
        r.flags = platform::kNoTypePopup;
        // An accepted dialog that returns an empty path counts as a Cancel.
        chosen = platform::FileDialogs().Run(r, path) && !path.empty();
    }
    uscita = chosen ? 0 : 1;
    return chosen;
}

bool BeginExportFile(const std::string& path) {
    // Cleared first so that a flag left by an earlier command is not taken for a failure of this
    // opening.
    uscita = 0;
    int16_t ref = 0;
    ioerr2(platform::FSOpenFile(path, platform::FileMode::Replace, ref));
    RefNum = uscita ? 0 : ref;
    return !uscita;
}

bool EndExportFile(const std::string& path, const char* type, const char* creator) {
    const int16_t ref = RefNum;
    // Reset before the outcome is known, so a second call finds no file and returns false instead
    // of closing it twice.
    RefNum = 0;
    if (ref == 0) return false;
    if (uscita) {
        platform::FSDiscardFile(ref);
        return false;
    }
    ioerr2(platform::FSCloseFile(ref));
    // Closing can fail too, so the flag is tested again before type and creator are set.
    if (uscita) return false;
    platform::SetFileTypeCreator(path, type, creator);
    return true;
}

bool RunExport(const ExportFileRequest& request, const std::function<void()>& write,
               std::string* chosen) {
    std::string path;
    if (!AskExportFile(request, path)) return false;
    if (chosen) *chosen = path;
    if (!BeginExportFile(path)) return false;
    platform::System().SetCursor(platform::kClockCursor);
    write();
    const bool ok = EndExportFile(path, request.type, request.creator);
    platform::System().SetCursor(platform::kArrowCursor);
    return ok;
}
