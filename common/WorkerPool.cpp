#include "common/WorkerPool.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ecosim {
namespace {

// About 50 microseconds of waiting on the next pass, or on the others' end of one, before
// sleeping: the passes of one tick follow each other closely, and a wake-up from sleep costs
// more than a short pass.
constexpr int kSpins = 4000;

// The next range of a pass that is being replaced: more than any pass has.
constexpr std::uint64_t kClosed = 0xFFFFFFFFu;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

WorkerPool::WorkerPool(int threads) { SetThreads(threads); }

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    stopping_.store(false);
}

void WorkerPool::SetThreads(int threads) {
    threads = std::clamp(threads, 1, kMaxThreads);
    if (threads == threads_ && static_cast<int>(workers_.size()) == threads - 1) return;
    Stop();
    threads_ = threads;
    workers_.reserve(static_cast<std::size_t>(threads - 1));
    // A new worker waits for the next pass, not for the ones before it.
    const auto seen = static_cast<std::uint32_t>(ticket_.load() >> 32);
    for (int w = 1; w < threads; ++w) {
        workers_.emplace_back([this, w, seen] { Work(w, seen); });
    }
}

void WorkerPool::RunRanges(int worker, std::uint32_t generation) {
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(ticket >> 32) != generation) return;
        const std::size_t range = ticket & 0xFFFFFFFFu;
        // Read before the range is taken. Should they be the next pass's already, its
        // ticket closed this one first, and the taking below fails.
        const std::size_t ranges = ranges_.load();
        const Job* job = job_.load();
        const std::size_t count = count_.load();
        const std::size_t grain = grain_.load();
        if (range >= ranges) return;
        if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            continue;
        }
        (*job)(range * grain, std::min(count, (range + 1) * grain), worker);
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == ranges && worker != 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
        ticket = ticket_.load(std::memory_order_acquire);
    }
}

void WorkerPool::Work(int worker, std::uint32_t seen) {
    auto generation = [&] {
        return static_cast<std::uint32_t>(ticket_.load(std::memory_order_acquire) >> 32);
    };
    for (;;) {
        for (int i = 0;
             i < kSpins && generation() == seen && !stopping_.load(std::memory_order_relaxed);
             ++i) {
            Pause();
        }
        if (generation() == seen) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_.load() || generation() != seen; });
        }
        if (stopping_.load()) return;
        seen = generation();
        RunRanges(worker, seen);
    }
}

void WorkerPool::ForEachRange(std::size_t n, std::size_t grain, const Job& f) {
    grain = std::max<std::size_t>(grain, 1);
    if (n == 0) return;
    // One range, or one thread: no hand-over is worth its wake-up.
    if (workers_.empty() || n <= grain) {
        for (std::size_t begin = 0; begin < n; begin += grain)
            f(begin, std::min(n, begin + grain), 0);
        return;
    }
    const std::size_t ranges = (n + grain - 1) / grain;
    const std::uint64_t last = ticket_.load();
    const auto generation = static_cast<std::uint32_t>((last >> 32) + 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Closed first: a worker late in the last pass, which may read this pass's fields
        // below, then fails to take a range of it.
        ticket_.store((last & ~std::uint64_t{0xFFFFFFFFu}) | kClosed);
        job_.store(&f);
        count_.store(n);
        grain_.store(grain);
        ranges_.store(ranges);
        finished_.store(0);
        ticket_.store(static_cast<std::uint64_t>(generation) << 32);
    }
    wake_.notify_all();
    RunRanges(0, generation);
    auto done = [&] { return finished_.load(std::memory_order_acquire) == ranges; };
    for (int i = 0; i < kSpins && !done(); ++i) Pause();
    if (!done()) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, done);
    }
}

}  // namespace ecosim
