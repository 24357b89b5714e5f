#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/CopyOnWrite.h"
#include "common/Types.h"
#include "ethogram/EthogramRows.h"

namespace ecosim {

class DataFolder;
class EthogramTable;

// What a table's measure makes of rows kept as numbers: made ahead by any thread
// (EthogramTable::EvaluateAhead), kept by the folder with the rows, and taken by the table
// whose load takes exactly those rows, which then need not measure them itself.
struct RowsEvaluation {
    std::optional<double> measure;
    CopyOnWrite<std::vector<int>> intervals;
    CopyOnWrite<std::vector<std::vector<double>>> intervalBounds;
};

// The rows of one swarm's ethogram file, read back at an episode end, and the measure
// computed from them: the mean share of the lower approximation of the taken rows, as in
// rough set theory. Held by value by its controller; a copy shares what it holds until one
// of the two tables changes it (a follower's copy of its leader's table is made at every
// step and usually never changed).
class EthogramTable {
public:
    using Row = EthogramRow;

    // The most bytes of a file a table reads. Several leaders share a swarm number after
    // swarms split, and rows pile up over the episodes in which no leader of that number
    // records an episode end: in runs of up to 300,000 ticks of the three table-steered
    // algorithms, at scales 1 to 6 and with extreme parameters, the largest table read held
    // 3,450 rows in 132 KB. The cap is more than a hundred times that, and holds 25,000
    // rows even of the longest form (two values near 1.8e308 written out in full, about
    // 660 bytes a row). Reading and measuring a table of the cap takes about 100 MB.
    static constexpr std::size_t kMaxTableBytes = 16u << 20;

    // Replaces rawRows with the file's rows when it holds at least one line; then leaves
    // the file existing and empty, so the next load sees only the rows written since. A
    // file larger than maxBytes is read no further and counts as damaged: rawRows are
    // emptied and the table gives no result until a load finds rows again.
    void Load(DataFolder& folder, int ethogramNumber, std::size_t maxBytes = kMaxTableBytes);

    // Loads, then computes the table measure, a number in [0, 1]. Nothing when no row was
    // ever loaded, or when the rows cannot be measured: a line without exactly seven fields,
    // a condition field that is not a finite decimal number, a column whose intervals
    // cannot be built, or a file larger than maxBytes. The reference form works on rows of
    // strings, one per field, as the measure is stated step by step; the fast form works on
    // the text as read and gives the same.
    std::optional<double> EvaluateTable(DataFolder& folder, int ethogramNumber,
                                        PathMode paths = PathMode::Fast,
                                        std::size_t maxBytes = kMaxTableBytes);
    // The evaluation a table makes of these rows when a load takes them, made without a table
    // (and so by any thread).
    static std::shared_ptr<const RowsEvaluation> EvaluateAhead(const std::vector<RowNumbers>& rows);

    // Whether the last load that found anything found a file too large to read.
    bool TooLarge() const { return tooLarge_; }
    // Whether the rows as last loaded are the numbers the folder kept as it wrote them,
    // rather than a text read from the disk.
    bool LoadedAsNumbers() const { return raw_->HasNumbers(); }

    // The rows as last loaded; they stay until a load finds at least one line.
    const std::vector<Row>& RawRows() const;
    // The last evaluation's working copy, its condition columns replaced by interval numbers.
    const std::vector<Row>& Rows() const;
    // Per condition column 1..6, the last evaluation's interval bounds as (lower, upper) pairs.
    const std::vector<std::vector<double>>& IntervalBounds() const { return *intervalBounds_; }

    // A saved table keeps the rows last loaded (shared as the controllers' copies share
    // them); the last evaluation is made again from them when loaded.
    // A load reads no more than kMaxTableBytes, and keeps no rows of a file too large.
    template <class A>
    void Fields(A& a) {
        a(raw_, tooLarge_);
        if constexpr (A::kLoading) {
            const std::string& text = raw_->Text().Content();
            a.Check(text.size() <= kMaxTableBytes && !(tooLarge_ && !text.empty()),
                    "an ethogram table holds more than a load reads");
            EvaluateAgain();
        }
    }

private:
    // Load's work; the evaluation made ahead of the rows it took, if any.
    std::shared_ptr<const RowsEvaluation> Take(DataFolder& folder, int ethogramNumber,
                                               std::size_t maxBytes);
    std::optional<double> Measure();
    std::optional<double> MeasureText(const EthogramText& text);
    // Nothing when the numbers alone cannot rank a column's texts: the text form decides.
    std::optional<std::optional<double>> MeasureNumbers(const std::vector<RowNumbers>& rows);
    // Builds each condition column's intervals from its values (columnValues(c, values)
    // fills values[0, n), false when a field is no finite number) and gives each row's interval number in
    // intervals; the largest number given, -1 for none, or nothing when the rows cannot be
    // measured.
    template <class ColumnValues>
    std::optional<int> Discretize(std::size_t n, ColumnValues&& columnValues,
                                  std::vector<int>& intervals);
    // The evaluation of the rows as loaded, as the last EvaluateTable left it.
    void EvaluateAgain();
    std::optional<double> MeasureStraightforward();

    CopyOnWrite<LoadedRows> raw_;
    bool tooLarge_ = false;
    // The last evaluation: the rows it read, and for each of them and each condition column
    // the interval number that replaced the field, or -1 where the field stayed as read.
    CopyOnWrite<LoadedRows> evaluated_;
    CopyOnWrite<std::vector<int>> intervals_;
    CopyOnWrite<std::vector<std::vector<double>>> intervalBounds_;
    // The rows as strings, made when first asked for.
    mutable std::shared_ptr<const std::vector<Row>> rawRows_;
    mutable std::shared_ptr<const std::vector<Row>> rows_;
};

// Evaluates the swarm's table at an episode end and keeps the measure when there is one;
// with no data folder to read, nothing is evaluated and the measure stays.
void RefreshTableMeasure(EthogramTable& table, DataFolder* folder, int ethogramNumber,
                         double& measure, PathMode paths = PathMode::Fast);

}  // namespace ecosim
