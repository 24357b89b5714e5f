#include "python/binding/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ecosim::python {
namespace {

// Every index of every run is done once, before the run returns, whatever the counts, the
// threads and tasks that take their time (which others take over from the ends of blocks).
TEST(WorkerPool, RunsEveryIndexOnceBeforeItReturns) {
    for (const int threads : {1, 2, 5}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        for (int run = 0; run < 600; ++run) {
            const int count = run % 3 == 0 ? run % 7 : 1 + (run * 37) % 150;
            std::vector<std::atomic<int>> done(static_cast<std::size_t>(count));
            pool.Run(count, [&](int i) {
                if ((i + run) % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                done[static_cast<std::size_t>(i)].fetch_add(1);
            });
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(done[static_cast<std::size_t>(i)].load(), 1)
                    << threads << " threads, run " << run << ", index " << i;
            }
        }
    }
}

}  // namespace
}  // namespace ecosim::python
