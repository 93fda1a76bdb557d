/*
 * Records each request, lets the whileShown hook run, then takes the next scripted answer.
 */
#include "platform/headless/headless_file_dialogs.h"

namespace platform::headless {

bool HeadlessFileDialogs::Run(const FileDialogRequest& request, std::string& path) {
    shown.push_back(request);
    if (whileShown) whileShown(request);
    // Cleared after the hook, so path is empty whenever false is returned.
    path.clear();
    if (answers.empty()) return false;
    path = answers.front();
    answers.pop_front();
    return !path.empty();
}

HeadlessFileDialogs& FileDialogs() {
    static HeadlessFileDialogs d;
    return d;
}

}  // namespace platform::headless
