// Common set-up of the shell tests: recording shell, headless platform,
// empty hooks, small tables, the plan window open.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_system.h"
#include "platform/text_encoding.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "tests/support/startup_state.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetShellHost(nullptr);
        test_state::ResetToStartUpState({100, 1000, 10});
        nowindow[kPlanWindow] = 0;
        SetDocumentName("Site");
    }
    void TearDown() override {
        ResetHooks();
        ResetShellGlobals();
    }

    // The last state the program asked of an item: "on", "off", "check",
    // "uncheck", or "" when it asked nothing.
    static std::string LastChange(int16_t menu, int16_t item) {
        const std::string prefix = std::to_string(menu) + "/" + std::to_string(item) + " ";
        std::string last;
        for (const auto& c : ShellRecorder().menuChanges)
            if (c.compare(0, prefix.size(), prefix) == 0) last = c.substr(prefix.size());
        return last;
    }
    static platform::headless::HeadlessAlerts& alerts() { return platform::headless::Alerts(); }
};
