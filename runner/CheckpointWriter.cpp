/*
 * Encodes a checkpoint on the caller's thread and hands its bytes to at most one writing thread,
 * whose outcome the next Save or Wait collects.
 */
#include "runner/CheckpointWriter.h"

#include "ecosystem/Checkpoint.h"

namespace ecosim {

std::optional<std::string> CheckpointWriter::Save(Ecosystem& ecosystem,
                                                  const std::vector<std::string>& command,
                                                  bool inBackground) {
    std::string bytes;
    std::optional<std::string> problem = EncodeCheckpoint(ecosystem, command, bytes);
    // The thread reads bytes_ and sets problem_, so it is joined before either is touched. A
    // problem in encoding takes precedence.
    if (auto before = Wait(); before && !problem) problem = before;
    if (problem) return problem;
    bytes_ = std::move(bytes);
    if (!inBackground) return WriteCheckpointFile(path_, bytes_);
    writing_ = std::thread([this] { problem_ = WriteCheckpointFile(path_, bytes_); });
    return std::nullopt;
}

std::optional<std::string> CheckpointWriter::Wait() {
    if (writing_.joinable()) writing_.join();
    return std::exchange(problem_, std::nullopt);
}

}  // namespace ecosim
