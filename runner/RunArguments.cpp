/*
 * Converts between a run's settings and its argument list, in both directions. ParseRunArguments
 * dresses a list up as argc and argv for the ordinary option parser, and ArgumentsOf writes
 * settings out as words that this parser takes.
 */
#include "runner/RunArguments.h"

namespace ecosim {

std::variant<RunOptions, ParseExit> ParseRunArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"ecosim-run"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, so words must not grow or change once this
    // loop has begun.
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return ParseRunOptions(static_cast<int>(words.size()), argv.data());
}

std::vector<std::string> ArgumentsOf(const RunSettings& settings) {
    const SettingTexts defaults = TextsOf(RunSettings{});
    const SettingTexts texts = TextsOf(settings);
    auto word = [&](RunSetting setting) {
        return "--" + std::string(OptionName(setting)) + "=" + texts.at(setting);
    };
    std::vector<std::string> arguments = {word(RunSetting::Ticks), word(RunSetting::Algorithm)};
    for (const auto& [setting, text] : texts) {
        // These three are placed by hand, the first two in front and the folder at the end, where
        // --no-records may take its place; the loop must not repeat them.
        const bool said = setting == RunSetting::Ticks || setting == RunSetting::Algorithm ||
                          setting == RunSetting::DataDir;
        const auto standard = defaults.find(setting);
        // A setting without a default text, such as a seed that was given, is written whatever its
        // value.
        if (!said && (standard == defaults.end() || standard->second != text)) {
            arguments.push_back(word(setting));
        }
    }
    arguments.push_back(settings.noRecords ? "--no-records" : word(RunSetting::DataDir));
    const PopulationOptions& population = settings.population;
    if (!population.generateAgents) arguments.emplace_back("--no-generate-agents");
    if (!population.killAgents) arguments.emplace_back("--no-kill-agents");
    if (!population.generateAdversaries) arguments.emplace_back("--no-generate-adversaries");
    if (settings.reference) arguments.emplace_back("--reference");
    return arguments;
}

}  // namespace ecosim
