#pragma once

#include <filesystem>
#include <map>
#include <optional>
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

// What the tables call a run's algorithm: the user's label of an external learner's runs
// (or of any), else the algorithm's name.
const std::string& ShownAlgorithm(const CollectedRun& run);

struct LeftOut {
    std::string name;
    std::string reason;
};

struct CollectedFolder {
    std::vector<CollectedRun> runs;  // by algorithm, parameters, options, seed
    std::vector<LeftOut> unfinished;     // runs that have not ended, or have no manifest
    std::vector<LeftOut> withoutTables;  // ended, but with nothing to collect
    // A run.json that is no manifest, or one that the run's own tables belie: nothing is
    // collected until it is mended or removed.
    std::vector<LeftOut> refused;
};

// The finished runs in the folders directly inside folder (a sweep's output folder, or any
// folder of runs: a runner's, a job's, a Python world's or environment's).
CollectedFolder CollectRuns(const std::filesystem::path& folder);

// The settings line at the head of a run's leader_records.csv, as key=value pairs; empty
// when it has none.
std::map<std::string, std::string> ReadTableSettings(const std::filesystem::path& runFolder);

// Where a run's manifest and its own tables disagree: a setting, or records past the tick
// it says the run ended at. Nothing when they agree.
std::optional<std::string> TablesDisagree(const RunManifest& manifest,
                                          const std::map<std::string, std::string>& settings,
                                          const std::vector<LeaderRow>& rows);

// A run's leader records, or nothing when its table is missing or has not its columns.
std::optional<std::vector<LeaderRow>> ReadLeaderRecords(const std::filesystem::path& runFolder);

}  // namespace ecosim
