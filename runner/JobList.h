#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runner/RunJob.h"

namespace ecosim {

// A word as a POSIX shell reads it back unchanged: as it is when it holds only safe
// characters, else in single quotes.
std::string ShellQuote(const std::string& word);

// "PROGRAM job FOLDER -- ARGUMENTS", quoted for the shell: one line of a job list.
std::string JobLine(const std::string& program, const Job& job);

inline constexpr const char* kJobListFile = "jobs.txt";
inline constexpr const char* kSlurmScriptFile = "sweep.slurm";

// Writes OUTPUT/jobs.txt (one line per job, for GNU Parallel) and OUTPUT/sweep.slurm (a
// SLURM job array, one task per line of jobs.txt). Returns a problem, or an empty text.
std::string EmitJobList(const std::filesystem::path& outputFolder, const std::string& program,
                        const std::vector<Job>& jobs);

}  // namespace ecosim
