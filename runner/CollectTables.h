#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/Csv.h"
#include "runner/CollectedRuns.h"

namespace ecosim {

// The columns that tell a point of a sweep: the algorithm, the five parameters (empty
// where the algorithm does not read one, unless the runs of that algorithm take more than
// one value of it), and the run options a sweep can vary.
std::vector<std::string> PointColumnNames();

// The replicates of one point: runs that differ only in their seed.
struct PointRuns {
    std::vector<std::string> cells;  // of PointColumnNames
    std::vector<const CollectedRun*> runs;
};
// In the runs' order, which keeps the replicates of a point together.
std::vector<PointRuns> GroupByPoint(const std::vector<CollectedRun>& runs);

// Runs that may not be pooled: they differ in an option that no column holds (so that
// their rows would read as made alike). The refusal, naming two of them and the option, or
// nothing.
std::optional<std::string> UntabledDifference(const std::vector<CollectedRun>& runs);

// A number of a table; not a number for an empty cell and for "nan" or "inf" (a diverging
// algorithm), which count as missing. notFinite counts the latter.
double TableNumber(const std::string& text, long long* notFinite = nullptr);

// What a curve shows of the leader records, and against what.
enum class CurveMeasure { EpisodeReward, MeanReward, Summary, Rms };
enum class CurveAxis { Ticks, EpisodeEnds };
struct CurveOptions {
    CurveMeasure measure = CurveMeasure::EpisodeReward;
    CurveAxis axis = CurveAxis::Ticks;
    // Ticks per point; 0: a hundredth of the longest run, but at least kShortestBin.
    long long bin = 0;
};
// About five episodes (11 to 20 ticks each): a bin of a run then holds a few records
// of each swarm, where a bin of one episode would often hold none and leave its point to
// fewer seeds.
inline constexpr long long kShortestBin = 100;
std::optional<CurveMeasure> ParseCurveMeasure(const std::string& text);
std::string CurveMeasureColumn(CurveMeasure measure);  // "episode_reward"
// A run's curve: at each x (the last tick of a bin, or a count of episode ends), the mean
// of the measure over the records that fall there, from all its swarms.
std::map<long long, double> RunCurve(const CollectedRun& run, const CurveOptions& options,
                                     long long* notFinite = nullptr);
long long BinOf(const std::vector<CollectedRun>& runs, const CurveOptions& options);

// The mean over a run's swarms of the last mean reward each recorded; not a number for a
// run without records.
double FinalMeanReward(const CollectedRun& run);

// What heads every table: the version, the date of collection, the experiment files.
struct TableHeader {
    std::string version;
    std::string date;
    std::vector<std::string> experiments;  // lines naming experiment files and their hashes
};

// The block of '# ' lines that heads every table: the version, the date and what the table
// holds, the experiment files, and what an empty cell of a parameter means.
void WriteHeader(CsvWriter& csv, const TableHeader& header, const std::string& what);
// An empty cell keeps the parameter's column numeric for every reader (pandas, R, numpy); the
// one thing it changes is a group-by that leaves out rows with a missing key, as pandas' does.
inline constexpr const char* kUnreadCellNote =
    "an empty parameter cell: the algorithm does not read it (pandas: groupby(..., "
    "dropna=False) keeps its rows)";

// One row per run and leader record, the record values as written.
void WriteEpisodeTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points);
// One row per point: mean, spread and 95 % interval over the seeds of the final mean
// reward, the episodes and the agents alive at the end.
void WriteSummaryTable(std::ostream& out, const TableHeader& header,
                       const std::vector<PointRuns>& points);
// One row per point and x: the replicates that have a value there and their statistics
// (analysis/CurveTable.h), every replicate to its own end.
void WriteCurveTable(std::ostream& out, const TableHeader& header,
                     const std::vector<PointRuns>& points, const CurveOptions& options);

}  // namespace ecosim
