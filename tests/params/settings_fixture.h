// Shared by the settings tests: an empty parameter folder, clean recorders
// and the start-up values of the settings.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/field_codec.h"
#include "foundation/number_format.h"
#include "params/units.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_system.h"
#include "terrain/shell_services.h"
#include "tests/support/startup_state.h"
#include "terrain/view_services.h"

// Base of the settings tests. A derived SetUp should call this one before it sets anything itself,
// because the reset would wipe out earlier values.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        SettingsOnThePlan();
    }
    // Grads, the built-in units, the plan window open (after the reset).
    static void SettingsOnThePlan() {
        // 0 marks the window as open.
        nowindow[kPlanWindow] = 0;
        // 0 selects grads and 1 degrees for typed and shown angles.
        gradcorrente = 0;
        UnitaDefaults(UnitaMCorrente);
    }

    static std::string PathOf(const std::string& name) {
        return platform::ParameterFolder(false) + "/" + name;
    }
    // Creates the folder if needed and replaces a file of the same name.
    static void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::filesystem::create_directories(platform::ParameterFolder(true));
        std::ofstream out(PathOf(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A missing file gives an empty vector, so a comparison with expected bytes fails instead of
    // throwing.
    static std::vector<unsigned char> ReadFile(const std::string& name) {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<int16_t> AlertIds() { return platform::headless::Alerts().Ids(); }
    static platform::headless::HeadlessDialogs& Script() { return platform::headless::Dialogs(); }
    // Valid only once a dialog has been shown.
    static const platform::headless::ShownDialog& LastDialog() {
        return platform::headless::Dialogs().shown.back();
    }

    // Big-endian encoders for building expected file contents.
    static void PutI16(std::vector<unsigned char>& b, int v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    // Takes 64 bits, so unsigned values above the signed 32-bit range can be passed too; the low
    // 32 bits are written.
    static void PutI32(std::vector<unsigned char>& b, int64_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    }
    // Copies the bits of the double into an integer and shifts them out, so the result does not
    // depend on the byte order of the machine: 1.0 gives 3F F0 and six zero bytes.
    static void PutF64(std::vector<unsigned char>& b, double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int s = 56; s >= 0; s -= 8) b.push_back(uint8_t(u >> s));
    }
};
