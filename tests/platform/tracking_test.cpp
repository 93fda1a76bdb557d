/*
 * Scripts mouse and keyboard input on the headless tracking object and reads it back through a
 * TrackingSession, by polling in the first test and by events in the second. Both tests share one
 * global tracking object, so each resets it before scripting. The session starts tracking when
 * built and ends it when destroyed, which is why the first test keeps it in an inner block.
 */
#include "platform/tracking.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_system.h"
#include "platform/headless/headless_tracking.h"

namespace {

using platform::EventRecord;
using platform::Point16;

TEST(HeadlessTracking, ADragFollowsTheScriptThenTheButtonIsUp) {
    auto& t = platform::headless::Tracking();
    t.Reset();
    // The points are vertical first: {10, 20} is read back as h 20.
    t.ScriptDrag({{10, 20}, {12, 25}, {15, 30}}, 0x0800);
    int dummy = 0;
    std::vector<int16_t> hs;
    {
        platform::TrackingSession session(&dummy);
        EXPECT_TRUE(t.Active());
        while (session.StillDown()) hs.push_back(session.Last().where.h);
        EXPECT_EQ(session.Last().where.h, 30);
        EXPECT_EQ(session.Poll().where.h, 30);  // stays where it was, button up
        EXPECT_FALSE(session.Last().down);
        EXPECT_EQ(session.Last().modifiers, 0x0800);
        EventRecord e;
        ASSERT_TRUE(session.NextEvent(e));  // the release was queued
        EXPECT_EQ(e.what, platform::mouseUp);
        EXPECT_FALSE(session.NextEvent(e));
    }
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(hs, (std::vector<int16_t>{20, 25, 30}));
    EXPECT_EQ(t.sessionsBegun, 1);
    EXPECT_EQ(t.sessionsEnded, 1);
    EXPECT_EQ(t.window, &dummy);
}

TEST(HeadlessTracking, EventsComeInOrderWithTheirTimesPositionsAndModifiers) {
    auto& t = platform::headless::Tracking();
    t.Reset();
    platform::headless::System().Reset();
    // Here the horizontal position comes first: 5 is h and 6 is v.
    t.Press(5, 6, 0x0200, 100);
    t.Move(7, 8, 105);
    t.Key('z', 0x0100, 110);
    t.Release(9, 10, 120);
    int dummy = 0;
    platform::TrackingSession session(&dummy);
    std::vector<EventRecord> seen;
    // A false NextEvent does not end the loop, as the script may still hold steps after the move.
    while (!t.Exhausted())
        if (EventRecord e; session.NextEvent(e)) seen.push_back(e);
    ASSERT_EQ(seen.size(), 3u);  // the move is no event
    EXPECT_EQ(seen[0].what, platform::mouseDown);
    EXPECT_EQ(seen[0].when, 100u);
    EXPECT_EQ(seen[0].where.h, 5);
    EXPECT_EQ(seen[0].where.v, 6);
    EXPECT_EQ(seen[0].modifiers, 0x0200);
    EXPECT_EQ(seen[1].what, platform::keyDown);
    EXPECT_EQ(char(seen[1].message), 'z');
    EXPECT_EQ(seen[1].modifiers, 0x0100);
    EXPECT_EQ(seen[2].what, platform::mouseUp);
    EXPECT_EQ(seen[2].when, 120u);
    EXPECT_EQ(seen[2].where.h, 9);
    EXPECT_GE(platform::TickCount(), 120u);  // the clock followed the script
    EXPECT_TRUE(t.Exhausted());
    t.Reset();
}

}  // namespace
