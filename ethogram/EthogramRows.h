#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/RowNumbers.h"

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

// The rows of a file as its text and the places of their fields: reading a table back
// costs one string, not one for every field of every row.
class EthogramText {
public:
    EthogramText() = default;
    // One row per line; a line ends with a line feed (a carriage return before it is white
    // space), and a last piece without one counts as a line too. Fields are separated by
    // white space. A line with more or fewer than seven fields is kept as it is.
    explicit EthogramText(std::string text);

    std::size_t RowCount() const { return rowStarts_.size() - 1; }
    std::size_t FieldCount(std::size_t row) const { return rowStarts_[row + 1] - rowStarts_[row]; }
    // The field of a row at a column (1 for the first field; 0 is the label, not stored).
    std::string_view Field(std::size_t row, int column) const {
        const auto& [offset, size] = fields_[rowStarts_[row] + column - 1];
        return std::string_view(text_).substr(offset, size);
    }
    // The rows with their labels, as strings.
    std::vector<EthogramRow> Rows() const;
    const std::string& Content() const { return text_; }

    // Only the text is kept; its fields are found again when loaded.
    template <class A>
    void Fields(A& a) {
        a(text_);
        if constexpr (A::kLoading) *this = EthogramText(std::move(text_));
    }

private:
    std::string text_;
    std::vector<std::size_t> rowStarts_{0};  // each row's first field, and the end
    std::vector<std::pair<std::size_t, std::size_t>> fields_;  // offset and size in text_
};

// The rows of one load: the file's text, or the numbers of its rows when the folder wrote
// every one of them itself and kept their numbers (DataFolder::TakeRows); their text is then
// made from the numbers only when asked for.
class LoadedRows {
public:
    LoadedRows() = default;
    explicit LoadedRows(EthogramText text) : text_(std::move(text)) {}
    explicit LoadedRows(std::vector<RowNumbers> numbers)
        : numbers_(std::move(numbers)), fromNumbers_(true), textMade_(false) {}

    std::size_t RowCount() const { return fromNumbers_ ? numbers_.size() : text_.RowCount(); }
    bool HasNumbers() const { return fromNumbers_; }
    const std::vector<RowNumbers>& Numbers() const { return numbers_; }
    // The rows' text: the file's, or the one their numbers were written as (made at the
    // first call: not to be called from two threads at once).
    const EthogramText& Text() const;

    // Saved as its text alone, as a table was always saved; loaded, it is text.
    template <class A>
    void Fields(A& a) {
        if constexpr (A::kLoading) {
            std::string text;
            a(text);
            *this = LoadedRows(EthogramText(std::move(text)));
        } else {
            std::string text = Text().Content();
            a(text);
        }
    }

private:
    mutable EthogramText text_;
    std::vector<RowNumbers> numbers_;
    bool fromNumbers_ = false;
    mutable bool textMade_ = true;
};

// The text of rows as the ethogram writer prints their numbers.
std::string EthogramTextOf(const std::vector<RowNumbers>& rows);

// The rows of a file's content, as EthogramText splits them.
std::vector<EthogramRow> ParseEthogramRows(std::string_view content);

// True when every row holds the label and exactly seven fields.
bool AllRowsWellFormed(const std::vector<EthogramRow>& rows);

}  // namespace ecosim
