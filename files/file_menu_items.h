// The commands of archivia beyond the File menu's: theitem holds a File menu
// item (kItemFileOpen, kItemFileSave, kItemFileSaveAs) or one of these.
#pragma once

#include <cstdint>

#include "foundation/menu_items.h"

// What archivia does beyond the File menu's open, save and save as.
constexpr int16_t kArchiviaStartUp = 20;     // nothing: the program is starting
constexpr int16_t kArchiviaOpenMyFSS = 21;   // opens the document at myFSS
constexpr int16_t kArchiviaFerux = 22;       // writes the Ferux model
