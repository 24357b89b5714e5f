#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/CollectTables.h"

namespace ecosim {

// per_seed.csv: one row per run, with the point's columns and the seed, and what a paper
// reports of each run, from its leader records:
//   late_from             the main tick after which the late window begins: --late, or by
//                         default three quarters of the run's ticks (the last quarter)
//   late_records          the records in the window
//   late_mean_reward      the mean episode_reward of the records written after late_from
//   auc                   the area under the run's curve (episode_reward in bins of ticks, as
//                         curves.csv has it), by the trapezoid rule from its first bin to its
//                         last, in reward x main ticks
//   final_episode_reward  the mean episode_reward of the records at the run's last count of
//                         episode ends that has any
//   episode_ends          the episode ends of the whole run
struct PerSeedOptions {
    std::optional<long long> lateFrom;  // nothing: three quarters of each run's ticks
    long long bin = kShortestBin;       // ticks per bin of the curve under auc
};

struct RunMeasures {
    long long lateFrom = 0;
    long long lateRecords = 0;
    double lateMeanReward, auc, finalEpisodeReward;  // not a number when a run has none
    long long episodeEnds = 0;
};
RunMeasures MeasuresOfRun(const CollectedRun& run, const PerSeedOptions& options);

// The measures a comparison may take, as their columns are named.
const std::vector<std::string>& PerSeedMeasureColumns();

void WritePerSeedTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points, const PerSeedOptions& options);

}  // namespace ecosim
