/*
 * Makes one-line messages out of parser text and finds flags written with a value. FlagGivenAValue
 * looks at the raw argument words and asks the app only which options exist and how many values
 * they take.
 */
#include "runner/CommandWords.h"

namespace ecosim {
namespace {

const CLI::Option* FindOption(const CLI::App& app, const std::string& name) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->check_name(name)) return option;
    }
    return nullptr;
}

}  // namespace

// A run of line breaks becomes one space, and none at the start: "a\r\n\nb" gives "a b". Spaces
// already in the text stay as they are, except at the end.
std::string OneLine(std::string_view text) {
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n' || text[at] == '\r') {
            if (!line.empty() && line.back() != ' ') line += ' ';
            ++at;
            continue;
        }
        // At a space the word is empty, but the step below still takes that space, so each round
        // moves forward.
        const std::size_t end = text.find_first_of(" \n\r", at);
        const std::string_view word =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        line += word.size() > kEchoLength ? Echo(word) : std::string(word);
        at += word.size();
        if (at < text.size() && text[at] == ' ') {
            line += ' ';
            ++at;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::optional<std::string> FlagGivenAValue(const CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        const auto equals = word.find('=');
        if (!word.starts_with("--") || equals == std::string_view::npos) continue;
        const std::string name(word.substr(0, equals));
        const CLI::Option* option = FindOption(app, name);
        // An unknown name, or an option that does take values, passes here.
        if (option && option->get_expected_max() == 0) {
            return name + " takes no value, but was given " + Echo(word.substr(equals + 1));
        }
    }
    return std::nullopt;
}

}  // namespace ecosim
