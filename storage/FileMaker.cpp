/*
 * Creates files on a background thread: Make queues a name, Run takes the whole queue as one
 * batch, and Drain collects the successes, all sharing one mutex.
 */
#include "storage/FileMaker.h"

#include <fcntl.h>
#include <unistd.h>

namespace ecosim {

// thread_ is declared last, so Run starts only after the mutex, conditions and flags it uses
// exist.
FileMaker::FileMaker(int folder)
    : folder_(fcntl(folder, F_DUPFD_CLOEXEC, 0)), thread_([this] { Run(); }) {}

FileMaker::~FileMaker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Run returns only on an empty queue, so names still waiting are made before the join ends.
    wake_.notify_one();
    thread_.join();
}

void FileMaker::Make(std::string name) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(name));
    }
    wake_.notify_one();
}

std::vector<std::string> FileMaker::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Run empties the queue before making its batch; busy_ covers that gap.
    done_.wait(lock, [&] { return waiting_.empty() && !busy_; });
    std::vector<std::string> made;
    made.swap(made_);
    return made;
}

void FileMaker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopping, with nothing left to make
        std::deque<std::string> names;
        names.swap(waiting_);
        busy_ = true;
        lock.unlock();
        std::vector<std::string> made;
        for (std::string& name : names) {
            const Descriptor file(openat(folder_.Get(), name.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC |
                                             O_NONBLOCK,
                                         0666));
            // A name already there fails under O_EXCL and is left out of the batch's results.
            if (file) made.push_back(std::move(name));
        }
        lock.lock();
        made_.insert(made_.end(), std::make_move_iterator(made.begin()),
                     std::make_move_iterator(made.end()));
        busy_ = false;
        if (waiting_.empty()) done_.notify_all();
    }
}

}  // namespace ecosim
