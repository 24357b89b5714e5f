#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ParameterUse.h"
#include "common/RecordKinds.h"
#include "ecosystem/Ecosystem.h"

namespace ecosim {

// Everything that makes one run, each with its default. Every shell fills it in from its own
// spelling (the runner's options, Python's keywords, the window's controls), checks it with
// CheckRunSettings, and starts the run from it; the run's manifest tells it.
struct RunSettings {
    StartSettings start;           // the algorithm, its parameters, the world's size, the seed
    PopulationOptions population;  // the three population switches
    long long ticks = 0;           // main ticks the run makes (0 for a shell that steps on demand)
    RecordKinds records;           // the kinds of record file kept
    bool noRecords = false;        // no record files and no run tables at all
    bool reference = false;        // every costly step in its straightforward form
    std::string dataDir = ".";     // the existing folder in which Program_Data is prepared
};

// The settings that a text gives or that a problem is about. Each shell names them in its
// own spelling ("--discount-rate", "discount").
enum class RunSetting {
    Algorithm, Seed, Ticks, Width, Height, Scale,
    Epsilon, Alpha, DiscountRate, Lambda, Beta,
    Records, DataDir,
};

constexpr RunSetting SettingOf(LearningParameter parameter) {
    return static_cast<RunSetting>(static_cast<int>(RunSetting::Epsilon) + static_cast<int>(parameter));
}
constexpr std::optional<LearningParameter> ParameterOf(RunSetting setting) {
    const int offset = static_cast<int>(setting) - static_cast<int>(RunSetting::Epsilon);
    if (offset < 0 || offset >= kLearningParameterCount) return std::nullopt;
    return static_cast<LearningParameter>(offset);
}

// The most tiles a side of a scaled world may have.
inline constexpr int kMaxScale = 1000;

// A setting's name on the command lines (ecosim-run's, and the window's where it takes the
// setting), without its dashes: "discount-rate", "data-dir".
constexpr std::string_view OptionName(RunSetting setting) {
    switch (setting) {
        case RunSetting::Algorithm: return "algorithm";
        case RunSetting::Seed: return "seed";
        case RunSetting::Ticks: return "ticks";
        case RunSetting::Width: return "width";
        case RunSetting::Height: return "height";
        case RunSetting::Scale: return "scale";
        case RunSetting::Epsilon: return "epsilon";
        case RunSetting::Alpha: return "alpha";
        case RunSetting::DiscountRate: return "discount-rate";
        case RunSetting::Lambda: return "lambda";
        case RunSetting::Beta: return "beta";
        case RunSetting::Records: return "records";
        case RunSetting::DataDir: break;
    }
    return "data-dir";
}

// What is wrong with settings, or unusual about them for a warning, in words that name no
// setting: a shell puts in its own names. A problem about one setting reads "NAME: TEXT";
// one whose names are its subject reads "NAME TEXT", or "NAME and NAME TEXT" for two; one
// about no setting (the world's size against its towers) is its text alone.
struct SettingProblem {
    std::vector<RunSetting> settings;
    std::string text;
    bool subject = false;
    bool operator==(const SettingProblem&) const = default;
};

std::string Sentence(const SettingProblem& problem,
                     const std::function<std::string(RunSetting)>& nameOf);

// Settings given as texts, as a user writes them on a command line or gives them to Python
// as texts: the algorithm by name or index, whole numbers in decimal, the parameters as
// finite decimals with "." as the point, the record kinds as "swarm,rms", or "none".
using SettingTexts = std::map<RunSetting, std::string>;

// Reads every text given into the settings, the world's width and height together. The
// problems of the texts that are none of their setting's values, in the order of
// RunSetting; those settings keep their values.
std::vector<SettingProblem> ReadSettings(RunSettings& settings, const SettingTexts& texts);

// The texts that ReadSettings reads back as these settings: every setting's (the seed's only
// when there is one), the algorithm by name, the parameters in their shortest form.
SettingTexts TextsOf(const RunSettings& settings);

// The one check of settings, wherever they come from: what keeps them from making a run
// (refused), and what a run takes although it is unusual (warned of).
struct SettingsCheck {
    std::vector<SettingProblem> problems;
    std::vector<SettingProblem> warnings;
};
SettingsCheck CheckRunSettings(const RunSettings& settings);

// A learning parameter outside 0..1, where rates and step sizes lie: taken, with a warning.
std::optional<SettingProblem> RateWarning(RunSetting parameter, double value);

// "e-greedy, mc-off-policy, ..., external": every algorithm's name, as the refusal of an
// unknown one lists them.
std::string AlgorithmNames();
// The algorithms as the command lines' help lists them, one a line after a line break:
// "  3 q-learning ("Q-Learning")"; those listed of the kinds the world does not decide
// with `outside` in place of their caption.
std::string AlgorithmListText(const std::function<bool(ControllerKind)>& listed,
                              std::string_view outside);

// A run's world, made from its settings: its folder, its paths and whether it keeps
// records. Not started: StartWithSettings does the rest.
std::unique_ptr<Ecosystem> MakeEcosystem(const RunSettings& settings);
// An ecosystem made already (the window's) set to the settings and started: the population
// switches, whether and which records are kept, then Start. The refusal of Start, if any.
std::optional<std::string> StartWithSettings(Ecosystem& ecosystem, const RunSettings& settings);

// The settings of the ecosystem's run as they stand: as it was started (or branched), with
// the records it keeps and its ticks so far.
RunSettings SettingsOf(const Ecosystem& ecosystem);

}  // namespace ecosim
