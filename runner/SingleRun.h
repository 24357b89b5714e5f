#pragma once

#include <memory>
#include <string>
#include <variant>

#include "runner/RunOptions.h"

namespace ecosim {

// The world of a run as its settings describe it (a seed drawn from the operating system's
// entropy when they give none), made and started, its records written out when the caller
// flushes them; or why it cannot start (towers that cannot be placed from this seed, a data
// folder that another run writes into). What ecosim-run and a Python world start from.
std::variant<std::unique_ptr<Ecosystem>, std::string> StartRun(const RunSettings& settings);

// One headless run: a Start, the tick loop with its progress bar, the records flushed, and
// the summary line on standard output. Returns the exit status: 0; 1 when the run ended but
// some records, tables or trace lines could not be written; 2 when the world cannot start or the trace cannot be
// written; 130 when stopped by a signal.
int RunSingle(const RunOptions& options);

// The command line of one run (no subcommand): read, then run.
int RunSingleCommand(int argc, char** argv);

}  // namespace ecosim
