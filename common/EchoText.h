#pragma once

#include <string>
#include <string_view>

namespace ecosim {

// A word of the user's as a message shows it: in single quotes, cut after 60 characters
// ("'aaaa...' (100000 characters)"), so that a pasted file does not fill the terminal.
inline constexpr std::size_t kEchoLength = 60;

inline std::string Echo(std::string_view word) {
    if (word.size() <= kEchoLength) return "'" + std::string(word) + "'";
    return "'" + std::string(word.substr(0, kEchoLength)) + "...' (" + std::to_string(word.size()) +
           " characters)";
}

}  // namespace ecosim
