#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/Types.h"
#include "ecosystem/RunManifest.h"

namespace ecosim {

// One row of a run's Run_Tables/leader_records.csv, as its texts.
struct LeaderRow {
    std::string tick;         // the main tick that wrote it
    std::string episodeEnds;  // the episode ends so far
    std::string swarm;
    std::string leader;
    std::string summary;
    std::string meanReward;
    std::string episodeReward;  // the mean of the rewards since the leader's last record
    std::string rms;            // empty for the algorithms without it
};

// A finished run found in a folder.
struct CollectedRun {
    std::string name;  // its folder's name
    ControllerKind algorithm = ControllerKind::EGreedy;
    RunManifest marker;
    std::vector<LeaderRow> rows;  // in the order written
};

struct LeftOut {
    std::string name;
    std::string reason;
};

struct CollectedFolder {
    std::vector<CollectedRun> runs;  // by algorithm, parameters, options, seed
    std::vector<std::string> unfinished;  // folders with records but no marker
    std::vector<LeftOut> withoutTables;   // finished, but with nothing to collect
};

// The finished runs in the folders directly inside folder (a sweep's output folder).
CollectedFolder CollectRuns(const std::filesystem::path& folder);

// A run's leader records, or nothing when its table is missing or has not its columns.
std::optional<std::vector<LeaderRow>> ReadLeaderRecords(const std::filesystem::path& runFolder);

}  // namespace ecosim
