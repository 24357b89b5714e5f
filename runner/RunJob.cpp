#include "runner/RunJob.h"

#include <fcntl.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <string_view>

#include "common/DataFolder.h"
#include "common/Descriptor.h"
#include "common/FolderLock.h"
#include "common/Types.h"
#include "runner/RunArguments.h"
#include "runner/RunMarker.h"
#include "runner/StopSignals.h"
#include "runner/Subprocess.h"
#include "runner/VersionLine.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

std::string LastLine(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// What the marker says besides the command and the summary, read from the run's own
// arguments as the run itself read them.
bool DescribeRun(const Job& job, RunMarker& marker) {
    const auto parsed = ParseRunArguments(job.arguments);
    const auto* options = std::get_if<RunOptions>(&parsed);
    if (!options) return false;
    const AgentParameters& p = options->start.parameters;
    marker.algorithm = InfoOf(options->start.controllerKind).name;
    marker.parameters = {p.epsilon, p.alpha, p.discountRate, p.lambda, p.beta};
    marker.seed = options->start.seed.value_or(0);
    marker.width = options->start.width;
    marker.height = options->start.height;
    marker.ticks = options->ticks;
    return true;
}

// Who holds the run folder's data folder, when another run writes into it: starting one
// more there would empty its output files under it.
std::optional<std::string> HolderOf(const fs::path& runFolder) {
    const Descriptor data(open((runFolder / DataFolder::kFolderName).c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data) return std::nullopt;
    return FolderLock::Take(data.Get()).heldBy;  // a lock taken here is let go at once
}

}  // namespace

JobState StateOf(const Job& job) {
    if (!fs::exists(job.folder / kRunMarkerFile)) return JobState::ToRun;
    const auto marker = ReadRunMarker(job.folder);
    if (!marker) return JobState::ToRun;  // cut short while written: not finished
    const std::vector<std::string> arguments(
        marker->command.begin() + (marker->command.empty() ? 0 : 1), marker->command.end());
    return arguments == job.arguments ? JobState::Finished : JobState::Other;
}

std::optional<pid_t> StartJob(const Job& job, std::string& problem) {
    std::error_code error;
    fs::create_directories(job.folder, error);
    if (error) {
        problem = "cannot make the folder '" + job.folder.string() + "': " + error.message();
        return std::nullopt;
    }
    if (const auto holder = HolderOf(job.folder)) {
        problem = "'" + job.folder.string() + "' is in use by another run (" + *holder +
                  "); not started";
        return std::nullopt;
    }
    fs::remove(job.folder / kRunMarkerFile, error);
    const auto pid =
        StartChild({job.folder.string(), job.arguments, kJobOutputFile, kJobErrorFile, {}});
    if (!pid) problem = "cannot start a process for '" + job.folder.string() + "'";
    return pid;
}

int FinishJob(const Job& job, int status, std::string& summary) {
    summary = LastLine(job.folder / kJobOutputFile);
    if (status != 0) return status;
    RunMarker marker;
    marker.version = VersionLine();
    marker.command = {SelfExecutablePath()};
    marker.command.insert(marker.command.end(), job.arguments.begin(), job.arguments.end());
    marker.summary = summary;
    marker.agents = SummaryValue(summary, "agents").value_or(0);
    marker.episodes = SummaryValue(summary, "episodes").value_or(0);
    marker.finished = UtcNow();
    if (!DescribeRun(job, marker) || !WriteRunMarker(job.folder, marker)) return 1;
    return 0;
}

int RunJobCommand(int argc, char** argv) {
    constexpr std::string_view kUsage =
        "Usage: ecosim-run job DIR -- RUN OPTIONS\n"
        "One run of a sweep, as a line of an emitted job list: a single run with the given\n"
        "options in the folder DIR (made when missing), then DIR/run.json, which marks the\n"
        "run as finished. A run already finished with the same options is not run again.";
    if (argc >= 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::cout << kUsage << '\n';
        return 0;
    }
    if (argc < 3 || std::string_view(argv[2]) != "--") {
        std::cerr << "ecosim-run job: expected DIR -- RUN OPTIONS\n" << kUsage << '\n';
        return 2;
    }
    const Job job{argv[1], std::vector<std::string>(argv + 3, argv + argc)};
    const std::string name = job.folder.filename().string();
    switch (StateOf(job)) {
        case JobState::Finished:
            std::cout << name << ": already finished\n";
            return 0;
        case JobState::Other:
            std::cerr << "ecosim-run job: '" << job.folder.string()
                      << "' holds a finished run with other options; give the job its own folder\n";
            return 2;
        case JobState::ToRun:
            break;
    }

    CatchStopSignals();
    std::string problem;
    const auto pid = StartJob(job, problem);
    if (!pid) {
        std::cerr << "ecosim-run job: " << problem << '\n';
        return 1;
    }
    // A scheduler that cancels the job signals this process; the run stops cleanly too.
    const int status = WaitForChild(*pid, [&] { kill(*pid, SIGTERM); });
    std::string summary;
    const int result = FinishJob(job, status, summary);
    if (result == 0) {
        std::cout << name << ": " << summary << '\n';
    } else {
        std::cerr << name << ": failed with status " << result << "; see "
                  << (job.folder / kJobErrorFile).string() << '\n';
    }
    return result;
}

}  // namespace ecosim
