// What replacing a file needs beyond writing it: the file a path names through
// its symbolic links, whether the user may replace it, and the temporary
// files that replacements write beside their targets.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform {

// The file path names once its symbolic links are followed (the file itself
// need not exist); path when there is no link.
std::string FollowLinks(const std::string& path);
// noErr when target may be replaced: it does not exist yet, or it is a file
// the user may write. A write-protected file gives fLckdErr.
OSErr CheckReplaceable(const std::string& target);
// The start of the name of a temporary file that process pid writes in the
// folder of target while replacing it; six unique characters follow.
std::string ReplacementTempPrefix(const std::string& target, long pid);
// Removes from folder the temporary files of replacements whose process no
// longer runs on this machine; those of running processes and other users
// are left alone.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace platform
