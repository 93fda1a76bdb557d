// Headless file dialogs: each request is recorded and answered from a script
// (a path, or an empty string for Cancel; Cancel when the script is empty).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace platform::headless {

class HeadlessFileDialogs : public FileDialogService {
public:
    bool Run(const FileDialogRequest& request, std::string& path) override;

    std::vector<FileDialogRequest> shown;
    std::deque<std::string> answers;
    // Runs while a dialog is up, before it answers (a test looks at the
    // program's state then).
    std::function<void(const FileDialogRequest&)> whileShown;

    void Reset() {
        shown.clear();
        answers.clear();
        whileShown = nullptr;
    }
};

HeadlessFileDialogs& FileDialogs();

}  // namespace platform::headless
