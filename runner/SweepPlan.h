#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Types.h"

namespace ecosim {

// The five learning parameters a sweep can vary, in the order of folder names and table
// columns: the run option, the folder-name tag and the table column.
struct ParameterAxis {
    std::string_view option;
    std::string_view tag;
    std::string_view column;
    double defaultValue;
};
inline constexpr std::array<ParameterAxis, 5> kParameterAxes{{
    {"epsilon", "eps", "epsilon", 0.1},
    {"alpha", "alpha", "alpha", 0.1},
    {"discount-rate", "discount", "discount_rate", 0.1},
    {"lambda", "lambda", "lambda", 0.9},
    {"beta", "beta", "beta", 0.1},
}};
using ParameterPoint = std::array<double, kParameterAxes.size()>;

// What a sweep runs: every algorithm with every combination of parameter values and every
// seed, each run with the same further run options.
struct SweepSpec {
    std::vector<ControllerKind> algorithms;
    std::vector<std::uint32_t> seeds;
    std::array<std::vector<double>, kParameterAxes.size()> parameterValues;
    std::vector<std::string> runArguments;  // passed to every run unchanged
};

// One run of a sweep: its folder name and the arguments of its single run.
struct PlannedRun {
    std::string name;
    ControllerKind algorithm = ControllerKind::EGreedy;
    ParameterPoint parameters{};
    std::uint32_t seed = 0;
    std::vector<std::string> arguments;
};

// Algorithm outermost, then the parameters in axis order, seeds innermost, so that the
// replicates of one point sit together.
std::vector<PlannedRun> ExpandSweep(const SweepSpec& spec);

// "q-learning_eps0.1_alpha0.1_discount0.1_lambda0.9_beta0.1_seed7".
std::string RunName(ControllerKind algorithm, const ParameterPoint& parameters, std::uint32_t seed);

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

}  // namespace ecosim
