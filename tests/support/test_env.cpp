// Test-wide environment: a private parameter folder and quiet Qt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace {
class KelvoTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = platform::MakePrivateTempFolder();
        // The final 1 replaces a value inherited from the calling shell, so settings stay under
        // folder_.
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override { platform::RemoveFolder(folder_); }

private:
    std::string folder_;
};

// Registered during static initialisation, before main runs the tests; GoogleTest then owns and
// deletes the object.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new KelvoTestEnvironment);
}  // namespace
