/*
 * Carries out the document commands: open, save, save as, reopening myFSS and the Ferux export.
 * archivia obtains a path according to theitem, then Carry reads or writes the document and
 * updates its name. The lower layers report failure through uscita, which StartStatus clears, so
 * it has to run before any file work. It also returns the previous status text, which is put back
 * at the end.
 */
#include "files/file_commands.h"

#include <filesystem>

#include "files/document_reader.h"
#include "files/document_writer.h"
#include "files/export_file.h"
#include "files/ferux_export.h"
#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/triangulation.h"

// The recalculations are called through this variable, so they can be replaced without changing
// AfterDocumentOpened.
AfterOpenOperations gAfterOpen = {ControTria, isoipse};

namespace {

constexpr const char* kDocType = "KECD";
constexpr const char* kDocCreator = "KELC";
constexpr const char* kClientName = "Kelvo C";

std::string Str129(int16_t item) { return platform::ToUtf8(platform::GetIndString(kStrTexts, item)); }

// The file types the open dialog shows (type list 300).
std::vector<std::string> OpenTypes() {
    std::vector<std::string> types;
    // Only the first field of each line is taken. If the resource is not found the list is empty.
    if (const platform::ResourceBlock* b = platform::FindResource("open", 300))
        for (const auto& line : b->lines)
            if (!line.empty()) types.push_back(line[0]);
    return types;
}

// False stands both for a Cancel and for dialogs that are switched off; the caller cannot tell
// them apart.
bool AskOpen(int16_t titleItem, std::string& path) {
    if (!gNavServicesExists) return false;
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Open;
    r.clientName = kClientName;
    r.title = Str129(titleItem);
    r.types = OpenTypes();
    r.flags = platform::kNoTypePopup | platform::kAllReadableFiles;
    return platform::FileDialogs().Run(r, path);
}

bool AskSave(int16_t titleItem, const std::string& defaultName, std::string& path) {
    if (!gNavServicesExists) return false;
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Save;
    r.clientName = kClientName;
    r.title = Str129(titleItem);
    r.defaultName = defaultName;
    r.type = kDocType;
    r.creator = kDocCreator;
    r.flags = platform::kNoTypePopup;
    return platform::FileDialogs().Run(r, path);
}

// The Ferux export: the document's name, file and title stay as they are.
bool ExportFerux() {
    ExportFileRequest r;
    r.titleItem = kStrExportFeruxTitle;
    r.suggestedName = documentName + ".frx";
    r.type = "ZUVJ";
    r.creator = "ZUVG";
    return RunExport(r, ScriviFerux);
}

// A missing file is reported through ioerr2, while a file of another type just gives false.
bool IsDocument(const std::string& path) {
    if (!platform::FileExists(path)) {
        ioerr2(platform::fnfErr);
        return false;
    }
    return platform::GetFileType(path) == kDocType;
}

}  // namespace

// Writes the document into path; the old file stays until the new one is complete.
bool WriteDocumentTo(const std::string& path) {
    if (!BeginExportFile(path)) return false;
    // Returns nothing: an error in it shows only in uscita, which EndExportFile tests before
    // replacing the old file.
    scrividati();
    return EndExportFile(path, kDocType, kDocCreator);
}

bool ReadDocumentFrom(const std::string& path) {
    int16_t ref = 0;
    ioerr2(platform::FSOpenFile(path, platform::FileMode::Read, ref));
    if (uscita) return false;
    RefNum = ref;
    registra();
    // The outcome is fixed before closing, and the result of the close is ignored, so a failed
    // close does not turn a good reading into a failure.
    const bool ok = !uscita;
    platform::FSCloseFile(ref);
    return ok;
}

PStr255 UntitledName() { return platform::GetIndString(kStrTexts, kStrUntitled); }

// An empty path gives the untitled name. Otherwise the folder is dropped, and so is a document
// extension in one of the three spellings tested: "Rilievo.KEC" becomes "Rilievo" with
// "Rilievo.xyz" beside it, while "Rilievo.v2" keeps its ending.
void NameDocument(const std::string& path) {
    std::string name = platform::ToUtf8(UntitledName());
    if (!path.empty()) {
        std::filesystem::path p(path);
        name = p.filename().string();
        std::string ext = p.extension().string();
        if (ext.size() == 4 && (ext == ".kec" || ext == ".KEC" || ext == ".Kec"))
            name.resize(name.size() - 4);
    }
    // Shown and proposed as the file system holds it; nomed is its Mac Roman form.
    SetDocumentName(name);
    // Must follow SetDocumentName, so that the working name is the new one.
    nomelavoro = nomed;
    filexyz = name + ".xyz";
    filesketra = name + ".skt";
    fileRIB = name + ".rib";
    SetWTitleText(kPlanWindow, documentName);
}

namespace {

// Reads or writes the document at path (when chosen) under the status text of
// theitem, names the document after a success and leaves it untitled after a
// failed open; the status text and the arrow cursor come back in every case.
bool Carry(bool save, bool chosen, const std::string& path, const PStr255& savedStatus) {
    bool ok = false;
    // After a Cancel this block is skipped, so the current name and myFSS stay as they were.
    if (chosen) {
        platform::System().SetCursor(platform::kClockCursor);
        ok = save ? WriteDocumentTo(path) : ReadDocumentFrom(path);
        if (ok) {
            // Remembering the path lets the next Save write to the same file without asking.
            myFSS = path;
            NameDocument(path);
        } else if (!save) {
            // With the path cleared and the name untitled, the next Save asks for a file instead
            // of overwriting the one that could not be read. A failed save changes neither.
            myFSS.clear();
            NameDocument("");
        }
    }
    StrOperCorr = savedStatus;
    DrawOperazCorr();
    platform::System().SetCursor(platform::kArrowCursor);
    return ok;
}

// Picks the status text by theitem, which must therefore be set beforehand; for other items the
// text stays unchanged. The old text is copied first, since the caller has to restore it.
PStr255 StartStatus() {
    const PStr255 saved = StrOperCorr;
    if (theitem == kItemFileSave || theitem == kItemFileSaveAs)
        StrOperCorr = platform::GetIndString(kStrTexts, kStrSavingDocument);
    else if (theitem == kItemFileOpen)
        StrOperCorr = platform::GetIndString(kStrTexts, kStrOpeningDocument);
    else if (theitem == kArchiviaFerux)
        StrOperCorr = platform::GetIndString(kStrTexts, kStrWritingFerux);
    uscita = 0;
    return saved;
}

}  // namespace

bool AskForDocument(std::string& path) { return AskOpen(kStrOpenTitle, path); }

bool OpenChosenDocument(const std::string& path) {
    // Set before StartStatus so that the opening text is chosen, whatever command ran last.
    theitem = kItemFileOpen;
    const PStr255 saved = StartStatus();
    return Carry(false, true, path, saved);
}

bool archivia() {
    const PStr255 saved = StartStatus();
    // The export leaves here without passing through Carry, which would rename the document after
    // the exported file.
    if (theitem == kArchiviaFerux) {
        DrawOperazCorr();
        const bool ok = ExportFerux();
        StrOperCorr = saved;
        DrawOperazCorr();
        return ok;
    }
    std::string path;
    bool chosen = false, save = false;
    switch (theitem) {
        case kItemFileOpen:
            chosen = AskForDocument(path);
            break;
        case kItemFileSave:
            save = true;
            if (nomed == UntitledName()) {
                // An untitled document has no file yet, so Save turns into Save As, and theitem is
                // changed to match for whatever reads it afterwards.
                theitem = kItemFileSaveAs;
                chosen = AskSave(kStrSaveUntitledTitle, "", path);
            } else {
                path = myFSS;
                // A named document without a remembered path writes nothing, and the command
                // returns false.
                chosen = !path.empty();
            }
            break;
        case kItemFileSaveAs:
            save = true;
            chosen = AskSave(kStrSaveAsTitle, documentName + ".kec", path);
            break;
        case kArchiviaOpenMyFSS:
            // No dialog here: the caller must have put the path in myFSS before calling archivia.
            path = myFSS;
            chosen = IsDocument(path);
            break;
        // An unknown item leaves chosen false, so Carry only restores the status text and cursor.
        default:
            break;
    }
    return Carry(save, chosen, path, saved);
}

void AfterDocumentOpened() {
    // A failed open leaves the document untitled, which skips this check. It comes before the
    // contours, which are redrawn when either entry of NumCurve is above zero.
    if (RicalcTria && nomed != UntitledName()) gAfterOpen.controTria();
    if (NumCurve[0] > 0 || NumCurve[1] > 0) gAfterOpen.isoipse();
}
