#include "python/binding/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ECOSIM_PAUSE() _mm_pause()
#else
#define ECOSIM_PAUSE() std::this_thread::yield()
#endif

namespace ecosim::python {
namespace {

using Clock = std::chrono::steady_clock;

// How long a thread spins before it sleeps: twice the last pause between two runs (what
// Python took to decide), within these bounds. A thread that sleeps takes long to wake on
// a busy machine; one that spins through a long pause takes a processor from others.
constexpr std::chrono::nanoseconds kShortestSpin = std::chrono::microseconds(20);
constexpr std::chrono::nanoseconds kLongestSpin = std::chrono::milliseconds(2);

// A spinning thread's pause: a few spins with the processor's pause, then it gives its
// processor to any other thread waiting for one (on a busy machine, maybe one of the
// pool's with work left).
inline void Pause(int spins) {
    if (spins < 256) {
        ECOSIM_PAUSE();
    } else {
        std::this_thread::yield();
    }
}

// Waits until value differs from seen: spinning first, then asleep on the atomic.
template <class T>
T WaitWhile(const std::atomic<T>& value, T seen, std::chrono::nanoseconds spin) {
    const auto until = Clock::now() + spin;
    for (int spins = 0;; ++spins) {
        const T now = value.load(std::memory_order_acquire);
        if (now != seen) return now;
        if ((spins & 15) == 15 && Clock::now() > until) break;
        Pause(spins);
    }
    for (;;) {
        value.wait(seen, std::memory_order_acquire);
        const T now = value.load(std::memory_order_acquire);
        if (now != seen) return now;
    }
}

}  // namespace

WorkerPool::WorkerPool(int threads) : blocks_(new Block[static_cast<std::size_t>(threads)]) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this, i] { Work(i); });
}

WorkerPool::~WorkerPool() {
    stopping_ = true;
    run_.fetch_add(1, std::memory_order_release);
    run_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    if (count > kMaxCount) throw std::length_error("more tasks than a worker pool takes at once");
    const auto start = Clock::now();
    if (lastEnd_ != Clock::time_point{}) {
        spin_.store(std::clamp<std::chrono::nanoseconds>(2 * (start - lastEnd_), kShortestSpin,
                                                         kLongestSpin).count(),
                    std::memory_order_relaxed);
    }
    task_ = &task;
    count_.store(count, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    const std::uint32_t run = (run_.load(std::memory_order_relaxed) + 1) & kRunMask;
    const int threads = Threads();
    for (int t = 0; t < threads; ++t) {
        const auto first = static_cast<std::uint64_t>(static_cast<long long>(count) * t / threads);
        const auto end = static_cast<std::uint64_t>(static_cast<long long>(count) * (t + 1) / threads);
        blocks_[static_cast<std::size_t>(t)].range.store(Pack(run, first, end), std::memory_order_release);
    }
    run_.store(run, std::memory_order_release);
    run_.notify_all();
    Drain(run, 0);
    for (int done = done_.load(std::memory_order_acquire); done != count;) {
        done = WaitWhile(done_, done, kLongestSpin);
    }
    task_ = nullptr;
    lastEnd_ = Clock::now();
}

void WorkerPool::Work(int thread) {
    std::uint32_t seen = 0;
    for (;;) {
        seen = WaitWhile(run_, seen, std::chrono::nanoseconds(spin_.load(std::memory_order_relaxed)));
        if (stopping_) return;
        Drain(seen, thread);
    }
}

void WorkerPool::Drain(std::uint32_t run, int thread) {
    const auto start = Clock::now();
    if (!Take(run, blocks_[static_cast<std::size_t>(thread)], true)) return;
    // A thread that is only late to wake takes its own block: the others help only once it
    // is behind by as long as their own blocks took (it was preempted, or its worlds are
    // slower), so that worlds and their memory seldom change threads.
    const auto finished = Clock::now();
    const auto until = finished + std::max<std::chrono::nanoseconds>(finished - start, kShortestSpin);
    for (int spins = 0;; ++spins) {
        if (run_.load(std::memory_order_acquire) != run) return;
        if (done_.load(std::memory_order_acquire) == count_.load(std::memory_order_relaxed)) return;
        if ((spins & 15) == 15 && Clock::now() > until) break;
        Pause(spins);
    }
    const int threads = Threads();
    for (int k = 1; k < threads; ++k) {
        if (!Take(run, blocks_[static_cast<std::size_t>((thread + k) % threads)], false)) return;
    }
}

// Takes the block's indexes one at a time, from its front for its owner and from its back
// for a helper, so that a helper takes only what the owner would have come to last;
// false once a later run has begun.
bool WorkerPool::Take(std::uint32_t run, Block& block, bool own) {
    for (;;) {
        std::uint64_t range = block.range.load(std::memory_order_acquire);
        std::uint64_t index = 0;
        for (;;) {
            if ((range >> 40) != run) return false;
            const std::uint64_t first = (range >> 20) & kIndexMask, end = range & kIndexMask;
            if (first >= end) return true;
            index = own ? first : end - 1;
            const std::uint64_t taken = own ? Pack(run, first + 1, end) : Pack(run, first, end - 1);
            if (block.range.compare_exchange_weak(range, taken, std::memory_order_acq_rel)) break;
        }
        // Read while the run cannot end: its last task is this one or later.
        const int count = count_.load(std::memory_order_relaxed);
        (*task_)(static_cast<int>(index));
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_one();
    }
}

}  // namespace ecosim::python
