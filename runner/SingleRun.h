#pragma once

#include "runner/RunOptions.h"

namespace ecosim {

// One headless run: a Start, the tick loop with its progress bar, the records flushed, and
// the summary line on standard output. Returns the exit status: 0; 1 when the run ended but
// some records could not be written; 2 when the world cannot start or the trace cannot be
// written; 130 when stopped by a signal.
int RunSingle(const RunOptions& options);

// The command line of one run (no subcommand): read, then run.
int RunSingleCommand(int argc, char** argv);

}  // namespace ecosim
