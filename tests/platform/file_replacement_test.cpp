/*
 * Saves through the file layer's Replace mode in a private temporary folder and then looks at what
 * the disk holds: contents, permission bits, owner, inode and the names left in the folder.
 * Replace does one whole save, and Names shows whether a temporary file was left behind. The
 * process test instead stops saves half way in forked children, since a temporary can be seen only
 * between open and close. The fixture makes a new folder before each test and removes it
 * afterwards, so a listing holds nothing but that test's own files.
 */
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/startup_state.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        folder_ = MakePrivateTempFolder();
    }
    void TearDown() override { RemoveFolder(folder_); }

    // Plain joining, so a name may reach into a subfolder, as "data/real.kec" does.
    std::string File(const std::string& name) const { return folder_ + "/" + name; }

    static std::string Contents(const std::string& path) {
        // A file that cannot be opened reads as "", the same as an empty one.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before the caller goes on.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Replaces path with text as a save does; the result of the open or close.
    static OSErr Replace(const std::string& path, const std::string& text) {
        int16_t ref = 0;
        // A refused open ends here, before ref is written to or closed.
        if (OSErr e = FSOpenFile(path, FileMode::Replace, ref)) return e;
        int32_t count = static_cast<int32_t>(text.size());
        // The result of the write is not looked at; a caller learns of a failure through the open
        // or the close.
        FSWriteBytes(ref, count, text.data());
        return FSCloseFile(ref);
    }
    std::set<std::string> Names(const std::string& folder) const {
        // A set makes the comparison independent of directory order. Names that begin with a dot
        // are listed too, which is how temporaries show up.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
    static mode_t Mode(const std::string& path) {
        // stat follows links, so this is the mode of the file behind a link. If stat fails, the
        // zeroed struct gives mode 0.
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    std::string folder_;
};

// Putting a new file in place of an old one needs write permission on the folder, not on the file.
// The file's own bits therefore have to be respected separately, and the refusal must leave no
// temporary.
TEST_F(FileReplacementTest, AWriteProtectedFileIsRefusedAsLocked) {
    const std::string path = File("plan.kec");
    Put(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(Replace(path, "new"), fLckdErr);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Mode(path), 0444u);
    EXPECT_EQ(Names(folder_), std::set<std::string>{"plan.kec"});
}

TEST_F(FileReplacementTest, PermissionBitsAndOwnerAreKept) {
    // The modes differ from what a newly made file usually gets: under a umask of 022, 0664 would
    // come out as 0644. They pass only if the old file's bits are carried over to the new one.
    for (mode_t mode : {0600u, 0640u, 0664u, 0604u}) {
        SCOPED_TRACE(mode);
        const std::string path = File("plan.kec");
        Put(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        struct stat before {};
        ::stat(path.c_str(), &before);
        ASSERT_EQ(Replace(path, "new"), noErr);
        struct stat after {};
        ::stat(path.c_str(), &after);
        EXPECT_EQ(Contents(path), "new");
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
    // Giving a file to another user needs root, so this part is left out in an ordinary run.
    if (::geteuid() == 0) {
        // Root saving another user's document leaves it that user's.
        const std::string path = File("theirs.kec");
        Put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(Replace(path, "new"), noErr);
        struct stat st {};
        ::stat(path.c_str(), &st);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

TEST_F(FileReplacementTest, SavingThroughALinkReplacesTheFileItNames) {
    ASSERT_TRUE(fs::create_directory(File("data")));
    ASSERT_TRUE(fs::create_directory(File("links")));
    const std::string real = File("data/real.kec");
    Put(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // The relative target counts from the folder of the link, not from the working directory. The
    // chain is links/plan.kec, links/hop.kec, then data/real.kec.
    fs::create_symlink("../data/real.kec", File("links/hop.kec"));  // relative
    fs::create_symlink(File("links/hop.kec"), File("links/plan.kec"));  // a link to a link
    ASSERT_EQ(Replace(File("links/plan.kec"), "new"), noErr);
    EXPECT_TRUE(fs::is_symlink(File("links/plan.kec")));
    EXPECT_TRUE(fs::is_symlink(File("links/hop.kec")));
    EXPECT_EQ(Contents(real), "new");
    EXPECT_EQ(Mode(real), 0640u);
    // Neither folder may keep a temporary, whichever of the two it was made in.
    EXPECT_EQ(Names(File("data")), std::set<std::string>{"real.kec"});
    EXPECT_EQ(Names(File("links")), (std::set<std::string>{"hop.kec", "plan.kec"}));

    // A link to a file not made yet: the file is made where the link points.
    fs::create_symlink("../data/later.kec", File("links/later.kec"));
    ASSERT_EQ(Replace(File("links/later.kec"), "first"), noErr);
    EXPECT_TRUE(fs::is_symlink(File("links/later.kec")));
    EXPECT_EQ(Contents(File("data/later.kec")), "first");

    // A write-protected file behind a link is refused too.
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    EXPECT_EQ(Replace(File("links/plan.kec"), "newer"), fLckdErr);
    EXPECT_EQ(Contents(real), "new");
}

// A process that dies while saving leaves its temporary file; the next save
// into that folder removes it, and never one of a process still running.
TEST_F(FileReplacementTest, TemporariesOfDeadProcessesGoAtTheNextSave) {
    const std::string target = File("plan.kec");
    Put(target, "old");
    // A save killed half way: the child writes and exits without closing.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) {
        int16_t ref = 0;
        // The child reports by exit code and leaves with _exit. A failed ASSERT would return into
        // the test runner, and the child would then go on to run the fixture's TearDown on the
        // shared folder.
        if (FSOpenFile(target, FileMode::Replace, ref)) ::_exit(1);
        char bytes[100000] = {};
        int32_t count = sizeof bytes;
        FSWriteBytes(ref, count, bytes);
        ::_exit(0);
    }
    int status = 0;
    // Waiting also reaps the child. Until then its process id stays taken and would still pass for
    // a running process.
    ASSERT_EQ(::waitpid(dead, &status, 0), dead);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string deadPrefix = fs::path(ReplacementTempPrefix(target, dead)).filename().string();
    std::string stale;
    // The end of a temporary's name is not known here, so it is found by its beginning.
    for (const std::string& n : Names(folder_))
        if (n.rfind(deadPrefix, 0) == 0) stale = n;
    ASSERT_FALSE(stale.empty());
    EXPECT_EQ(Names(folder_).size(), 2u);

    // A save still running in another process.
    int ready[2], go[2];
    // The child writes to ready once its temporary exists, then blocks on go. The parent's save
    // thus falls between the other process's open and close.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        int16_t ref = 0;
        if (FSOpenFile(File("other.kec"), FileMode::Replace, ref)) ::_exit(1);
        int32_t count = 5;
        FSWriteBytes(ref, count, "other");
        char c = 1;
        if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
        ::_exit(FSCloseFile(ref) == noErr ? 0 : 3);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Names that only look alike are left: another machine's, no process id.
    const std::string otherHost = ".plan.kec.~kc" + std::to_string(dead) + "-elsewhere-abc123";
    const std::string noPid = ".plan.kec.~kc-x-abc123";
    // The first name carries the dead child's id, so the host part alone must keep it from being
    // removed.
    Put(File(otherHost), "x");
    Put(File(noPid), "x");

    ASSERT_EQ(Replace(target, "new"), noErr);
    std::set<std::string> after = Names(folder_);
    EXPECT_EQ(after.count(stale), 0u);
    EXPECT_EQ(after.count(otherHost), 1u);
    EXPECT_EQ(after.count(noPid), 1u);
    const std::string livePrefix = fs::path(ReplacementTempPrefix(File("other.kec"), live)).filename().string();
    size_t liveTemps = 0;
    for (const std::string& n : after) liveTemps += n.rfind(livePrefix, 0) == 0;
    EXPECT_EQ(liveTemps, 1u);
    EXPECT_EQ(Contents(target), "new");

    // Lets the child close. Its save can still succeed because the parent's clean-up left its
    // temporary alone.
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(File("other.kec")), "other");
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

TEST_F(FileReplacementTest, ALongNameGetsATemporaryThatFitsTheFolder) {
    // 124 letters of two bytes and ".kec" make 252 bytes, within the usual limit of 255. A dot
    // before the name and ".~kc" after it would already give 257, so the temporary cannot carry
    // the full name.
    std::string name;
    while (name.size() < 248) name += "è";  // two bytes each: 248 bytes
    name += ".kec";
    const std::string path = File(name);
    Put(path, "old");
    ASSERT_EQ(Replace(path, "new"), noErr);
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(Names(folder_), std::set<std::string>{name});
}

}  // namespace
