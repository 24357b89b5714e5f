#pragma once

#include <string>
#include <variant>
#include <vector>

#include "runner/RunOptions.h"

namespace ecosim {

// The options of one run read from its argument list (without the program name), exactly
// as its own command line would be read.
std::variant<RunOptions, ParseExit> ParseRunArguments(const std::vector<std::string>& arguments);

// The arguments of a run with these settings, each "--OPTION=VALUE" (so that a value that
// looks like an option stays a value): the ticks, the algorithm, the seed when there is
// one, every other setting that differs from its default, and the folder or --no-records.
// ParseRunArguments reads them back as the same settings.
std::vector<std::string> ArgumentsOf(const RunSettings& settings);

}  // namespace ecosim
