#pragma once

#include "runner/SweepOptions.h"

namespace ecosim {

// Runs the sweep's unfinished runs on the local cores, or with emit writes its job list.
// Returns 0 when every run is finished, 1 when some failed, 2 when the output folder holds
// runs of another sweep under the same names, 130 when stopped by a signal.
int RunSweep(const SweepOptions& options);

// "ecosim-run sweep ...": read, then sweep.
int RunSweepCommand(int argc, char** argv);

}  // namespace ecosim
