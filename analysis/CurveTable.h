#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/Csv.h"
#include "analysis/ReplicateStatistics.h"

namespace ecosim {

// curves.csv, the learning curves between 'ecosim-run collect' and ecosim-plot. One row
// per curve and x position. The columns before the x column name the curve (the algorithm,
// every option the runs differ in, the measure); then the x column, "tick" (the last main
// tick of a bin of ticks) or "episode_end" (the count of episode ends since the start);
// then the replicates that have a value there and their mean, sd, se and ci95 (Replicate
// Summary; empty where not a number).
inline constexpr std::string_view kTickColumn = "tick";
inline constexpr std::string_view kEpisodeEndColumn = "episode_end";

struct CurvePoint {
    double x;
    ReplicateSummary stats;
};
struct Curve {
    std::vector<std::string> key;  // the values of the key columns
    std::string label;             // what tells it from the other curves of its table
    std::vector<CurvePoint> points;
};
struct CurveTable {
    std::vector<std::string> keyColumns;
    std::string xColumn;
    std::vector<Curve> curves;  // in the order of their first row
};

void WriteCurveColumns(CsvWriter& csv, const std::vector<std::string>& keyColumns,
                       std::string_view xColumn);
void WriteCurveRow(CsvWriter& csv, const std::vector<std::string>& key, double x,
                   const ReplicateSummary& stats);

// Reads a table written as above (comment lines skipped, columns found by name) and labels
// its curves: by the values of the key columns that differ between curves, "column=value"
// but for the algorithm, leaving out empty cells (a parameter the algorithm does not read).
bool ReadCurveTable(const std::string& path, CurveTable& table, std::string& problem);

// Labels the curves so; a column left out is not named (the panels of a figure say it).
void LabelCurves(CurveTable& table, std::string_view leftOut = {});
// The same labels for any keys: the values of columns, one key per row of a table.
std::vector<std::string> KeyLabels(const std::vector<std::string>& columns,
                                   const std::vector<std::vector<std::string>>& keys,
                                   std::string_view leftOut = {});

}  // namespace ecosim
