/*
 * Boils each run's leader records down to a few measures and writes them as one row per run.
 * MeasuresOfRun goes through the records once for the late mean and the final episode mean, then
 * takes the area from the curve RunCurve builds. WritePerSeedTable calls it for each run with the
 * same options. A measure without data is not a number, which keeps it apart from a true zero.
 */
#include "runner/PerSeedTable.h"

#include <cmath>
#include <limits>

#include "analysis/Csv.h"
#include "common/NumberText.h"

namespace ecosim {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Text that is no finite number counts as 0. The bound keeps the cast within long long, whose
// limit is about 9.22e18; a fraction is cut off.
long long WholeOf(const std::string& text) {
    const double value = TableNumber(text);
    return std::isfinite(value) && std::abs(value) < 9e18 ? static_cast<long long>(value) : 0;
}

}  // namespace

RunMeasures MeasuresOfRun(const CollectedRun& run, const PerSeedOptions& options) {
    RunMeasures measures{};
    // Multiplying first loses less to whole division: 10 ticks give 7, where 10 / 4 * 3 would give
    // 6. Of 5000 ticks the window starts after 3750, so a record at 3750 is outside it.
    measures.lateFrom = options.lateFrom.value_or(run.marker.ticks * 3 / 4);
    measures.episodeEnds = run.marker.episodes;

    double lateSum = 0;
    // Starts below zero so that records from before the first episode end, at count 0, are taken
    // too.
    long long lastEnds = -1;
    double lastSum = 0;
    int lastCount = 0;
    for (const LeaderRow& row : run.rows) {
        const double reward = TableNumber(row.episodeReward);
        // Skipped before its count is looked at, so a later count without any reward does not
        // discard the sums of the one before.
        if (std::isnan(reward)) continue;
        if (WholeOf(row.tick) > measures.lateFrom) lateSum += reward, ++measures.lateRecords;
        const long long ends = WholeOf(row.episodeEnds);
        // A higher count starts the sums afresh. Counts 0, 1, 1 with rewards 5, 2, 6 leave 2 and
        // 6, a mean of 4.
        if (ends > lastEnds) lastEnds = ends, lastSum = 0, lastCount = 0;
        if (ends == lastEnds) lastSum += reward, ++lastCount;
    }
    measures.lateMeanReward = measures.lateRecords > 0 ? lateSum / static_cast<double>(measures.lateRecords) : kNone;
    measures.finalEpisodeReward = lastCount > 0 ? lastSum / lastCount : kNone;

    CurveOptions curve;
    curve.bin = options.bin;
    const auto points = RunCurve(run, curve);
    // A single point spans no ticks and gives an area of 0; no points at all give no area.
    measures.auc = points.empty() ? kNone : 0;
    for (auto at = points.begin(); at != points.end() && std::next(at) != points.end(); ++at) {
        const auto next = std::next(at);
        // Width times mean height: points at 0 and 100 with rewards 2 and 4 add 100 * 6 / 2 = 300.
        // The width comes from the positions themselves, not from the bin setting.
        measures.auc += static_cast<double>(next->first - at->first) * (at->second + next->second) / 2;
    }
    return measures;
}

// These names must match the columns WritePerSeedTable writes, as the compare command looks them
// up in that header.
const std::vector<std::string>& PerSeedMeasureColumns() {
    static const std::vector<std::string> columns{"late_mean_reward", "auc", "final_episode_reward",
                                                  "episode_ends"};
    return columns;
}

void WritePerSeedTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points, const PerSeedOptions& options) {
    CsvWriter csv(out);
    WriteHeader(csv, header,
                "one row per run; the late window is the records after late_from (" +
                    (options.lateFrom ? "--late " + std::to_string(*options.lateFrom)
                                      : std::string("the last quarter of each run")) +
                    "), auc the trapezoid area under the run's curve in bins of " +
                    std::to_string(options.bin) + " main ticks");
    std::vector<std::string> names{"run"};
    for (auto& name : PointColumnNames()) names.push_back(std::move(name));
    // Same order as the cells pushed below. "seed" has to stay between the point's columns and the
    // measures, because the compare command takes everything between "run" and "seed" as the
    // point.
    for (const char* name : {"seed", "late_from", "late_records", "late_mean_reward", "auc",
                             "final_episode_reward", "episode_ends"}) {
        names.emplace_back(name);
    }
    csv.Row(names);
    for (const auto& point : points) {
        for (const CollectedRun* run : point.runs) {
            const RunMeasures measures = MeasuresOfRun(*run, options);
            std::vector<std::string> row{run->name};
            row.insert(row.end(), point.cells.begin(), point.cells.end());
            row.push_back(std::to_string(run->marker.seed));
            row.push_back(std::to_string(measures.lateFrom));
            row.push_back(std::to_string(measures.lateRecords));
            for (const double value : {measures.lateMeanReward, measures.auc, measures.finalEpisodeReward}) {
                row.push_back(FormatGeneral6OrEmpty(value));
            }
            row.push_back(std::to_string(measures.episodeEnds));
            csv.Row(row);
        }
    }
}

}  // namespace ecosim
