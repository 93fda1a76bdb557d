// The QApplication of the Qt tests, and a private parameter folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/files.h"

namespace {
// Sets up the one QApplication that the Qt tests share, with configuration and runtime folders of
// their own.
class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = platform::MakePrivateTempFolder();
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        // Set before the QApplication is built, which picks its platform then; a choice already
        // made outside is kept.
        if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static, because QApplication refers to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "kelvo_qt_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        platform::RemoveFolder(folder_);
    }

private:
    QApplication* app_ = nullptr;
    std::string folder_;
};
// Registered before main runs; the test framework owns and deletes the object.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
}  // namespace
