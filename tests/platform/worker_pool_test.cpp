// The worker pool: every item once whatever the threads, state of each thread's own, a stop
// flag that ends the work.

#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

TEST(WorkerPoolTest, EveryItemOnceAndAStopEndsIt) {
    for (const unsigned threads : {0u, 1u, 3u, 64u}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> seen(1000);
        EXPECT_TRUE(ForEachOnThreads(seen.size(), threads, nullptr,
                                     [&](std::size_t i) { seen[i].fetch_add(1); }));
        for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
    }
    // Each thread's own state: the items a thread worked on add up to all of them.
    std::atomic<std::size_t> total{0}, makers{0};
    ForEachOnThreadsWith(500, 4, nullptr, [&]() -> ItemWork {
        ++makers;
        auto mine = std::make_shared<std::size_t>(0);
        struct Adder {
            std::shared_ptr<std::size_t> mine;
            std::atomic<std::size_t>* total;
            ~Adder() { *total += *mine; }
        };
        auto adder = std::make_shared<Adder>(Adder{mine, &total});
        return [adder](std::size_t) { ++*adder->mine; };
    });
    EXPECT_EQ(total.load(), 500u);
    EXPECT_GE(makers.load(), 1u);
    EXPECT_LE(makers.load(), 4u);
    // A stop ends the work at the next item, and says so.
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    EXPECT_FALSE(ForEachOnThreads(100000, 2, &stop, [&](std::size_t i) {
        ++done;
        if (i == 10) stop = true;
    }));
    EXPECT_LT(done.load(), 100000);
}
