#include "ethogram/EthogramRows.h"

namespace ecosim {
namespace {

// The C locale's white space; the files are written with single blanks and CRLF ends.
constexpr std::string_view kBlanks = " \t\r\v\f";

EthogramRow RowOfLine(std::string_view line, std::size_t index) {
    EthogramRow row{"x" + std::to_string(index)};
    std::size_t start = line.find_first_not_of(kBlanks);
    while (start != std::string_view::npos) {
        const std::size_t end = line.find_first_of(kBlanks, start);
        row.emplace_back(line.substr(start, end - start));
        start = line.find_first_not_of(kBlanks, end);
    }
    return row;
}

}  // namespace

std::vector<EthogramRow> ParseEthogramRows(std::string_view content) {
    std::vector<EthogramRow> rows;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        rows.push_back(RowOfLine(content.substr(start, end - start), rows.size()));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return rows;
}

bool AllRowsWellFormed(const std::vector<EthogramRow>& rows) {
    for (const EthogramRow& row : rows) {
        if (static_cast<int>(row.size()) != kEthogramColumns) return false;
    }
    return true;
}

}  // namespace ecosim
