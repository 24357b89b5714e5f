#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ecosim {

// The record a sweep keeps in its output folder of the runs it planned there, one folder
// name a line, so that collect can tell a complete study from one stopped part way. A
// second sweep into the same folder adds its runs. It also keeps the seed a sweep given no
// seeds drew, so that the same command makes the same runs again.
inline constexpr const char* kPlannedRunsFile = "planned-runs.txt";
// Far above the record of any plan a sweep may make.
inline constexpr std::uintmax_t kPlannedRunsLimit = 64u << 20;

struct PlannedRunsRecord {
    std::vector<std::string> names;
    std::optional<std::uint32_t> drawnSeed;
};

// The folder's record; nothing when it has none; problem says why a record cannot be read.
std::optional<PlannedRunsRecord> ReadPlannedRuns(const std::filesystem::path& outputFolder,
                                                 std::string& problem);

// Adds the names the record does not hold yet (and the drawn seed, when given), written
// whole or not at all. What went wrong, or nothing.
std::optional<std::string> RecordPlannedRuns(const std::filesystem::path& outputFolder,
                                             const std::vector<std::string>& names,
                                             std::optional<std::uint32_t> drawnSeed);

// The runs planned in the folder: its record, or else the plan of its experiment.toml
// (the copy a sweep keeps with its runs); nothing when it has neither.
std::optional<std::vector<std::string>> PlannedRunsOf(const std::filesystem::path& outputFolder,
                                                      std::string& problem);

}  // namespace ecosim
