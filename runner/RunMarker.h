#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runner/SweepPlan.h"

namespace ecosim {

// run.json, written into a run's folder only after the run exited 0: a run of a sweep is
// finished exactly when its folder holds this file. It says what was run and how it ended:
// every option of the run as the run read it, and the exact command. (Markers of earlier
// versions lack the later keys; they read as the defaults.)
struct RunMarker {
    std::string version;               // of the program that ran it
    std::vector<std::string> command;  // the program and its arguments, exactly as run
    std::string algorithm;             // the hyphenated name
    ParameterPoint parameters{};
    std::uint32_t seed = 0;
    int width = 0;
    int height = 0;
    long long ticks = 0;
    int scale = 1;
    bool generateAgents = true;
    bool killAgents = true;
    bool generateAdversaries = true;
    std::string records = "swarm,rms,ethogram";  // the kinds kept
    bool noRecords = false;
    bool reference = false;
    std::string experimentSha256;  // of the sweep's experiment file, if it had one
    std::string summary;  // the run's summary line
    long long agents = 0;
    long long episodes = 0;
    std::string finished;  // UTC, ISO 8601
    // When the run went on from its checkpoint after being cut off: the main tick it did.
    std::optional<long long> resumedAt;
};

inline constexpr const char* kRunMarkerFile = "run.json";

// Written to a temporary name and renamed, so that a marker is never half there.
bool WriteRunMarker(const std::filesystem::path& runFolder, const RunMarker& marker);
// Nothing when the file is missing or is not a whole marker.
std::optional<RunMarker> ReadRunMarker(const std::filesystem::path& runFolder);

// "key=value" pairs of a summary line; the value of one key, or nothing.
std::optional<long long> SummaryValue(const std::string& summary, const std::string& key);

// The present time in UTC, "2025-03-01T12:00:00Z".
std::string UtcNow();

}  // namespace ecosim
