#include "runner/CollectedRuns.h"

#include <algorithm>
#include <cctype>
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

// The text of a record value, or "" (a missing value) for one that is not finite.
std::string ValueText(std::string text, int& nonFinite) {
    if (!IsNonFiniteText(text)) return text;
    ++nonFinite;
    return "";
}

auto SortKey(const CollectedRun& run) {
    const RunMarker& m = run.marker;
    return std::tie(run.algorithm, m.parameters, m.width, m.height, m.ticks, m.seed, run.name);
}

}  // namespace

bool IsNonFiniteText(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "inf" || lower == "infinity" || lower.starts_with("nan");
}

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
                records.summary.push_back(ValueText(line.substr(0, space), records.nonFinite));
                records.meanReward.push_back(
                    space == std::string::npos ? ""
                                               : ValueText(line.substr(space + 1), records.nonFinite));
            }
        } else if (const auto rmsNumber = SwarmNumberOf(name, "RMS_")) {
            SwarmRecords& records = swarms[*rmsNumber];
            records.swarm = *rmsNumber;
            for (auto& line : ReadLines(entry.path())) {
                records.rms.push_back(ValueText(std::move(line), records.nonFinite));
            }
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
