#pragma once

#include <filesystem>
#include <variant>

#include "runner/RunOptions.h"
#include "runner/SweepPlan.h"

namespace ecosim {

// The command line of "ecosim-run sweep": the sweep's own options, then "--" and the
// options every run gets unchanged.
struct SweepOptions {
    SweepSpec spec;
    std::filesystem::path outputFolder;
    int jobs = 1;       // runs at once
    bool emit = false;  // write the job list and the SLURM script instead of running
    bool quiet = false;
};

// argv[0] is "sweep". Help or a refusal comes back as a ParseExit.
std::variant<SweepOptions, ParseExit> ParseSweepOptions(int argc, char** argv);

// The local cores this process may use.
int LocalCoreCount();

}  // namespace ecosim
