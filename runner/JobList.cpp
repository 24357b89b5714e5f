/*
 * Writes a sweep out as files that other tools can run: a list with one shell command per job, and
 * a SLURM array script that picks a line of that list by its task number. Each line calls the
 * "job" command, which is what skips finished runs. Quoting ties the parts together, because the
 * lines are read back by a shell and the folder's name appears in shell commands, comments and
 * sbatch directives.
 */
#include "runner/JobList.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace ecosim {
namespace {

namespace fs = std::filesystem;

// The ranges are written out instead of using isalnum, so the answer does not change with the
// locale. Characters outside them make ShellQuote quote the whole word.
bool IsSafeForShell(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+./:=,@%").find(c) != std::string_view::npos;
}

// sbatch reads its directive lines itself, taking double quotes around a word.
std::string SbatchWord(const std::string& word) {
    return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
}

// Array tasks count from 1, as sed counts lines, so task 3 runs the third job. The line goes
// through bash -c, which undoes the quoting that JobLine put in. The script names the folder as it
// was given, so a relative one is looked up from where the task runs.
std::string SlurmScript(const fs::path& outputFolder, std::size_t tasks) {
    const std::string folder = outputFolder.string();
    return "#!/bin/bash\n"
           "# An ecosim sweep of " +
           std::to_string(tasks) +
           " runs as a SLURM job array, one run per task:\n"
           "#   sbatch " +
           ShellQuote(folder + "/" + kSlurmScriptFile) +
           "\n"
           "# Task i runs line i of jobs.txt. A task whose run is already finished does nothing,\n"
           "# so submitting again resumes the sweep. --array=1-N%K on sbatch's command line\n"
           "# overrides the range below and runs at most K tasks at once.\n"
           "#SBATCH --job-name=ecosim-sweep\n"
           "#SBATCH --array=1-" +
           std::to_string(tasks) +
           "\n"
           "#SBATCH --ntasks=1\n"
           "#SBATCH --cpus-per-task=1\n"
           "#SBATCH --output=" +
           SbatchWord(folder + "/slurm-%A_%a.out") +
           "\n"
           "set -euo pipefail\n"
           "line=$(sed -n \"${SLURM_ARRAY_TASK_ID}p\" " +
           ShellQuote(folder + "/" + kJobListFile) +
           ")\n"
           "[[ -n $line ]] || { echo \"no line ${SLURM_ARRAY_TASK_ID} in jobs.txt\" >&2; exit 2; "
           "}\n"
           "exec bash -c \"$line\"\n";
}

}  // namespace

// Inside single quotes a shell takes everything literally except the quote itself, so that one is
// closed, escaped and opened again: it's becomes 'it'\''s'. An empty word becomes '' because it
// would otherwise vanish from the line.
std::string ShellQuote(const std::string& word) {
    if (!word.empty() && std::all_of(word.begin(), word.end(), IsSafeForShell)) return word;
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string JobLine(const std::string& program, const Job& job) {
    std::string line = ShellQuote(program) + " job " + ShellQuote(job.folder.string());
    if (!job.experimentSha256.empty()) line += " --experiment-hash " + ShellQuote(job.experimentSha256);
    // The default is left out because RunJobCommand starts from the same constant.
    if (job.checkpointEvery != kDefaultCheckpointEvery) {
        line += " --checkpoint-every " + std::to_string(job.checkpointEvery);
    }
    line += " --";
    for (const auto& argument : job.arguments) line += " " + ShellQuote(argument);
    return line;
}

std::string EmitJobList(const fs::path& outputFolder, const std::string& program,
                        const std::vector<Job>& jobs) {
    std::ofstream list(outputFolder / kJobListFile, std::ios::binary | std::ios::trunc);
    for (const auto& job : jobs) list << JobLine(program, job) << '\n';
    // Flushing brings a full disk to light here, before the script that depends on the list is
    // written.
    if (!list.flush()) return "cannot write '" + (outputFolder / kJobListFile).string() + "'";

    const fs::path scriptPath = outputFolder / kSlurmScriptFile;
    std::ofstream script(scriptPath, std::ios::binary | std::ios::trunc);
    script << SlurmScript(outputFolder, jobs.size());
    if (!script.flush()) return "cannot write '" + scriptPath.string() + "'";
    script.close();
    std::error_code error;
    fs::permissions(scriptPath,
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
    // An empty text means that both files were written.
    return {};
}

}  // namespace ecosim
