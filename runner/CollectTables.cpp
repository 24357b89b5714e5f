#include "runner/CollectTables.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "common/NumberText.h"
#include "analysis/Csv.h"
#include "runner/JobList.h"
#include "analysis/ReplicateStatistics.h"

namespace ecosim {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

auto PointKey(const CollectedRun& run) {
    const RunMarker& m = run.marker;
    return std::tie(run.algorithm, m.parameters, m.width, m.height, m.ticks);
}

double NumberOf(const std::string& text) { return ParseDecimal(text).value_or(kNone); }

// Empty for "not a number": a cell with nothing to say.
std::string Cell(double value) { return std::isnan(value) ? "" : FormatGeneral6(value); }

std::vector<std::string> PointColumns(const CollectedRun& run) {
    std::vector<std::string> cells{run.marker.algorithm};
    for (const double value : run.marker.parameters) cells.push_back(FormatShortest(value));
    return cells;
}

std::vector<std::string> ColumnNames(std::vector<std::string> first,
                                     std::vector<std::string> last) {
    std::vector<std::string> names = std::move(first);
    names.push_back("algorithm");
    for (const auto& axis : kParameterAxes) names.emplace_back(axis.column);
    names.insert(names.end(), last.begin(), last.end());
    return names;
}

std::string ShellCommand(const CollectedRun& run) {
    std::string line = "cd " + ShellQuote(run.name) + " &&";
    for (const auto& word : run.marker.command) line += " " + ShellQuote(word);
    return line;
}

void WriteHeader(CsvWriter& csv, const TableHeader& header, const std::string& what) {
    csv.Comment(header.version);
    csv.Comment("collected " + header.date + ": " + what);
}

// The label's parts beyond the algorithm: only what takes more than one value.
std::string PointLabel(const CollectedRun& run, const std::vector<CollectedRun>& all) {
    const RunMarker& m = run.marker;
    std::string label(InfoOf(run.algorithm).name);
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        for (const auto& other : all) {
            if (other.marker.parameters[axis] != m.parameters[axis]) {
                label += " " + std::string(kParameterAxes[axis].tag) + "=" +
                         FormatShortest(m.parameters[axis]);
                break;
            }
        }
    }
    for (const auto& other : all) {
        if (other.marker.width != m.width || other.marker.height != m.height) {
            label += " " + std::to_string(m.width) + "x" + std::to_string(m.height);
            break;
        }
    }
    for (const auto& other : all) {
        if (other.marker.ticks != m.ticks) {
            label += " " + std::to_string(m.ticks) + " ticks";
            break;
        }
    }
    return label;
}

void AddSpreadCells(std::vector<std::string>& row, const std::vector<double>& values) {
    const ReplicateSummary stats = OverReplicates(values);
    row.push_back(Cell(stats.mean));
    row.push_back(Cell(stats.sd));
}

}  // namespace

std::vector<PointRuns> GroupByPoint(const std::vector<CollectedRun>& runs) {
    std::vector<PointRuns> points;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i == 0 || PointKey(runs[i]) != PointKey(runs[i - 1])) {
            points.push_back({PointLabel(runs[i], runs), {}});
        }
        points.back().runs.push_back(&runs[i]);
    }
    return points;
}

double FinalMeanReward(const CollectedRun& run) {
    std::vector<double> finals;
    for (const auto& swarm : run.swarms) {
        if (!swarm.meanReward.empty()) finals.push_back(NumberOf(swarm.meanReward.back()));
    }
    return OverReplicates(finals).mean;
}

std::vector<double> LearningCurve(const CollectedRun& run) {
    std::vector<double> sums;
    std::vector<int> counts;
    for (const auto& swarm : run.swarms) {
        for (std::size_t i = 0; i < swarm.meanReward.size(); ++i) {
            const double value = NumberOf(swarm.meanReward[i]);
            if (std::isnan(value)) continue;
            if (sums.size() <= i) sums.resize(i + 1, 0.0), counts.resize(i + 1, 0);
            sums[i] += value;
            ++counts[i];
        }
    }
    std::vector<double> curve(sums.size(), kNone);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        if (counts[i] > 0) curve[i] = sums[i] / counts[i];
    }
    return curve;
}

void WriteEpisodeTable(std::ostream& out, const TableHeader& header,
                       const std::vector<CollectedRun>& runs) {
    CsvWriter csv(out);
    WriteHeader(csv, header, std::to_string(runs.size()) + " runs, each made by the command below");
    for (const auto& run : runs) csv.Comment("run " + run.name + ": " + ShellCommand(run));
    csv.Row(ColumnNames({"run"}, {"seed", "width", "height", "ticks", "swarm", "episode", "summary",
                                  "mean_reward", "rms"}));
    for (const auto& run : runs) {
        std::vector<std::string> prefix{run.name};
        for (auto& cell : PointColumns(run)) prefix.push_back(std::move(cell));
        const RunMarker& m = run.marker;
        for (const std::string& cell : {std::to_string(m.seed), std::to_string(m.width),
                                        std::to_string(m.height), std::to_string(m.ticks)}) {
            prefix.push_back(cell);
        }
        for (const auto& swarm : run.swarms) {
            for (std::size_t i = 0; i < swarm.summary.size(); ++i) {
                std::vector<std::string> row = prefix;
                row.push_back(std::to_string(swarm.swarm));
                row.push_back(std::to_string(i + 1));
                row.push_back(swarm.summary[i]);
                row.push_back(swarm.meanReward[i]);
                row.push_back(i < swarm.rms.size() ? swarm.rms[i] : "");
                csv.Row(row);
            }
        }
    }
}

void WriteSummaryTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points) {
    CsvWriter csv(out);
    WriteHeader(csv, header, "mean and sample standard deviation over seeds");
    csv.Row(ColumnNames(
        {}, {"width", "height", "ticks", "seeds", "final_mean_reward_mean", "final_mean_reward_sd",
             "episodes_mean", "episodes_sd", "agents_alive_mean", "agents_alive_sd"}));
    for (const auto& point : points) {
        const CollectedRun& first = *point.runs.front();
        std::vector<std::string> row = PointColumns(first);
        row.push_back(std::to_string(first.marker.width));
        row.push_back(std::to_string(first.marker.height));
        row.push_back(std::to_string(first.marker.ticks));
        row.push_back(std::to_string(point.runs.size()));
        std::vector<double> finals, episodes, agents;
        for (const CollectedRun* run : point.runs) {
            finals.push_back(FinalMeanReward(*run));
            episodes.push_back(static_cast<double>(run->marker.episodes));
            agents.push_back(static_cast<double>(run->marker.agents));
        }
        AddSpreadCells(row, finals);
        AddSpreadCells(row, episodes);
        AddSpreadCells(row, agents);
        csv.Row(row);
    }
}

void WriteCurveTable(std::ostream& out, const TableHeader& header,
                     const std::vector<PointRuns>& points) {
    CsvWriter csv(out);
    WriteHeader(csv, header, "learning curves, mean and sample standard deviation over seeds");
    csv.Row({"curve", "episode", "seeds", "mean_reward", "sd"});
    for (const auto& point : points) {
        std::vector<std::vector<double>> curves;
        std::size_t longest = 0;
        for (const CollectedRun* run : point.runs) {
            curves.push_back(LearningCurve(*run));
            longest = std::max(longest, curves.back().size());
        }
        for (std::size_t i = 0; i < longest; ++i) {
            std::vector<double> values;
            for (const auto& curve : curves) values.push_back(i < curve.size() ? curve[i] : kNone);
            const ReplicateSummary stats = OverReplicates(values);
            if (stats.count == 0) continue;
            csv.Row({point.label, std::to_string(i + 1), std::to_string(stats.count),
                     Cell(stats.mean), Cell(stats.sd)});
        }
    }
}

}  // namespace ecosim
