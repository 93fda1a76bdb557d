/*
 * Holds a first-in, first-out queue of desktop requests and carries them out when the program is
 * idle. The Post functions add entries, and drops are first checked by the matching Accepts
 * function. RunDesktopRequests takes entries off one by one and sends each to its handler by kind.
 * Files are sorted by KindOfDesktopFile, and the work itself is done through shell hooks, where an
 * unset hook makes the step do nothing. QuitRequest does not use the queue, but the fine flag it
 * sets stops the queue from running.
 */
#include "shell/desktop_requests.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <utility>

#include "files/file_menu_items.h"
#include "platform/files.h"
#include "platform/image_files.h"
#include "platform/tracking.h"
#include "shell/command_dispatcher.h"
#include "shell/document_close.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "shell/windows.h"

namespace {

// Only the fields its kind needs are meaningful: paths for Open and Drop, window and at for the
// two drops, pict for DropPicture.
struct Request {
    enum class Kind { Open, Drop, DropPicture, OpenApplication } kind;
    std::vector<std::string> paths;
    int16_t window = kPlanWindow;
    Point at{0, 0};
    std::vector<uint8_t> pict;
};

std::deque<Request>& Queue() {
    static std::deque<Request> queue;
    return queue;
}

std::function<bool()>& BusyTest() {
    static std::function<bool()> busy;
    return busy;
}

// Keeps the dot and ignores dots in directory names: /x/MAP.XYZ gives ".xyz", while /a.b/map gives
// an empty string.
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
    // Set only after TuttoChiuso returns: saving from its alert sets theitem to the Save item, and
    // a cancelled close must leave myFSS as it was. Both have to be in place before the archivia
    // hook is called.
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

// Documents and text files dropped on the 3D view count while the plan is in front.
bool TakesSurveyFiles(int16_t window) {
    return window == kPlanWindow || CercaWindowFront() == kPlanWindow;
}

// Handles the files in the order given and tests the target again for each one, since the front
// window may have changed since the drop.
void OpenDropped(const Request& r) {
    bool documentOpened = false;
    for (const std::string& path : r.paths) {
        switch (KindOfDesktopFile(path)) {
            case DesktopFileKind::Document:
                if (documentOpened || !TakesSurveyFiles(r.window)) break;
                // Set before the attempt, so a cancelled first document still uses up the turn.
                // Dropping a.kec, b.kec and c.txt on the plan opens a, skips b and imports c.
                documentOpened = true;
                OpenDocument(path);
                break;
            case DesktopFileKind::Text:
                if (TakesSurveyFiles(r.window)) ImportText(path);
                break;
            case DesktopFileKind::Image:
                if (r.window == kPlanWindow && Hooks().DropPictureFile)
                    Hooks().DropPictureFile(path, r.at);
                else if (r.window == k3DWindow && Hooks().DropTextureFile)
                    Hooks().DropTextureFile(path);
                break;
            case DesktopFileKind::Other:
                break;
        }
    }
}

void DropPicture(const Request& r) {
    if (r.window == kPlanWindow && Hooks().DropPicture) Hooks().DropPicture(r.pict, r.at);
    if (r.window == k3DWindow && Hooks().DropTexture) Hooks().DropTexture(r.pict);
}

void OpenApplication() {
    // With the plan already open, a repeated launch changes nothing here.
    if (nowindow[kPlanWindow]) docommand(2 << 16 | 1);  // File > New
}

void Run(const Request& r) {
    switch (r.kind) {
        case Request::Kind::Open:
            if (!r.paths.empty()) OpenFile(r.paths.front());
            break;
        case Request::Kind::Drop:
            OpenDropped(r);
            break;
        case Request::Kind::DropPicture:
            DropPicture(r);
            break;
        case Request::Kind::OpenApplication:
            OpenApplication();
            break;
    }
}

}  // namespace

// The tests run in order, so a text extension wins even if the file's type is KECD, and the type
// is looked up only when the extension has not settled it. Image extensions are compared as
// listed, so they match only in lower case with the leading dot.
DesktopFileKind KindOfDesktopFile(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == ".xyz" || ext == ".txt" || ext == ".csv" || ext == ".asc") return DesktopFileKind::Text;
    if (ext == ".kec" || platform::GetFileType(path) == "KECD") return DesktopFileKind::Document;
    for (const std::string& image : platform::ImageFiles().Extensions())
        if (ext == image) return DesktopFileKind::Image;
    return DesktopFileKind::Other;
}

void PostOpenDocuments(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        PostOpenApplication();
        return;
    }
    Queue().push_back({Request::Kind::Open, {paths.front()}, kPlanWindow, {0, 0}, {}});
}

// A drop that would have no effect is refused here and never enters the queue.
void PostDroppedFiles(const std::vector<std::string>& paths, int16_t window, Point at) {
    if (AcceptsDroppedFiles(paths, window)) Queue().push_back({Request::Kind::Drop, paths, window, at, {}});
}

void PostDroppedPicture(std::vector<uint8_t> pict, int16_t window, Point at) {
    if (AcceptsDroppedPicture(window))
        Queue().push_back({Request::Kind::DropPicture, {}, window, at, std::move(pict)});
}

void PostOpenApplication() { Queue().push_back({Request::Kind::OpenApplication, {}, kPlanWindow, {0, 0}, {}}); }

// One usable file is enough to accept the whole drop; OpenDropped skips the others later. The
// window is checked against the two known ids before it indexes nowindow.
bool AcceptsDroppedFiles(const std::vector<std::string>& paths, int16_t window) {
    if (window != kPlanWindow && window != k3DWindow) return false;
    if (nowindow[window]) return false;
    return std::any_of(paths.begin(), paths.end(), [window](const std::string& p) {
        switch (KindOfDesktopFile(p)) {
            case DesktopFileKind::Document:
            case DesktopFileKind::Text:
                return TakesSurveyFiles(window);
            case DesktopFileKind::Image:
                return true;
            case DesktopFileKind::Other:
                break;
        }
        return false;
    });
}

bool AcceptsDroppedPicture(int16_t window) {
    return (window == kPlanWindow || window == k3DWindow) && !nowindow[window];
}

// Goes through TuttoChiuso, so a document without points closes with no question, unlike
// QuitCommand, which asks whenever the plan is open.
bool QuitRequest() {
    if (!TuttoChiuso()) return false;
    fine = 1;
    return true;
}

void SetDesktopBusyTest(std::function<bool()> busy) { BusyTest() = std::move(busy); }

// An installed test replaces the tracking check instead of adding to it, so it has to cover
// tracking itself.
bool DesktopBusy() {
    if (BusyTest()) return BusyTest()();
    return platform::Tracking().Active();
}

bool RunDesktopRequests() {
    while (!Queue().empty()) {
        // Checked before every request, because the one just run may have left a tool active or
        // set fine. The waiting request stays at the front of the queue.
        if (DesktopBusy() || fine) return false;
        Request r = std::move(Queue().front());
        // Removed before it runs: a handler may show a dialog whose event loop posts or runs
        // requests, and this one must not be found again.
        Queue().pop_front();
        Run(r);
    }
    return true;
}

bool DesktopRequestsPending() { return !Queue().empty(); }

void ClearDesktopRequests() { Queue().clear(); }
