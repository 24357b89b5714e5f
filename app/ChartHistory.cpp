/*
 * Rebuilds chart points from a run's CSV tables. ReadColumns picks the wanted columns by header
 * name, the number parsers check each cell, and ReadChartHistory keeps a row only when all its
 * wanted cells parse. Lines are taken top to bottom, so points keep their written order.
 */
#include "app/ChartHistory.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <vector>

#include "analysis/Csv.h"
#include "common/NumberText.h"
#include "ecosystem/RunTables.h"

namespace ecosim {
namespace {

// The rows of a table by the named columns, in their order; none when it cannot be read.
std::vector<std::vector<std::string>> ReadColumns(const std::string& file,
                                                  const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    // Positions of the wanted columns, empty until the header is met: for tick and mean_reward, a
    // header of leader,tick,mean_reward gives 1 and 2.
    std::vector<std::size_t> at;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# ", 0) == 0) continue;
        const std::vector<std::string> fields = SplitCsvLine(line);
        if (at.empty()) {  // the column names
            for (const std::string& name : names) {
                std::size_t i = 0;
                while (i < fields.size() && fields[i] != name) ++i;
                // One absent column gives up the whole table.
                if (i == fields.size()) return {};
                at.push_back(i);
            }
            continue;
        }
        std::vector<std::string> row;
        for (const std::size_t i : at) {
            // A line cut short ends the row early, and the size check below then leaves it out.
            if (i >= fields.size()) break;
            row.push_back(fields[i]);
        }
        if (row.size() == names.size()) rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<long long> WholeNumber(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: 25 passes, while 25x, an empty cell or a value too big for
    // long long gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ChartsDock::History ReadChartHistory(const std::string& tablesFolder) {
    ChartsDock::History history;
    const std::string folder = tablesFolder + "/";
    for (const auto& row : ReadColumns(folder + std::string(RunTables::kLeaderRecordsFile),
                                       {"tick", "mean_reward"})) {
        const auto tick = WholeNumber(row[0]);
        const auto reward = ParseFiniteDecimal(row[1]);
        // Tests that both values are present, not that they are nonzero, so tick 0 is kept.
        if (tick && reward) history.rewards.push_back({*tick, *reward});
    }
    for (const auto& row : ReadColumns(folder + std::string(RunTables::kPopulationFile),
                                       {"tick", "agents", "adversaries"})) {
        const auto tick = WholeNumber(row[0]);
        const auto agents = WholeNumber(row[1]);
        const auto adversaries = WholeNumber(row[2]);
        if (tick && agents && adversaries) history.population.push_back({*tick, *agents, *adversaries});
    }
    return history;
}

}  // namespace ecosim
