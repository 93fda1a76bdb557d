/*
 * Checks how failed file operations reach the user as alerts and set uscita. ioerr2 is given
 * result codes directly, ioerrtext is given C streams, and the text-line writers work on a real
 * file through the global RefNum. Alerts are read back from the headless platform's list, which
 * the tests share and must empty before they count. In the codes tried here, zero and positive
 * results pass silently and negative ones alert.
 */
#include "foundation/file_errors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "tests/support/startup_state.h"

namespace {

TEST(Ioerr2, ResultCodesGiveTheirAlerts) {
    struct Case {
        short result;
        int16_t alert;  // 0: none
        // Expected first alert text. For -35 and -43 it is the word set before the call, which
        // must come through unchanged; the file-error alert shows the code with its message
        // instead, or the bare number, as for -50. Rows without an alert do not compare it.
        const char* text0;
    } cases[] = {
        {0, 0, ""},        {12, 0, ""},
        {-35, kAlertVolumeNotFound, "kept"}, {-43, kAlertFileNotFound, "kept"},
        {-38, kAlertFileError, "-38 Document not open"},
        {-39, kAlertFileError, "-39 End of document: the document is damaged or incomplete"},
        {-44, kAlertFileError, "-44 Locked disk"},       {-45, kAlertFileError, "-45 Locked document"},
        {-54, kAlertFileError, "-54 Permission denied"}, {-34, kAlertFileError, "-34 Disk full"},
        {-36, kAlertFileError, "-36 Input or output error"}, {-120, kAlertFileError, "-120 Folder not found"},
        {-37, kAlertFileError, "-37 Bad document name"}, {-48, kAlertFileError, "-48 A document of that name exists"},
        {-42, kAlertFileError, "-42 Too many documents open"}, {-50, kAlertFileError, "-50"},
    };
    auto& alerts = platform::headless::Alerts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The rows share global state, so list, flag and texts are set afresh for each; otherwise
        // one row's failure would show in the next.
        alerts.Reset();
        uscita = 0;
        stparam[0] = "kept";
        stparam[1] = "one";
        platform::ParamText("kept", "one", "", "");
        alerts.answers.push_back(kAnswerOk);
        ioerr2(c.result);
        if (c.alert == 0) {
            EXPECT_TRUE(alerts.shown.empty());
            EXPECT_EQ(uscita, 0);
            continue;
        }
        ASSERT_EQ(alerts.Ids(), std::vector<int16_t>{c.alert});
        EXPECT_EQ(alerts.shown[0].kind, platform::AlertKind::Stop);
        EXPECT_EQ(alerts.shown[0].params[0], c.text0);
        if (c.alert == kAlertFileError) {
            // The "one" set before the call must not leak into this alert.
            EXPECT_EQ(alerts.shown[0].params[1], "");
        }
        EXPECT_EQ(num, 1);
        EXPECT_EQ(uscita, 1);
    }
    // An earlier failure has to stay visible after a later success.
    uscita = 1;
    ioerr2(0);  // success leaves the flag as it was
    EXPECT_EQ(uscita, 1);
}

TEST(Ioerrtext, AlertsAndClosesOnlyAFailedStream) {
    auto& alerts = platform::headless::Alerts();
    alerts.Reset();
    uscita = 0;
    FILE* clean = std::tmpfile();
    ioerrtext(clean);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(uscita, 0);
    // ioerrtext left this stream open, so the test closes it. The failed stream below is closed by
    // ioerrtext, and closing it a second time would be undefined behaviour.
    std::fclose(clean);

    FILE* failed = std::fopen("/dev/null", "r");
    ASSERT_NE(failed, nullptr);
    std::fputc('x', failed);  // writing a read-only stream sets its error indicator
    ASSERT_NE(std::ferror(failed), 0);
    ioerrtext(failed);  // closes it
    EXPECT_EQ(alerts.Ids(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(uscita, 1);
}

// Gives each test a folder of its own, deleted with its contents afterwards, and calls the
// start-up reset because RefNum, sererr and uscita are global.
class TextLines : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        folder_ = platform::MakePrivateTempFolder();
        path_ = folder_ + "/lines.txt";
    }
    void TearDown() override { platform::RemoveFolder(folder_); }
    std::string folder_, path_;
};

TEST_F(TextLines, LinesEndWithACarriageReturn) {
    ASSERT_EQ(platform::FSCreateFile(path_, "TEXT", "ttxt"), platform::noErr);
    ASSERT_EQ(platform::FSOpenFile(path_, platform::FileMode::ReadWrite, RefNum), platform::noErr);
    writelnDisco("");
    writeDisco("abc");
    writelnDisco("d\xe9");
    ASSERT_EQ(platform::FSCloseFile(RefNum), platform::noErr);
    std::ifstream in(path_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The empty line gives just its carriage return, writeDisco adds no line end, and the byte E9
    // goes out unconverted.
    EXPECT_EQ(bytes, "\rabcd\xe9\r");
    EXPECT_EQ(sererr, 0);
    EXPECT_EQ(uscita, 0);
}

TEST_F(TextLines, AFailingFileAlertsOncePerOperation) {
    // Creates the file, so that opening it for reading succeeds and only the writes fail.
    std::ofstream(path_).put('x');
    ASSERT_EQ(platform::FSOpenFile(path_, platform::FileMode::Read, RefNum), platform::noErr);
    for (int i = 0; i < 100; ++i) writelnDisco("line");
    EXPECT_LT(sererr, 0);  // the line end failed as well, and is known
    EXPECT_EQ(uscita, 1);
    EXPECT_EQ(platform::headless::Alerts().shown.size(), 1u);
    platform::FSCloseFile(RefNum);

    // A failed line end alone is reported too.
    platform::headless::Alerts().Reset();
    // Flag and list are both cleared, so that this counts as a first failure again.
    uscita = 0;
    ASSERT_EQ(platform::FSOpenFile(path_, platform::FileMode::Read, RefNum), platform::noErr);
    writelnDisco("");
    EXPECT_EQ(uscita, 1);
    EXPECT_EQ(platform::headless::Alerts().shown.size(), 1u);
    platform::FSCloseFile(RefNum);
}

}  // namespace
