/*
 * Runs the file commands through archivia with scripted dialog answers and checks what they leave
 * behind: the file on disk, the document's names, alerts, status texts and cursors. A test queues
 * a path in FileDialogs().answers, then calls Run, which puts the command number in theitem and
 * empties the records of alerts and shown dialogs first. The survey, the names and the hooks in
 * gAfterOpen are globals, so what one test leaves in them can reach the next. The last tests call
 * AfterDocumentOpened directly, for the triangle rebuild and the contour tracing that follow an
 * open.
 */
#include "files/file_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>

#include "files/file_menu_items.h"
#include "foundation/foundation_resources.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "platform/headless/headless_system.h"
#include "platform/text_encoding.h"
#include "shell/document_close.h"
#include "terrain/contours.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "tests/files/document_test_support.h"

using namespace doctest;
using platform::headless::FileDialogs;

namespace {

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshProgram();
        FillSmallSurvey();
        platform::headless::System().Reset();
    }
    void TearDown() override { ResetShellGlobals(); }

    // Answers already queued survive the clearing; with none queued, a dialog counts as cancelled.
    // archivia may change theitem, so a test can read it afterwards to see which command really
    // ran.
    bool Run(int16_t item) {
        theitem = item;
        platform::headless::Alerts().Reset();
        FileDialogs().shown.clear();
        return archivia();
    }

    size_t FilesInFolder() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.Path())) ++n;
        return n;
    }

    TempFolder folder_;
};

// The value has no closing null, so its length comes from getxattr. A missing attribute, a file
// system without them and a value over 16 bytes all give an empty string; the four-letter codes
// fit.
std::string Attribute(const std::string& path, const char* name) {
    char buf[16];
    ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST_F(FileCommandsTest, SaveOfAnUntitledDocumentAsksForAName) {
    const std::string path = folder_.File("plan.kec");
    FileDialogs().answers.push_back(path);
    EXPECT_TRUE(Run(kItemFileSave));
    ASSERT_EQ(FileDialogs().shown.size(), 1u);
    const auto& d = FileDialogs().shown[0];
    EXPECT_EQ(d.kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(d.title, "Save the untitled document as");
    EXPECT_EQ(d.defaultName, "");
    EXPECT_EQ(d.clientName, "Kelvo C");
    EXPECT_EQ(d.type, "KECD");
    EXPECT_EQ(d.creator, "KELC");
    // Save on a document without a file turns into Save As, and theitem shows the switch; for a
    // titled document it stays kItemFileSave.
    EXPECT_EQ(theitem, kItemFileSaveAs);
    EXPECT_EQ(myFSS, path);
    // The names come from the chosen file name without its folder and .kec, and the companion
    // files add their own extensions to it.
    EXPECT_EQ(nomed, "plan");
    EXPECT_EQ(nomelavoro, "plan");
    EXPECT_EQ(filexyz, "plan.xyz");
    EXPECT_EQ(filesketra, "plan.skt");
    EXPECT_EQ(fileRIB, "plan.rib");
    EXPECT_EQ(ShellRecorder().titles.back(), "plan");
    EXPECT_EQ(ReadBytes(path).size(), 1881u);
    EXPECT_EQ(platform::GetFileType(path), "KECD");
    const std::string type = Attribute(path, "user.kelvoc.type");
    if (!type.empty()) {
        EXPECT_EQ(type, "KECD");
        EXPECT_EQ(Attribute(path, "user.kelvoc.creator"), "KELC");
    }
}

TEST_F(FileCommandsTest, SaveOfATitledDocumentReplacesItsFileWithoutADialog) {
    const std::string path = folder_.File("plan.kec");
    FileDialogs().answers.push_back(path);
    ASSERT_TRUE(Run(kItemFileSave));
    AddPoint(1, 2, 3, 4, "new");
    EXPECT_TRUE(Run(kItemFileSave));
    EXPECT_TRUE(FileDialogs().shown.empty());
    EXPECT_EQ(theitem, kItemFileSave);
    // The point added after the first save, with its three-letter name, accounts for the extra 54
    // bytes.
    EXPECT_EQ(ReadBytes(path).size(), 1881u + 54);
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left
}

TEST_F(FileCommandsTest, SaveAsProposesTheNameAndCancelChangesNothing) {
    const std::string path = folder_.File("plan.kec");
    FileDialogs().answers.push_back(path);
    ASSERT_TRUE(Run(kItemFileSave));
    StrOperCorr = "ready";
    EXPECT_FALSE(Run(kItemFileSaveAs));
    ASSERT_EQ(FileDialogs().shown.size(), 1u);
    EXPECT_EQ(FileDialogs().shown[0].title, "Save the document as");
    EXPECT_EQ(FileDialogs().shown[0].defaultName, "plan.kec");
    EXPECT_EQ(myFSS, path);
    EXPECT_EQ(nomed, "plan");
    EXPECT_EQ(StrOperCorr, "ready");
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    const std::string other = folder_.File("copy.kec");
    FileDialogs().answers.push_back(other);
    EXPECT_TRUE(Run(kItemFileSaveAs));
    EXPECT_EQ(myFSS, other);
    EXPECT_EQ(nomed, "copy");
    EXPECT_EQ(ReadBytes(other), ReadBytes(path));
}

TEST_F(FileCommandsTest, StatusTextAndCursorWhileSaving) {
    StrOperCorr = "ready";
    FileDialogs().answers.push_back(folder_.File("plan.kec"));
    ShellRecorder().Reset();
    nowindow[kPlanWindow] = 0;
    ASSERT_TRUE(Run(kItemFileSave));
    const auto& texts = ShellRecorder().statusTexts;
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Saving the document…");
    EXPECT_EQ(texts.back(), "ready");
    EXPECT_EQ(StrOperCorr, "ready");
    const auto& cursors = platform::headless::System().cursors;
    ASSERT_GE(cursors.size(), 2u);
    EXPECT_EQ(cursors.front(), platform::kClockCursor);
    EXPECT_EQ(cursors.back(), platform::kArrowCursor);
}

// A write that fails half way (the file size limit stands in for a full
// disk): the old file stays as it was and keeps its name.
TEST_F(FileCommandsTest, FailedSaveLeavesTheOldFileAndTheNames) {
    FreshProgram(5000);
    FillSmallSurvey();
    const std::string path = folder_.File("plan.kec");
    FileDialogs().answers.push_back(path);
    ASSERT_TRUE(Run(kItemFileSave));
    const auto before = ReadBytes(path);
    // A point with a three-letter name took 54 bytes in an earlier test, so 3000 unnamed ones run
    // well past the 100,000-byte limit set below.
    for (int i = 0; i < 3000; ++i) AddPoint(i, i, 0, 0, "");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write crosses the limit; once it is ignored, the
    // write returns an error that the save can handle.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered: an ordinary process may raise it again up to the hard limit,
    // which stays.
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = Run(kItemFileSave);
    // Both results are kept and judged only after the limit and the handler are restored, since
    // the limit holds for every file the process writes.
    const bool savedAs = [&] {
        FileDialogs().answers.push_back(folder_.File("other.kec"));
        return Run(kItemFileSaveAs);
    }();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedAs);
    // Run cleared the alert of the plain save before Save As started, so the single alert here
    // belongs to Save As.
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(platform::FileExists(folder_.File("other.kec")));
    EXPECT_EQ(FilesInFolder(), 1u);
    EXPECT_EQ(myFSS, path);
    EXPECT_EQ(nomed, "plan");
}

TEST_F(FileCommandsTest, SaveOfAWriteProtectedDocumentIsRefusedAsLocked) {
    const std::string path = folder_.File("plan.kec");
    FileDialogs().answers.push_back(path);
    ASSERT_TRUE(Run(kItemFileSave));
    const auto before = ReadBytes(path);
    // Mode 0444 protects the contents only: on POSIX systems replacing a file by a rename needs
    // write permission on the folder, so a save done that way must look at the file's own mode to
    // refuse.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    AddPoint(1, 2, 3, 4, "new");
    EXPECT_FALSE(Run(kItemFileSave));
    ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "-45 Locked document");
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(FilesInFolder(), 1u);
    EXPECT_EQ(myFSS, path);
    EXPECT_EQ(nomed, "plan");
}

// Open through archivia(2), and in the two steps File > Open takes (the file
// chosen before the current survey is closed): the same dialog, the same reading.
TEST_F(FileCommandsTest, OpenAsksForADocumentAndNamesIt) {
    // The second pass writes out the six points that the first pass has just read, so the survey
    // is not filled again before FreshProgram empties it.
    for (bool twoSteps : {false, true}) {
        SCOPED_TRACE(twoSteps);
        const std::string path = folder_.File("site.kec");
        ASSERT_TRUE(WriteDocumentFile(path));
        FreshProgram();
        StrOperCorr = "ready";
        nowindow[kPlanWindow] = 0;
        FileDialogs().answers.push_back(path);
        if (twoSteps) {
            std::string chosen;
            ASSERT_TRUE(AskForDocument(chosen));
            EXPECT_EQ(chosen, path);
            EXPECT_EQ(numpunti, 0);  // nothing read yet
            EXPECT_TRUE(OpenChosenDocument(chosen));
        } else {
            EXPECT_TRUE(Run(2));
        }
        ASSERT_EQ(FileDialogs().shown.size(), 1u);
        const auto& d = FileDialogs().shown[0];
        EXPECT_EQ(d.kind, platform::FileDialogRequest::Kind::Open);
        EXPECT_EQ(d.title, "Open a document");
        EXPECT_EQ(d.types, std::vector<std::string>{"KECD"});
        EXPECT_EQ(d.flags, platform::kNoTypePopup | platform::kAllReadableFiles);
        EXPECT_EQ(numpunti, 6);
        EXPECT_EQ(nomed, "site");
        EXPECT_EQ(myFSS, path);
        EXPECT_EQ(ShellRecorder().statusTexts.front(), "Opening the document…");
        EXPECT_EQ(StrOperCorr, "ready");
    }
    // A chosen file that cannot be read leaves an untitled document.
    EXPECT_FALSE(OpenChosenDocument(folder_.File("missing.kec")));
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFileNotFound});
    // The names of the site.kec opened in the loop are dropped too: after a failed open no path is
    // left that a later Save could write over.
    EXPECT_EQ(nomed, UntitledName());
    EXPECT_TRUE(myFSS.empty());
}

TEST_F(FileCommandsTest, NothingAndCancelChangeNothing) {
    StrOperCorr = "ready";
    const auto image = SurveyImage();
    EXPECT_FALSE(Run(20));
    EXPECT_FALSE(Run(2));  // the open dialog cancelled
    EXPECT_FALSE(Run(3));
    EXPECT_EQ(SurveyImage(), image);
    EXPECT_EQ(nomed, UntitledName());
    EXPECT_EQ(StrOperCorr, "ready");
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
}

TEST_F(FileCommandsTest, WithoutFileDialogsNothingIsChosen) {
    gNavServicesExists = 0;
    // A valid answer is queued so that the refusal can only come from gNavServicesExists being 0,
    // not from a cancelled dialog.
    FileDialogs().answers.push_back(folder_.File("plan.kec"));
    EXPECT_FALSE(Run(kItemFileSave));
    gNavServicesExists = 1;
    EXPECT_TRUE(FileDialogs().shown.empty());
    EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(FileCommandsTest, LongAndAccentedNamesAreKeptWhole) {
    // About 80 characters, with an à and a long dash that both exist in Mac Roman, so nomed
    // converts back without loss.
    const std::string name = "Rilievo del versante nord, località Pian di Sotto, campagna 2026 — seconda parte";
    const std::string path = folder_.File(name + ".kec");
    FileDialogs().answers.push_back(path);
    ASSERT_TRUE(Run(kItemFileSave));
    EXPECT_EQ(myFSS, path);
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_EQ(platform::ToUtf8(nomed), name);
}

// Letters beyond Mac Roman: the title, the proposed names and the save
// question show the name as the file system holds it; nomed keeps the Mac
// Roman form.
TEST_F(FileCommandsTest, NamesOutsideMacRomanAreShownAsTheFileSystemHoldsThem) {
    const std::string name = "測量 Łódź ŝ";
    const std::string path = folder_.File(name + ".kec");
    FileDialogs().answers.push_back(path);
    ASSERT_TRUE(Run(kItemFileSave));
    EXPECT_EQ(documentName, name);
    EXPECT_EQ(ShellRecorder().titles.back(), name);
    EXPECT_EQ(filexyz, name + ".xyz");
    EXPECT_EQ(filesketra, name + ".skt");
    EXPECT_EQ(fileRIB, name + ".rib");
    EXPECT_EQ(nomed, platform::FromUtf8(name));
    EXPECT_EQ(nomelavoro, nomed);
    EXPECT_FALSE(Run(kItemFileSaveAs));  // Save As proposes the name; cancelled
    EXPECT_EQ(FileDialogs().shown[0].defaultName, name + ".kec");
    platform::headless::Alerts().answers.push_back(kCancelClose);
    EXPECT_FALSE(AskToSave(3001));
    ASSERT_EQ(platform::headless::Alerts().shown.size(), 1u);
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], name);
    EXPECT_NE(platform::headless::Alerts().shown[0].text.find(name), std::string::npos);
    // Opened again, the same.
    FreshProgram();
    // This command opens the path already in myFSS without asking, so the names checked below are
    // built again from the path alone.
    theitem = kArchiviaOpenMyFSS;
    myFSS = path;
    ASSERT_TRUE(archivia());
    EXPECT_EQ(documentName, name);
    EXPECT_EQ(ShellRecorder().titles.back(), name);
}

TEST_F(FileCommandsTest, AfterOpenRunsTheCheckAndTheContours) {
    static int checks = 0, tracings = 0;
    gAfterOpen.controTria = [] { ++checks; };
    gAfterOpen.isoipse = [] { ++tracings; };
    // The check needs both RicalcTria and a titled document: ricalc 1 without a name gives 0
    // checks. The tracing follows the curve counts: with NumCurve[0] at 0, the 3 in NumCurve[1]
    // are enough for one call.
    struct Case {
        uint8_t ricalc;
        bool titled;
        int16_t curves;
        int checks, tracings;
    } cases[] = {{1, true, 0, 1, 0}, {1, false, 0, 0, 0}, {0, true, 3, 0, 1}, {1, true, 2, 1, 1}};
    for (const Case& c : cases) {
        checks = tracings = 0;
        RicalcTria = c.ricalc;
        NameDocument(c.titled ? "/tmp/a.kec" : "");
        NumCurve[0] = 0;
        NumCurve[1] = c.curves;
        AfterDocumentOpened();
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(tracings, c.tracings);
    }
    // The real functions replace the counting lambdas; the triangle rebuild tested below runs
    // through these hooks and would otherwise do nothing.
    gAfterOpen = {ControTria, isoipse};
    NumCurve[1] = 0;
}

}  // namespace

namespace {

// An old document stores no triangles: after its opening the check rebuilds
// them from the edges, and contours that existed are traced again.
TEST(AfterOpenTest, TrianglesOfTheModelAreRebuiltFromItsEdges) {
    FreshProgram();
    GeneralSettingsDefaults();
    SurfaceSettingsDefaults();
    InitializeUndoRedo();
    PartiDaCapo = 1;
    CalcoloParz = 0;
    TriangPol = 0;
    PrimaTriangolazione = 1;
    // The offsets skew the cells: between rows 0 and 1 the sides are (10, 0.3) and (0.7, 10), so
    // the diagonals measure about 14.9 and 13.4. No cell is a rectangle, which would leave two
    // equally good ways to split it.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) AddPoint(c * 10.0 + (r % 2) * 0.7, r * 10.0 + c * 0.3, float(r + c), 0, "");
    Triangoli();
    ASSERT_GT(NumTriangoli, 0);
    const int32_t triangles = NumTriangoli;
    TempFolder folder;
    const std::string path = folder.File("grid.kec");
    ASSERT_TRUE(WriteDocumentFile(path));
    ASSERT_TRUE(ReadDocumentFile(path));
    // The check is skipped for an untitled document, so the name has to be set before
    // AfterDocumentOpened.
    NameDocument(path);
    NumTriangoli = 0;  // as a document of version 7 or older leaves it
    RicalcTria = 1;
    AfterDocumentOpened();
    EXPECT_EQ(NumTriangoli, triangles);
    RicalcTria = 0;
}

}  // namespace
