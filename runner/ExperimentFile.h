#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runner/SweepPlan.h"

namespace ecosim {

// A sweep's plan as the user wrote it, before it is checked: the texts of the command
// line's options, or what an experiment file's keys say in the same words. Both become a
// plan the same way, so the same axes give the same plan.
struct PlanTexts {
    std::optional<std::string> algorithms;
    std::optional<std::string> seeds;
    std::array<std::optional<std::string>, kParameterAxes.size()> parameters;
    std::array<std::optional<std::string>, kRunAxes.size()> runAxes;
    std::optional<std::string> records;  // passed on as the runs' --records
    std::vector<std::string> runArguments;
    bool crossAll = false;
};

// An experiment file: a TOML table whose keys are the sweep's own options without their
// dashes (algorithms, seeds, the five parameters, ticks, width, height, scale, the three
// population switches, records, cross-all), "out" for the output folder and "run-options"
// for what would follow "--". Lists are TOML arrays or the command line's comma lists.
struct Experiment {
    PlanTexts plan;
    std::optional<std::filesystem::path> outputFolder;
    std::string text;    // the file's bytes, copied into the output folder
    std::string sha256;  // of those bytes, in hexadecimal
};
inline constexpr const char* kExperimentCopy = "experiment.toml";

// Nothing, with a sentence naming the file, the line and the key, when it cannot be read
// or holds a key or a value the sweep does not take.
std::optional<Experiment> ReadExperimentFile(const std::filesystem::path& file,
                                             std::string& problem);

// The SHA-256 of the bytes in hexadecimal: what the tables' headers name an experiment by.
std::string Sha256Hex(std::string_view bytes);

}  // namespace ecosim
