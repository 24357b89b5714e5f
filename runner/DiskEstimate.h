#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "runner/RunOptions.h"

namespace ecosim {

// About how many bytes a run leaves on disk: its record files of the kinds it keeps, its
// tables, and the sweep's own files, each file rounded up to a 4 KiB block. From rates
// measured on the standard world (seeds vary them by a third either way), per main tick of
// each tile of a scaled world.
std::uint64_t EstimatedRunBytes(const RunSettings& run);

// The bytes free for this user on the file system that holds the folder, if it can be asked.
std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& folder);

}  // namespace ecosim
