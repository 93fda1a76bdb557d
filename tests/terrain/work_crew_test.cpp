#include "terrain/work_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Every job of every round runs once, and none after its round is over,
// whatever the sizes of the rounds: a large round, small ones after it (its
// slot comes round again), and the crew put away right after.
TEST(WorkCrewTest, EachJobRunsOnceWithinItsRound) {
    const int32_t sizes[] = {200, 1, 0, 3, 1, 2, 1};
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<std::atomic<int32_t>> runs(std::size(sizes) * 200);
        std::atomic<int32_t> round{-1}, late{0};
        {
            WorkCrew crew(2 + trial % 4);
            for (int32_t k = 0; k < int32_t(std::size(sizes)); ++k) {
                round.store(k);
                const WorkCrew::Job job = [&, k](int32_t i) {
                    if (round.load() != k) late.fetch_add(1);
                    runs[k * 200 + i].fetch_add(1);
                };
                crew.Run(sizes[k], job);
            }
            round.store(-1);
        }
        ASSERT_EQ(late.load(), 0) << trial;
        for (size_t k = 0; k < std::size(sizes); ++k)
            for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(runs[k * 200 + i].load(), i < sizes[k] ? 1 : 0) << trial;
    }
}

}  // namespace
