/*
 * Gives a list of option texts to ParseRunOptions in the form of a command line, with a program
 * name in front.
 */
#include "runner/RunArguments.h"

namespace ecosim {

std::variant<RunOptions, ParseExit> ParseRunArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"ecosim-run"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must not change size after this. The closing null is not
    // counted in argc.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return ParseRunOptions(static_cast<int>(words.size()), argv.data());
}

}  // namespace ecosim
