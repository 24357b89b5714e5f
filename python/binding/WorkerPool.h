#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace ecosim::python {

// Threads that run one task over many indexes at a time, the calling thread among them.
// Between two runs a worker spins a little, then sleeps until the next: a batch of work
// follows the last one after a short pause while Python decides.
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
    void Work();
    void Drain();

    std::vector<std::thread> workers_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> next_{0};
    std::atomic<int> working_{0};  // workers not yet done with the current run
    int count_ = 0;
    int chunk_ = 1;
    const std::function<void(int)>* task_ = nullptr;
    bool stopping_ = false;
};

}  // namespace ecosim::python
