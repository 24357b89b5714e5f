#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ecosim {

// How the runner's commands speak of what they were given.

// A word of the user's as a message shows it: in single quotes, cut after 60 characters
// ("'aaaa...' (100000 characters)"), so that a pasted file does not fill the terminal.
std::string Echo(std::string_view word);

// A message of CLI11's on one line, every long word in it cut as Echo cuts.
std::string OneLine(std::string_view text);

// A flag given a value ("--quiet=yes", "--no-records=1") among the words before "--": the
// refusal, or nothing. (CLI11 would take the value as a truth value, so that
// "--no-records=no" would keep records.)
std::optional<std::string> FlagGivenAValue(const CLI::App& app, int argc, const char* const* argv);

}  // namespace ecosim
