#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ecosim {

// One run of a sweep: a single run made in its own folder, which then gets its marker.
// The local sweep starts many at once; a job list line runs one ("ecosim-run job").
struct Job {
    std::filesystem::path folder;
    std::vector<std::string> arguments;  // of the single run, without the program name
    std::string experimentSha256;        // of the sweep's experiment file, or empty
    // The run's checkpoint interval (0: none), and where a run cut off goes on from.
    long long checkpointEvery = 0;
    // Set when the run was started from its checkpoint: the main tick it went on from.
    std::optional<long long> resumedAt;
    // A job whose run goes on from a saved world (--resume FILE): that file, made absolute.
    // The run branches into the job's folder, whatever folder the file's records are in.
    std::string branchFrom;
    // Where the run keeps its main tick while it goes (relative to its folder), when followed.
    std::string progressFile;
};

// Saves a run's world in its folder while it goes on; every run of a sweep saves its own,
// as often as this many main ticks unless told otherwise.
inline constexpr const char* kJobCheckpointFile = "checkpoint.ecosim";
inline constexpr long long kDefaultCheckpointEvery = 10000;

inline constexpr const char* kJobOutputFile = "run.out";  // the run's standard output
inline constexpr const char* kJobErrorFile = "run.err";   // and its standard error

enum class JobState {
    ToRun,       // no manifest of a run that ended: never run, failed, stopped or killed
    Finished,    // the manifest of a run with the same arguments that ended
    Other,       // the manifest of a run with other arguments: not this sweep's run
    Unreadable,  // a run.json that is no manifest, or one that its own command belies
};
// problem receives why, when Unreadable.
JobState StateOf(const Job& job, std::string* problem = nullptr);

// Creates the folder and starts the run: from its checkpoint when the folder holds one of
// this run, noted in job.resumedAt. Nothing, with the reason in problem, when it cannot.
std::optional<pid_t> StartJob(Job& job, std::string& problem);

// After the run exited with status: when 0, the run's manifest is completed with the job's
// command and experiment. Returns the job's status: the run's, or 1 when a run that exited
// 0 has no manifest of a run that ended. A failed run's last words go into its run.err.
int FinishJob(const Job& job, int status, std::string& summary);

// "ecosim-run job DIR [--experiment-hash HASH] [--checkpoint-every N] -- RUN OPTIONS": the
// line of a job list.
int RunJobCommand(int argc, char** argv);

}  // namespace ecosim
