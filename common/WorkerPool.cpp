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
    for (int w = 1; w < threads; ++w) {
        workers_.emplace_back([this, w, seen = generation_.load()] { Work(w, seen); });
    }
}

void WorkerPool::RunRanges(int worker) {
    for (;;) {
        const std::size_t begin = next_.fetch_add(grain_, std::memory_order_relaxed);
        if (begin >= count_) return;
        (*job_)(begin, std::min(count_, begin + grain_), worker);
    }
}

void WorkerPool::Work(int worker, unsigned long long seen) {
    for (;;) {
        for (int i = 0; i < kSpins && generation_.load(std::memory_order_acquire) == seen &&
                        !stopping_.load(std::memory_order_relaxed);
             ++i) {
            Pause();
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_.load() || generation_.load() != seen; });
            if (stopping_.load()) return;
            seen = generation_.load();
        }
        RunRanges(worker);
        if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

void WorkerPool::ForEachRange(std::size_t n, std::size_t grain,
                              const std::function<void(std::size_t, std::size_t, int)>& f) {
    grain = std::max<std::size_t>(grain, 1);
    if (n == 0) return;
    // One range, or one thread: no hand-over is worth its wake-up.
    if (workers_.empty() || n <= grain) {
        for (std::size_t begin = 0; begin < n; begin += grain) f(begin, std::min(n, begin + grain), 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &f;
        count_ = n;
        grain_ = grain;
        next_.store(0, std::memory_order_relaxed);
        busy_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    RunRanges(0);
    for (int i = 0; i < kSpins && busy_.load(std::memory_order_acquire) != 0; ++i) Pause();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_.load(std::memory_order_acquire) == 0; });
    job_ = nullptr;
}

}  // namespace ecosim
