/*
 * Sorts the folders directly inside a given one into finished runs to be tabled and three lists of
 * those left out, each with its reason. CollectRuns leads: it reads a folder's manifest, passes it
 * through a chain of tests, then reads the leader records and checks them against the manifest.
 * The first test that fails decides the list, so the order of the tests decides what the user is
 * told. The table's file is opened twice, once for its records and once for the settings line at
 * its head. The runs are sorted last, in an order that keeps the replicates of a point side by
 * side for the tables.
 */
#include "runner/CollectedRuns.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <optional>
#include <tuple>

#include "analysis/Csv.h"
#include "storage/DataFolder.h"
#include "common/NumberText.h"
#include "runner/SweepPlan.h"
#include "ecosystem/RunTables.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

// Seed comes after all the settings, so replicates stay together and in seed order. The folder's
// name is unique within the folder and settles what is left, which makes the order the same
// whatever order the folder is listed in.
auto SortKey(const CollectedRun& run) {
    const RunManifest& m = run.marker;
    return std::tie(run.algorithm, m.label, m.parameters, m.ticks, m.width, m.height, m.scale,
                    m.generateAgents, m.killAgents, m.generateAdversaries, m.seed, run.name);
}

// The settings are compared as texts, so a switch is spelled here as the settings line has it, not
// as the on and off of the collected tables.
std::string Switch(bool on) { return on ? "1" : "0"; }

// Why a run that has not ended is left out.
std::string NotEnded(const RunManifest& m) {
    const std::string where = "at main tick " + std::to_string(m.tick) + " of " + std::to_string(m.ticks);
    return m.state == RunState::Stopped ? "not finished: stopped " + where
                                        : "not finished: running, or killed, " + where;
}

}  // namespace

// Returns a reference into the run, so the run has to outlive its use.
const std::string& ShownAlgorithm(const CollectedRun& run) {
    return run.marker.label.empty() ? run.marker.algorithm : run.marker.label;
}

std::map<std::string, std::string> ReadTableSettings(const fs::path& runFolder) {
    std::ifstream in(runFolder / RunTables::kFolderName / RunTables::kLeaderRecordsFile,
                     std::ios::binary);
    std::string program, line;
    std::map<std::string, std::string> settings;
    // The settings are looked for on the second line only, behind "# ". A file that is missing,
    // too short or begins otherwise gives an empty map, which TablesDisagree turns into a refusal.
    if (!std::getline(in, program) || !std::getline(in, line) || !line.starts_with("# ")) return settings;
    std::istringstream words(line.substr(2));
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        // Cut at the first equals sign, so a value may hold others. "# seed=3 width=40" gives seed
        // as 3 and width as 40; a word without the sign is passed over.
        if (equals != std::string::npos) settings[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return settings;
}

std::optional<std::string> TablesDisagree(const RunManifest& m,
                                          const std::map<std::string, std::string>& settings,
                                          const std::vector<LeaderRow>& rows) {
    const std::string table =
        std::string(RunTables::kFolderName) + "/" + std::string(RunTables::kLeaderRecordsFile);
    if (settings.empty()) return "its " + table + " states no settings to check its run.json against";
    // Each value is put into the text expected in the table. The comparison is of texts, so 0.10
    // would not match 0.1 although the numbers are equal.
    std::vector<std::pair<std::string, std::string>> told = {
        {"algorithm", m.algorithm},
        {"seed", std::to_string(m.seed)},
        {"width", std::to_string(m.width)},
        {"height", std::to_string(m.height)},
        {"scale", std::to_string(m.scale)},
        {"generate_agents", Switch(m.generateAgents)},
        {"kill_agents", Switch(m.killAgents)},
        {"generate_adversaries", Switch(m.generateAdversaries)},
    };
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        told.emplace_back(std::string(kParameterAxes[axis].column), FormatShortest(m.parameters[axis]));
    }
    for (const auto& [key, value] : told) {
        // A key the table lacks counts as a disagreement, shown as "(none)". Keys that only the
        // table has are not looked at, and the first mismatch ends the search.
        const auto found = settings.find(key);
        const std::string stated = found == settings.end() ? "(none)" : found->second;
        if (stated != value) {
            return "its run.json says " + key + "=" + value + ", its own " + table + " " + key +
                   "=" + stated;
        }
    }
    long long last = 0;
    // Takes the largest tick, not that of the last row; a text that is no number counts as 0. For
    // a run said to end at tick 5000, a record of 5000 passes and one of 5001 does not.
    for (const LeaderRow& row : rows) last = std::max(last, std::atoll(row.tick.c_str()));
    if (last > m.tick) {
        return "its " + table + " holds records of main tick " + std::to_string(last) +
               ", past main tick " + std::to_string(m.tick) + ", where its run.json says it ended";
    }
    return std::nullopt;
}

std::optional<std::vector<LeaderRow>> ReadLeaderRecords(const fs::path& runFolder) {
    std::ifstream in(runFolder / RunTables::kFolderName / RunTables::kLeaderRecordsFile,
                     std::ios::binary);
    if (!in) return std::nullopt;
    constexpr const char* kColumns[] = {"tick",        "episode_ends", "swarm",          "leader",
                                        "summary",     "mean_reward",  "episode_reward", "rms"};
    // Where each wanted column stands in the file. While it is empty, the heading has not been
    // read yet, so the first line that is neither blank nor a comment is taken as the heading.
    // Finding columns by name lets the file order them otherwise or hold more.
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
        // Also guards the indexing below: if the farthest column is at place 7, a row needs at
        // least 8 fields.
        if (fields.size() <= *std::max_element(at.begin(), at.end())) continue;  // cut short
        rows.push_back({fields[at[0]], fields[at[1]], fields[at[2]], fields[at[3]], fields[at[4]],
                        fields[at[5]], fields[at[6]], fields[at[7]]});
    }
    // Without a heading there is no table, which differs from a heading without rows: that gives
    // an empty list, and the run is still collected.
    if (at.empty()) return std::nullopt;
    return rows;
}

CollectedFolder CollectRuns(const fs::path& folder) {
    CollectedFolder collected;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception, and the result is then empty.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_directory(error)) continue;
        const std::string name = entry.path().filename().string();
        ManifestRead read = ReadManifest(entry.path().string());
        if (read.problem) {
            collected.refused.push_back({name, *read.problem});
            continue;
        }
        if (!read.manifest) {
            // A folder without a manifest is reported only if it holds a run's data or tables. Any
            // other folder is taken for something unrelated and passed over in silence.
            if (fs::exists(entry.path() / DataFolder::kFolderName, error) ||
                fs::exists(entry.path() / RunTables::kFolderName, error)) {
                collected.unfinished.push_back({name, "not finished (no " + std::string(kManifestFile) + ")"});
            }
            continue;
        }
        const RunManifest& marker = *read.manifest;
        // Tested before the algorithm and the tables, so a run still being written is listed as
        // unfinished and its partial files are not judged.
        if (marker.state != RunState::Ended) {
            collected.unfinished.push_back({name, NotEnded(marker)});
            continue;
        }
        const auto kind = ParseControllerKind(marker.algorithm);
        if (!kind) {
            collected.refused.push_back({name, "its run.json names the algorithm '" + marker.algorithm +
                                                   "', which this build does not know"});
            continue;
        }
        // Tested before the table is opened, so that a run made without records gets this reason
        // and not the one for a missing table.
        if (marker.noRecords) {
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
        if (auto problem = TablesDisagree(marker, ReadTableSettings(entry.path()), *rows)) {
            collected.refused.push_back({name, *problem});
            continue;
        }
        collected.runs.push_back({name, *kind, marker, std::move(*rows)});
    }
    std::sort(collected.runs.begin(), collected.runs.end(),
              [](const CollectedRun& a, const CollectedRun& b) { return SortKey(a) < SortKey(b); });
    // The list holds pointers, so the sort works on the members themselves and not on copies.
    for (auto* list : {&collected.unfinished, &collected.withoutTables, &collected.refused}) {
        std::sort(list->begin(), list->end(), [](const LeftOut& a, const LeftOut& b) { return a.name < b.name; });
    }
    return collected;
}

}  // namespace ecosim
