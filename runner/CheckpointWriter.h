#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ecosystem/Ecosystem.h"

namespace ecosim {

// A run's checkpoints, saved as it goes on: each one's bytes are made between two ticks, and
// written, flushed to disk and renamed by a thread of their own while the world runs on, so
// that the run waits for its disk only when the next checkpoint comes before the last one
// is written. The file on disk is always a whole checkpoint.
class CheckpointWriter {
public:
    explicit CheckpointWriter(std::string path) : path_(std::move(path)) {}
    ~CheckpointWriter() { Wait(); }
    CheckpointWriter(const CheckpointWriter&) = delete;
    CheckpointWriter& operator=(const CheckpointWriter&) = delete;

    // Saves the world now; with inBackground the file is written meanwhile, else before the
    // return. What went wrong, with this checkpoint or the one written before.
    std::optional<std::string> Save(Ecosystem& ecosystem, const std::vector<std::string>& command,
                                    bool inBackground);
    // Waits for the file being written; what went wrong with it.
    std::optional<std::string> Wait();

    // Checkpoints whose file is on disk, and those that could not be made or written; one
    // still being written is in neither until Wait.
    long long Written() const { return written_; }
    long long Failed() const { return failed_; }

private:
    std::optional<std::string> Counted(std::optional<std::string> problem);

    std::string path_;
    std::thread writing_;
    std::string bytes_;
    std::optional<std::string> problem_;
    long long written_ = 0;
    long long failed_ = 0;
};

}  // namespace ecosim
