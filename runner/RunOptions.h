#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ecosystem/Checkpoint.h"
#include "ecosystem/RunSettings.h"

namespace CLI {
class App;
}

namespace ecosim {

// Everything one headless run is told on its command line: the run's settings, and how
// this run goes about it.
struct RunOptions {
    RunSettings settings;
    std::string traceFile;  // empty: no trace
    std::string progressFile;  // empty: none (runner/ProgressFile.h)
    bool quiet = false;
    // The threads of the passes that split without changing the world (WorkerPool): the run
    // is the same with any number.
    int threads = 1;
    // Checkpoints: the file written every checkpointEvery main ticks (0: only at the end and
    // when stopped by a signal), when given.
    std::string checkpointFile;
    long long checkpointEvery = 0;
    // A run that goes on from a checkpoint: its own settings, with the ticks (a total) and
    // the data folder given here, and any population switch given here changed.
    std::string resumeFile;
    // In place: the records written after the checkpoint may go, even those of a run that
    // went on past it and ended.
    bool discardLater = false;
    bool ticksGiven = false;
    bool dataDirGiven = false;
    PopulationChange populationChange;
    // The command's arguments (without the program name) that say what the run is: every
    // one but those of its checkpoints, which a checkpoint keeps for whoever resumes it.
    std::vector<std::string> arguments;
    // Said to the user before the run: values the run accepts but that are unusual.
    std::vector<std::string> warnings;
};

// A sentence about settings as the runner says it: "--seed: ...".
std::string RunnerSentence(const SettingProblem& problem);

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

// A command's words read by its CLI11 app, refused alike by every command (a flag given a
// value, words CLI11 does not take): nothing when they ask the command to go on; else the
// help, the version or the refusal, to print as they are.
std::optional<ParseExit> ReadCommandWords(CLI::App& app, int argc, const char* const* argv,
                                          const std::string& program);

// Prints an exit's text (help on standard output, a refusal on standard error) and gives
// its status.
int PrintExit(const ParseExit& exit);

}  // namespace ecosim
