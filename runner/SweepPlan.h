#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ParameterUse.h"
#include "common/Types.h"
#include "runner/RunOptions.h"

namespace ecosim {

// The five learning parameters a sweep can vary, in the order of folder names and table
// columns (that of LearningParameter): the run option, the folder-name tag and the column.
struct ParameterAxis {
    std::string_view option;
    std::string_view tag;
    std::string_view column;
};
inline constexpr std::array<ParameterAxis, kLearningParameterCount> kParameterAxes{{
    {OptionName(RunSetting::Epsilon), "eps", "epsilon"},
    {OptionName(RunSetting::Alpha), "alpha", "alpha"},
    {OptionName(RunSetting::DiscountRate), "discount", "discount_rate"},
    {OptionName(RunSetting::Lambda), "lambda", "lambda"},
    {OptionName(RunSetting::Beta), "beta", "beta"},
}};
using ParameterPoint = std::array<double, kParameterAxes.size()>;

inline LearningParameter ParameterOfAxis(std::size_t axis) {
    return static_cast<LearningParameter>(axis);
}
// The value a run takes when the sweep does not vary the parameter: a run's default.
inline double DefaultOfAxis(std::size_t axis) {
    constexpr AgentParameters kDefaults;
    return ValueOf(kDefaults, ParameterOfAxis(axis));
}

// The other run options a sweep can vary: whole numbers passed as "--OPTION VALUE", and
// the population switches, "on" or "off" (passed as the run's "--no-..." when off).
enum class AxisValues { Whole, Switch };
struct RunAxis {
    std::string_view option;
    std::string_view tag;
    std::string_view column;
    AxisValues values;
    std::string_view offOption;  // of a switch
};
inline constexpr std::array<RunAxis, 7> kRunAxes{{
    {OptionName(RunSetting::Ticks), "ticks", "ticks", AxisValues::Whole, ""},
    {OptionName(RunSetting::Width), "w", "width", AxisValues::Whole, ""},
    {OptionName(RunSetting::Height), "h", "height", AxisValues::Whole, ""},
    {OptionName(RunSetting::Scale), "scale", "scale", AxisValues::Whole, ""},
    {"generate-agents", "genagents-", "generate_agents", AxisValues::Switch, "--no-generate-agents"},
    {"kill-agents", "kill-", "kill_agents", AxisValues::Switch, "--no-kill-agents"},
    {"generate-adversaries", "genadv-", "generate_adversaries", AxisValues::Switch,
     "--no-generate-adversaries"},
}};
using RunAxisPoint = std::array<std::string, kRunAxes.size()>;  // "" where not varied

// What a sweep runs: every algorithm with every combination of the values of the
// parameters it reads (of all five with crossAll) and of the run axes, and every seed,
// each run with the same further run options.
struct SweepPlan {
    std::vector<ControllerKind> algorithms;
    std::vector<std::uint32_t> seeds;
    std::array<std::vector<double>, kParameterAxes.size()> parameterValues;  // empty: default
    std::array<std::vector<std::string>, kRunAxes.size()> runAxisValues;      // empty: not varied
    std::vector<std::string> runArguments;  // passed to every run unchanged
    bool crossAll = false;
    // No seeds were given: the sweep draws one (and keeps it with its runs).
    bool seedDrawn = false;
    bool operator==(const SweepPlan&) const = default;
};

// The most runs a sweep's plan may make: far beyond any sweep a machine finishes, and few
// enough that the plan itself stays small.
inline constexpr std::uint64_t kMaxPlannedRuns = 100000;

// The runs ExpandSweep would make, counted without making them (at most UINT64_MAX); a
// plan with its seed still to draw counts one seed.
std::uint64_t PlannedRunCount(const SweepPlan& plan);

// One run of a sweep: its folder name and the arguments of its single run.
struct PlannedRun {
    std::string name;
    ControllerKind algorithm = ControllerKind::EGreedy;
    ParameterPoint parameters{};
    RunAxisPoint runAxes{};
    std::uint32_t seed = 0;
    std::vector<std::string> arguments;
};

struct ExpandedSweep {
    std::vector<PlannedRun> runs;
    // Runs of the full product that are not made: they would repeat others, differing only
    // in a parameter their algorithm does not read.
    std::size_t notMade = 0;
};

// Algorithm outermost, then the parameters in axis order, then the run axes, seeds
// innermost, so that the replicates of one point sit together.
ExpandedSweep ExpandSweep(const SweepPlan& plan);

// Whether a run of the algorithm is crossed over the parameter.
bool Crosses(const SweepPlan& plan, ControllerKind algorithm, std::size_t parameterAxis);

// "q-learning_eps0.1_alpha0.1_discount0.1_seed7": the parameters its algorithm reads (all
// five with crossAll), the run axes the sweep varies, the seed.
std::string RunName(const PlannedRun& run, const SweepPlan& plan);

// The shortest text that reads back as the same value: how parameter values are passed to
// runs and shown in names and tables.
std::string ParameterText(double value);

// Lists as users type them. Each refuses a bad item with a sentence naming it and drops
// repeated items, keeping the first.
struct ListProblem {
    std::string text;
};
// "all", or names and indices separated by commas: "q-learning,3,sarsa".
std::optional<std::vector<ControllerKind>> ParseAlgorithmList(std::string_view text,
                                                              ListProblem& problem);
// Seeds and inclusive ranges: "1,2,5", "1-8", "1-4,10".
std::optional<std::vector<std::uint32_t>> ParseSeedList(std::string_view text,
                                                        ListProblem& problem);
// Finite decimals with "." as the point: "0.05,0.1,0.2".
std::optional<std::vector<double>> ParseValueList(std::string_view text, ListProblem& problem);
// Values of a run axis: whole numbers ("1000,1200"), or for a switch "on" and "off".
std::optional<std::vector<std::string>> ParseAxisList(const RunAxis& axis, std::string_view text,
                                                      ListProblem& problem);

}  // namespace ecosim
