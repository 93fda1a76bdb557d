// The one path every export takes: the put-file dialog, a file written under a
// temporary name that replaces the chosen one only when complete, one alert
// and the old file kept on any error, type and creator set on success.
#pragma once

#include <functional>
#include <string>

#include "foundation/pascal_string.h"

struct ExportFileRequest {
    int16_t titleItem = 0;       // dialog title, item of kStrTexts
    std::string suggestedName;   // UTF-8
    const char* type = "TEXT";   // of the file written
    const char* creator = "ttxt";
    const char* dialogCreator = nullptr;  // creator the dialog is given; null: creator
};

// The document's name as the file system holds it followed by extension, or
// extension alone while nomed equals untitled (letter case ignored). UTF-8.
std::string SuggestedExportName(PStr255 const& untitled, const char* extension);

// Asks for the file. False, with uscita = 1, when none was chosen (Cancel,
// or the platform's file dialogs switched off).
bool AskExportFile(const ExportFileRequest& request, std::string& path);
// Opens path as RefNum for new contents; false with the alert, uscita and
// RefNum 0 on failure. uscita is cleared first.
bool BeginExportFile(const std::string& path);
// Ends the file opened by BeginExportFile: while uscita is clear it replaces
// the old file and gets type and creator (true); otherwise, or when that
// fails (alerted), the new contents are dropped and the old file stays.
// Nothing (false) when no file is open. RefNum is 0 afterwards.
bool EndExportFile(const std::string& path, const char* type, const char* creator);

// The whole path: asks, opens, runs write with the busy cursor, ends. True
// when the file was written; chosen (when given) receives the path chosen.
bool RunExport(const ExportFileRequest& request, const std::function<void()>& write,
               std::string* chosen = nullptr);
