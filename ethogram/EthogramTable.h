#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/CopyOnWrite.h"
#include "ethogram/EthogramRows.h"

namespace ecosim {

class DataFolder;

// The rows of one swarm's ethogram file, read back at an episode end, and the measure
// computed from them: the mean share of the lower approximation of the taken rows, as in
// rough set theory. Held by value by its controller; a copy shares the three lists until
// one of the two tables changes them (a follower's copy of its leader's table is made at
// every step and usually never changed).
class EthogramTable {
public:
    using Row = EthogramRow;

    // Replaces rawRows with the file's rows when it holds at least one line; then leaves
    // the file existing and empty, so the next load sees only the rows written since.
    void Load(const DataFolder& folder, int ethogramNumber);

    // Loads, then computes the table measure, a number in [0, 1]. Nothing when no row was
    // ever loaded, or when the rows cannot be measured: a line without exactly seven fields,
    // a condition field that is not a finite decimal number, or a column whose intervals
    // cannot be built.
    std::optional<double> EvaluateTable(const DataFolder& folder, int ethogramNumber);

    // The rows as last loaded; they stay until a load finds at least one line.
    const std::vector<Row>& RawRows() const { return *rawRows_; }
    // The last evaluation's working copy, its condition columns replaced by interval numbers.
    const std::vector<Row>& Rows() const { return *rows_; }
    // Per condition column 1..6, the last evaluation's interval bounds as (lower, upper) pairs.
    const std::vector<std::vector<double>>& IntervalBounds() const { return *intervalBounds_; }

private:
    // Measures column of rows and stores its bounds; the column's numbers, or nothing.
    std::optional<std::vector<double>> BuildIntervals(int column);
    // Replaces the column's texts by interval numbers; a single interval keeps the texts.
    void Discretize(int column, const std::vector<double>& values);

    CopyOnWrite<std::vector<Row>> rows_;
    CopyOnWrite<std::vector<Row>> rawRows_;
    CopyOnWrite<std::vector<std::vector<double>>> intervalBounds_;
};

// Evaluates the swarm's table at an episode end and keeps the measure when there is one;
// with no data folder to read, nothing is evaluated and the measure stays.
void RefreshTableMeasure(EthogramTable& table, const DataFolder* folder, int ethogramNumber,
                         double& measure);

}  // namespace ecosim
