// The desktop's requests in the running program: files dropped on the plan
// as a file manager sends them, and files handed over by a second launch
// through the per-user socket.
#include "shell/desktop_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>

#include "files/file_commands.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/qt/qt_port_window.h"
#include "shell/document_close.h"
#include "shell/shell_hooks.h"
#include "shell/shell_host_qt.h"
#include "terrain/shell_services.h"
#include "shell/startup.h"
#include "terrain/survey_tables.h"
#include "terrain/graphic_elements.h"
#include "tests/support/startup_state.h"

namespace {

using platform::qt::PortWindow;

// The path is built from where this source file lies: three parent_path steps strip the file name,
// then shell, then tests, and samples/hill.xyz is appended to what is left. Moving this file to
// another depth means changing the number of steps.
std::string SamplePath() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "samples" / "hill.xyz")
        .string();
}

class DesktopQt : public ::testing::Test {
protected:
    // Order matters here. The start-up state is reset before the shell is installed, and the
    // headless services are in place before StartUp, so that a question raised from then on gets a
    // scripted answer instead of a real window that would hold up the event loop.
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        // Set before listening begins, so that what is placed under the runtime directory belongs
        // to this test alone and cannot meet a copy of the program the user has running.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        test_state::ResetToStartUpState();
        InstallQtShell();
        Hooks().AboutKelvo = [] {};
        platform::SetAlertService(&platform::headless::Alerts());
        platform::headless::Alerts().Reset();
        platform::SetFileDialogService(&platform::headless::FileDialogs());
        platform::headless::FileDialogs().Reset();
        platform::SetDialogService(&platform::headless::Dialogs());
        platform::headless::Dialogs().Reset();
        ASSERT_EQ(StartUp(false), 0);
        ListenForDesktopRequests({});
        RunDesktopRequestsFromNowOn();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Requests stop first, because a request that ran later would find the dialog services,
        // the shell and the hooks already gone.
        StopDesktopRequests();
        platform::SetFileDialogService(nullptr);
        platform::SetDialogService(nullptr);
        RemoveQtShell();
        ResetHooks();
        ResetShellGlobals();
        QCoreApplication::processEvents();
    }
    PortWindow* Plan() { return static_cast<PortWindow*>(QtWindow(kPlanWindow)); }

    // Runs the loop until done holds or two seconds have passed.
    template <typename F>
    static bool WaitFor(F done) {
        // Each pass handles events for at most about 20 ms, so done is asked again often and the
        // clock is read between passes.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more after the loop, since the last pass may have met the condition just as
        // the time ran out.
        return done();
    }

    // What a file manager drags: the file list and the paths as plain text.
    static QMimeData* FileManagerData(const std::vector<std::string>& paths) {
        // The caller owns the result; Drop takes it over and deletes it.
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        QString text;
        for (const std::string& p : paths) {
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
            text += QString::fromStdString(p) + "\n";
        }
        mime->setUrls(urls);
        mime->setText(text);
        return mime;
    }

    // Sends enter and drop; true when the view took the drag on entry.
    bool Drop(QMimeData* mime) {
        // The events go straight to the plan's view widget, so no real pointer or drag session is
        // needed.
        QWidget* view = Plan()->view();
        const QPoint at = view->rect().center();
        // As in a real drag, the drop is sent only if the enter event was accepted; a refused drag
        // ends here.
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &drop);
        }
        // sendEvent returns after the handler has run, so the data can go now. The view must have
        // taken what it needs by then, because the import itself is waited for later by the tests.
        delete mime;
        return accepted;
    }

    QTemporaryDir runtime;
};

TEST_F(DesktopQt, ADroppedXYZFileIsImportedWithAnUndoSnapshot) {
    ASSERT_EQ(numpunti, 0);
    ASSERT_TRUE(Drop(FileManagerData({SamplePath()})));
    ASSERT_TRUE(WaitFor([] { return numpunti > 0; }));
    const int32_t imported = numpunti;
    EXPECT_GT(imported, 100);
    // Undo goes back to before the drop.
    ASSERT_TRUE(Hooks().GetUndo);
    // Undo is called through its hook and must bring the count back to the 0 asserted at the
    // start, which shows that the snapshot was taken before the points came in.
    Hooks().GetUndo();
    EXPECT_EQ(numpunti, 0);
}

TEST_F(DesktopQt, PlainTextRemoteFilesAndUnknownFilesAreRefusedOnEntry) {
    auto* text = new QMimeData;
    // The path is that of a real, importable file, so the refusal comes from the missing file list
    // and not from the name.
    text->setText(QString::fromStdString(SamplePath()));
    EXPECT_FALSE(Drop(text));
    auto* remote = new QMimeData;
    // The ending is a good one; what must be refused is a URL that is not a local file.
    remote->setUrls({QUrl("https://example.invalid/hill.xyz")});
    EXPECT_FALSE(Drop(remote));
    EXPECT_FALSE(Drop(FileManagerData({"/tmp/survey.pdf"})));
    // Gives a request queued by mistake the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(numpunti, 0);
}

TEST_F(DesktopQt, DroppedImagesAndImageFilesBecomePictureElements) {
    ASSERT_TRUE(Drop(FileManagerData({SamplePath()})));  // a survey to drop onto
    ASSERT_TRUE(WaitFor([] { return numpunti > 0; }));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto* data = new QMimeData;
    // Raw image data with no URL, as opposed to the image file dropped further down.
    data->setImageData(image);
    ASSERT_TRUE(Drop(data));
    // Waiting here before the second drop fixes the order: element 0 comes from the image data and
    // element 1 from the file.
    ASSERT_TRUE(WaitFor([] { return IndElemGraf == 1; }));
    const std::string png = runtime.filePath("photo.png").toStdString();
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    ASSERT_TRUE(Drop(FileManagerData({png})));
    ASSERT_TRUE(WaitFor([] { return IndElemGraf == 2; }));
    // Both at the drop point, the centre of the view.
    EXPECT_EQ(+ArrElemGraf[0]->pict.x, +ArrElemGraf[1]->pict.x);
    // The unary plus hands the macro a plain value instead of a reference to the field.
    EXPECT_EQ(+ArrElemGraf[0]->pict.y, +ArrElemGraf[1]->pict.y);
    EXPECT_GT(+ArrElemGraf[1]->pict.larghezza, 0);
}

TEST_F(DesktopQt, ASecondLaunchHandsItsDocumentToTheRunningCopy) {
    // A document saved from the sample.
    ASSERT_TRUE(Drop(FileManagerData({SamplePath()})));
    ASSERT_TRUE(WaitFor([] { return numpunti > 0; }));
    const int32_t saved = numpunti;
    const std::string doc = runtime.filePath("hill.kec").toStdString();
    ASSERT_TRUE(WriteDocumentTo(doc));
    // The survey still has points, so closing asks about saving; this answer lets it close without
    // a second write.
    platform::headless::Alerts().answers = {kDontSave};
    ASSERT_EQ(TuttoChiuso(), 1);
    // This process plays both launches. The call only hands the path over; the document is opened
    // when the event loop runs, hence the wait that follows.
    ASSERT_TRUE(HandFilesToRunningCopy({doc}));
    ASSERT_TRUE(WaitFor([] { return documentName == "hill"; }));
    EXPECT_EQ(numpunti, saved);
    EXPECT_EQ(documentName, "hill");
    // Zero means the window is open: the plan closed by TuttoChiuso is back.
    EXPECT_EQ(nowindow[kPlanWindow], 0);
}

TEST_F(DesktopQt, NoRunningCopyMeansTheLaunchGoesOn) {
    // With nobody listening the call returns false, which tells a new launch to carry on and open
    // the files itself.
    StopDesktopRequests();
    EXPECT_FALSE(HandFilesToRunningCopy({SamplePath()}));
}

}  // namespace
