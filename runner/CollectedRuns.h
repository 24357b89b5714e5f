#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/Types.h"
#include "runner/RunMarker.h"

namespace ecosim {

// The records of one swarm of a run, one entry per recorded episode end, as the texts
// written in its files (line ends removed).
struct SwarmRecords {
    int swarm = 0;
    std::vector<std::string> summary;     // SwarmData_<n>.txt, first field
    std::vector<std::string> meanReward;  // SwarmData_<n>.txt, second field
    std::vector<std::string> rms;         // RMS_<n>.txt; empty for the algorithms without it
    // Values written as "nan", "inf" and the like (a diverging value table): kept as empty
    // texts, missing values, and counted here.
    int nonFinite = 0;
};

// A finished run found in a folder.
struct CollectedRun {
    std::string name;  // its folder's name
    ControllerKind algorithm = ControllerKind::EGreedy;
    RunMarker marker;
    std::vector<SwarmRecords> swarms;  // by swarm number
};

struct CollectedFolder {
    std::vector<CollectedRun> runs;       // by algorithm, parameters, world, ticks, seed
    std::vector<std::string> unfinished;  // folders with records but no marker
};

// The finished runs in the folders directly inside folder (a sweep's output folder).
CollectedFolder CollectRuns(const std::filesystem::path& folder);

// Whether a record's text is a value that is not finite, as the C library prints one:
// "nan", "-nan", "inf", "-inf" (any case, "infinity" too).
bool IsNonFiniteText(std::string_view text);

// The records of one run's Program_Data.
std::vector<SwarmRecords> ReadSwarmRecords(const std::filesystem::path& dataFolder);

}  // namespace ecosim
