/*
 * Writes learning curves as CSV rows, reads them back and gives each curve a short label. The
 * reader depends on the column order of the writers: whatever stands left of the x column is the
 * key, and rows with equal keys form one curve. Labels are made after the last row, since a column
 * is worth naming only if the keys differ in it.
 */
#include "analysis/CurveTable.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>

#include "common/NumberText.h"

namespace ecosim {
namespace {

// The order counts twice: WriteCurveRow writes its values in it, and ReadCurveTable picks
// statAt[0] to statAt[4] by it.
constexpr std::string_view kStatColumns[] = {"replicates", "mean", "sd", "se", "ci95"};

double Number(const std::string& text) {
    return ParseDecimal(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

// First finds the columns that vary, then joins their cells for each key. With columns algorithm
// and alpha, the keys (QL, 0.1) and (QL, 0.2) become "alpha=0.1" and "alpha=0.2".
std::vector<std::string> KeyLabels(const std::vector<std::string>& columns,
                                   const std::vector<std::vector<std::string>>& keys,
                                   std::string_view leftOut) {
    // A column tells keys apart when two of them hold different values in it; an empty
    // cell (not applicable) differs from nothing.
    std::vector<bool> varies(columns.size(), false);
    // The first non-empty cell of each column. Comparing with it alone is enough: if two cells
    // differ, at least one of them differs from the first.
    std::vector<const std::string*> seen(columns.size(), nullptr);
    for (const auto& key : keys) {
        for (std::size_t c = 0; c < columns.size() && c < key.size(); ++c) {
            if (key[c].empty()) continue;
            if (seen[c] && *seen[c] != key[c]) varies[c] = true;
            if (!seen[c]) seen[c] = &key[c];
        }
    }
    std::vector<std::string> labels;
    for (const auto& key : keys) {
        std::string label;
        for (std::size_t c = 0; c < columns.size() && c < key.size(); ++c) {
            if (!varies[c] || key[c].empty() || columns[c] == leftOut) continue;
            if (!label.empty()) label += ' ';
            label += columns[c] == "algorithm" ? key[c] : columns[c] + "=" + key[c];
        }
        // When no column tells this key apart, as with a single curve, its first cell serves as
        // the label. Every key gets a label, so the result lines up with the keys.
        labels.push_back(label.empty() ? key.empty() ? "" : key.front() : label);
    }
    return labels;
}

void LabelCurves(CurveTable& table, std::string_view leftOut) {
    std::vector<std::vector<std::string>> keys;
    for (const auto& curve : table.curves) keys.push_back(curve.key);
    const auto labels = KeyLabels(table.keyColumns, keys, leftOut);
    for (std::size_t i = 0; i < labels.size(); ++i) table.curves[i].label = labels[i];
}

void WriteCurveColumns(CsvWriter& csv, const std::vector<std::string>& keyColumns,
                       std::string_view xColumn) {
    std::vector<std::string> names = keyColumns;
    names.emplace_back(xColumn);
    for (const auto column : kStatColumns) names.emplace_back(column);
    csv.Row(names);
}

// The key needs as many cells as there are key columns, because ReadCurveTable skips rows whose
// length differs from the heading.
void WriteCurveRow(CsvWriter& csv, const std::vector<std::string>& key, double x,
                   const ReplicateSummary& stats) {
    std::vector<std::string> row = key;
    row.push_back(FormatShortest(x));
    row.push_back(std::to_string(stats.count));
    for (const double value : {stats.mean, stats.sd, stats.se, stats.ci95}) row.push_back(FormatGeneral6OrEmpty(value));
    csv.Row(row);
}

// Clears the table before anything else, so a failed read loses its former contents. The problem
// is set only when the result is false.
bool ReadCurveTable(const std::string& path, CurveTable& table, std::string& problem) {
    table = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read '" + path + "'";
        return false;
    }
    std::vector<std::string> names;
    std::size_t xAt = 0;
    std::vector<std::size_t> statAt;
    std::map<std::vector<std::string>, std::size_t> curveIndex;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened as binary, so a CR before the LF may remain; it would otherwise stick
        // to the last column name and hide "ci95".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.starts_with("#")) continue;
        auto fields = SplitCsvLine(line);
        if (names.empty()) {
            names = std::move(fields);
            const auto x = std::find_if(names.begin(), names.end(), [](const std::string& n) {
                return n == kTickColumn || n == kEpisodeEndColumn;
            });
            for (const auto column : kStatColumns) {
                statAt.push_back(static_cast<std::size_t>(
                    std::find(names.begin(), names.end(), column) - names.begin()));
            }
            // A column that is not found has the index names.size(), so the largest index reveals
            // whether one is missing.
            if (x == names.end() || *std::max_element(statAt.begin(), statAt.end()) >= names.size()) {
                problem = "'" + path + "' is not a curve table of 'ecosim-run collect': it needs a "
                          "column tick or episode_end and the columns replicates, mean, sd, se "
                          "and ci95";
                return false;
            }
            xAt = static_cast<std::size_t>(x - names.begin());
            table.xColumn = *x;
            table.keyColumns.assign(names.begin(), x);
            continue;
        }
        if (fields.size() != names.size()) continue;
        std::vector<std::string> key(fields.begin(), fields.begin() + static_cast<long>(xAt));
        // The index is stored only for a new key. Curves thus keep the order of their first rows,
        // and the rows of one curve need not be adjacent.
        const auto [found, added] = curveIndex.try_emplace(key, table.curves.size());
        if (added) table.curves.push_back({key, {}, {}});
        // NaN fails both comparisons below and gives a count of 0, as a negative number does; the
        // upper limit keeps the cast within the range of int.
        const double replicates = Number(fields[statAt[0]]);
        const ReplicateSummary stats{
            Number(fields[statAt[1]]), Number(fields[statAt[2]]), Number(fields[statAt[3]]),
            Number(fields[statAt[4]]),
            replicates >= 0 && replicates < 1e9 ? static_cast<int>(replicates) : 0};
        table.curves[found->second].points.push_back({Number(fields[xAt]), stats});
    }
    // Also reached when there are only comments and blank lines. A heading without rows is
    // accepted and gives no curves.
    if (names.empty()) {
        problem = "'" + path + "' is empty";
        return false;
    }
    LabelCurves(table);
    return true;
}

}  // namespace ecosim
