#include "python/binding/WorkerPool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ECOSIM_PAUSE() _mm_pause()
#else
#define ECOSIM_PAUSE() std::this_thread::yield()
#endif

namespace ecosim::python {
namespace {

// How long a thread spins before it sleeps: about as long as a batched policy takes.
constexpr auto kSpin = std::chrono::microseconds(100);

// Waits until value differs from seen: spinning first, then asleep on the atomic.
template <class T>
T WaitWhile(const std::atomic<T>& value, T seen) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int spins = 0;; ++spins) {
        const T now = value.load(std::memory_order_acquire);
        if (now != seen) return now;
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until) break;
        ECOSIM_PAUSE();
    }
    for (;;) {
        value.wait(seen, std::memory_order_acquire);
        const T now = value.load(std::memory_order_acquire);
        if (now != seen) return now;
    }
}

}  // namespace

WorkerPool::WorkerPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    stopping_ = true;
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int count, const std::function<void(int)>& task) {
    task_ = &task;
    count_ = count;
    // A few chunks per thread: few fetches of the shared index, and the slow ones balanced.
    chunk_ = std::max(1, count / (Threads() * 8));
    next_.store(0, std::memory_order_relaxed);
    working_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    Drain();
    for (int left = working_.load(std::memory_order_acquire); left != 0;) {
        left = WaitWhile(working_, left);
    }
    task_ = nullptr;
}

void WorkerPool::Work() {
    std::uint64_t seen = 0;
    for (;;) {
        seen = WaitWhile(generation_, seen);
        if (stopping_) return;
        Drain();
        working_.fetch_sub(1, std::memory_order_acq_rel);
        working_.notify_one();
    }
}

void WorkerPool::Drain() {
    for (;;) {
        const int first = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (first >= count_) return;
        const int end = std::min(count_, first + chunk_);
        for (int i = first; i < end; ++i) (*task_)(i);
    }
}

}  // namespace ecosim::python
