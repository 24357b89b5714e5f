#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/RecordKinds.h"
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
    RecordKinds records;  // the kinds of record file kept on disk
    // Said to the user before the run: values the run accepts but that are unusual.
    std::vector<std::string> warnings;
};

// The outcome of reading the command line: options to run with, or an exit status with
// the text to print (help on standard output with status 0, an error with status 2, in
// one line).
struct ParseExit {
    int status = 0;
    std::string text;
};

std::variant<RunOptions, ParseExit> ParseRunOptions(int argc, char** argv);

// Why ecosim-run runs no world of the external kind (its options take it, for the Python
// module, which gives the choices).
std::string ExternalRefusal();

// The refusal of a command: "PROGRAM: TEXT (see 'PROGRAM --help')", one line, status 2.
ParseExit Refusal(const std::string& program, const std::string& text);
// The TEXT of such a refusal, for a command that passes on another one's.
std::string ReasonOf(const ParseExit& refusal);

// The learning parameters are rates and step sizes between 0 and 1; a run takes others (the
// window does too), with a word: the warning for a value outside, or nothing.
std::optional<std::string> RateWarning(std::string_view option, double value);

}  // namespace ecosim
