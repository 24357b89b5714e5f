/*
 * Turns the collected runs into the episode, summary and curve tables. GroupByPoint cuts the
 * sorted runs into points, working out the cells that name each point once, and the three writers
 * walk those points, so the tables share their order and key columns. A record's text becomes a
 * number only through TableNumber, which gives not-a-number for a missing value; the episode table
 * copies the texts untouched. A point holds pointers into the vector of runs, which therefore has
 * to outlive it unchanged. For curves against ticks, options.bin has to be set from BinOf first,
 * since RunCurve divides by it.
 */
#include "runner/CollectTables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "analysis/Csv.h"
#include "analysis/CurveTable.h"
#include "analysis/ReplicateStatistics.h"
#include "common/NumberText.h"
#include "runner/JobList.h"
#include "runner/SweepPlan.h"

namespace ecosim {
namespace {

// Marks a value as missing: RunCurve drops records that read as this, and WriteCurveTable puts it
// in for a replicate without a point at some x.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Everything that tells runs apart but their seed.
auto PointKey(const CollectedRun& run) {
    const RunManifest& m = run.marker;
    // The tuple holds references into run, so it may not outlive it. The fields stand in the order
    // that CollectRuns sorts by, without seed and name; a field added here but not there could
    // scatter the replicates of a point, because GroupByPoint compares neighbours only.
    return std::tie(run.algorithm, m.label, m.parameters, m.ticks, m.width, m.height, m.scale,
                    m.generateAgents, m.killAgents, m.generateAdversaries);
}

std::string Switch(bool on) { return on ? "on" : "off"; }

// The cells follow the order of PointColumnNames, and a change to one needs the same change in the
// other. Whether a parameter is shown depends on all runs of the algorithm, not on this point
// alone: if the algorithm does not read it and each of its runs holds 0.1, the cell is empty; if
// one of them holds 0.2, every run of that algorithm shows its value.
std::vector<std::string> PointCells(const CollectedRun& run, const std::vector<CollectedRun>& all) {
    const RunManifest& m = run.marker;
    std::vector<std::string> cells{ShownAlgorithm(run)};
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        bool shown = ReadsParameter(run.algorithm, ParameterOfAxis(axis));
        // Runs crossed over a parameter they do not read stay told apart.
        for (const auto& other : all) {
            if (shown) break;
            shown = other.algorithm == run.algorithm &&
                    other.marker.parameters[axis] != m.parameters[axis];
        }
        cells.push_back(shown ? FormatShortest(m.parameters[axis]) : "");
    }
    // These four numbers and the three switches below fill the columns named by kRunAxes, so they
    // have to keep its order.
    for (const long long value : {m.ticks, static_cast<long long>(m.width),
                                  static_cast<long long>(m.height), static_cast<long long>(m.scale)}) {
        cells.push_back(std::to_string(value));
    }
    for (const bool on : {m.generateAgents, m.killAgents, m.generateAdversaries}) {
        cells.push_back(Switch(on));
    }
    return cells;
}

// The command was given inside the run's folder, so the line goes there first. Each word is quoted
// on its own, which keeps a word with spaces a single argument when the line is pasted into a
// shell.
std::string ShellCommand(const CollectedRun& run) {
    std::string line = "cd " + ShellQuote(run.name) + " &&";
    for (const auto& word : run.marker.command) line += " " + ShellQuote(word);
    return line;
}

// Adds three cells in the order _mean, _sd, _ci95, which is how WriteSummaryTable names its
// columns.
void SpreadCells(std::vector<std::string>& row, const std::vector<double>& values) {
    const ReplicateSummary stats = OverReplicates(values);
    for (const double value : {stats.mean, stats.sd, stats.ci95}) row.push_back(FormatGeneral6OrEmpty(value));
}

// Returns a reference into the row, so no text is copied for each record. EpisodeReward leaves the
// switch and shares the return at the end, which gives every path a result without a default case.
const std::string& MeasureText(const LeaderRow& row, CurveMeasure measure) {
    switch (measure) {
        case CurveMeasure::MeanReward: return row.meanReward;
        case CurveMeasure::Summary: return row.summary;
        case CurveMeasure::Rms: return row.rms;
        case CurveMeasure::EpisodeReward: break;
    }
    return row.episodeReward;
}

long long WholeOf(const std::string& text) {
    const double value = TableNumber(text);
    // The bound of 9e18 lies just below the largest long long, about 9.22e18, so the cast stays
    // defined. Not-a-number fails the test and gives 0, and a fraction is cut off.
    return std::isfinite(value) && std::abs(value) < 9e18 ? static_cast<long long>(value) : 0;
}

}  // namespace

void WriteHeader(CsvWriter& csv, const TableHeader& header, const std::string& what) {
    csv.Comment(header.version);
    csv.Comment("collected " + header.date + ": " + what);
    for (const auto& line : header.experiments) csv.Comment(line);
    csv.Comment(kUnreadCellNote);
}

// The names and PointCells are matched by position alone: the algorithm, the parameters, then the
// run options.
std::vector<std::string> PointColumnNames() {
    std::vector<std::string> names{"algorithm"};
    for (const auto& axis : kParameterAxes) names.emplace_back(axis.column);
    for (const auto& axis : kRunAxes) names.emplace_back(axis.column);
    return names;
}

std::vector<PointRuns> GroupByPoint(const std::vector<CollectedRun>& runs) {
    std::vector<PointRuns> points;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Only the run before is compared, so the runs have to come sorted as CollectRuns leaves
        // them. With seeds 1, 2, 3 of one setting followed by seed 1 of another, the fourth run
        // opens the second point.
        if (i == 0 || PointKey(runs[i]) != PointKey(runs[i - 1])) {
            points.push_back({PointCells(runs[i], runs), {}});
        }
        points.back().runs.push_back(&runs[i]);
    }
    return points;
}

// Comparing each run with the first is enough: if all equal the first, they equal each other. When
// a pair differs in both options, the message names --records, the later test. An empty list has
// no difference.
std::optional<std::string> UntabledDifference(const std::vector<CollectedRun>& runs) {
    for (const auto& run : runs) {
        const RunManifest& a = runs.front().marker;
        const RunManifest& b = run.marker;
        std::string option;
        if (a.reference != b.reference) option = "--reference";
        if (a.records != b.records) option = "--records (" + a.records + " and " + b.records + ")";
        if (option.empty()) continue;
        return "the runs " + runs.front().name + " and " + run.name + " differ in " + option +
               ", which no column of the tables holds, so their rows would read as made alike; "
               "collect them apart (each into its own folder with --into)";
    }
    return std::nullopt;
}

double TableNumber(const std::string& text, long long* notFinite) {
    const auto value = ParseDecimal(text);
    // An empty text is missing but not counted, since a column may rightly be empty, as rms is for
    // algorithms without it.
    if (!value) {
        // "nan", "-nan", "inf": what a diverging algorithm writes.
        if (notFinite && !text.empty()) ++*notFinite;
        return kNone;
    }
    if (!std::isfinite(*value)) {
        if (notFinite) ++*notFinite;
        return kNone;
    }
    return *value;
}

// Tries each measure against its own column name, so the spellings are kept in CurveMeasureColumn
// alone. A new measure has to be added to this list as well to be accepted.
std::optional<CurveMeasure> ParseCurveMeasure(const std::string& text) {
    for (const auto measure : {CurveMeasure::EpisodeReward, CurveMeasure::MeanReward,
                               CurveMeasure::Summary, CurveMeasure::Rms}) {
        if (text == CurveMeasureColumn(measure)) return measure;
    }
    return std::nullopt;
}

std::string CurveMeasureColumn(CurveMeasure measure) {
    switch (measure) {
        case CurveMeasure::MeanReward: return "mean_reward";
        case CurveMeasure::Summary: return "summary";
        case CurveMeasure::Rms: return "rms";
        case CurveMeasure::EpisodeReward: break;
    }
    return "episode_reward";
}

long long BinOf(const std::vector<CollectedRun>& runs, const CurveOptions& options) {
    if (options.bin > 0) return options.bin;
    long long longest = 0;
    for (const auto& run : runs) longest = std::max(longest, run.marker.ticks);
    // The division rounds up, so the longest run spans at most 100 bins: 25050 ticks give (25050 +
    // 99) / 100 = 251. Up to 10000 ticks, and with no runs at all, the result is kShortestBin.
    return std::max(kShortestBin, (longest + 99) / 100);
}

std::map<long long, double> RunCurve(const CollectedRun& run, const CurveOptions& options,
                                     long long* notFinite) {
    // Sum and count for each x; a new entry starts at zero for both. Records of all swarms go into
    // the same sum, so a swarm with more records in a bin weighs more there.
    std::map<long long, std::pair<double, int>> sums;
    for (const LeaderRow& row : run.rows) {
        const double value = TableNumber(MeasureText(row, options.measure), notFinite);
        // Skipped before its x is entered, so a bin with nothing but missing values has no point
        // at all instead of a false zero.
        if (std::isnan(value)) continue;
        long long x = WholeOf(row.episodeEnds);
        if (options.axis == CurveAxis::Ticks) {
            const long long tick = WholeOf(row.tick);
            // Rounds the tick up to a multiple of the bin. With a bin of 100, ticks 1 to 100 give
            // 100 and tick 101 gives 200; tick 0 stays at 0.
            x = (tick + options.bin - 1) / options.bin * options.bin;  // the bin's last tick
        }
        auto& [sum, count] = sums[x];
        sum += value;
        ++count;
    }
    std::map<long long, double> curve;
    for (const auto& [x, sum] : sums) curve[x] = sum.first / sum.second;
    return curve;
}

double FinalMeanReward(const CollectedRun& run) {
    std::map<std::string, double> lastOfSwarm;
    // Rows are in the order written, so a later one replaces the earlier value of its swarm. A
    // missing last value replaces a number too: a swarm that diverged at the end does not fall
    // back on an older reward.
    for (const LeaderRow& row : run.rows) lastOfSwarm[row.swarm] = TableNumber(row.meanReward);
    std::vector<double> finals;
    for (const auto& [swarm, value] : lastOfSwarm) finals.push_back(value);
    return OverReplicates(finals).mean;
}

void WriteEpisodeTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points) {
    CsvWriter csv(out);
    std::size_t runCount = 0;
    for (const auto& point : points) runCount += point.runs.size();
    WriteHeader(csv, header,
                std::to_string(runCount) + " runs, each made by the command below");
    for (const auto& point : points) {
        for (const CollectedRun* run : point.runs) {
            csv.Comment("run " + run->name + ": " + ShellCommand(*run));
        }
    }
    // From here the names have to match, place by place, the prefix and the eight record cells
    // built below.
    std::vector<std::string> names{"run"};
    for (auto& name : PointColumnNames()) names.push_back(std::move(name));
    for (const char* name : {"seed", "tick", "episode_ends", "swarm", "leader", "summary",
                             "mean_reward", "episode_reward", "rms"}) {
        names.emplace_back(name);
    }
    csv.Row(names);
    for (const auto& point : points) {
        for (const CollectedRun* run : point.runs) {
            // The cells that all records of a run share are built once and copied for each row. A
            // run without records adds no row, though its command is still listed above.
            std::vector<std::string> prefix{run->name};
            prefix.insert(prefix.end(), point.cells.begin(), point.cells.end());
            prefix.push_back(std::to_string(run->marker.seed));
            for (const LeaderRow& r : run->rows) {
                std::vector<std::string> row = prefix;
                for (const std::string* cell : {&r.tick, &r.episodeEnds, &r.swarm, &r.leader,
                                                &r.summary, &r.meanReward, &r.episodeReward, &r.rms}) {
                    row.push_back(*cell);
                }
                csv.Row(row);
            }
        }
    }
}

void WriteSummaryTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points) {
    CsvWriter csv(out);
    WriteHeader(csv, header,
                "mean, sample standard deviation and 95 % confidence half-width (Student's t) "
                "over seeds");
    std::vector<std::string> names = PointColumnNames();
    names.emplace_back("seeds");
    for (const char* quantity : {"final_mean_reward", "episodes", "agents_alive"}) {
        for (const char* stat : {"_mean", "_sd", "_ci95"}) names.push_back(std::string(quantity) + stat);
    }
    csv.Row(names);
    for (const auto& point : points) {
        std::vector<std::string> row = point.cells;
        row.push_back(std::to_string(point.runs.size()));
        // One value per replicate in each list, so the spread is taken over seeds and not over
        // swarms or records.
        std::vector<double> finals, episodes, agents;
        for (const CollectedRun* run : point.runs) {
            finals.push_back(FinalMeanReward(*run));
            episodes.push_back(static_cast<double>(run->marker.episodes));
            agents.push_back(static_cast<double>(run->marker.agents));
        }
        SpreadCells(row, finals);
        SpreadCells(row, episodes);
        SpreadCells(row, agents);
        csv.Row(row);
    }
}

void WriteCurveTable(std::ostream& out, const TableHeader& header,
                     const std::vector<PointRuns>& points, const CurveOptions& options) {
    CsvWriter csv(out);
    const std::string measure = CurveMeasureColumn(options.measure);
    WriteHeader(csv, header,
                "learning curves of " + measure +
                    (options.axis == CurveAxis::Ticks
                         ? " in bins of " + std::to_string(options.bin) + " main ticks"
                         : std::string(" at each count of episode ends")) +
                    "; statistics over the seeds that have a value there");
    std::vector<std::string> keyColumns = PointColumnNames();
    keyColumns.emplace_back("measure");
    WriteCurveColumns(csv, keyColumns,
                      options.axis == CurveAxis::Ticks ? kTickColumn : kEpisodeEndColumn);
    for (const auto& point : points) {
        std::vector<std::map<long long, double>> curves;
        // The union of the x of all replicates, in rising order. If one run ends at tick 300 and
        // another at 500, with bins of 100, the rows at 400 and 500 still appear and rest on the
        // second run alone.
        std::set<long long> xs;
        for (const CollectedRun* run : point.runs) {
            curves.push_back(RunCurve(*run, options));
            for (const auto& [x, value] : curves.back()) xs.insert(x);
        }
        std::vector<std::string> key = point.cells;
        key.push_back(measure);
        for (const long long x : xs) {
            std::vector<double> values;
            for (const auto& curve : curves) {
                const auto found = curve.find(x);
                // A replicate without a point here is passed as missing, not as zero, which would
                // pull the mean down.
                values.push_back(found == curve.end() ? kNone : found->second);
            }
            WriteCurveRow(csv, key, static_cast<double>(x), OverReplicates(values));
        }
    }
}

}  // namespace ecosim
