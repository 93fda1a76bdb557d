// Requests from the desktop: files named on the command line or handed over
// by a second launch, files dropped on the plan, the program launched again
// and the session ending. Requests are queued and run only while the program
// is idle (no modal dialog, tool or long computation running).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qd_types.h"

enum class DesktopFileKind { Document, Text, Image, Other };

// A survey document (.kec or the document type), an XYZ text file (.xyz,
// .txt, .csv, .asc), an image file the platform reads, or none of these.
DesktopFileKind KindOfDesktopFile(const std::string& path);

// Files to open: only the first is taken; a document replaces the survey
// (asking to save it first), a text file is imported into it.
void PostOpenDocuments(const std::vector<std::string>& paths);
// Files dropped on the plan (window 1) at a position of its window: the first
// document is opened, every text file imported and every image file made a
// picture element at the drop, in order; other files are left alone. On the
// 3D view (window 5) an image file becomes the texture, and documents and
// text files are taken as on the plan while the plan is the front window.
void PostDroppedFiles(const std::vector<std::string>& paths, int16_t window = 1, Point at = {0, 0});
// Picture bytes dropped: a picture element on the plan, the texture on the 3D view.
void PostDroppedPicture(std::vector<uint8_t> pict, int16_t window, Point at);
// The program launched again without files: the plan window reopened when closed.
void PostOpenApplication();
// Whether a drop of these files, or of a picture, on the window would be acted on.
bool AcceptsDroppedFiles(const std::vector<std::string>& paths, int16_t window = 1);
bool AcceptsDroppedPicture(int16_t window);

// The session ends: the document closed as File > Close does (asking to
// save it). True when the program may end; fine is then set.
bool QuitRequest();

// Whether the program is busy: set by the platform's host (modal dialogs,
// tracking, polling loops). Without one, only a tracking session counts.
void SetDesktopBusyTest(std::function<bool()> busy);
bool DesktopBusy();
// Runs every queued request unless the program is busy; true when the
// queue is empty afterwards.
bool RunDesktopRequests();
bool DesktopRequestsPending();
// Empties the queue (tests).
void ClearDesktopRequests();
