// Splits a loop over independent items across threads joined before it
// returns: for work on large tables whose items do not touch each other.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

// f(begin, end) over [0, n) in one piece per thread; below minPiece items a
// piece, fewer threads (one for a small table).
template <typename F>
void ParallelFor(int64_t n, int64_t minPiece, F f) {
    const int64_t most = std::clamp(static_cast<int64_t>(std::thread::hardware_concurrency()), int64_t(1), int64_t(8));
    const int64_t threads = std::clamp(n / std::max<int64_t>(minPiece, 1), int64_t(1), most);
    if (threads == 1) {
        if (n > 0) f(int64_t(0), n);
        return;
    }
    std::vector<std::thread> others;
    for (int64_t k = 1; k < threads; ++k) others.emplace_back([=, &f] { f(n * k / threads, n * (k + 1) / threads); });
    f(int64_t(0), n / threads);
    for (std::thread& t : others) t.join();
}
