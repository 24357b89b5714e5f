#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ethogram/EthogramRows.h"

// The ethogram rows as a decision table of rough set theory: the discretized condition
// columns split the rows into classes of indiscernible rows, and the lower approximation of
// the taken rows is the union of the classes that lie wholly among them.

namespace ecosim {

using Labels = std::vector<std::string>;

// The texts of the condition columns of a row, in column order: the columns whose bit is
// set in the mask (columns 1 to 6).
using ConditionKey = std::vector<std::string>;
inline constexpr unsigned kConditionColumnMask = 0x7E;
ConditionKey ConditionKeyOf(const EthogramRow& row);

// The classes in key order: keys compare text by text, each text by character code, a
// prefix before the longer text (std::vector<std::string>'s operator<).
using ConditionClasses = std::map<ConditionKey, Labels>;

// The labels of the rows whose last column is exactly decision, in row order; nothing when
// a row has no column at all (an internal fault: every loaded row carries its label).
std::optional<Labels> SelectTargetLabels(const std::vector<EthogramRow>& rows,
                                         std::string_view decision);

// Every row's label under its condition key; the labels of a class stay in row order.
ConditionClasses GroupByCondition(const std::vector<EthogramRow>& rows);

// The labels, without repeats, of every class (in key order) that lies wholly in target.
Labels LowerApproximation(const ConditionClasses& classes, const Labels& target);

// The mean over all classes of each class's share of lower: its size over the size of
// lower for a class inside lower, 0 for any other. 1/K for K classes when lower is not
// empty, 0 when it is (and 0 for no class at all).
double MeanLowerShare(const ConditionClasses& classes, const Labels& lower);

// True when every text of a occurs in b (true for an empty a).
bool IsSubset(const Labels& a, const Labels& b);

}  // namespace ecosim
