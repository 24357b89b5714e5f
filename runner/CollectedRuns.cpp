#include "runner/CollectedRuns.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <tuple>

#include "analysis/Csv.h"
#include "ecosystem/RunTables.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

auto SortKey(const CollectedRun& run) {
    const RunManifest& m = run.marker;
    return std::tie(run.algorithm, m.parameters, m.ticks, m.width, m.height, m.scale,
                    m.generateAgents, m.killAgents, m.generateAdversaries, m.seed, run.name);
}

}  // namespace

std::optional<std::vector<LeaderRow>> ReadLeaderRecords(const fs::path& runFolder) {
    std::ifstream in(runFolder / RunTables::kFolderName / RunTables::kLeaderRecordsFile,
                     std::ios::binary);
    if (!in) return std::nullopt;
    constexpr const char* kColumns[] = {"tick",        "episode_ends", "swarm",          "leader",
                                        "summary",     "mean_reward",  "episode_reward", "rms"};
    std::vector<std::size_t> at;
    std::vector<LeaderRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.starts_with("#")) continue;
        const auto fields = SplitCsvLine(line);
        if (at.empty()) {
            for (const char* column : kColumns) {
                const auto found = std::find(fields.begin(), fields.end(), column);
                if (found == fields.end()) return std::nullopt;
                at.push_back(static_cast<std::size_t>(found - fields.begin()));
            }
            continue;
        }
        if (fields.size() <= *std::max_element(at.begin(), at.end())) continue;  // cut short
        rows.push_back({fields[at[0]], fields[at[1]], fields[at[2]], fields[at[3]], fields[at[4]],
                        fields[at[5]], fields[at[6]], fields[at[7]]});
    }
    if (at.empty()) return std::nullopt;
    return rows;
}

CollectedFolder CollectRuns(const fs::path& folder) {
    CollectedFolder collected;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_directory()) continue;
        const auto marker = ReadManifest(entry.path().string()).manifest;
        const std::string name = entry.path().filename().string();
        if (!marker) {
            if (fs::exists(entry.path() / "Program_Data")) collected.unfinished.push_back(name);
            continue;
        }
        const auto kind = ParseControllerKind(marker->algorithm);
        if (!kind) continue;
        if (marker->noRecords) {
            collected.withoutTables.push_back({name, "made with --no-records, it has no records"});
            continue;
        }
        auto rows = ReadLeaderRecords(entry.path());
        if (!rows) {
            collected.withoutTables.push_back(
                {name, "it has no " + std::string(RunTables::kFolderName) + "/" +
                           std::string(RunTables::kLeaderRecordsFile) +
                           " (made by an earlier ecosim-run?)"});
            continue;
        }
        collected.runs.push_back({name, *kind, *marker, std::move(*rows)});
    }
    std::sort(collected.runs.begin(), collected.runs.end(),
              [](const CollectedRun& a, const CollectedRun& b) { return SortKey(a) < SortKey(b); });
    std::sort(collected.unfinished.begin(), collected.unfinished.end());
    std::sort(collected.withoutTables.begin(), collected.withoutTables.end(),
              [](const LeftOut& a, const LeftOut& b) { return a.name < b.name; });
    return collected;
}

}  // namespace ecosim
