#include "runner/CollectedRuns.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>

namespace ecosim {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The n of "<prefix><n>.txt".
std::optional<int> SwarmNumberOf(const std::string& fileName, std::string_view prefix) {
    if (!fileName.starts_with(prefix) || !fileName.ends_with(".txt")) return std::nullopt;
    const char* first = fileName.data() + prefix.size();
    const char* last = fileName.data() + fileName.size() - 4;
    int number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return number;
}

auto SortKey(const CollectedRun& run) {
    const RunMarker& m = run.marker;
    return std::tie(run.algorithm, m.parameters, m.width, m.height, m.ticks, m.seed, run.name);
}

}  // namespace

std::vector<SwarmRecords> ReadSwarmRecords(const fs::path& dataFolder) {
    std::map<int, SwarmRecords> swarms;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dataFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (const auto number = SwarmNumberOf(name, "SwarmData_")) {
            SwarmRecords& records = swarms[*number];
            records.swarm = *number;
            for (const auto& line : ReadLines(entry.path())) {
                const auto space = line.find(' ');
                records.summary.push_back(line.substr(0, space));
                records.meanReward.push_back(space == std::string::npos ? ""
                                                                        : line.substr(space + 1));
            }
        } else if (const auto rmsNumber = SwarmNumberOf(name, "RMS_")) {
            SwarmRecords& records = swarms[*rmsNumber];
            records.swarm = *rmsNumber;
            records.rms = ReadLines(entry.path());
        }
    }
    std::vector<SwarmRecords> list;
    for (auto& [number, records] : swarms) list.push_back(std::move(records));
    return list;
}

CollectedFolder CollectRuns(const fs::path& folder) {
    CollectedFolder collected;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_directory()) continue;
        const auto marker = ReadRunMarker(entry.path());
        const std::string name = entry.path().filename().string();
        if (!marker) {
            if (fs::exists(entry.path() / "Program_Data")) collected.unfinished.push_back(name);
            continue;
        }
        const auto kind = ParseControllerKind(marker->algorithm);
        if (!kind) continue;
        collected.runs.push_back(
            {name, *kind, *marker, ReadSwarmRecords(entry.path() / "Program_Data")});
    }
    std::sort(collected.runs.begin(), collected.runs.end(),
              [](const CollectedRun& a, const CollectedRun& b) { return SortKey(a) < SortKey(b); });
    std::sort(collected.unfinished.begin(), collected.unfinished.end());
    return collected;
}

}  // namespace ecosim
