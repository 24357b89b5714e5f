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
};

inline constexpr const char* kJobOutputFile = "run.out";  // the run's standard output
inline constexpr const char* kJobErrorFile = "run.err";   // and its standard error

enum class JobState {
    ToRun,     // no marker: never run, failed or stopped
    Finished,  // a marker of a run with the same arguments
    Other,     // a marker of a run with other arguments: not this sweep's run
};
JobState StateOf(const Job& job);

// Creates the folder, removes what an unfinished earlier attempt left of a marker, and
// starts the run. Nothing, with the reason in problem, when it cannot.
std::optional<pid_t> StartJob(const Job& job, std::string& problem);

// After the run exited with status: when 0, writes the marker. Returns the job's status:
// the run's, or 1 when a run that exited 0 cannot be marked.
int FinishJob(const Job& job, int status, std::string& summary);

// "ecosim-run job DIR [--experiment-hash HASH] -- RUN OPTIONS": the line of a job list.
int RunJobCommand(int argc, char** argv);

}  // namespace ecosim
