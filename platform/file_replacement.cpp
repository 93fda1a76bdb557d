#include "platform/file_replacement.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>

namespace platform {
namespace {

constexpr const char* kMarker = ".~kc";  // between the target's name and the process id
constexpr size_t kUniqueTail = 7;        // "-" and the six characters mkstemp fills in
constexpr size_t kNameBytes = 80;        // of the target's name kept in a temporary's name

// The machine's name as temporaries carry it: letters, digits and '-'.
std::string HostTag() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string tag;
    for (const char* c = host; *c && tag.size() < 32; ++c)
        tag += std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' ? *c : '_';
    return tag.empty() ? "host" : tag;
}

// At most kNameBytes bytes of a UTF-8 name, cut before a character.
std::string CutName(std::string name) {
    if (name.size() <= kNameBytes) return name;
    size_t n = kNameBytes;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    name.resize(n);
    return name;
}

// The process id in a temporary's file name made on this machine, or 0.
long TemporaryOwner(const std::string& name, const std::string& host) {
    if (name.empty() || name[0] != '.') return 0;
    const size_t at = name.rfind(kMarker);
    if (at == std::string::npos) return 0;
    size_t i = at + std::char_traits<char>::length(kMarker);
    long pid = 0;
    const size_t digits = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && i - digits < 10)
        pid = pid * 10 + (name[i++] - '0');
    if (i == digits || i >= name.size() || name[i] != '-') return 0;
    const std::string rest = name.substr(i + 1);
    if (rest.size() < kUniqueTail || rest[rest.size() - kUniqueTail] != '-') return 0;
    return rest.substr(0, rest.size() - kUniqueTail) == host && pid <= INT32_MAX ? pid : 0;
}

bool ProcessRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

std::string FollowLinks(const std::string& path) {
    std::filesystem::path p(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) return p.string();
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return path;  // a loop of links: the open reports it
}

OSErr CheckReplaceable(const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) return noErr;  // a new file, or the write reports why not
    if (S_ISDIR(st.st_mode)) return bdNamErr;
    // No write bit for anyone: locked, also for a user the system lets write anything.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fLckdErr;
    if (::access(target.c_str(), W_OK) != 0) return errno == EROFS ? wPrErr : fLckdErr;
    return noErr;
}

std::string ReplacementTempPrefix(const std::string& target, long pid) {
    const std::filesystem::path p(target);
    const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    return dir + "/." + CutName(p.filename().string()) + kMarker + std::to_string(pid) + "-" + HostTag() + "-";
}

void RemoveStaleTemporaries(const std::string& folder) {
    const std::string dir = folder.empty() ? "." : folder;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string host = HostTag();
    const long self = static_cast<long>(::getpid());
    const uid_t user = ::getuid();
    while (dirent* e = ::readdir(d)) {
        const long pid = TemporaryOwner(e->d_name, host);
        if (pid <= 0 || pid == self || ProcessRuns(pid)) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user) ::unlink(path.c_str());
    }
    ::closedir(d);
}

}  // namespace platform
