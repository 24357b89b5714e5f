#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ecosystem/Ecosystem.h"

namespace ecosim {

// Everything one headless run is told on its command line.
struct RunOptions {
    StartSettings start;
    PopulationOptions population;
    long long ticks = 0;
    std::string dataDir = ".";
    std::string traceFile;  // empty: no trace
    bool quiet = false;
    // The reference paths: every costly step in its straightforward form, records included.
    bool reference = false;
    bool noRecords = false;
};

// The outcome of reading the command line: options to run with, or an exit status with
// the text to print (help on standard output with status 0, an error with status 2).
struct ParseExit {
    int status = 0;
    std::string text;
};

std::variant<RunOptions, ParseExit> ParseRunOptions(int argc, char** argv);

}  // namespace ecosim
