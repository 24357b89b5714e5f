#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/EchoText.h"

namespace ecosim {

// How the runner's commands speak of what they were given (and Echo, common/EchoText.h).

// A message of CLI11's on one line, every long word in it cut as Echo cuts.
std::string OneLine(std::string_view text);

// A flag given a value ("--quiet=yes", "--no-records=1") among the words before "--": the
// refusal, or nothing. (CLI11 would take the value as a truth value, so that
// "--no-records=no" would keep records.)
std::optional<std::string> FlagGivenAValue(const CLI::App& app, int argc, const char* const* argv);

}  // namespace ecosim
