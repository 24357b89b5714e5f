#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ecosim::python {

// Threads that run one task over many indexes at a time, the calling thread among them.
// Each thread takes the indexes of its own block first, so that an index (a world) stays
// with one thread, its memory in that core's caches and its allocator's arena, from run to
// run; then, when another thread is far behind, helps with its block from its end. A run ends when its tasks are done, not when every worker has looked in:
// a worker that the system let sleep finds the run over and waits for the next. Between two
// runs a worker spins for about as long as the pauses between runs last (while Python
// decides), then sleeps.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }
    // task(i) for every i in 0..count-1, each once, on any of the threads; returns when all
    // are done. The task must not throw.
    void Run(int count, const std::function<void(int)>& task);

private:
    // The indexes a run takes at most, and how a block's state packs into one word: the
    // run's number, the block's next index from the front and its end.
    static constexpr int kMaxCount = (1 << 20) - 1;
    static constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << 20) - 1;
    static constexpr std::uint32_t kRunMask = (1u << 24) - 1;
    static std::uint64_t Pack(std::uint64_t run, std::uint64_t first, std::uint64_t end) {
        return (run << 40) | (first << 20) | end;
    }
    // One thread's block of indexes.
    struct alignas(64) Block {
        std::atomic<std::uint64_t> range{0};
    };
    void Work(int thread);
    // Takes indexes of the run numbered `run`, its own block's first, while there are any.
    void Drain(std::uint32_t run, int thread);
    bool Take(std::uint32_t run, Block& block, bool own);

    std::vector<std::thread> workers_;
    std::unique_ptr<Block[]> blocks_;
    alignas(64) std::atomic<std::uint32_t> run_{0};  // the number of the latest run, waited on
    alignas(64) std::atomic<int> done_{0};           // the current run's tasks done
    std::atomic<int> count_{0};
    // How long a waiting worker spins, in nanoseconds, and when the last run ended.
    std::atomic<std::int64_t> spin_{50'000};
    std::chrono::steady_clock::time_point lastEnd_{};
    const std::function<void(int)>* task_ = nullptr;
    std::atomic<bool> stopping_{false};
};

}  // namespace ecosim::python
