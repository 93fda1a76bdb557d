/*
 * Gives numbered, buffered access to files over POSIX calls and translates errno into OSErr codes.
 * Open files live in gFiles, and each has one buffer that serves either read-ahead or pending
 * writes, as the writing flag tells; EndBuffering settles it before the direction, position or
 * length changes. Replace mode writes a temporary file beside the target, and only a successful
 * FSCloseFile renames it over the target, while FSDiscardFile throws it away. The remaining
 * functions handle file types, folders and name lookup. The tables have no lock, so calls must not
 * overlap between threads.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/file_replacement.h"

namespace platform {
namespace {

constexpr size_t kBufferSize = 1 << 16;

struct OpenFile {
    int fd = -1;
    FileMode mode = FileMode::Read;
    std::string target;  // Replace: the file replaced at close
    std::string temp;    // Replace: the file being written
    std::vector<unsigned char> buf;
    size_t bufPos = 0;   // read: next byte in buf; write: bytes pending
    size_t bufLen = 0;   // read: valid bytes in buf
    bool writing = false;
    // Keeps a failed write, so that later writes and the close report it too.
    OSErr stickyError = noErr;
};

// Map entries do not move when others are added, so a pointer from Find holds until its ref is
// erased.
std::map<int16_t, OpenFile> gFiles;
int16_t gNextRef = 1;

OpenFile* Find(int16_t ref) {
    auto it = gFiles.find(ref);
    return it == gFiles.end() ? nullptr : &it->second;
}

// Loops because write may take only part of the bytes. On failure the pending bytes are dropped
// and the error is kept in stickyError.
OSErr FlushWrite(OpenFile& f) {
    size_t done = 0;
    while (done < f.bufPos) {
        ssize_t n = ::write(f.fd, f.buf.data() + done, f.bufPos - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            f.bufPos = 0;
            return f.stickyError = ErrnoToOSErr(errno);
        }
        done += static_cast<size_t>(n);
    }
    f.bufPos = 0;
    return noErr;
}

// Leaves the file position where the caller believes it is.
OSErr EndBuffering(OpenFile& f) {
    if (f.writing) {
        OSErr e = FlushWrite(f);
        f.writing = false;
        return e;
    }
    if (f.bufLen > f.bufPos) {
        // Read-ahead has moved the system's position too far: with 65536 bytes read and 100 used,
        // it goes back 65436.
        off_t back = static_cast<off_t>(f.bufLen - f.bufPos);
        if (::lseek(f.fd, -back, SEEK_CUR) < 0) return ErrnoToOSErr(errno);
    }
    f.bufPos = f.bufLen = 0;
    return noErr;
}

// The new contents of target get its owner, group and permission bits where
// the system allows; a new file is readable by all.
void KeepOwnerAndMode(int fd, const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        ::fchmod(fd, 0644);
        return;
    }
    // Ownership is set before the mode because fchown may clear the set-user-ID and set-group-ID
    // bits. If the owner cannot be changed, the group is tried alone; an id of -1 leaves the owner
    // as it is.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // another user's file: it becomes the writer's
    }
    ::fchmod(fd, st.st_mode & 07777);
}

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for negative char values, which UTF-8 bytes can be.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

OSErr ErrnoToOSErr(int err) {
    switch (err) {
        case 0: return noErr;
        case ENOENT: return fnfErr;
        case ENOTDIR: return dirNFErr;
        case EACCES:
        case EPERM: return permErr;
        case EROFS: return wPrErr;
        case ENOSPC:
        case EDQUOT: return dskFulErr;
        case EMFILE:
        case ENFILE: return tmfoErr;
        case ENAMETOOLONG:
        case EISDIR: return bdNamErr;
        case EEXIST: return dupFNErr;
        case ENODEV:
        case ENXIO: return nsvErr;
        default: return ioErr;
    }
}

OSErr FSOpenFile(const std::string& path, FileMode mode, int16_t& ref) {
    ref = 0;
    OpenFile f;
    f.mode = mode;
    if (mode == FileMode::Replace) {
        // Through a symbolic link the file it names is replaced, in its own folder.
        const std::string target = FollowLinks(path);
        // Checked here because a rename needs write access to the folder only and would replace a
        // write-protected file. Nothing has been created yet if this refuses.
        if (OSErr e = CheckReplaceable(target)) return e;
        const std::filesystem::path p(target);
        RemoveStaleTemporaries(p.has_parent_path() ? p.parent_path().string() : ".");
        // The temporary sits in the target's own folder, since rename cannot cross file systems.
        std::string tmpl = ReplacementTempPrefix(target, static_cast<long>(::getpid())) + "XXXXXX";
        // mkstemp writes the unique characters into its argument, so it needs a writable,
        // null-terminated copy.
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back(0);
        f.fd = ::mkstemp(name.data());
        if (f.fd < 0) return ErrnoToOSErr(errno);
        f.target = target;
        f.temp = name.data();
        KeepOwnerAndMode(f.fd, target);
    } else {
        // Neither flag creates a file, so a missing one gives fnfErr.
        f.fd = ::open(path.c_str(), mode == FileMode::Read ? O_RDONLY : O_RDWR);
        if (f.fd < 0) return ErrnoToOSErr(errno);
        struct stat st;
        // A folder can be opened for reading without an error, so it is refused here.
        if (::fstat(f.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(f.fd);
            return bdNamErr;
        }
    }
    f.buf.resize(kBufferSize);
    // The cap leaves free numbers in the 16-bit range, so the search below ends.
    if (gFiles.size() >= 30000) {
        ::close(f.fd);
        return tmfoErr;
    }
    while (gNextRef == 0 || gFiles.count(gNextRef)) gNextRef = static_cast<int16_t>(gNextRef + 1);
    ref = gNextRef++;
    gFiles[ref] = std::move(f);
    return noErr;
}

OSErr FSCreateFile(const std::string& path, const char* type, const char* creator) {
    // O_EXCL makes an existing file fail with dupFNErr instead of being reused.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return ErrnoToOSErr(errno);
    ::close(fd);
    SetFileTypeCreator(path, type, creator);
    return noErr;
}

// On return count holds the bytes delivered, also after an error. A short read gives eofErr
// together with the bytes that were there.
OSErr FSReadBytes(int16_t ref, int32_t& count, void* buffer) {
    OpenFile* f = Find(ref);
    if (!f) {
        count = 0;
        return fnOpnErr;
    }
    if (count < 0) {
        count = 0;
        return posErr;
    }
    // Pending bytes must reach the file first, or the read would start at the wrong position.
    if (f->writing) {
        OSErr e = EndBuffering(*f);
        if (e) {
            count = 0;
            return e;
        }
    }
    auto* out = static_cast<unsigned char*>(buffer);
    size_t want = static_cast<size_t>(count), got = 0;
    while (got < want) {
        if (f->bufPos < f->bufLen) {
            size_t n = std::min(want - got, f->bufLen - f->bufPos);
            std::memcpy(out + got, f->buf.data() + f->bufPos, n);
            f->bufPos += n;
            got += n;
            continue;
        }
        // The buffer is used up here, so a large remainder goes straight to the caller. With 1000
        // bytes buffered and 200000 wanted, 1000 are copied and the other 199000 are read
        // directly.
        if (want - got >= kBufferSize) {
            ssize_t n = ::read(f->fd, out + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                count = static_cast<int32_t>(got);
                return ErrnoToOSErr(errno);
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
            continue;
        }
        ssize_t n = ::read(f->fd, f->buf.data(), kBufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            count = static_cast<int32_t>(got);
            return ErrnoToOSErr(errno);
        }
        if (n == 0) break;
        f->bufPos = 0;
        f->bufLen = static_cast<size_t>(n);
    }
    count = static_cast<int32_t>(got);
    return got < want ? eofErr : noErr;
}

OSErr FSWriteBytes(int16_t ref, int32_t& count, const void* buffer) {
    OpenFile* f = Find(ref);
    if (!f) {
        count = 0;
        return fnOpnErr;
    }
    if (f->mode == FileMode::Read) {
        count = 0;
        return permErr;
    }
    if (count < 0) {
        count = 0;
        return posErr;
    }
    // Once a write has failed, going on would leave a gap in the file.
    if (f->stickyError) {
        count = 0;
        return f->stickyError;
    }
    if (!f->writing) {
        // Steps back over unread read-ahead, so the first write lands where the caller stopped
        // reading.
        OSErr e = EndBuffering(*f);
        if (e) {
            count = 0;
            return e;
        }
        f->writing = true;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t n = static_cast<size_t>(count);
    // Earlier bytes go out first to keep the order. 60000 pending plus 10000 new exceed 65536, so
    // the buffer is flushed and then holds 10000; a sum of exactly 65536 still fits.
    if (f->bufPos + n > kBufferSize) {
        OSErr e = FlushWrite(*f);
        if (e) {
            count = 0;
            return e;
        }
    }
    // The buffer is empty here: anything pending would have pushed the sum over the limit above.
    if (n >= kBufferSize) {
        size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(f->fd, in + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                count = static_cast<int32_t>(done);
                return f->stickyError = ErrnoToOSErr(errno);
            }
            done += static_cast<size_t>(w);
        }
    } else {
        std::memcpy(f->buf.data() + f->bufPos, in, n);
        f->bufPos += n;
    }
    return noErr;
}

// Computes the caller's position without flushing: the system's position plus pending bytes, or
// minus unread ones.
OSErr FSGetFilePos(int16_t ref, int32_t& pos) {
    OpenFile* f = Find(ref);
    if (!f) return fnOpnErr;
    off_t p = ::lseek(f->fd, 0, SEEK_CUR);
    if (p < 0) return ErrnoToOSErr(errno);
    if (f->writing) p += static_cast<off_t>(f->bufPos);
    else p -= static_cast<off_t>(f->bufLen - f->bufPos);
    pos = static_cast<int32_t>(p);
    return noErr;
}

OSErr FSSetFilePos(int16_t ref, int32_t pos) {
    OpenFile* f = Find(ref);
    if (!f) return fnOpnErr;
    // Pending bytes belong at the old position, so they are written before the seek.
    OSErr e = EndBuffering(*f);
    if (e) return e;
    if (pos < 0) return posErr;
    if (::lseek(f->fd, pos, SEEK_SET) < 0) return ErrnoToOSErr(errno);
    return noErr;
}

OSErr FSGetEOF(int16_t ref, int32_t& size) {
    OpenFile* f = Find(ref);
    if (!f) return fnOpnErr;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return ErrnoToOSErr(errno);
    off_t s = st.st_size;
    if (f->writing) {
        // Pending bytes may reach past the end: in a 1000-byte file, position 900 with 300 pending
        // gives 1200.
        off_t p = ::lseek(f->fd, 0, SEEK_CUR) + static_cast<off_t>(f->bufPos);
        if (p > s) s = p;
    }
    size = s > off_t(INT32_MAX) ? int32_t(INT32_MAX) : static_cast<int32_t>(s);
    return noErr;
}

OSErr FSSetEOF(int16_t ref, int32_t size) {
    OpenFile* f = Find(ref);
    if (!f) return fnOpnErr;
    // Pending writes must land before the cut, and read-ahead could hold bytes that it removes.
    OSErr e = EndBuffering(*f);
    if (e) return e;
    if (size < 0) return posErr;
    if (::ftruncate(f->fd, size) != 0) return ErrnoToOSErr(errno);
    return noErr;
}

// Keeps the first error but still closes the file and frees the ref, so a failed close must not be
// repeated.
OSErr FSCloseFile(int16_t ref) {
    OpenFile* f = Find(ref);
    if (!f) return fnOpnErr;
    OSErr e = f->writing ? FlushWrite(*f) : OSErr(noErr);
    if (!e && f->stickyError) e = f->stickyError;
    // The contents reach the disk before the rename, so a crash should not leave the target's name
    // on unfinished data.
    if (!e && f->mode == FileMode::Replace && ::fsync(f->fd) != 0) e = ErrnoToOSErr(errno);
    if (::close(f->fd) != 0 && !e) e = ErrnoToOSErr(errno);
    if (f->mode == FileMode::Replace) {
        if (!e) {
            if (std::rename(f->temp.c_str(), f->target.c_str()) != 0) e = ErrnoToOSErr(errno);
        }
        // On failure only the temporary goes; the old target stays.
        if (e) ::unlink(f->temp.c_str());
    }
    gFiles.erase(ref);
    return e;
}

// Pending bytes are lost. In Replace mode the target stays untouched, but in other modes bytes
// already flushed remain in the file.
void FSDiscardFile(int16_t ref) {
    OpenFile* f = Find(ref);
    if (!f) return;
    ::close(f->fd);
    if (f->mode == FileMode::Replace) ::unlink(f->temp.c_str());
    gFiles.erase(ref);
}

OSErr FSDeleteFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return ErrnoToOSErr(errno);
    return noErr;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Results are ignored, so on a file system without extended attributes the file simply has no
// stored type.
void SetFileTypeCreator(const std::string& path, const char* type, const char* creator) {
    if (type) ::setxattr(path.c_str(), "user.kelvoc.type", type, std::strlen(type), 0);
    if (creator) ::setxattr(path.c_str(), "user.kelvoc.creator", creator, std::strlen(creator), 0);
}

std::string GetFileType(const std::string& path) {
    char buf[16];
    ssize_t n = ::getxattr(path.c_str(), "user.kelvoc.type", buf, sizeof buf);
    // A missing, empty or over-long attribute (above 16 bytes) falls through to the extension.
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    std::string ext = Lower(std::filesystem::path(path).extension().string());
    if (ext == ".kec") return "KECD";
    if (ext == ".xyz" || ext == ".txt" || ext == ".dem" || ext == ".dxf" || ext == ".asc")
        return "TEXT";
    return "";
}

// Tries XDG_CONFIG_HOME, then HOME, then the current folder; an empty variable counts as unset. A
// failed creation is not reported.
std::string ParameterFolder(bool create) {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    } else {
        base = ".";
    }
    std::string folder = base + "/KelvoC";
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    return folder;
}

// An exact match wins over one differing in case. With no match the exact path is returned, so
// opening it reports the missing file.
std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    std::string exact = folder + "/" + name;
    if (FileExists(exact)) return exact;
    if (DIR* d = ::opendir(folder.c_str())) {
        std::string found;
        while (dirent* e = ::readdir(d)) {
            if (::strcasecmp(e->d_name, name.c_str()) == 0) {
                found = folder + "/" + e->d_name;
                break;
            }
        }
        ::closedir(d);
        if (!found.empty()) return found;
    }
    return exact;
}

// mkdtemp makes a folder only this user can enter; the result is empty on failure.
std::string MakePrivateTempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/kelvoc-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    if (!::mkdtemp(name.data())) return "";
    return name.data();
}

void RemoveFolder(const std::string& folder) {
    std::error_code ec;
    // The empty string that MakePrivateTempFolder returns on failure is accepted and does nothing.
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

}  // namespace platform
