// Headless file dialogs: each request is recorded and answered from a script
// (a path, or an empty string for Cancel; Cancel when the script is empty).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace platform::headless {

class HeadlessFileDialogs : public FileDialogService {
public:
    bool Run(const FileDialogRequest& request, std::string& path) override;

    std::vector<FileDialogRequest> shown;
    std::deque<std::string> answers;

    void Reset() {
        shown.clear();
        answers.clear();
    }
};

HeadlessFileDialogs& FileDialogs();

}  // namespace platform::headless
