/*
 * Runs the installed Qt file dialog service for real and checks the path it returns and the names
 * and filters it offers. Running a dialog blocks, so a test queues its answer with
 * AnswerNextDialog before it calls Run. The dialog's own event loop then fires the queued answer,
 * which notes what was offered in the globals and accepts or cancels. The fixture installs the
 * service for each test and gives it a temporary folder of its own.
 */
#include "platform/qt/qt_file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "tests/support/startup_state.h"

namespace {

QApplication& App() {
    // QApplication keeps references to argc and argv, so they must live as long as it does. An
    // application that already exists is used instead of making a second one, which Qt does not
    // allow.
    static int argc = 1;
    static char name[] = "kelvo_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    return app ? *app : *static_cast<QApplication*>(QCoreApplication::instance());
}

// Answers the dialog that is about to run: chooses name, or cancels.
QFileDialog* gSeen = nullptr;
QStringList gFilters;  // the name filters the dialog offered
QString gOffered;      // the file name the dialog offered first
void AnswerNextDialog(const QString& name) {
    // A zero timer waits for an event loop, here the one the modal dialog runs. The name is
    // captured by value because this function has returned by then.
    QTimer::singleShot(0, [name] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        gSeen = d;
        if (!d) return;
        gFilters = d->nameFilters();
        const QStringList offered = d->selectedFiles();
        // Keeps what follows the last slash: "/tmp/x/.dxf" gives ".dxf".
        gOffered = offered.isEmpty() ? QString() : offered.first().section(QLatin1Char('/'), -1);
        if (name.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(name);
        // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so
        // the file dialog's own checks still run.
        static_cast<QDialog*>(d)->accept();
    });
}

class QtFileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        App();
        platform::qt::InstallFileDialogs();
        gSeen = nullptr;
    }
    void TearDown() override {
        platform::SetFileDialogService(nullptr);
        platform::RemoveFolder(folder_);
    }
    // Made anew for each test, since gtest constructs a fresh fixture every time, and before SetUp
    // runs.
    std::string folder_ = platform::MakePrivateTempFolder();
};

TEST_F(QtFileDialogsTest, SaveGivesTheChosenPathWithTheDocumentSuffix) {
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Save;
    r.title = "Save the document as";
    r.defaultName = "plan.kec";
    r.type = "KECD";
    // The chosen name has no suffix; the expected ".kec" has to be added by the service.
    AnswerNextDialog(QString::fromStdString(folder_ + "/site"));
    std::string path;
    ASSERT_TRUE(platform::FileDialogs().Run(r, path));
    ASSERT_NE(gSeen, nullptr);
    EXPECT_EQ(path, folder_ + "/site.kec");
}

TEST_F(QtFileDialogsTest, OpenGivesAnExistingFileAndCancelGivesNone) {
    const std::string file = folder_ + "/survey.kec";
    platform::FSCreateFile(file, "KECD", "KELC");
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Open;
    r.title = "Open a document";
    r.types = {"KECD"};
    r.flags = platform::kAllReadableFiles;
    AnswerNextDialog(QString::fromStdString(file));
    std::string path;
    ASSERT_TRUE(platform::FileDialogs().Run(r, path));
    EXPECT_EQ(path, file);
    // The path still holds the first run's file here, so finding it empty afterwards shows that
    // cancelling clears it.
    AnswerNextDialog(QString());
    EXPECT_FALSE(platform::FileDialogs().Run(r, path));
    EXPECT_TRUE(path.empty());
}

// An export's suggested name is offered as it is, even when it is only an
// extension or its extension is not among the type's filters.
TEST_F(QtFileDialogsTest, SaveOffersTheSuggestedNameUnchanged) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {{".dxf", "TEXT"}, {"Site.gdl", "TEXT"}, {"Site.frx", "ZUVJ"}, {".txt", "TEXT"}};
    for (const Case& c : cases) {
        platform::FileDialogRequest r;
        r.kind = platform::FileDialogRequest::Kind::Save;
        r.defaultName = c.name;
        r.type = c.type;
        // Cancelling is enough, because the offered name is noted before the dialog is rejected.
        AnswerNextDialog(QString());
        std::string path;
        EXPECT_FALSE(platform::FileDialogs().Run(r, path));
        EXPECT_EQ(gOffered.toStdString(), c.name);
    }
}

// The XYZ import's request: text files, with .csv and .tsv among them, and
// every file, so that a coordinate file of any name can be chosen.
TEST_F(QtFileDialogsTest, TextFilesAndAllFilesAreOffered) {
    const std::string file = folder_ + "/points.csv";
    // Made without a type or creator, so nothing but its name marks it as text.
    platform::FSCreateFile(file, nullptr, nullptr);
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Open;
    r.title = "Import an XYZ file";
    r.types = {"TEXT"};
    r.flags = platform::kNoTypePopup | platform::kAllReadableFiles;
    AnswerNextDialog(QString::fromStdString(file));
    std::string path;
    ASSERT_TRUE(platform::FileDialogs().Run(r, path));
    EXPECT_EQ(path, file);
    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(gFilters.size(), 2);
    for (const char* pattern : {"*.txt", "*.xyz", "*.csv", "*.tsv"}) EXPECT_TRUE(gFilters[0].contains(pattern)) << pattern;
    EXPECT_EQ(gFilters[1], "All files (*)");
}

}  // namespace
