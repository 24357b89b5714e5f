/*
 * Turns a run's marker into JSON and back, and reads numbers out of a run's summary line. The
 * writer and the reader agree only through the key names, so a key renamed in one must be renamed
 * in the other. Failures come back as false or an empty optional: the writer reports a file it
 * could not write or rename, the reader a document it cannot use.
 */
#include "runner/RunMarker.h"

#include <charconv>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runner/RunJob.h"

namespace ecosim {

using nlohmann::json;

bool WriteRunMarker(const std::filesystem::path& runFolder, const RunMarker& marker) {
    // Keyed by each axis's column name, not its position, so reordering kParameterAxes leaves
    // older markers readable, while renaming a column makes the reader reject them.
    json parameters = json::object();
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        parameters[std::string(kParameterAxes[axis].column)] = marker.parameters[axis];
    }
    json document = {
        {"version", marker.version}, {"command", marker.command},   {"algorithm", marker.algorithm},
        {"parameters", parameters},  {"seed", marker.seed},         {"width", marker.width},
        {"height", marker.height},   {"ticks", marker.ticks},       {"scale", marker.scale},
        {"population",
         {{"generate_agents", marker.generateAgents},
          {"kill_agents", marker.killAgents},
          {"generate_adversaries", marker.generateAdversaries}}},
        {"records", marker.records}, {"no_records", marker.noRecords},
        {"reference", marker.reference},
        {"summary", marker.summary}, {"agents", marker.agents},     {"episodes", marker.episodes},
        {"finished", marker.finished},
    };
    // These two keys are left out when there is nothing to say; the reader turns their absence
    // back into an empty hash and an unset resumedAt.
    if (!marker.experimentSha256.empty()) document["experiment_sha256"] = marker.experimentSha256;
    if (marker.resumedAt) {
        document["resumed"] = {{"from", kJobCheckpointFile}, {"at_tick", *marker.resumedAt}};
    }
    // In the run's own folder, so the rename stays within one file system.
    const auto temporary = runFolder / (std::string(kRunMarkerFile) + ".partial");
    {
        // The inner block closes the stream before the rename. When a write fails, the function
        // returns here, and a run.json already in the folder stays as it was.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << document.dump(2) << '\n';
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, runFolder / kRunMarkerFile, error);
    return !error;
}

std::optional<RunMarker> ReadRunMarker(const std::filesystem::path& runFolder) {
    std::ifstream in(runFolder / kRunMarkerFile, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        const json document = json::parse(in);
        RunMarker marker;
        // at() throws on a missing key and get_to() on a wrong type; both land in the catch below
        // with parse errors, so one bad required key voids the whole marker.
        document.at("version").get_to(marker.version);
        document.at("command").get_to(marker.command);
        document.at("algorithm").get_to(marker.algorithm);
        for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
            document.at("parameters")
                .at(std::string(kParameterAxes[axis].column))
                .get_to(marker.parameters[axis]);
        }
        document.at("seed").get_to(marker.seed);
        document.at("width").get_to(marker.width);
        document.at("height").get_to(marker.height);
        document.at("ticks").get_to(marker.ticks);
        document.at("summary").get_to(marker.summary);
        document.at("agents").get_to(marker.agents);
        document.at("episodes").get_to(marker.episodes);
        document.at("finished").get_to(marker.finished);
        // value() falls back only when the key is absent: a "scale" holding text still throws and
        // voids the marker.
        marker.scale = document.value("scale", 1);
        const json population = document.value("population", json::object());
        marker.generateAgents = population.value("generate_agents", true);
        marker.killAgents = population.value("kill_agents", true);
        marker.generateAdversaries = population.value("generate_adversaries", true);
        marker.records = document.value("records", std::string("swarm,rms,ethogram"));
        marker.noRecords = document.value("no_records", false);
        marker.reference = document.value("reference", false);
        marker.experimentSha256 = document.value("experiment_sha256", std::string());
        if (const auto resumed = document.find("resumed"); resumed != document.end()) {
            marker.resumedAt = resumed->value("at_tick", 0LL);
        }
        return marker;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<long long> SummaryValue(const std::string& summary, const std::string& key) {
    const std::string needle = key + "=";
    std::size_t at = 0;
    // A match counts only at the start or after a space. For key "agents" in "x_agents=3
    // agents=5", the match at 2 follows "_" and is passed over; the one at 11 is taken.
    while ((at = summary.find(needle, at)) != std::string::npos) {
        if (at == 0 || summary[at - 1] == ' ') break;
        ++at;
    }
    if (at == std::string::npos) return std::nullopt;
    const char* first = summary.data() + at + needle.size();
    const char* last = summary.data() + summary.size();
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The number must run up to a space or the end of the line, so "12.5" gives nothing rather
    // than 12, as does a value too large for long long.
    if (error != std::errc() || (end != last && *end != ' ')) return std::nullopt;
    return value;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share one static buffer between
    // threads.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace ecosim
