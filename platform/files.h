// The program's binary files on the local file system, with the result codes
// the program reports (0 success, negative failures).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using OSErr = int16_t;

enum : OSErr {
    noErr = 0,
    dskFulErr = -34,
    nsvErr = -35,    // no such volume (or folder)
    ioErr = -36,
    bdNamErr = -37,
    fnOpnErr = -38,  // file not open
    eofErr = -39,    // end of file
    posErr = -40,
    tmfoErr = -42,
    fnfErr = -43,    // file not found
    wPrErr = -44,    // volume locked (read-only file system)
    fLckdErr = -45,  // file locked (write-protected)
    dupFNErr = -48,
    opWrErr = -49,
    permErr = -54,   // permission denied
    dirNFErr = -120,
};

enum class FileMode {
    Read,       // an existing file, reading only
    ReadWrite,  // an existing file, read and written in place
    Replace,    // new contents; the old file is replaced only when closed without error
};

// Result code of an errno value.
OSErr ErrnoToOSErr(int err);

// Opens path; ref receives a reference number (never 0). Replace writes a
// temporary file beside the file path names (through its links), first
// removing those that processes no longer running left in that folder; a
// write-protected file is refused with fLckdErr.
OSErr FSOpenFile(const std::string& path, FileMode mode, int16_t& ref);
// Creates an empty file; dupFNErr when it exists. Sets type and creator.
OSErr FSCreateFile(const std::string& path, const char* type, const char* creator);
// Reads count bytes; on a short read count holds what was read and eofErr comes back.
OSErr FSReadBytes(int16_t ref, int32_t& count, void* buffer);
OSErr FSWriteBytes(int16_t ref, int32_t& count, const void* buffer);
OSErr FSGetFilePos(int16_t ref, int32_t& pos);
OSErr FSSetFilePos(int16_t ref, int32_t pos);  // from the start
OSErr FSGetEOF(int16_t ref, int32_t& size);
OSErr FSSetEOF(int16_t ref, int32_t size);
// Closes the file; a Replace file is flushed and renamed over its target.
// On a failure the target is left as it was and the temporary file removed.
OSErr FSCloseFile(int16_t ref);
// Closes without keeping anything: a Replace file's new contents are dropped.
void FSDiscardFile(int16_t ref);
OSErr FSDeleteFile(const std::string& path);
bool FileExists(const std::string& path);

// Type and creator codes kept in extended attributes (failure ignored).
void SetFileTypeCreator(const std::string& path, const char* type, const char* creator);
// The file's type: the attribute, else from its extension (".kec" KECD,
// ".xyz"/".txt"/".dem"/".dxf" TEXT), else empty.
std::string GetFileType(const std::string& path);

// The folder of the parameter files ($XDG_CONFIG_HOME/KelvoC), created when
// create is set.
std::string ParameterFolder(bool create);
// The path of name in folder, matching an existing file without regard to
// letter case; folder/name when none matches.
std::string FindFileNoCase(const std::string& folder, const std::string& name);
// A new private folder for the temporary files of one operation.
std::string MakePrivateTempFolder();
void RemoveFolder(const std::string& folder);

}  // namespace platform
