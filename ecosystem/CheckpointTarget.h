#pragma once

#include <optional>
#include <string>

#include "ecosystem/Ecosystem.h"

namespace ecosim {

// Why a checkpoint may not be written to the file path, or nothing. It replaces only a
// regular file, never a device, a FIFO, a folder or a symbolic link (renamed over, a link
// would be replaced by the checkpoint, a device such as /dev/null destroyed), and the same
// holds for the name it is first written to beside it.
std::optional<std::string> CheckpointFileProblem(const std::string& path);

// As CheckpointFileProblem, and never one of the ecosystem's own files: anything in its
// data folder (the records and the lock) or its tables' folder, or its manifest.
std::optional<std::string> CheckpointTargetProblem(const Ecosystem& ecosystem, const std::string& path);

// Where a checkpoint is first written, then renamed to path.
std::string PartialCheckpointPath(const std::string& path);

}  // namespace ecosim
