#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "runner/CollectedRuns.h"

namespace ecosim {

// The replicates of one point: runs that differ only in their seed.
struct PointRuns {
    std::string label;  // the algorithm, and what else varies among the collected runs
    std::vector<const CollectedRun*> runs;
};
// In the runs' order, which keeps the replicates of a point together.
std::vector<PointRuns> GroupByPoint(const std::vector<CollectedRun>& runs);

// The mean over a run's swarms of the last mean reward each recorded; not a number for a
// run without records.
double FinalMeanReward(const CollectedRun& run);
// A run's learning curve: at each episode index, the mean reward averaged over the swarms
// that recorded that many episodes.
std::vector<double> LearningCurve(const CollectedRun& run);

// What heads every table: the version, the date of collection, and with commands the exact
// command of each run, run from its own folder.
struct TableHeader {
    std::string version;
    std::string date;
};

// One row per run, swarm and recorded episode, the record values as written.
void WriteEpisodeTable(std::ostream& out, const TableHeader& header,
                       const std::vector<CollectedRun>& runs);
// One row per point: mean and spread over the seeds of the final mean reward, the episodes
// and the agents alive at the end.
void WriteSummaryTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points);
// One row per point and episode index: the mean over seeds of the runs' learning curves and
// their spread, over the seeds that reached that episode.
void WriteCurveTable(std::ostream& out, const TableHeader& header,
                     const std::vector<PointRuns>& points);

}  // namespace ecosim
