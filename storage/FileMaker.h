#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Descriptor.h"

namespace ecosim {

// Makes new record files ahead of their first write-out, on a thread of its own. Files made
// in one folder wait for each other, so more threads do not make a thousand of them faster;
// made while the world goes on, they are there when the write-out opens them. A name is made
// empty, never through a link and never over anything that is there already; Drain tells
// which names were made.
class FileMaker {
  public:
    // folder: the open folder the names are made in (the maker keeps a copy of it).
    explicit FileMaker(int folder);
    ~FileMaker();
    FileMaker(const FileMaker&) = delete;
    FileMaker& operator=(const FileMaker&) = delete;

    void Make(std::string name);
    // Waits until every name given so far is done, and gives those made since the last Drain.
    std::vector<std::string> Drain();

  private:
    void Run();

    Descriptor folder_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::string> waiting_;
    std::vector<std::string> made_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace ecosim
