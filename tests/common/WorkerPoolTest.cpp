// A world's pool of threads: every index of a pass is handed out exactly once, whatever the
// number of threads, the size of the ranges or the changes of the number between passes, and
// each range knows which thread runs it.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "common/WorkerPool.h"

namespace ecosim {
namespace {

TEST(WorkerPool, EveryIndexOnceWhateverTheThreads) {
    WorkerPool pool;
    struct Case {
        int threads;
        std::size_t n;
        std::size_t grain;
    };
    const Case cases[] = {{1, 1000, 7},    {2, 1, 1},    {3, 0, 5},
                          {4, 1000, 1000}, {8, 1001, 3}, {15, 100000, 256},
                          {1, 10, 1},      {5, 999, 10}, {8, 64, 1}};
    // The same pool throughout: each case changes its number of threads first.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.n) + " items");
            pool.SetThreads(c.threads);
            EXPECT_EQ(pool.Threads(), c.threads);
            std::vector<std::atomic<int>> visits(c.n);
            std::atomic<int> badWorker{0};
            pool.ForEachRange(c.n, c.grain, [&](std::size_t begin, std::size_t end, int worker) {
                if (worker < 0 || worker >= c.threads || end - begin > c.grain) ++badWorker;
                for (std::size_t i = begin; i < end; ++i) ++visits[i];
            });
            EXPECT_EQ(badWorker.load(), 0);
            for (std::size_t i = 0; i < c.n; ++i) ASSERT_EQ(visits[i].load(), 1) << "index " << i;
        }
    }
}

// A pass ends when its ranges are done, not when every worker has looked in: a worker that
// wakes late must find its pass gone and take nothing of the next one, whose job and size
// differ. Many short passes back to back give late wake-ups their chance.
TEST(WorkerPool, AWorkerWakingLateTakesNothingOfTheNextPass) {
    WorkerPool pool(8);
    for (int pass = 0; pass < 3000; ++pass) {
        const std::size_t n = 2 + static_cast<std::size_t>(pass % 7) * 5;
        std::vector<std::atomic<int>> visits(n);
        std::atomic<int> outside{0};
        pool.ForEachRange(n, 1 + static_cast<std::size_t>(pass % 3),
                          [&](std::size_t begin, std::size_t end, int) {
                              if (end > n) ++outside;
                              for (std::size_t i = begin; i < end && i < n; ++i) ++visits[i];
                          });
        ASSERT_EQ(outside.load(), 0) << "pass " << pass;
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(visits[i].load(), 1) << "pass " << pass << ", index " << i;
    }
}

TEST(WorkerPool, ThreadsAreKeptWithinTheirLimits) {
    WorkerPool pool(0);
    EXPECT_EQ(pool.Threads(), 1);
    pool.SetThreads(WorkerPool::kMaxThreads + 5);
    EXPECT_EQ(pool.Threads(), WorkerPool::kMaxThreads);
    pool.SetThreads(2);
    EXPECT_GE(pool.Grain(10), 10u);
    EXPECT_EQ(pool.Grain(80000), 10000u);
    EXPECT_EQ(pool.Grain(80000, 20000), 20000u);
}

}  // namespace
}  // namespace ecosim
