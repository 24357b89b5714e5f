/*
 * Measures how well the condition columns single out the rows of one decision. Rows are grouped by
 * condition key, the classes wholly inside the target labels are merged into the lower
 * approximation, and each class's share of that union is averaged. Rows are compared by label,
 * their first column, so rows with equal labels count as one in the subset tests.
 */
#include "ethogram/RoughSet.h"

#include <algorithm>

namespace ecosim {
namespace {

bool Holds(const Labels& labels, const std::string& label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

}  // namespace

ConditionKey ConditionKeyOf(const EthogramRow& row) {
    ConditionKey key;
    // The bound of 32 keeps the shift within the width of the mask; a longer shift would be
    // undefined.
    for (std::size_t c = 0; c < row.size() && c < 32; ++c) {
        if ((kConditionColumnMask >> c) & 1u) key.push_back(row[c]);
    }
    return key;
}

std::optional<Labels> SelectTargetLabels(const std::vector<EthogramRow>& rows,
                                         std::string_view decision) {
    Labels target;
    for (const EthogramRow& row : rows) {
        if (row.empty()) return std::nullopt;
        if (row.back() == decision) target.push_back(row.front());
    }
    return target;
}

ConditionClasses GroupByCondition(const std::vector<EthogramRow>& rows) {
    ConditionClasses classes;
    for (const EthogramRow& row : rows) classes[ConditionKeyOf(row)].push_back(row.front());
    return classes;
}

Labels LowerApproximation(const ConditionClasses& classes, const Labels& target) {
    Labels lower;
    for (const auto& [key, labels] : classes) {
        if (!IsSubset(labels, target)) continue;
        for (const std::string& label : labels) {
            if (!Holds(lower, label)) lower.push_back(label);
        }
    }
    return lower;
}

// With classes {1,2}, {3} and {4,5} and lower {1,2,3}, the shares are 2/3, 1/3 and 0, so the mean
// is 1/3.
double MeanLowerShare(const ConditionClasses& classes, const Labels& lower) {
    if (classes.empty()) return 0.0;
    double sum = 0.0;
    for (const auto& [key, labels] : classes) {
        double share = 0.0;
        if (!lower.empty() && IsSubset(labels, lower)) {
            share = static_cast<double>(labels.size()) / static_cast<double>(lower.size());
        }
        sum = sum + share;
    }
    return sum / static_cast<double>(classes.size());
}

bool IsSubset(const Labels& a, const Labels& b) {
    return std::all_of(a.begin(), a.end(),
                       [&b](const std::string& label) { return Holds(b, label); });
}

}  // namespace ecosim
