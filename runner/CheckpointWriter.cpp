/*
 * Encodes a checkpoint on the calling thread, then writes it there or on a thread of its own, one
 * write at a time. A background write's outcome is counted and reported by the next Wait, which
 * Save calls first.
 */
#include "runner/CheckpointWriter.h"

#include "ecosystem/Checkpoint.h"
#include "ecosystem/CheckpointTarget.h"

namespace ecosim {

std::optional<std::string> CheckpointWriter::Save(Ecosystem& ecosystem,
                                                  const std::vector<std::string>& command,
                                                  bool inBackground) {
    // The writing thread reads bytes_, so it must have ended before bytes_ is replaced below.
    const std::optional<std::string> before = Wait();
    std::string bytes;
    std::optional<std::string> problem = CheckpointTargetProblem(ecosystem, path_);
    if (!problem) problem = EncodeCheckpoint(ecosystem, command, bytes);
    if (problem) {
        ++failed_;
        // The earlier write's problem is returned first; this one's then shows only in the failure
        // count.
        return before ? before : problem;
    }
    bytes_ = std::move(bytes);
    if (!inBackground) {
        problem = Counted(WriteCheckpointFile(path_, bytes_));
        return before ? before : problem;
    }
    writing_ = std::thread([this] { problem_ = WriteCheckpointFile(path_, bytes_); });
    return before;
}

std::optional<std::string> CheckpointWriter::Wait() {
    if (!writing_.joinable()) return std::nullopt;
    writing_.join();
    return Counted(std::exchange(problem_, std::nullopt));
}

std::optional<std::string> CheckpointWriter::Counted(std::optional<std::string> problem) {
    ++(problem ? failed_ : written_);
    return problem;
}

}  // namespace ecosim
