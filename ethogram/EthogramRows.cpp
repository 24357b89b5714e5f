/*
 * Splits ethogram text into rows and fields, and prints numeric rows as such text. One scan
 * records where each field lies, and strings are built only when Rows is called. LoadedRows::Text
 * joins both directions, printing its numbers and splitting the result on first use.
 */
#include "ethogram/EthogramRows.h"

#include <algorithm>
#include <charconv>

#include "common/NumberText.h"

namespace ecosim {
namespace {

// The C locale's white space but the line feed; the files are written with single blanks
// and CRLF ends.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// Fields are stored as offsets, not pointers, so they stay valid when the object and its text are
// copied.
EthogramText::EthogramText(std::string text) : text_(std::move(text)) {
    const std::size_t size = text_.size();
    const char* const data = text_.data();
    std::size_t at = 0;
    while (at < size) {
        // One line: its fields, up to the line feed or the end of the text.
        for (;;) {
            while (at < size && IsBlank(data[at])) ++at;
            if (at == size || data[at] == '\n') break;
            const std::size_t field = at;
            while (at < size && data[at] != '\n' && !IsBlank(data[at])) ++at;
            fields_.emplace_back(field, at - field);
        }
        // An empty line still closes a row, one with no fields: "1 2\n\n3" gives the row starts 0,
        // 2, 2, 3. A final line feed opens no further row.
        rowStarts_.push_back(fields_.size());
        ++at;  // past the line feed
    }
}

std::vector<EthogramRow> EthogramText::Rows() const {
    std::vector<EthogramRow> rows(RowCount());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EthogramRow& row = rows[r];
        row.reserve(FieldCount(r) + 1);
        // The label takes index 0, so a field has the same column number here as in Field.
        row.push_back("x" + std::to_string(r));
        for (std::size_t c = 1; c <= FieldCount(r); ++c) row.emplace_back(Field(r, static_cast<int>(c)));
    }
    return rows;
}

const EthogramText& LoadedRows::Text() const {
    if (!textMade_) {
        text_ = EthogramText(EthogramTextOf(numbers_));
        // Set only once the text is in place, so a call that throws while making it leaves the
        // next one to try again.
        textMade_ = true;
    }
    return text_;
}

std::string EthogramTextOf(const std::vector<RowNumbers>& rows) {
    std::string text;
    text.reserve(rows.size() * 48);
    // Beyond the three decimals, 64 bytes hold three 32-bit ints of up to 11 characters, six
    // blanks, the taken digit and the line end: 33 + 6 + 3 = 42.
    char line[3 * kFixed6Room + 64];
    char* const end = line + sizeof line;
    for (const RowNumbers& row : rows) {
        char* p = line;
        for (const int field : {row.state, row.condition, row.action}) {
            p = std::to_chars(p, end, field).ptr;
            *p++ = ' ';
        }
        for (const double field : {row.probability, row.value, row.reward}) {
            p = WriteFixed6(p, end, field);
            *p++ = ' ';
        }
        *p++ = row.taken ? '1' : '0';
        *p++ = '\r';
        *p++ = '\n';
        text.append(line, p);
    }
    return text;
}

std::vector<EthogramRow> ParseEthogramRows(std::string_view content) {
    return EthogramText(std::string(content)).Rows();
}

// An empty list passes, so a caller that needs at least one row has to test for that separately.
bool AllRowsWellFormed(const std::vector<EthogramRow>& rows) {
    for (const EthogramRow& row : rows) {
        if (static_cast<int>(row.size()) != kEthogramColumns) return false;
    }
    return true;
}

}  // namespace ecosim
