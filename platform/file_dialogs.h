// The get-file and put-file dialogs: the program asks, the platform (or a
// test script) answers with a path or a cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum : uint32_t {
    kNoTypePopup = 0x0001,      // no file-type pop-up
    kAllReadableFiles = 0x0800,  // an item that shows every readable file
};

struct FileDialogRequest {
    enum class Kind { Open, Save } kind = Kind::Open;
    std::string clientName;          // "Kelvo C"
    std::string title;               // UTF-8
    std::string defaultName;         // Save: the proposed name, UTF-8
    std::vector<std::string> types;  // Open: the file types shown (four-character codes)
    std::vector<std::string> extensions;  // Open: only names ending so (".dxf"), case ignored
    std::string type, creator;       // Save: of the file to be written
    uint32_t flags = 0;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // True with the chosen file's path; false when the user cancelled.
    virtual bool Run(const FileDialogRequest& request, std::string& path) = 0;
};

// The service in use; the headless one until another is installed.
FileDialogService& FileDialogs();
void SetFileDialogService(FileDialogService* service);  // null restores the headless one

}  // namespace platform
