// Threads joined between rounds of jobs, for work split into many short
// rounds (the triangulation's drafted fans).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// A crew of threads for rounds of small jobs: the calling thread and
// count - 1 more, which wait between rounds. A round is done when its jobs
// are, whichever threads ran them: a thread that was not running meanwhile
// holds nothing up.
class WorkCrew {
public:
    using Job = std::function<void(int32_t)>;
    explicit WorkCrew(int32_t count) {
        for (int32_t k = 1; k < count; ++k) threads_.emplace_back([this] { Serve(); });
    }
    ~WorkCrew() {
        // A round of no jobs wakes every thread. Its slot is emptied first:
        // it still holds the jobs of the round four back, which are gone.
        const uint32_t round = ++round_;
        slots_[round % 4].count.store(0, std::memory_order_relaxed);
        slots_[round % 4].job.store(nullptr, std::memory_order_relaxed);
        stop_.store(true, std::memory_order_relaxed);
        claim_.store(uint64_t(round) << 32, std::memory_order_release);
        claim_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    // job(i) for every i below n, over all the threads; returns when all are done.
    void Run(int32_t n, const Job& job) {
        const uint32_t round = ++round_;
        Slot& slot = slots_[round % 4];
        slot.job.store(&job, std::memory_order_relaxed);
        slot.count.store(n, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        claim_.store(uint64_t(round) << 32, std::memory_order_release);
        claim_.notify_all();
        while (Claim()) {
        }
        Await(done_, [n](int32_t done) { return done == n; });
    }

private:
    // The round's jobs, claimed as (round << 32 | index): a claim of a round
    // that is over fails, so a late thread runs nothing.
    struct Slot {
        std::atomic<const Job*> job{nullptr};
        std::atomic<int32_t> count{0};
    };
    // Runs one job of the current round; false when none is left.
    bool Claim() {
        uint64_t v = claim_.load(std::memory_order_acquire);
        for (;;) {
            const Slot& slot = slots_[(v >> 32) % 4];
            const int32_t count = slot.count.load(std::memory_order_relaxed);
            const Job* job = slot.job.load(std::memory_order_relaxed);
            const int32_t i = static_cast<int32_t>(v & 0xFFFFFFFFu);
            if (i >= count) return false;
            if (claim_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                (*job)(i);
                if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_one();
                return true;
            }
        }
    }
    void Serve() {
        for (;;) {
            const uint64_t seen = claim_.load(std::memory_order_acquire);
            if (stop_.load(std::memory_order_relaxed)) return;
            if (Claim()) continue;
            Await(claim_, [seen](uint64_t now) { return now != seen; });
        }
    }
    // Spins a little (some tens of microseconds), then sleeps, until
    // done(value) holds: a spinning thread must not keep a busy machine from
    // the thread it waits for.
    template <typename T, typename Done>
    static void Await(std::atomic<T>& value, Done done) {
        for (uint32_t spin = 0;; ++spin) {
            const T now = value.load(std::memory_order_acquire);
            if (done(now)) return;
            if (spin < kSpins) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
                continue;
            }
            value.wait(now, std::memory_order_acquire);
        }
    }
    static constexpr uint32_t kSpins = 2000;

    std::vector<std::thread> threads_;
    Slot slots_[4];
    std::atomic<uint64_t> claim_{0};
    std::atomic<int32_t> done_{0};
    std::atomic<bool> stop_{false};
    uint32_t round_ = 0;
};
