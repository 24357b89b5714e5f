#include "ethogram/EthogramTable.h"

#include "common/DataFolder.h"
#include "ethogram/Discretization.h"
#include "ethogram/RoughSet.h"

namespace ecosim {

void EthogramTable::Load(const DataFolder& folder, int ethogramNumber) {
    const RecordFileName fileName = EthogramRecordName(ethogramNumber);
    if (const std::optional<std::string> content = folder.Read(fileName)) {
        std::vector<Row> rows = ParseEthogramRows(*content);
        if (!rows.empty()) rawRows_.Reset(std::move(rows));
    }
    folder.Truncate(fileName);
}

std::optional<double> EthogramTable::EvaluateTable(const DataFolder& folder, int ethogramNumber) {
    intervalBounds_.Reset({});
    Load(folder, ethogramNumber);
    rows_ = rawRows_;
    if (rows_->empty() || !AllRowsWellFormed(*rows_)) return std::nullopt;

    // Each column is measured on its loaded texts and replaced before the next is touched.
    intervalBounds_.Reset(std::vector<std::vector<double>>(kConditionColumnCount));
    for (int c = kFirstConditionColumn; c <= kLastConditionColumn; ++c) {
        const std::optional<std::vector<double>> values = BuildIntervals(c);
        if (!values) return std::nullopt;
        Discretize(c, *values);
    }
    const std::optional<Labels> target = SelectTargetLabels(*rows_, "1");
    if (!target) return std::nullopt;
    const ConditionClasses classes = GroupByCondition(*rows_);
    const Labels lower = LowerApproximation(classes, *target);
    return MeanLowerShare(classes, lower);
}

std::optional<std::vector<double>> EthogramTable::BuildIntervals(int column) {
    std::optional<std::vector<double>> values = ColumnValues(*rows_, column);
    if (!values) return std::nullopt;
    std::optional<std::vector<double>> bounds = IntervalBoundsOf(*values);
    if (!bounds) return std::nullopt;
    intervalBounds_.Mutable()[column - kFirstConditionColumn] = std::move(*bounds);
    return values;
}

void EthogramTable::Discretize(int column, const std::vector<double>& values) {
    const std::vector<double>& bounds = (*intervalBounds_)[column - kFirstConditionColumn];
    if (bounds.size() <= 2) return;
    std::vector<Row>& rows = rows_.Mutable();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (const std::optional<int> interval = IntervalNumberOf(bounds, values[r])) {
            rows[r][column] = std::to_string(*interval);
        }
    }
}

void RefreshTableMeasure(EthogramTable& table, const DataFolder* folder, int ethogramNumber,
                         double& measure) {
    if (folder == nullptr) return;
    if (const std::optional<double> m = table.EvaluateTable(*folder, ethogramNumber)) measure = *m;
}

}  // namespace ecosim
