#include "platform/tracking.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_tracking.h"

namespace {

TEST(HeadlessTracking, ADragFollowsTheScriptThenTheButtonIsUp) {
    auto& t = platform::headless::Tracking();
    t.Reset();
    t.ScriptDrag({{10, 20}, {12, 25}, {15, 30}}, 0x0800);
    int dummy = 0;
    std::vector<int16_t> hs;
    {
        platform::TrackingSession session(&dummy);
        while (session.StillDown()) hs.push_back(session.Last().where.h);
        EXPECT_EQ(session.Last().where.h, 30);
        EXPECT_EQ(session.GetMouse().h, 30);  // stays where it was, button up
        EXPECT_FALSE(session.Last().down);
        EXPECT_EQ(session.Last().modifiers, 0x0800);
    }
    EXPECT_EQ(hs, (std::vector<int16_t>{20, 25, 30}));
    EXPECT_EQ(t.sessionsBegun, 1);
    EXPECT_EQ(t.sessionsEnded, 1);
    EXPECT_EQ(t.window, &dummy);
}

}  // namespace
