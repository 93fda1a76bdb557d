#include "shell/desktop_requests.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <utility>

#include "files/file_menu_items.h"
#include "platform/files.h"
#include "platform/tracking.h"
#include "shell/command_dispatcher.h"
#include "shell/document_close.h"
#include "shell/shell_hooks.h"
#include "shell/shell_services.h"
#include "shell/windows.h"

namespace {

struct Request {
    enum class Kind { Open, Drop, OpenApplication } kind;
    std::vector<std::string> paths;
};

std::deque<Request>& Queue() {
    static std::deque<Request> queue;
    return queue;
}

std::function<bool()>& BusyTest() {
    static std::function<bool()> busy;
    return busy;
}

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The document replaces the survey once the survey is closed; Cancel keeps it.
void OpenDocument(const std::string& path) {
    if (!TuttoChiuso()) return;
    myFSS = path;
    theitem = kArchiviaOpenMyFSS;
    if (Hooks().archivia) Hooks().archivia();
    if (Hooks().AfterOpen) Hooks().AfterOpen(true);
}

void ImportText(const std::string& path) {
    if (Hooks().ImportXYZFile) Hooks().ImportXYZFile(path);
}

void OpenFile(const std::string& path) {
    switch (KindOfDesktopFile(path)) {
        case DesktopFileKind::Text:
            ImportText(path);
            break;
        default:
            // Anything else goes to the document reader, which names what is wrong.
            OpenDocument(path);
            break;
    }
}

void OpenDropped(const std::vector<std::string>& paths) {
    bool documentOpened = false;
    for (const std::string& path : paths) {
        switch (KindOfDesktopFile(path)) {
            case DesktopFileKind::Document:
                if (documentOpened) break;
                documentOpened = true;
                OpenDocument(path);
                break;
            case DesktopFileKind::Text:
                ImportText(path);
                break;
            case DesktopFileKind::Other:
                break;
        }
    }
}

void OpenApplication() {
    if (nowindow[kPlanWindow]) docommand(2 << 16 | 1);  // File > New
}

void Run(const Request& r) {
    switch (r.kind) {
        case Request::Kind::Open:
            if (!r.paths.empty()) OpenFile(r.paths.front());
            break;
        case Request::Kind::Drop:
            OpenDropped(r.paths);
            break;
        case Request::Kind::OpenApplication:
            OpenApplication();
            break;
    }
}

}  // namespace

DesktopFileKind KindOfDesktopFile(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == ".xyz" || ext == ".txt" || ext == ".csv" || ext == ".asc") return DesktopFileKind::Text;
    if (ext == ".kec" || platform::GetFileType(path) == "KECD") return DesktopFileKind::Document;
    return DesktopFileKind::Other;
}

void PostOpenDocuments(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        PostOpenApplication();
        return;
    }
    Queue().push_back({Request::Kind::Open, {paths.front()}});
}

void PostDroppedFiles(const std::vector<std::string>& paths) {
    if (AcceptsDroppedFiles(paths)) Queue().push_back({Request::Kind::Drop, paths});
}

void PostOpenApplication() { Queue().push_back({Request::Kind::OpenApplication, {}}); }

bool AcceptsDroppedFiles(const std::vector<std::string>& paths) {
    return std::any_of(paths.begin(), paths.end(),
                       [](const std::string& p) { return KindOfDesktopFile(p) != DesktopFileKind::Other; });
}

bool QuitRequest() {
    if (!TuttoChiuso()) return false;
    fine = 1;
    return true;
}

void SetDesktopBusyTest(std::function<bool()> busy) { BusyTest() = std::move(busy); }

bool DesktopBusy() {
    if (BusyTest()) return BusyTest()();
    return platform::Tracking().Active();
}

bool RunDesktopRequests() {
    while (!Queue().empty()) {
        if (DesktopBusy() || fine) return false;
        Request r = std::move(Queue().front());
        Queue().pop_front();
        Run(r);
    }
    return true;
}

bool DesktopRequestsPending() { return !Queue().empty(); }

void ClearDesktopRequests() { Queue().clear(); }
