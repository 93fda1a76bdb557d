// The desktop's requests on Qt: the per-user local socket through which a
// second launch hands its files to the running copy, the session manager's
// logout, and the idle runner of the request queue. Qt-free to include.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qd_types.h"

// The files named on the command line, made absolute (options skipped).
std::vector<std::string> CommandLineFiles(int argc, char** argv);
// Hands files to a copy already running for this user; true when one took
// them (this launch then ends). Needs a QCoreApplication.
bool HandFilesToRunningCopy(const std::vector<std::string>& files);
// Listens for later launches (from before the about box, so that a launch
// meanwhile finds this copy) and queues files as opened at start.
void ListenForDesktopRequests(const std::vector<std::string>& files);
// Once start-up has finished: the queue runs whenever the program is idle.
// Needs the Qt shell installed.
void RunDesktopRequestsFromNowOn();
// Files or picture bytes dropped on a window at a position of it: queued,
// and run once the program is idle.
void DropFiles(const std::vector<std::string>& paths, int16_t window, Point at);
void DropPicture(std::vector<uint8_t> pict, int16_t window, Point at);
// Stops listening (tests).
void StopDesktopRequests();
// The local socket's full name for this user.
std::string DesktopSocketName();
