#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/startup_state.h"

namespace {

using namespace platform;

// Each failure keeps what it is: a file the user may not read is not a
// locked document, a full disk is not an input/output error.
TEST(ErrnoToOSErr, EachFailureHasItsOwnCode) {
    struct Case {
        int err;
        OSErr code;
    } cases[] = {
        {0, noErr},          {ENOENT, fnfErr},    {EACCES, permErr},    {EPERM, permErr},
        {EROFS, wPrErr},     {ENOSPC, dskFulErr}, {EDQUOT, dskFulErr},  {ENOTDIR, dirNFErr},
        {EEXIST, dupFNErr},  {EMFILE, tmfoErr},   {ENAMETOOLONG, bdNamErr}, {EIO, ioErr},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrnoToOSErr(c.err), c.code) << c.err;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        folder_ = MakePrivateTempFolder();
    }
    void TearDown() override { RemoveFolder(folder_); }
    std::string folder_;
};

// Run as an unprivileged user (the tests may run as root, who reads anything).
TEST_F(FilesTest, AFileTheUserMayNotReadIsPermissionDenied) {
    const std::string path = folder_ + "/secret.kec";
    std::ofstream(path) << "survey";
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        int16_t ref = 0;
        const OSErr e = FSOpenFile(path, FileMode::Read, ref);
        ::_exit(static_cast<unsigned char>(-e));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), -permErr);
}

TEST_F(FilesTest, AFullDiskIsDiskFull) {
    int16_t ref = 0;
    ASSERT_EQ(FSOpenFile("/dev/full", FileMode::ReadWrite, ref), noErr);
    char bytes[100] = {};
    int32_t count = sizeof bytes;
    FSWriteBytes(ref, count, bytes);
    EXPECT_EQ(FSCloseFile(ref), dskFulErr);
}

// A file being replaced can be written back into: bytes at a place set
// after the fact overwrite those there, and the file keeps its length.
TEST_F(FilesTest, AReplaceFileIsPatchedInPlace) {
    const std::string path = folder_ + "/drawing.skt";
    std::ofstream(path) << "old";
    int16_t ref = 0;
    ASSERT_EQ(FSOpenFile(path, FileMode::Replace, ref), noErr);
    std::string body(5000, 'a');
    int32_t count = int32_t(body.size());
    ASSERT_EQ(FSWriteBytes(ref, count, body.data()), noErr);
    ASSERT_EQ(FSSetFilePos(ref, 95), noErr);
    count = 4;
    ASSERT_EQ(FSWriteBytes(ref, count, "WXYZ"), noErr);
    ASSERT_EQ(FSCloseFile(ref), noErr);
    std::ifstream in(path, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    body.replace(95, 4, "WXYZ");
    EXPECT_EQ(got, body);
}

}  // namespace
