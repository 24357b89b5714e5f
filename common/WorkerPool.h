#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ecosim {

// The threads of one world (or one shell) for the passes of a tick that split without
// changing a byte: ForEachRange hands out consecutive ranges of [0, n) to the pool's threads
// and to the calling thread, and returns when every range is done. What a range computes
// must depend only on what no other range writes, and be written only where its own indices
// say; the results are then the same for any number of threads, which only decides how fast
// they come. With one thread everything runs on the caller, in order, and no thread is made.
class WorkerPool {
  public:
    explicit WorkerPool(int threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The threads in use, the caller's included: 1 to kMaxThreads.
    int Threads() const { return threads_; }
    // Between two passes only.
    void SetThreads(int threads);
    static constexpr int kMaxThreads = 256;

    // A range size for n items: about four ranges a thread, so that a slow thread holds up
    // the others little, and never fewer than `least` items, so that a range is worth more
    // than handing it over (a world of a few hundred objects is not split at all).
    std::size_t Grain(std::size_t n, std::size_t least = 2048) const {
        const std::size_t ranges = 4 * static_cast<std::size_t>(threads_);
        return std::max(least, (n + ranges - 1) / ranges);
    }

    // Whether a pass of n items is worth splitting, where splitting pays from `least` items
    // on (measured by whoever runs the pass): with more than one thread, and n that large,
    // or any n once SplitEverySize is set.
    bool Splits(std::size_t n, std::size_t least) const {
        return threads_ > 1 && (n >= least || everySize_);
    }
    // For tests: every pass is split whatever its size, so that a small world takes the
    // paths a large one does.
    void SplitEverySize(bool every) { everySize_ = every; }

    // Calls f(begin, end, worker) for ranges of at most `grain` indices that cover [0, n),
    // each once; worker (0 .. Threads() - 1) tells which thread runs it, for scratch space of
    // its own. Ranges are taken in order but may run in any order and at the same time.
    void ForEachRange(std::size_t n, std::size_t grain,
                      const std::function<void(std::size_t begin, std::size_t end, int worker)>& f);

  private:
    using Job = std::function<void(std::size_t, std::size_t, int)>;
    void Work(int worker, std::uint32_t seen);
    // Takes ranges of the pass `generation` until none is left or another pass began.
    void RunRanges(int worker, std::uint32_t generation);
    void Stop();

    int threads_ = 1;
    bool everySize_ = false;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::atomic<bool> stopping_{false};
    // The pass (high half) and its next range to take (low half), taken by compare and
    // exchange: a worker that wakes late finds its pass gone and touches nothing, so a pass
    // ends when its ranges are done, not when every worker has looked in (on a loaded
    // machine a worker may not run for milliseconds).
    std::atomic<std::uint64_t> ticket_{0};
    // The current pass, written before its ticket is published and not again until every
    // one of its ranges is done.
    std::atomic<const Job*> job_{nullptr};
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> grain_{1};
    std::atomic<std::size_t> ranges_{0};
    std::atomic<std::size_t> finished_{0};  // ranges of the current pass done
};

}  // namespace ecosim
