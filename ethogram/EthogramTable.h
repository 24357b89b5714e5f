#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ecosim {

class DataFolder;

// The rows of one swarm's ethogram file, read back at an episode end, and the measure
// computed from them: the mean share of the lower approximation of the taken rows, as in
// rough set theory.
class EthogramTable {
public:
    using Row = std::vector<std::string>;

    // Replaces rawRows with the file's rows when it holds at least one line; then leaves
    // the file empty.
    void Load(const DataFolder& folder, int ethogramNumber);

    // Loads, then computes the table measure; nothing when the table is empty or damaged.
    std::optional<double> EvaluateTable(const DataFolder& folder, int ethogramNumber);

    const std::vector<Row>& Rows() const { return rows_; }
    const std::vector<Row>& RawRows() const { return rawRows_; }
    const std::vector<std::vector<double>>& IntervalBounds() const { return intervalBounds_; }

private:
    std::vector<Row> rows_;
    std::vector<Row> rawRows_;
    std::vector<std::vector<double>> intervalBounds_;
};

}  // namespace ecosim
