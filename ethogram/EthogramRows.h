#pragma once

#include <string>
#include <string_view>
#include <vector>

// The rows of an ethogram file as the table keeps them: column 0 is the row's label
// ("x0", "x1", ... in file order), then the line's fields exactly as read.

namespace ecosim {

using EthogramRow = std::vector<std::string>;

// A well-formed row: the label, six condition fields (state, condition code, action,
// probability, value, reward) and the decision, the taken field "1" or "0".
inline constexpr int kEthogramColumns = 8;
inline constexpr int kFirstConditionColumn = 1;
inline constexpr int kLastConditionColumn = 6;
inline constexpr int kConditionColumnCount = kLastConditionColumn - kFirstConditionColumn + 1;
inline constexpr int kDecisionColumn = 7;

// One row per line; a line ends with a line feed (a carriage return before it is white
// space), and a last piece without one counts as a line too. Fields are separated by white
// space. A line with more or fewer than seven fields is kept as it is: the evaluation
// refuses it.
std::vector<EthogramRow> ParseEthogramRows(std::string_view content);

// True when every row holds the label and exactly seven fields.
bool AllRowsWellFormed(const std::vector<EthogramRow>& rows);

}  // namespace ecosim
