/*
 * Writes rows and comment lines of comma-separated text to a stream and splits such a line back
 * into its fields. Row passes each field through CsvField, which quotes it when needed, and
 * SplitCsvLine undoes that quoting.
 */
#include "analysis/Csv.h"

#include <algorithm>

namespace ecosim {

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside the field is doubled, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void CsvWriter::Comment(std::string_view text) {
    // A comment holds one line; a line break inside would start a row.
    for (std::size_t start = 0; start <= text.size();) {
        // When no line break is left, npos is cut to the text's size and the loop ends after this
        // line; an empty text still writes one "# " line.
        const auto end = std::min(text.find('\n', start), text.size());
        out_ << "# " << text.substr(start, end - start) << '\n';
        start = end + 1;
    }
}

void CsvWriter::Row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out_ << ',';
        out_ << CsvField(fields[i]);
    }
    out_ << '\n';
}

std::vector<std::string> SplitCsvLine(std::string_view line) {
    // Starting with one field, an empty line gives one empty field and "a," gives two.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace ecosim
