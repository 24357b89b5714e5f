/*
 * Carries a run's settings between user texts, RunSettings and a live Ecosystem. ReadSettings
 * parses texts into the struct, CheckRunSettings judges the values as a whole, MakeEcosystem and
 * StartWithSettings apply them, and SettingsOf and TextsOf lead back the other way. Parsing
 * refuses mainly texts of the wrong form, so a caller must still run the check for the scale's
 * range, the world's size and the folder. Problems hold RunSetting values rather than names, and
 * Sentence puts in the caller's spelling.
 */
#include "ecosystem/RunSettings.h"


#include <cstdint>
#include <limits>
#include <utility>

#include "common/EchoText.h"
#include "common/FileKind.h"
#include "common/NumberText.h"

namespace ecosim {
namespace {

// The closing true makes the names the subject, so Sentence gives "width and height must be pixel
// counts, but are ..." without a colon.
SettingProblem PixelCounts(std::string_view width, std::string_view height) {
    return {{RunSetting::Width, RunSetting::Height},
            "must be pixel counts, but are " + Echo(width) + " and " + Echo(height), true};
}

SettingProblem TicksProblem(std::string_view text) {
    return {{RunSetting::Ticks},
            Echo(text) + " is not a whole number in 0.." +
                std::to_string(std::numeric_limits<long long>::max())};
}

// Serves both a text that is no number and a number out of range, so the two read alike. Only a
// text longer than kEchoLength goes through Echo.
SettingProblem ScaleProblem(std::string_view text) {
    return {{RunSetting::Scale},
            "Value " + (text.size() > kEchoLength ? Echo(text) : std::string(text)) +
                " not in range 1 to " + std::to_string(kMaxScale)};
}

// The text of one setting that is read alone; a problem, or nothing once it is in.
std::optional<SettingProblem> ReadOne(RunSettings& settings, RunSetting setting,
                                      const std::string& text) {
    StartSettings& start = settings.start;
    // The learning parameters are handled here together, which is why the switch below has no
    // cases for them.
    if (const auto parameter = ParameterOf(setting)) {
        const auto value = ParseFiniteDecimal(text);
        if (!value) {
            return SettingProblem{{setting}, text.size() > kEchoLength
                                                 ? Echo(text) + " is not a valid floating point value"
                                                 : NotAFloatMessage(text)};
        }
        // Any finite number is taken, even outside 0..1; CheckRunSettings only warns of those.
        ValueOf(start.parameters, *parameter) = *value;
        return std::nullopt;
    }
    switch (setting) {
        case RunSetting::Algorithm: {
            const auto kind = ParseControllerKind(text);
            if (!kind) {
                return SettingProblem{{setting}, "unknown algorithm " + Echo(text) + "; one of " +
                                                     AlgorithmNames() + ", or their index 0.." +
                                                     std::to_string(kControllerKindCount - 1)};
            }
            start.controllerKind = *kind;
            return std::nullopt;
        }
        case RunSetting::Seed: {
            const auto seed = ParseWhole<std::uint32_t>(text);
            if (!seed) return SettingProblem{{setting}, Echo(text) + " is not a number in 0..4294967295"};
            start.seed = *seed;
            return std::nullopt;
        }
        case RunSetting::Ticks: {
            const auto ticks = ParseWhole<long long>(text);
            // The type is signed, so a negative number can parse and needs its own test.
            // CheckRunSettings repeats it for settings that did not come from texts.
            if (!ticks || *ticks < 0) return TicksProblem(text);
            settings.ticks = *ticks;
            return std::nullopt;
        }
        case RunSetting::Scale: {
            const auto scale = ParseWhole<int>(text);
            if (!scale) return ScaleProblem(text);
            // The range is not tested here: a scale of 5000 is stored, and CheckRunSettings then
            // refuses it as above kMaxScale.
            start.scale = *scale;
            return std::nullopt;
        }
        case RunSetting::Records: {
            const auto kinds = ParseRecordKinds(text);
            if (!kinds) {
                return SettingProblem{{setting}, Echo(text) + " is not a list of swarm, rms and "
                                                              "ethogram separated by commas, nor none"};
            }
            settings.records = *kinds;
            return std::nullopt;
        }
        // Taken as it stands; whether the folder exists is left to CheckRunSettings.
        case RunSetting::DataDir: settings.dataDir = text; return std::nullopt;
        default: return std::nullopt;  // the world's size, read with both its sides
    }
}

}  // namespace

std::string Sentence(const SettingProblem& problem,
                     const std::function<std::string(RunSetting)>& nameOf) {
    // Without settings there is no name to put in front, so nameOf is not called.
    if (problem.settings.empty()) return problem.text;
    std::string names;
    for (const RunSetting setting : problem.settings) {
        names += (names.empty() ? "" : " and ") + nameOf(setting);
    }
    return names + (problem.subject ? " " : ": ") + problem.text;
}

// The map iterates in the order of RunSetting, which gives the problems their order. A bad text
// does not stop the loop, so the user sees all the problems at once.
std::vector<SettingProblem> ReadSettings(RunSettings& settings, const SettingTexts& texts) {
    std::vector<SettingProblem> problems;
    bool sizeRead = false;
    for (const auto& [setting, text] : texts) {
        if (setting != RunSetting::Width && setting != RunSetting::Height) {
            if (auto problem = ReadOne(settings, setting, text)) problems.push_back(*problem);
            continue;
        }
        // The first side met deals with both; exchange then returns true for the second, which is
        // skipped. Otherwise a bad size would be reported twice.
        if (std::exchange(sizeRead, true)) continue;
        // Either side given: both read, and a refusal names both as they stand.
        const auto given = [&](RunSetting side, int value) {
            const auto found = texts.find(side);
            // A side not given falls back on its present value: with the width given as "800" and
            // a height of 600 in the settings, "800" and "600" are parsed.
            return found != texts.end() ? found->second : std::to_string(value);
        };
        const std::string width = given(RunSetting::Width, settings.start.width);
        const std::string height = given(RunSetting::Height, settings.start.height);
        const auto pixelsWide = ParseWhole<int>(width), pixelsHigh = ParseWhole<int>(height);
        if (!pixelsWide || !pixelsHigh) {
            problems.push_back(PixelCounts(width, height));
            continue;
        }
        // Reached only when both sides parsed, so a bad height leaves the old width in place too.
        settings.start.width = *pixelsWide;
        settings.start.height = *pixelsHigh;
    }
    return problems;
}

// The population switches, noRecords and reference have no RunSetting, so they are not among the
// texts and a caller must carry them over separately.
SettingTexts TextsOf(const RunSettings& settings) {
    const StartSettings& start = settings.start;
    SettingTexts texts = {
        {RunSetting::Algorithm, std::string(InfoOf(start.controllerKind).name)},
        {RunSetting::Ticks, std::to_string(settings.ticks)},
        {RunSetting::Width, std::to_string(start.width)},
        {RunSetting::Height, std::to_string(start.height)},
        {RunSetting::Scale, std::to_string(start.scale)},
        {RunSetting::Records, RecordKindsText(settings.records)},
        {RunSetting::DataDir, settings.dataDir},
    };
    // With no seed the key is left out, and ReadSettings then leaves alone whatever seed its
    // target holds.
    if (start.seed) texts[RunSetting::Seed] = std::to_string(*start.seed);
    for (int p = 0; p < kLearningParameterCount; ++p) {
        const auto parameter = static_cast<LearningParameter>(p);
        texts[SettingOf(parameter)] = FormatShortest(ValueOf(start.parameters, parameter));
    }
    return texts;
}

// Goes through all the checks rather than stopping at the first problem. Warnings are gathered
// apart, so a caller can start a run that has warnings but no problems.
SettingsCheck CheckRunSettings(const RunSettings& settings) {
    SettingsCheck check;
    const StartSettings& start = settings.start;
    if (settings.ticks < 0) check.problems.push_back(TicksProblem(std::to_string(settings.ticks)));
    if (start.scale < 1 || start.scale > kMaxScale) {
        check.problems.push_back(ScaleProblem(std::to_string(start.scale)));
    }
    // Negative sides are caught first, so WorldSizeProblem is asked only about sides of zero or
    // more.
    if (start.width < 0 || start.height < 0) {
        check.problems.push_back(PixelCounts(std::to_string(start.width), std::to_string(start.height)));
    } else if (auto problem = Ecosystem::WorldSizeProblem(start.width, start.height, start.scale)) {
        // The empty list of settings makes Sentence give the text alone.
        check.problems.push_back({{}, *problem});
    }
    for (int p = 0; p < kLearningParameterCount; ++p) {
        const auto parameter = static_cast<LearningParameter>(p);
        if (auto warning = RateWarning(SettingOf(parameter), ValueOf(start.parameters, parameter))) {
            check.warnings.push_back(*warning);
        }
    }
    if (!IsFolder(settings.dataDir)) {
        check.problems.push_back({{RunSetting::DataDir}, Echo(settings.dataDir) + " is not an existing folder"});
    }
    return check;
}

std::optional<SettingProblem> RateWarning(RunSetting parameter, double value) {
    // Both ends count as inside, so 0 and 1 bring no warning. NaN fails both comparisons and is
    // therefore warned of.
    if (value >= 0.0 && value <= 1.0) return std::nullopt;
    return SettingProblem{{parameter},
                          FormatShortest(value) +
                              " is outside 0..1, where rates and step sizes lie; the run takes "
                              "it as given",
                          true};
}

std::string AlgorithmNames() {
    std::string list;
    for (const auto& info : kControllerKinds) {
        list += (list.empty() ? "" : ", ") + std::string(info.name);
    }
    return list;
}

std::string AlgorithmListText(const std::function<bool(ControllerKind)>& listed,
                              std::string_view outside) {
    std::string list;
    for (const auto& info : kControllerKinds) {
        if (!listed(info.kind)) continue;
        // The number is the kind's own value, not its place in this list, so leaving out kinds
        // does not renumber the rest.
        list += "\n  " + std::to_string(static_cast<int>(info.kind)) + " " + std::string(info.name);
        list += IsBuiltIn(info.kind) ? " (\"" + std::string(info.caption) + "\")"
                                     : " (" + std::string(outside) + ")";
    }
    return list;
}

// The data folder and the choice of reference or fast paths are given to the constructor here.
// StartWithSettings sets neither, so an ecosystem made elsewhere keeps its own.
std::unique_ptr<Ecosystem> MakeEcosystem(const RunSettings& settings) {
    auto ecosystem = std::make_unique<Ecosystem>(
        settings.dataDir, settings.reference ? PathMode::Reference : PathMode::Fast,
        settings.noRecords ? RecordKeeping::Off : RecordKeeping::On);
    return ecosystem;
}

// The switches and record choices are set before Start so that they hold from the run's beginning.
// When Start refuses, they are not put back.
std::optional<std::string> StartWithSettings(Ecosystem& ecosystem, const RunSettings& settings) {
    ecosystem.SetPopulation(settings.population);
    World& world = ecosystem.GetWorld();
    world.SetKeptRecords(settings.records);
    // Repeats what MakeEcosystem passed in, for the sake of an ecosystem that was made with other
    // settings.
    world.SetRecordKeeping(settings.noRecords ? RecordKeeping::Off : RecordKeeping::On);
    return ecosystem.Start(settings.start);
}

RunSettings SettingsOf(const Ecosystem& ecosystem) {
    const World& world = ecosystem.GetWorld();
    const RunDescription& run = ecosystem.Tables().Run();
    RunSettings settings;
    // Filled in by position, so this order must follow the fields of StartSettings; the same holds
    // for the population switches below.
    settings.start = {ecosystem.Algorithm(), ecosystem.Parameters(), run.width, run.height,
                      ecosystem.Seed(), run.scale};
    settings.population = {run.generateAgents, run.killAgents, run.generateAdversaries};
    // The ticks made so far; ManifestOf replaces them when the shell names a planned number.
    settings.ticks = ecosystem.MainTicks();
    settings.records = world.KeptRecords();
    // Read from the folder's mode, the same test by which WriteRunManifest decides whether to
    // write.
    settings.noRecords = world.Folder().Mode() == RecordMode::Off;
    settings.reference = world.OnReferencePaths();
    settings.dataDir = ecosystem.WorkingDirectory();
    return settings;
}

}  // namespace ecosim
