/*
 * Checks the queue between the desktop and the program: requests are posted, held while the
 * program is busy, and turned into opens, imports and pictures by RunDesktopRequests. The fixture
 * replaces the hooks at the far end with ones that write to a log, so a test posts, runs and then
 * compares the log, the alerts shown and the window flags. The queue and the busy test are global,
 * and so each test has to start and end with them cleared.
 */
#include "files/file_menu_items.h"
#include "shell/desktop_requests.h"

#include "platform/image_files.h"
#include "platform/tracking.h"
#include "shell/document_close.h"
#include "shell/shell_resources.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Records what the requests open and import; a document read leaves a
// survey with points.
class DesktopRequests : public ShellTest {
protected:
    // Starts from an empty queue and a survey of five points, so that opening a document has
    // something to ask about.
    void SetUp() override {
        ShellTest::SetUp();
        ClearDesktopRequests();
        SetDesktopBusyTest([this] { return busy; });
        numpunti = 5;
        // Stands in for the Open command, which gets its input through globals: theitem must name
        // the right menu item and myFSS must hold the path before the call. Clearing the plan's
        // flag mimics the window that a real open shows.
        Hooks().archivia = [this] {
            EXPECT_EQ(theitem, kArchiviaOpenMyFSS);
            log.push_back("open " + myFSS);
            nowindow[kPlanWindow] = 0;
        };
        Hooks().AfterOpen = [this](bool) { log.push_back("after open"); };
        Hooks().ImportXYZFile = [this](const std::string& path) {
            log.push_back("import " + path);
            return true;
        };
    }
    void TearDown() override {
        // The busy test captured this fixture, so it must be gone before the fixture is destroyed.
        SetDesktopBusyTest(nullptr);
        ClearDesktopRequests();
        ShellTest::TearDown();
    }
    bool busy = false;
    std::vector<std::string> log;
};

TEST_F(DesktopRequests, KindsFollowTheExtension) {
    EXPECT_EQ(KindOfDesktopFile("/a/site.kec"), DesktopFileKind::Document);
    EXPECT_EQ(KindOfDesktopFile("/a/SITE.KEC"), DesktopFileKind::Document);
    for (const char* p : {"/a/b.xyz", "/a/b.TXT", "/a/b.csv", "/a/b.asc"})
        EXPECT_EQ(KindOfDesktopFile(p), DesktopFileKind::Text) << p;
    // In "/a.kec/b" the dot belongs to the directory, so the file has no ending and is Other.
    for (const char* p : {"/a/b.pdf", "/a/b.zip", "/a.kec/b", "/a/b"})
        EXPECT_EQ(KindOfDesktopFile(p), DesktopFileKind::Other) << p;
}

TEST_F(DesktopRequests, OnlyTheFirstFileOfAnOpenRequestIsOpened) {
    // A single answer is enough: the second and third documents are dropped without a question of
    // their own.
    alerts().answers = {kDontSave};
    PostOpenDocuments({"/s/one.kec", "/s/two.kec", "/s/three.kec"});
    EXPECT_TRUE(RunDesktopRequests());
    EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertSaveBeforeClosing});
    EXPECT_EQ(log, (std::vector<std::string>{"open /s/one.kec", "after open"}));
}

TEST_F(DesktopRequests, CancellingTheSaveQuestionKeepsTheSurvey) {
    alerts().answers = {kCancelClose};
    PostOpenDocuments({"/s/one.kec"});
    RunDesktopRequests();
    // Cancel stops the request before the open hook is reached, and the window and points stay as
    // they were.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(nowindow[kPlanWindow], 0);
    EXPECT_EQ(numpunti, 5);
}

TEST_F(DesktopRequests, AnEmptySurveyIsReplacedWithoutAsking) {
    // With no points there is nothing to lose, so the alert is skipped and no answer is scripted.
    numpunti = 0;
    PostOpenDocuments({"/s/one.kec"});
    RunDesktopRequests();
    EXPECT_TRUE(alerts().Ids().empty());
    EXPECT_EQ(log.front(), "open /s/one.kec");
}

TEST_F(DesktopRequests, AnXYZFileIsImportedIntoTheSurvey) {
    // The first file decides the kind of request. As it is a text file it is imported, the
    // document behind it is ignored, and nothing is asked because an import does not replace the
    // survey.
    PostOpenDocuments({"/s/points.xyz", "/s/one.kec"});
    RunDesktopRequests();
    EXPECT_TRUE(alerts().Ids().empty());
    EXPECT_EQ(log, std::vector<std::string>{"import /s/points.xyz"});
}

TEST_F(DesktopRequests, RequestsWaitWhileTheProgramIsBusy) {
    alerts().answers = {kDontSave};
    busy = true;
    PostOpenDocuments({"/s/one.kec"});
    // False means the requests were held back. They stay pending, and the save question must not
    // appear either, as it would interrupt what the user is doing.
    EXPECT_FALSE(RunDesktopRequests());
    EXPECT_TRUE(DesktopRequestsPending());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(alerts().Ids().empty());
    busy = false;
    EXPECT_TRUE(RunDesktopRequests());
    EXPECT_FALSE(DesktopRequestsPending());
    EXPECT_EQ(log.front(), "open /s/one.kec");
}

TEST_F(DesktopRequests, ATrackingSessionCountsAsBusyByDefault) {
    // Passing null brings back the built-in test, which looks at the tracking session.
    SetDesktopBusyTest(nullptr);
    PostOpenDocuments({"/s/points.xyz"});
    platform::Tracking().Begin(nullptr);
    EXPECT_FALSE(RunDesktopRequests());
    platform::Tracking().End();
    EXPECT_TRUE(RunDesktopRequests());
    EXPECT_EQ(log, std::vector<std::string>{"import /s/points.xyz"});
}

TEST_F(DesktopRequests, ADropOpensTheFirstDocumentAndImportsEveryTextFile) {
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool accepted;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"document", {"/s/a.kec"}, true, {"open /s/a.kec", "after open"}},
        {"three documents", {"/s/a.kec", "/s/b.kec", "/s/c.kec"}, true, {"open /s/a.kec", "after open"}},
        {"two text files", {"/s/a.xyz", "/s/b.txt"}, true, {"import /s/a.xyz", "import /s/b.txt"}},
        {"unknown files", {"/s/a.pdf", "/s/b.zip"}, false, {}},
        {"unknown among text", {"/s/a.pdf", "/s/b.xyz"}, true, {"import /s/b.xyz"}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // An empty survey keeps the save question out of the cases, so the log holds only what the
        // drop did.
        numpunti = 0;
        EXPECT_EQ(AcceptsDroppedFiles(c.paths), c.accepted);
        // Posted even when the files were refused: the post must then leave nothing to run.
        PostDroppedFiles(c.paths);
        // True also for the refused and empty cases, so it says that nothing was held back, not
        // that something was done.
        EXPECT_TRUE(RunDesktopRequests());
        EXPECT_EQ(log, c.log);
    }
}

// Reads nothing; names the image endings.
class ImageEndings : public platform::ImageFileService {
public:
    // The endings are given in lower case, yet photo.PNG below must still count as an image.
    std::vector<std::string> Extensions() override { return {".png", ".jpg"}; }
    platform::ImageReadResult Read(const std::string&, platform::ImportedImage&, short&) override {
        return platform::ImageReadResult::FileError;
    }
};

TEST_F(DesktopRequests, ImagesAndPicturesGoToThePlanOrTheTexture) {
    ImageEndings images;
    // The service points at a local object, so it is taken out again at the end of the test.
    platform::SetImageFileService(&images);
    Hooks().DropPictureFile = [this](const std::string& path, Point at) {
        // Logged as v then h, the order of Point's members: Point{30, 40} gives "30,40".
        log.push_back("picture " + path + " " + std::to_string(at.v) + "," + std::to_string(at.h));
    };
    Hooks().DropTextureFile = [this](const std::string& path) { log.push_back("texture " + path); };
    Hooks().DropPicture = [this](const std::vector<uint8_t>& p, Point) {
        log.push_back("picture bytes " + std::to_string(p.size()));
    };
    Hooks().DropTexture = [this](const std::vector<uint8_t>& p) {
        log.push_back("texture bytes " + std::to_string(p.size()));
    };
    nowindow[kPlanWindow] = nowindow[k3DWindow] = 0;
    ShellRecorder().frontWindow = k3DWindow;
    EXPECT_EQ(KindOfDesktopFile("/s/photo.PNG"), DesktopFileKind::Image);
    // Every file of this drop is used: both pictures land at the same point and the text file is
    // imported.
    PostDroppedFiles({"/s/a.png", "/s/b.jpg", "/s/c.xyz"}, kPlanWindow, Point{30, 40});
    // The 3D view takes images; survey files only while the plan is in front.
    EXPECT_FALSE(AcceptsDroppedFiles({"/s/c.xyz", "/s/d.kec"}, k3DWindow));
    PostDroppedFiles({"/s/a.png", "/s/c.xyz", "/s/d.kec"}, k3DWindow, Point{1, 1});
    PostDroppedPicture({1, 2, 3}, kPlanWindow, Point{5, 6});
    PostDroppedPicture({1, 2}, k3DWindow, Point{5, 6});
    // The data window takes no pictures, so this post leaves no line in the log.
    PostDroppedPicture({1}, kDataWindow, Point{5, 6});
    // One run empties the queue in the order of posting, across both windows.
    EXPECT_TRUE(RunDesktopRequests());
    EXPECT_EQ(log, (std::vector<std::string>{"picture /s/a.png 30,40", "picture /s/b.jpg 30,40",
                                             "import /s/c.xyz", "texture /s/a.png",
                                             "picture bytes 3", "texture bytes 2"}));
    // A closed window takes nothing.
    nowindow[k3DWindow] = 1;
    EXPECT_FALSE(AcceptsDroppedPicture(k3DWindow));
    EXPECT_FALSE(AcceptsDroppedFiles({"/s/a.png"}, k3DWindow));
    platform::SetImageFileService(nullptr);
}

TEST_F(DesktopRequests, LaunchingAgainReopensAClosedPlan) {
    nowindow[kPlanWindow] = 1;
    // An empty list is what a second launch without files sends. It only shows the plan again; the
    // survey in memory is kept and nothing is opened.
    PostOpenDocuments({});
    RunDesktopRequests();
    EXPECT_EQ(nowindow[kPlanWindow], 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(DesktopRequests, QuitAsksToSaveAndCancelKeepsRunning) {
    const struct {
        int16_t answer;
        bool quits;
    } cases[] = {{kDontSave, true}, {kCancelClose, false}};
    for (const auto& c : cases) {
        // The first case quits and changes these globals, so each pass sets them afresh; clearing
        // the shown alerts lets the check below expect exactly one.
        fine = 0;
        numpunti = 5;
        nowindow[kPlanWindow] = 0;
        alerts().shown.clear();
        alerts().answers = {c.answer};
        EXPECT_EQ(QuitRequest(), c.quits);
        // A quit from the desktop asks the closing question, not the quitting one that QuitCommand
        // shows.
        EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertSaveBeforeClosing});
        EXPECT_EQ(fine, c.quits ? 1 : 0);
    }
}

}  // namespace
