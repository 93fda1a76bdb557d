// The file commands: Open, Save, Save As and opening a given file, selected
// by theitem (the File menu's kItemFileOpen, kItemFileSave, kItemFileSaveAs, or
// kArchiviaStartUp, kArchiviaOpenMyFSS, kArchiviaFerux: see file_menu_items.h).
#pragma once

#include <string>

#include "foundation/pascal_string.h"

// Runs the command theitem names. True when a document was read or written
// without error (false also after a cancel or when nothing was to be done).
// A document is written to a temporary file that replaces the old one only
// once complete; a failed or refused open leaves an empty untitled document.
bool archivia();

// File > Open in two steps, so that the current survey is closed only once a
// file was chosen: the open dialog (true and path when a file was chosen),
// then the reading of that file as archivia(2) reads it.
bool AskForDocument(std::string& path);
bool OpenChosenDocument(const std::string& path);

// Writes the document into path; the old file stays until the new one is
// complete. False after the file-error alert.
bool WriteDocumentTo(const std::string& path);
// Reads the document at path with registra (RefNum set while it reads);
// false after an alert, the survey then left empty.
bool ReadDocumentFrom(const std::string& path);

// After an open (File Open, an opened or dropped document): the triangulation
// check when the document asks for it, the contours traced again when the
// document had them.
void AfterDocumentOpened();

// The operations of the terrain model the after-open sequence runs
// (ControTria and isoipse; tests put others in their place).
struct AfterOpenOperations {
    void (*controTria)();
    void (*isoipse)();
};
extern AfterOpenOperations gAfterOpen;

// The untitled name (string list 129 item 83).
PStr255 UntitledName();
// Names the document: documentName (the file name less its .kec extension,
// as the file system holds it), nomed and nomelavoro (its Mac Roman form),
// filexyz, filesketra, fileRIB and the plan window's title.
// An empty path names it untitled.
void NameDocument(const std::string& path);
