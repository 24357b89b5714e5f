#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runner/ExperimentFile.h"
#include "runner/RunJob.h"
#include "runner/RunOptions.h"
#include "runner/SweepPlan.h"

namespace ecosim {

// The command line of "ecosim-run sweep": the sweep's own options, or an experiment file
// (--config) that holds them, then "--" and the options every run gets unchanged.
struct SweepOptions {
    SweepPlan plan;
    std::filesystem::path outputFolder;
    int jobs = 1;       // runs at once
    bool emit = false;  // write the job list and the SLURM script instead of running
    bool quiet = false;
    bool ignoreDiskSpace = false;
    // Each run's checkpoint interval in main ticks; 0: runs are not saved.
    long long checkpointEvery = kDefaultCheckpointEvery;
    std::optional<Experiment> experiment;  // with --config
    std::vector<std::string> warnings;     // values taken but unusual
};

// argv[0] is "sweep". Help or a refusal comes back as a ParseExit.
std::variant<SweepOptions, ParseExit> ParseSweepOptions(int argc, char** argv);

// The plan that the texts describe, checked as every run would check its options; or the
// refusal. fileName: where the texts come from, "" for the command line (the sentence then
// names the option, else the file and its key).
std::variant<SweepPlan, std::string> MakePlan(const PlanTexts& texts, const std::string& fileName,
                                              std::vector<std::string>& warnings);

// The local cores this process may use.
int LocalCoreCount();

// A checkpoint interval as a sweep or a job takes it: a whole number from 0 up.
std::optional<long long> ParseCheckpointEvery(const std::string& text);

}  // namespace ecosim
