#include "ethogram/EthogramTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <numeric>
#include <string_view>

#include "storage/DataFolder.h"
#include "common/NumberText.h"
#include "ethogram/Discretization.h"
#include "ethogram/RoughSet.h"

namespace ecosim {
namespace {

constexpr std::string_view kTaken = "1";

// A row's condition texts after discretization, each as its rank among its column's texts.
using Key = std::array<std::uint32_t, kConditionColumnCount>;

// Where a row's interval number for a condition column stands: per row, one per column.
std::size_t IntervalAt(std::size_t row, int column) {
    return row * kConditionColumnCount + (column - kFirstConditionColumn);
}

// The key of every row: per column, the rank of its text among the column's texts, so that
// keys compare as their texts do, one integer per column. A field replaced by an interval
// number (intervals, -1 where none) is ranked as that number's text.
// Each interval number 0..lastInterval's rank among their texts ("10" comes before "2").
std::vector<std::uint32_t> NumberRanks(const std::vector<std::string>& numberTexts) {
    std::vector<std::uint32_t> numberRanks(numberTexts.size());
    std::vector<std::uint32_t> byText(numberTexts.size());
    std::iota(byText.begin(), byText.end(), 0u);
    std::sort(byText.begin(), byText.end(),
              [&](std::uint32_t a, std::uint32_t b) { return numberTexts[a] < numberTexts[b]; });
    for (std::uint32_t rank = 0; rank < byText.size(); ++rank) numberRanks[byText[rank]] = rank;
    return numberRanks;
}

std::vector<std::string> NumberTexts(int lastInterval) {
    std::vector<std::string> numberTexts(static_cast<std::size_t>(lastInterval + 1));
    for (std::size_t i = 0; i < numberTexts.size(); ++i) numberTexts[i] = std::to_string(i);
    return numberTexts;
}

std::vector<Key> ConditionKeys(const EthogramText& text, const std::vector<int>& intervals,
                               int lastInterval) {
    const std::size_t n = text.RowCount();
    const std::vector<std::string> numberTexts = NumberTexts(lastInterval);
    const std::vector<std::uint32_t> numberRanks = NumberRanks(numberTexts);
    std::vector<Key> keys(n);
    std::vector<std::string_view> texts(n);
    for (int c = kFirstConditionColumn; c <= kLastConditionColumn; ++c) {
        const int k = c - kFirstConditionColumn;
        bool allNumbers = true;
        for (std::size_t r = 0; r < n; ++r) {
            const int interval = intervals[IntervalAt(r, c)];
            allNumbers = allNumbers && interval >= 0;
            texts[r] = interval >= 0 ? std::string_view(numberTexts[interval]) : text.Field(r, c);
        }
        if (allNumbers) {
            for (std::size_t r = 0; r < n; ++r) keys[r][k] = numberRanks[intervals[IntervalAt(r, c)]];
        } else if (std::all_of(texts.begin(), texts.end(), [&](std::string_view t) { return t == texts[0]; })) {
            for (std::size_t r = 0; r < n; ++r) keys[r][k] = 0;
        } else {
            std::vector<std::string_view> distinct = texts;
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            for (std::size_t r = 0; r < n; ++r) {
                keys[r][k] = static_cast<std::uint32_t>(
                    std::lower_bound(distinct.begin(), distinct.end(), texts[r]) - distinct.begin());
            }
        }
    }
    return keys;
}

// A condition column of rows kept as numbers (1 state ... 6 reward).
double ColumnValue(const RowNumbers& row, int column) {
    switch (column) {
        case 1: return row.state;
        case 2: return row.condition;
        case 3: return row.action;
        case 4: return row.probability;
        case 5: return row.value;
        default: return row.reward;
    }
}

// ConditionKeys for rows kept as numbers, whose texts are a function of their numbers: a
// column wholly replaced by interval numbers is ranked as those, and one left as read whose
// numbers are all the same bits has all texts equal. Nothing for any other column (values
// that are equal but differ in their bits, "-0.000000" and "0.000000", or a value no
// interval holds): its texts decide, and only the text form ranks them.
std::optional<std::vector<Key>> NumberKeys(const std::vector<RowNumbers>& rows,
                                           const std::vector<int>& intervals, int lastInterval) {
    const std::size_t n = rows.size();
    std::vector<std::uint32_t> numberRanks;
    if (lastInterval >= 10) {
        numberRanks = NumberRanks(NumberTexts(lastInterval));
    } else {  // single digits: their texts compare as they do
        numberRanks.resize(static_cast<std::size_t>(lastInterval + 1));
        std::iota(numberRanks.begin(), numberRanks.end(), 0u);
    }
    std::vector<Key> keys(n);
    for (int c = kFirstConditionColumn; c <= kLastConditionColumn; ++c) {
        const int k = c - kFirstConditionColumn;
        if (intervals[IntervalAt(0, c)] >= 0) {
            for (std::size_t r = 0; r < n; ++r) {
                const int interval = intervals[IntervalAt(r, c)];
                if (interval < 0) return std::nullopt;
                keys[r][k] = numberRanks[interval];
            }
            continue;
        }
        const auto first = std::bit_cast<std::uint64_t>(ColumnValue(rows[0], c));
        for (std::size_t r = 0; r < n; ++r) {
            if (intervals[IntervalAt(r, c)] >= 0 ||
                std::bit_cast<std::uint64_t>(ColumnValue(rows[r], c)) != first) {
                return std::nullopt;
            }
            keys[r][k] = 0;
        }
    }
    return keys;
}

// A class of rows with the same key.
struct ConditionClass {
    std::size_t size = 0;
    bool allTaken = true;
};

// The classes of the rows, in the order of their keys; taken(r) tells a taken row.
template <class Taken>
std::vector<ConditionClass> ClassesByKey(const std::vector<Key>& keys, Taken&& taken) {
    const std::size_t n = keys.size();
    std::vector<ConditionClass> classes;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = order[i];
        if (i == 0 || keys[r] != keys[order[i - 1]]) classes.emplace_back();
        ++classes.back().size;
        classes.back().allTaken = classes.back().allTaken && taken(r);
    }
    return classes;
}

// The mean over the classes of each one's share of the lower approximation: the classes
// whose rows were all taken.
double MeanLowerShareOf(const std::vector<ConditionClass>& classes) {
    std::size_t lowerSize = 0;
    for (const ConditionClass& k : classes) {
        if (k.allTaken) lowerSize += k.size;
    }
    double sum = 0.0;
    for (const ConditionClass& k : classes) {
        double share = 0.0;
        if (lowerSize > 0 && k.allTaken) {
            share = static_cast<double>(k.size) / static_cast<double>(lowerSize);
        }
        sum = sum + share;
    }
    return sum / static_cast<double>(classes.size());
}

// The same mean for a usual, small table (fewer than 1,024 rows and interval numbers): each
// key packed into one integer, ranks first, so that integers compare as keys do. The classes
// are counted through a hash table, and only those wholly taken are put in key order: the
// others' shares are 0, and adding 0 to the sum, which is never negative, changes nothing.
// Nothing for a larger table.
template <class Taken>
std::optional<double> MeanLowerShareOfSmall(const std::vector<Key>& keys, int numberCount,
                                            Taken&& taken) {
    constexpr int kRankBits = 10;
    const std::size_t n = keys.size();
    if (n >= (std::size_t{1} << kRankBits) || numberCount > (1 << kRankBits)) return std::nullopt;
    std::size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    int shift = 64;
    for (std::size_t s = slots; s > 1; s >>= 1) --shift;
    struct Slot {
        std::uint64_t key = ~std::uint64_t{0};  // empty: no packed key has its top bits set
        std::uint32_t size = 0;
        bool allTaken = true;
    };
    std::vector<Slot> table(slots);
    std::size_t classCount = 0;
    for (std::size_t r = 0; r < n; ++r) {
        std::uint64_t key = 0;
        for (const std::uint32_t rank : keys[r]) key = key << kRankBits | rank;
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
        while (table[at].key != key && table[at].key != ~std::uint64_t{0}) at = (at + 1) & (slots - 1);
        Slot& slot = table[at];
        if (slot.key != key) {
            slot.key = key;
            ++classCount;
        }
        ++slot.size;
        slot.allTaken = slot.allTaken && taken(r);
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> lower;
    std::size_t lowerSize = 0;
    for (const Slot& slot : table) {
        if (slot.key != ~std::uint64_t{0} && slot.allTaken) {
            lower.emplace_back(slot.key, slot.size);
            lowerSize += slot.size;
        }
    }
    std::sort(lower.begin(), lower.end());
    double sum = 0.0;
    for (const auto& [key, size] : lower) {
        sum = sum + static_cast<double>(size) / static_cast<double>(lowerSize);
    }
    return sum / static_cast<double>(classCount);
}

// The measure of rows with these keys.
template <class Taken>
double MeanLowerShareByKey(const std::vector<Key>& keys, int numberCount, Taken&& taken) {
    if (const std::optional<double> small = MeanLowerShareOfSmall(keys, numberCount, taken)) {
        return *small;
    }
    return MeanLowerShareOf(ClassesByKey(keys, taken));
}

}  // namespace

void EthogramTable::Load(DataFolder& folder, int ethogramNumber, std::size_t maxBytes) {
    Take(folder, ethogramNumber, maxBytes);
}

std::shared_ptr<const RowsEvaluation> EthogramTable::Take(DataFolder& folder, int ethogramNumber,
                                                          std::size_t maxBytes) {
    DataFolder::TakenRows taken = folder.TakeRows(EthogramRecordName(ethogramNumber), maxBytes);
    if (taken.tooLarge) {
        raw_.Reset(LoadedRows());
        rawRows_.reset();
        tooLarge_ = true;
    } else if (taken.numbers) {
        if (!taken.numbers->empty()) {
            raw_.Reset(LoadedRows(std::move(*taken.numbers)));
            rawRows_.reset();
            tooLarge_ = false;
            return std::move(taken.evaluation);
        }
    } else if (taken.text) {
        EthogramText text(std::move(*taken.text));
        if (text.RowCount() > 0) {
            raw_.Reset(LoadedRows(std::move(text)));
            rawRows_.reset();
            tooLarge_ = false;
        }
    }
    return nullptr;
}

std::shared_ptr<const RowsEvaluation> EthogramTable::EvaluateAhead(const std::vector<RowNumbers>& rows) {
    EthogramTable table;
    std::optional<std::optional<double>> measure = table.MeasureNumbers(rows);
    if (!measure) measure = table.MeasureText(LoadedRows(rows).Text());
    auto evaluation = std::make_shared<RowsEvaluation>();
    evaluation->measure = *measure;
    evaluation->intervals = table.intervals_;
    evaluation->intervalBounds = table.intervalBounds_;
    return evaluation;
}

void EthogramTable::EvaluateAgain() {
    intervalBounds_.Reset({});
    intervals_.Reset({});
    rows_.reset();
    rawRows_.reset();
    evaluated_ = raw_;
    if (!tooLarge_) Measure();
}

const std::vector<EthogramTable::Row>& EthogramTable::RawRows() const {
    if (!rawRows_) rawRows_ = std::make_shared<const std::vector<Row>>(raw_->Text().Rows());
    return *rawRows_;
}

const std::vector<EthogramTable::Row>& EthogramTable::Rows() const {
    if (!rows_) {
        std::vector<Row> rows = evaluated_->Text().Rows();
        const std::vector<int>& intervals = *intervals_;
        for (std::size_t r = 0; r < rows.size() && !intervals.empty(); ++r) {
            for (int c = kFirstConditionColumn; c <= kLastConditionColumn; ++c) {
                const int interval = intervals[IntervalAt(r, c)];
                if (interval >= 0) rows[r][c] = std::to_string(interval);
            }
        }
        rows_ = std::make_shared<const std::vector<Row>>(std::move(rows));
    }
    return *rows_;
}

std::optional<double> EthogramTable::EvaluateTable(DataFolder& folder, int ethogramNumber,
                                                   PathMode paths, std::size_t maxBytes) {
    intervalBounds_.Reset({});
    intervals_.Reset({});
    rows_.reset();
    const std::shared_ptr<const RowsEvaluation> ahead = Take(folder, ethogramNumber, maxBytes);
    evaluated_ = raw_;
    if (tooLarge_) return std::nullopt;
    if (paths == PathMode::Reference) return MeasureStraightforward();
    if (ahead) {
        intervals_ = ahead->intervals;
        intervalBounds_ = ahead->intervalBounds;
        return ahead->measure;
    }
    return Measure();
}

// The reference form of the measure, step by step on rows of strings, one per field: each
// condition column is converted, given its intervals one standard deviation wide and
// replaced by interval numbers before the next is touched; the rows are then grouped into
// classes in a map keyed by their six condition texts, the lower approximation of the taken
// rows formed from the classes wholly inside them, and the classes' shares averaged.
std::optional<double> EthogramTable::MeasureStraightforward() {
    std::vector<Row> rows = evaluated_->Text().Rows();
    auto keep = [&](std::optional<double> measure) {
        rows_ = std::make_shared<const std::vector<Row>>(std::move(rows));
        return measure;
    };
    if (rows.empty() || !AllRowsWellFormed(rows)) return keep(std::nullopt);
    intervalBounds_.Reset(std::vector<std::vector<double>>(kConditionColumnCount));
    for (int c = kFirstConditionColumn; c <= kLastConditionColumn; ++c) {
        const std::optional<std::vector<double>> values = ColumnValues(rows, c);
        if (!values) return keep(std::nullopt);
        std::optional<std::vector<double>> bounds = IntervalBoundsOf(*values);
        if (!bounds) return keep(std::nullopt);
        if (bounds->size() > 2) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (const std::optional<int> interval = IntervalNumberOf(*bounds, (*values)[r])) {
                    rows[r][c] = std::to_string(*interval);
                }
            }
        }
        intervalBounds_.Mutable()[c - kFirstConditionColumn] = std::move(*bounds);
    }
    const std::optional<Labels> target = SelectTargetLabels(rows, kTaken);
    if (!target) return keep(std::nullopt);
    const ConditionClasses classes = GroupByCondition(rows);
    const Labels lower = LowerApproximation(classes, *target);
    return keep(MeanLowerShare(classes, lower));
}

// The same measure on the rows as loaded: on their numbers when the folder kept them, which
// are exactly what their texts read as, or on the text as read. Labels are distinct and
// classes disjoint, so a class lies in the lower approximation exactly when all its rows
// were taken, and the approximation's size is the sum of those classes' sizes. The shares
// are still summed in the classes' key order, for the same rounding.
std::optional<double> EthogramTable::Measure() {
    const LoadedRows& loaded = *evaluated_;
    if (loaded.HasNumbers()) {
        if (const std::optional<std::optional<double>> measure = MeasureNumbers(loaded.Numbers())) {
            return *measure;
        }
    }
    return MeasureText(loaded.Text());
}

template <class ColumnValues>
std::optional<int> EthogramTable::Discretize(std::size_t n, ColumnValues&& columnValues,
                                             std::vector<int>& intervals) {
    intervalBounds_.Reset(std::vector<std::vector<double>>(kConditionColumnCount));
    intervals.assign(n * kConditionColumnCount, -1);
    // Every column's values first, up to the first that cannot be read; each column is still
    // measured on its own values alone, in column order, as if it were the only one.
    std::vector<double> values(n * kConditionColumnCount);
    const double* columns[kConditionColumnCount];
    int readable = 0;
    for (; readable < kConditionColumnCount; ++readable) {
        double* column = values.data() + static_cast<std::size_t>(readable) * n;
        if (!columnValues(readable + kFirstConditionColumn, column)) break;
        columns[readable] = column;
    }
    ColumnSpread spreads[kConditionColumnCount];
    SpreadsOf(columns, readable, n, spreads);
    std::vector<int> numbers;
    int lastInterval = -1;
    for (int k = 0; k < readable; ++k) {
        std::optional<std::vector<double>> bounds = IntervalBoundsFrom(spreads[k], n);
        if (!bounds) return std::nullopt;
        if (bounds->size() > 2) {
            IntervalNumbersOf(*bounds, columns[k], n, numbers);
            for (std::size_t r = 0; r < n; ++r) {
                if (numbers[r] >= 0) {
                    intervals[IntervalAt(r, k + kFirstConditionColumn)] = numbers[r];
                    lastInterval = std::max(lastInterval, numbers[r]);
                }
            }
        }
        intervalBounds_.Mutable()[k] = std::move(*bounds);
    }
    if (readable < kConditionColumnCount) return std::nullopt;
    return lastInterval;
}

std::optional<double> EthogramTable::MeasureText(const EthogramText& text) {
    const std::size_t n = text.RowCount();
    if (n == 0) return std::nullopt;
    for (std::size_t r = 0; r < n; ++r) {
        if (text.FieldCount(r) != kEthogramColumns - 1) return std::nullopt;
    }
    std::vector<int> intervals;
    const std::optional<int> lastInterval =
        Discretize(n, [&](int c, double* values) {
            for (std::size_t r = 0; r < n; ++r) {
                const std::optional<double> value = ParseFiniteDecimal(text.Field(r, c));
                if (!value) return false;
                values[r] = *value;
            }
            return true;
        }, intervals);
    if (!lastInterval) {
        intervals_.Reset(std::move(intervals));
        return std::nullopt;
    }
    const std::vector<Key> keys = ConditionKeys(text, intervals, *lastInterval);
    intervals_.Reset(std::move(intervals));
    return MeanLowerShareByKey(keys, *lastInterval + 1, [&](std::size_t r) {
        return text.Field(r, kDecisionColumn) == kTaken;
    });
}

std::optional<std::optional<double>> EthogramTable::MeasureNumbers(
    const std::vector<RowNumbers>& rows) {
    const std::size_t n = rows.size();
    if (n == 0) return std::optional<double>();
    std::vector<int> intervals;
    const std::optional<int> lastInterval =
        Discretize(n, [&](int c, double* values) {
            auto gather = [&](auto field) {
                for (std::size_t r = 0; r < n; ++r) values[r] = field(rows[r]);
            };
            switch (c) {
                case 1: gather([](const RowNumbers& row) { return double(row.state); }); break;
                case 2: gather([](const RowNumbers& row) { return double(row.condition); }); break;
                case 3: gather([](const RowNumbers& row) { return double(row.action); }); break;
                case 4: gather([](const RowNumbers& row) { return row.probability; }); break;
                case 5: gather([](const RowNumbers& row) { return row.value; }); break;
                default: gather([](const RowNumbers& row) { return row.reward; }); break;
            }
            return true;
        }, intervals);
    if (!lastInterval) {
        intervals_.Reset(std::move(intervals));
        return std::optional<double>();
    }
    const std::optional<std::vector<Key>> keys = NumberKeys(rows, intervals, *lastInterval);
    if (!keys) return std::nullopt;  // measured on the text instead, from the start
    intervals_.Reset(std::move(intervals));
    return MeanLowerShareByKey(*keys, *lastInterval + 1,
                               [&](std::size_t r) { return rows[r].taken; });
}

void RefreshTableMeasure(EthogramTable& table, DataFolder* folder, int ethogramNumber,
                         double& measure, PathMode paths) {
    if (folder == nullptr) return;
    if (const std::optional<double> m = table.EvaluateTable(*folder, ethogramNumber, paths)) {
        measure = *m;
    }
}

}  // namespace ecosim
