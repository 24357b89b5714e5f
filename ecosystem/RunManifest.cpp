/*
 * Turns a run's state into the JSON text of its manifest and back. On the way out,
 * WriteRunManifest has ManifestOf gather the settings and progress, ToJson lay them out, and
 * WriteManifest put the file in place by a rename. On the way in, ReadManifest checks the file's
 * kind and size before FromJson takes the text apart. ToJson and FromJson spell their keys
 * separately, except for the parameter names, so a key changed in one must change in the other.
 * FromJson reports trouble by throwing; ReadManifest turns that into a problem text.
 */
#include "ecosystem/RunManifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "common/Descriptor.h"
#include "common/FileKind.h"
#include "common/RecordKinds.h"
#include "common/Version.h"
#include "world/Population.h"

namespace ecosim {
namespace {

using nlohmann::json;

// The parameters by the names of the runs' options and the tables' columns.
constexpr std::array<const char*, 5> kParameterNames = {"epsilon", "alpha", "discount_rate",
                                                        "lambda", "beta"};

// Used for the run and for each resumption alike; ReadSwitches looks for the same three keys.
json Switches(bool generateAgents, bool killAgents, bool generateAdversaries) {
    return {{"generate_agents", generateAgents},
            {"kill_agents", killAgents},
            {"generate_adversaries", generateAdversaries}};
}

std::string Named(const std::string& folder) { return folder + "/" + std::string(kManifestFile); }

json ToJson(const RunManifest& m) {
    json parameters = json::object();
    // Names and values are paired by index, so the order of kParameterNames must stay that of
    // m.parameters, or values would be filed under the wrong names.
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) parameters[kParameterNames[i]] = m.parameters[i];
    json resumptions = json::array();
    for (const Resumption& r : m.resumptions) {
        const PopulationOptions& p = r.population;
        resumptions.push_back({{"tick", r.tick},
                               {"how", r.branched ? "branched" : "resumed"},
                               {"checkpoint", r.checkpoint},
                               {"from_folder", r.fromFolder},
                               {"population", Switches(p.generateAgents, p.killAgents, p.generateAdversaries)}});
    }
    // nlohmann::json keeps an object's keys sorted, so the order written here is not the order in
    // the file.
    json document = {
        {"version", m.version},
        {"shell", m.shell},
        {"command", m.command},
        {"algorithm", m.algorithm},
        {"parameters", parameters},
        {"seed", m.seed},
        {"width", m.width},
        {"height", m.height},
        {"scale", m.scale},
        {"ticks", m.ticks},
        {"population", Switches(m.generateAgents, m.killAgents, m.generateAdversaries)},
        {"records", m.records},
        {"no_records", m.noRecords},
        {"reference", m.reference},
        {"started", m.started},
        {"resumptions", resumptions},
        {"state", RunStateName(m.state)},
        {"tick", m.tick},
        {"summary", m.summary},
        {"agents", m.agents},
        {"episodes", m.episodes},
        {"finished", m.finished},
    };
    // These two keys are left out when empty, and FromJson reads a missing one as an empty string,
    // so the round trip loses nothing.
    if (!m.label.empty()) document["label"] = m.label;
    if (!m.experimentSha256.empty()) document["experiment_sha256"] = m.experimentSha256;
    return document;
}

// A missing switch counts as on, so an empty object gives all three on. A value that is not a
// boolean makes value() throw.
void ReadSwitches(const json& population, bool& generateAgents, bool& killAgents,
                  bool& generateAdversaries) {
    generateAgents = population.value("generate_agents", true);
    killAgents = population.value("kill_agents", true);
    generateAdversaries = population.value("generate_adversaries", true);
}

// Manifests of earlier versions lack the later keys; they were written only once their run
// had ended, and read so.
RunManifest FromJson(const json& document) {
    RunManifest m;
    // Keys read with at() are required and throw when missing. Those read with value() fall back
    // to a default when missing, but still throw when present with a type that does not convert.
    document.at("version").get_to(m.version);
    document.at("command").get_to(m.command);
    document.at("algorithm").get_to(m.algorithm);
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        document.at("parameters").at(kParameterNames[i]).get_to(m.parameters[i]);
    }
    document.at("seed").get_to(m.seed);
    document.at("width").get_to(m.width);
    document.at("height").get_to(m.height);
    document.at("ticks").get_to(m.ticks);
    m.shell = document.value("shell", std::string("ecosim-run job"));
    m.label = document.value("label", std::string());
    m.scale = document.value("scale", 1);
    ReadSwitches(document.value("population", json::object()), m.generateAgents, m.killAgents,
                 m.generateAdversaries);
    m.records = document.value("records", RecordKindsText(RecordKinds{}));
    m.noRecords = document.value("no_records", false);
    m.reference = document.value("reference", false);
    m.started = document.value("started", std::string());
    for (const json& r : document.value("resumptions", json::array())) {
        Resumption resumption;
        // The tick is the one key a resumption must have; the others have defaults.
        r.at("tick").get_to(resumption.tick);
        // Any word but "branched", or none, reads as a plain resumption.
        resumption.branched = r.value("how", std::string()) == "branched";
        resumption.checkpoint = r.value("checkpoint", std::string());
        resumption.fromFolder = r.value("from_folder", std::string());
        PopulationOptions& p = resumption.population;
        ReadSwitches(r.value("population", json::object()), p.generateAgents, p.killAgents,
                     p.generateAdversaries);
        m.resumptions.push_back(std::move(resumption));
    }
    // Without a state the run counts as ended, which lets JudgeInPlaceResume protect what such a
    // run wrote. An unknown word throws rather than being taken for one of the three.
    const std::string state = document.value("state", std::string("ended"));
    if (state == "running") {
        m.state = RunState::Running;
    } else if (state == "stopped") {
        m.state = RunState::Stopped;
    } else if (state == "ended") {
        m.state = RunState::Ended;
    } else {
        throw std::invalid_argument("its state '" + state + "' is none of running, stopped, ended");
    }
    // Falls back on m.ticks, so that must be read first: a manifest with ticks 5000 and no tick is
    // read as having reached 5000.
    m.tick = document.value("tick", m.ticks);
    m.summary = document.value("summary", std::string());
    m.agents = document.value("agents", 0LL);
    m.episodes = document.value("episodes", 0LL);
    m.finished = document.value("finished", std::string());
    m.experimentSha256 = document.value("experiment_sha256", std::string());
    return m;
}

}  // namespace

std::string ProgramVersion() {
    return std::string("ecosim ") + kProgramVersion + " (commit " + kSourceCommit + ")";
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, not a static one shared between threads. The text
    // takes 20 characters and its terminator, well within the 32.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// FromJson compares against these same words, so a change here must be made there too, or
// manifests would no longer read back.
std::string_view RunStateName(RunState state) {
    switch (state) {
        case RunState::Running: return "running";
        case RunState::Stopped: return "stopped";
        case RunState::Ended: break;
    }
    return "ended";
}

void DescribeSettings(RunManifest& m, const RunSettings& settings) {
    const StartSettings& start = settings.start;
    m.algorithm = InfoOf(start.controllerKind).name;
    m.parameters = ParameterValues(start.parameters);
    // A run without a seed is written with 0, just as one given seed 0.
    m.seed = start.seed.value_or(0);
    m.width = start.width;
    m.height = start.height;
    m.scale = start.scale;
    m.ticks = settings.ticks;
    m.generateAgents = settings.population.generateAgents;
    m.killAgents = settings.population.killAgents;
    m.generateAdversaries = settings.population.generateAdversaries;
    m.records = RecordKindsText(settings.records);
    m.noRecords = settings.noRecords;
    m.reference = settings.reference;
}

// Builds a fresh manifest from the live ecosystem and what the shell adds. DescribeSettings comes
// first because the shell's tick count may replace the one it sets. The summary stays empty here;
// WriteRunManifest fills it in.
RunManifest ManifestOf(const Ecosystem& ecosystem, const ManifestShell& shell, RunState state) {
    RunManifest m;
    DescribeSettings(m, SettingsOf(ecosystem));
    m.version = ProgramVersion();
    m.shell = shell.shell;
    m.label = shell.label;
    m.command = shell.command;
    // SettingsOf gives the ticks made so far, not those planned. At tick 2500, a shell that plans
    // 10000 gets ticks 10000 and tick 2500; with 0 both are 2500.
    if (shell.ticks > 0) m.ticks = shell.ticks;
    // A shell that writes the manifest more than once must pass the same start time each time,
    // since an empty one takes the time of this call.
    m.started = shell.started.empty() ? UtcNow() : shell.started;
    m.resumptions = ecosystem.Tables().Resumptions();
    m.state = state;
    m.tick = ecosystem.MainTicks();
    m.agents = CountPopulation(ecosystem.GetWorld()).agents;
    m.episodes = ecosystem.Episodes();
    if (state != RunState::Running) m.finished = UtcNow();
    m.experimentSha256 = shell.experimentSha256;
    return m;
}

std::optional<std::string> WriteManifest(const std::string& folder, const RunManifest& manifest) {
    const std::string path = Named(folder);
    const std::string temporary = path + ".partial";
    // Both names are checked before either is touched, so the unlink and the rename below do not
    // remove a link, FIFO or socket found there. A name that does not exist passes.
    for (const std::string& name : {path, temporary}) {
        struct stat info {};
        if (lstat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            return "'" + name + "' is " + NotOwnFileKind(info) + ", where the run's manifest goes";
        }
    }
    // Must come before the open, since O_EXCL fails on a name that exists.
    unlink(temporary.c_str());  // left by a run that was killed while it wrote
    // JSON texts are UTF-8; a folder or argument named in other bytes (Linux allows any)
    // has them shown as U+FFFD rather than stop the run.
    const std::string text =
        ToJson(manifest).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    {
        // O_EXCL ensures that the text goes into a file newly made by this call. The enclosing
        // block ends the descriptor's life before the rename.
        const Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file || WriteAll(file.Get(), text) > 0) {
            // The reason is taken before unlink, which may set errno itself.
            const std::string reason = std::strerror(errno);
            unlink(temporary.c_str());
            return "cannot write '" + path + "': " + reason;
        }
    }
    // Both names lie in the same folder, so rename swaps the file in one step: a reader finds the
    // old manifest or the new one whole. On failure the old one stays and the temporary is
    // removed.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(temporary.c_str());
        return "cannot write '" + path + "': " + reason;
    }
    return std::nullopt;
}

std::optional<std::string> WriteRunManifest(const Ecosystem& ecosystem, const ManifestShell& shell,
                                            RunState state, const std::string& summary) {
    // Nothing is written, yet the result is the same as for success, so callers need no case of
    // their own for a run without records.
    if (ecosystem.GetWorld().Folder().Mode() == RecordMode::Off) return std::nullopt;
    RunManifest manifest = ManifestOf(ecosystem, shell, state);
    manifest.summary = summary;
    return WriteManifest(ecosystem.WorkingDirectory(), manifest);
}

ManifestRead ReadManifest(const std::string& folder) {
    ManifestRead read;
    const std::string path = Named(folder);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        // A missing file leaves both fields empty, which is how a caller tells "no manifest" from
        // a failed read. Other errors, such as a denied permission, are problems.
        if (errno != ENOENT) read.problem = "cannot read '" + path + "': " + std::strerror(errno);
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        read.problem = "'" + path + "' is " + NotOwnFileKind(info) + ", not a manifest";
        return read;
    }
    // The name may have come to mean something else since lstat. O_NONBLOCK keeps the open from
    // waiting on a FIFO, O_NOFOLLOW refuses a link, and fstat then checks the file that was really
    // opened.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        read.problem = "cannot read '" + path + "' as a file";
        return read;
    }
    std::string text;
    char buffer[65536];
    // Stops once the text passes the limit, so at most one buffer more than the limit, 4 MiB plus
    // 64 KiB, is held in memory. A file of exactly the limit gets one more read, which finds its
    // end.
    while (text.size() <= kManifestLimit) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            read.problem = "cannot read '" + path + "': " + std::strerror(errno);
            return read;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.size() > kManifestLimit) {
        read.problem = "'" + path + "' is larger than a manifest may be (" +
                       std::to_string(kManifestLimit >> 20) + " MiB)";
        return read;
    }
    try {
        // The manifest is assigned only after parsing and conversion have both succeeded, so a cut
        // or malformed file gives a problem and no half-filled manifest.
        read.manifest = FromJson(json::parse(text));
    } catch (const std::exception& error) {
        read.problem = "'" + path + "' is not a whole manifest: " + error.what();
    }
    return read;
}

}  // namespace ecosim
