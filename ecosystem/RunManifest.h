#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ecosystem/Ecosystem.h"
#include "ecosystem/RunSettings.h"

namespace ecosim {

// The manifest of a run, run.json beside its Program_Data and Run_Tables: what the run is
// (the program, the shell and command that made it, every setting, the seed), how it went
// on from saved worlds, and how it stands: running (or killed), stopped part way (it may
// go on from its checkpoint), or ended, at which main tick. Every shell writes it through
// WriteRunManifest when its run starts and ends (the runner, a sweep's job, the window, a
// Python world), wherever the run keeps records; collect pools any folder of runs by it.
inline constexpr std::string_view kManifestFile = "run.json";
// Far above any manifest a run writes; a larger file is no manifest.
inline constexpr std::size_t kManifestLimit = 4u << 20;

enum class RunState { Running, Stopped, Ended };

struct RunManifest {
    std::string version;               // the program: "ecosim 0.1.0 (commit ...)"
    std::string shell;                 // what ran it: "ecosim-run", "ecosim-run job", "ecosim", "python"
    std::string label;                 // the user's name for the runs of a learner, or empty
    std::vector<std::string> command;  // the program and its arguments: what makes the run
    std::string algorithm;             // the hyphenated name
    // epsilon, alpha, discount rate, lambda, beta: the order of LearningParameter.
    std::array<double, 5> parameters{};
    std::uint32_t seed = 0;
    int width = 0;   // of one tile
    int height = 0;
    int scale = 1;
    long long ticks = 0;  // the main ticks the run makes (as run, for a shell that steps on demand)
    // The switches the run was started (or branched) with, as its tables state them; a
    // resumption that changed them says so.
    bool generateAgents = true;
    bool killAgents = true;
    bool generateAdversaries = true;
    std::string records = RecordKindsText(RecordKinds{});  // the kinds kept
    bool noRecords = false;
    bool reference = false;
    std::string started;  // UTC, ISO 8601
    std::vector<Resumption> resumptions;
    RunState state = RunState::Running;
    long long tick = 0;  // reached, when the manifest was written
    std::string summary;  // the runner's summary line, when it has one
    long long agents = 0;
    long long episodes = 0;
    std::string finished;  // UTC: when the run ended or stopped; empty while it runs
    std::string experimentSha256;  // of the sweep's experiment file, if it had one
};

// What a shell knows of its run beside the ecosystem's state.
struct ManifestShell {
    std::string shell;
    std::string label;
    std::vector<std::string> command;
    long long ticks = 0;  // 0: those the world has run
    std::string started;  // empty: now
    std::string experimentSha256;
};

// "ecosim 0.1.0 (commit ...)".
std::string ProgramVersion();
// The present time in UTC, "2025-03-01T12:00:00Z".
std::string UtcNow();
std::string_view RunStateName(RunState state);  // "running", "stopped", "ended"

// The manifest's account of a run's settings: its algorithm, parameters, seed (0 for none),
// world, ticks, population switches and records; the rest is left as it is.
void DescribeSettings(RunManifest& manifest, const RunSettings& settings);

// The manifest of the ecosystem's run as it stands.
RunManifest ManifestOf(const Ecosystem& ecosystem, const ManifestShell& shell, RunState state);

// Written to a temporary name beside it and renamed, so that it is never half there; only
// over a regular file. What went wrong, or nothing.
std::optional<std::string> WriteManifest(const std::string& folder, const RunManifest& manifest);

// The one call of every shell: the manifest of the run, written into its working directory
// (nothing when the run keeps no records: it writes nothing anywhere). What went wrong.
std::optional<std::string> WriteRunManifest(const Ecosystem& ecosystem, const ManifestShell& shell,
                                            RunState state, const std::string& summary = "");

// A folder's manifest, read as a regular file of at most kManifestLimit bytes (a FIFO never
// waits, a folder is refused): the manifest; nothing when there is none; or why it is not
// one (the problem names the file).
struct ManifestRead {
    std::optional<RunManifest> manifest;
    std::optional<std::string> problem;
};
ManifestRead ReadManifest(const std::string& folder);

}  // namespace ecosim
