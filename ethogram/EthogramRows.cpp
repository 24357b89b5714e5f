#include "ethogram/EthogramRows.h"

#include <algorithm>

namespace ecosim {
namespace {

// The C locale's white space; the files are written with single blanks and CRLF ends.
constexpr std::string_view kBlanks = " \t\r\v\f";

}  // namespace

EthogramText::EthogramText(std::string text) : text_(std::move(text)) {
    const std::string_view content = text_;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = std::min(content.find('\n', start), content.size());
        std::size_t field = content.find_first_not_of(kBlanks, start);
        while (field < end) {
            const std::size_t fieldEnd = std::min(content.find_first_of(kBlanks, field), end);
            fields_.emplace_back(field, fieldEnd - field);
            field = content.find_first_not_of(kBlanks, fieldEnd);
        }
        rowStarts_.push_back(fields_.size());
        start = end + 1;
    }
}

std::vector<EthogramRow> EthogramText::Rows() const {
    std::vector<EthogramRow> rows(RowCount());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EthogramRow& row = rows[r];
        row.reserve(FieldCount(r) + 1);
        row.push_back("x" + std::to_string(r));
        for (std::size_t c = 1; c <= FieldCount(r); ++c) row.emplace_back(Field(r, static_cast<int>(c)));
    }
    return rows;
}

std::vector<EthogramRow> ParseEthogramRows(std::string_view content) {
    return EthogramText(std::string(content)).Rows();
}

bool AllRowsWellFormed(const std::vector<EthogramRow>& rows) {
    for (const EthogramRow& row : rows) {
        if (static_cast<int>(row.size()) != kEthogramColumns) return false;
    }
    return true;
}

}  // namespace ecosim
