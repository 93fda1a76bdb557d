/*
 * Checks the reset and the scoped switch themselves: globals are changed on purpose, then compared
 * with the values read beforehand.
 */
#include "tests/support/startup_state.h"

#include <gtest/gtest.h>

#include "params/general_settings.h"
#include "platform/headless/headless_alerts.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/view_state.h"

namespace {

TEST(StartUpState, TheResetUndoesWhatATestLeftBehind) {
    const double interval = Equidist;
    const int16_t column = LarghIcone;
    const int64_t origin = origleft[0];
    Equidist = 0.25;
    LarghIcone = 0;
    origleft[0] = 12345;
    myFSS = "/somewhere/site.kec";
    // numpunti is not in the snapshot; its return to 0 depends on the reset's table allocation.
    ++numpunti;
    platform::headless::Alerts().answers = {2};
    test_state::ResetToStartUpState({100, 1000, 10});
    EXPECT_EQ(Equidist, interval);
    EXPECT_EQ(LarghIcone, column);
    EXPECT_EQ(origleft[0], origin);
    EXPECT_TRUE(myFSS.empty());
    EXPECT_EQ(numpunti, 0);
    EXPECT_EQ(MaxPunti, 100);
    EXPECT_TRUE(platform::headless::Alerts().answers.empty());
}

TEST(StartUpState, ASwitchComesBackWhenItsScopeIsLeftEarly) {
    auto leaveEarly = [] {
        // The guard's destructor runs on the early return, so the switch is back at kIndexed, its
        // start value, once the lambda ends.
        const test_state::ScopedSwitch usePath(gTriangulationPath, TriangulationPath::kPlainRule);
        EXPECT_EQ(gTriangulationPath, TriangulationPath::kPlainRule);
        return;  // as a failed ASSERT returns
    };
    leaveEarly();
    EXPECT_EQ(gTriangulationPath, TriangulationPath::kIndexed);
}

}  // namespace
