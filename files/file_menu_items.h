// Items of the File menu and of its Import and Export submenus, and the
// commands of archivia (theitem: a File menu item or one of its own).
#pragma once

#include <cstdint>

// File menu (kFileMenu).
constexpr int16_t kItemFileNew = 1;
constexpr int16_t kItemFileOpen = 2;
constexpr int16_t kItemFileClose = 3;
constexpr int16_t kItemFileSave = 4;
constexpr int16_t kItemFileSaveAs = 5;
constexpr int16_t kItemFileXyzFormat = 7;
constexpr int16_t kItemFileImport = 9;
constexpr int16_t kItemFileExport = 10;
constexpr int16_t kItemFileMerge = 12;
constexpr int16_t kItemFilePageSetup = 14;
constexpr int16_t kItemFilePrint = 15;
constexpr int16_t kItemFileQuit = 17;

// What archivia does beyond the File menu's open, save and save as.
constexpr int16_t kArchiviaStartUp = 20;     // nothing: the program is starting
constexpr int16_t kArchiviaOpenMyFSS = 21;   // opens the document at myFSS
constexpr int16_t kArchiviaFerux = 22;       // writes the Ferux model

// Export submenu (kExportMenu).
constexpr int16_t kItemExportXyzAll = 1;
constexpr int16_t kItemExportXyzSelected = 2;
constexpr int16_t kItemExportSketra = 3;
constexpr int16_t kItemExportFerux = 4;
constexpr int16_t kItemExportGdl = 5;
constexpr int16_t kItemExportDxfPolylines = 6;
constexpr int16_t kItemExportDxfFaces = 7;
constexpr int16_t kItemExportDxfFrontView = 8;
constexpr int16_t kItemExport3dmf = 9;
constexpr int16_t kItemExport3ds = 10;
constexpr int16_t kItemExportAddModel = 11;
constexpr int16_t kItemExportTextReport = 12;

// Import submenu (kImportMenu).
constexpr int16_t kItemImportPicture = 1;
constexpr int16_t kItemImportXyz = 2;
constexpr int16_t kItemImportTexture = 3;
constexpr int16_t kItemImportDxf = 4;
constexpr int16_t kItemImportDem = 5;
constexpr int16_t kItemImportAddModel = 6;
