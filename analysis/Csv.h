#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ecosim {

// Comma-separated tables as RFC 4180 has them, with lines ending in LF, and a block of
// comment lines starting with "# " before the column names (pandas: comment='#', R:
// comment.char='#').
class CsvWriter {
  public:
    explicit CsvWriter(std::ostream& out) : out_(out) {}

    void Comment(std::string_view text);
    void Row(const std::vector<std::string>& fields);

  private:
    std::ostream& out_;
};

// A field quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);

// The fields of one line written as above (quoted fields unquoted).
std::vector<std::string> SplitCsvLine(std::string_view line);

}  // namespace ecosim
