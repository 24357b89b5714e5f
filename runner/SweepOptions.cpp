/*
 * Turns the words after 'ecosim-run sweep', or an experiment file, into a checked SweepPlan and
 * the options around it. ParseSweepOptions cuts the command line at '--', lets CLI11 read the
 * sweep's own words as text, and takes the plan's texts either from them or from the file.
 * MakePlan serves both sources: it parses each list, refuses run options that the sweep owns,
 * limits the number of runs and tries one run's arguments for each combination of run options. Bad
 * input comes back as a refusal before a run starts.
 */
#include "runner/SweepOptions.h"

#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <string_view>

#include "runner/CommandWords.h"
#include "runner/RunArguments.h"

namespace ecosim {
namespace {

// Run options that the sweep itself sets for every run, and so refuses to pass on.
constexpr std::string_view kOwnedRunOptions[] = {
    "--algorithm", "-a",        "--seed",     "-s", "--epsilon", "--alpha", "--discount-rate",
    "--lambda",    "--beta",    "--data-dir", "-d", "--quiet",   "-q",      "--help",
    "-h",          "--version", "--checkpoint", "--checkpoint-every", "--resume",
};

// Tells whether a word sets this option in one of its spellings. --seeds does not match --seed,
// since a long option must be the whole word or be followed by '='; a short one also matches with
// its value joined on.
bool IsOption(std::string_view word, std::string_view option) {
    const bool isShort = option.size() == 2;
    // "--seed", "--seed=3"; "-s", "-s3".
    return word == option || (!isShort && word.starts_with(std::string(option) + "=")) ||
           (isShort && word.starts_with(option) && !word.starts_with("--"));
}

constexpr const char* kDescription =
    "ecosim-run sweep: many runs, each in its own folder OUT/NAME (its own Program_Data and\n"
    "Run_Tables), NAME telling its algorithm, parameters, varied options and seed. Every\n"
    "algorithm runs with every combination of the values of the parameters it reads and of\n"
    "the other options given lists, and every seed; a parameter an algorithm does not read\n"
    "would only repeat its runs and is not crossed (--cross-all crosses it). Runs go in\n"
    "parallel on the local cores. A run is finished when its manifest OUT/NAME/run.json says\n"
    "it ended (the names of the runs planned are kept in OUT/planned-runs.txt); the same\n"
    "command again resumes a stopped sweep and runs only what is not finished, a run cut off\n"
    "half way going on from its last checkpoint (OUT/NAME/checkpoint.ecosim, written every\n"
    "--checkpoint-every main ticks and when the run ends or is stopped). Before it\n"
    "starts, the sweep says about how much disk its runs will take, and refuses to start\n"
    "when the disk has less free.";

constexpr const char* kFooter =
    "After the sweep's options come '--' and the run options: everything after '--' is\n"
    "passed to every run unchanged. They are the options of a single run (ecosim-run\n"
    "--help), --ticks at least unless the sweep varies it, except those that the sweep sets\n"
    "itself (--algorithm, --seed, the five parameters, --data-dir, --quiet, the checkpoint\n"
    "options, and any option given as a list here).\n"
    "Example: ecosim-run sweep -a all -s 1-8 -o runs/all -- --ticks 3000\n"
    "The same plan from a file: ecosim-run sweep --config experiment.toml (keys as the\n"
    "options above without their dashes, out for --out, run-options for what follows '--').\n"
    "Then: ecosim-run collect runs/all --plot";

}  // namespace

// from_chars skips no blanks and takes no plus sign, and the whole text must be used up: 500 gives
// 500 and 0 is allowed, while an empty text, -1, 5k or a number too large for long long gives
// nothing.
std::optional<long long> ParseCheckpointEvery(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Counts the cores this process may run on, not those of the machine: bound to 4 of 64 cores, it
// gives 4. When the call fails it gives 1, so the default for --jobs is at least 1.
int LocalCoreCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 1;
}

std::variant<SweepPlan, std::string> MakePlan(const PlanTexts& texts, const std::string& fileName,
                                              std::vector<std::string>& warnings) {
    // Names an option in a refusal as the user wrote it: --seeds on the command line, 'plan.toml:
    // seeds' for an experiment file of that name.
    const auto named = [&](std::string_view option) {
        return fileName.empty() ? "--" + std::string(option)
                                : fileName + ": " + std::string(option);
    };
    SweepPlan plan;
    ListProblem problem;
    if (!texts.algorithms) return named("algorithms") + " is required";
    const auto algorithms = ParseAlgorithmList(*texts.algorithms, problem);
    if (!algorithms) return named("algorithms") + ": " + problem.text;
    plan.algorithms = *algorithms;
    if (texts.seeds) {
        const auto seeds = ParseSeedList(*texts.seeds, problem);
        if (!seeds) return named("seeds") + ": " + problem.text;
        plan.seeds = *seeds;
    } else {
        // Left open here, so that reading a command draws nothing: RunSweep first looks for the
        // seed recorded in the output folder and draws one only when there is none.
        plan.seedDrawn = true;  // when the sweep runs
    }
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        if (!texts.parameters[axis]) continue;
        const auto values = ParseValueList(*texts.parameters[axis], problem);
        if (!values) return named(kParameterAxes[axis].option) + ": " + problem.text;
        plan.parameterValues[axis] = *values;
        for (const double value : *values) {
            // A value that earns a warning still stays in the plan; RunSweepCommand prints the
            // warnings before the sweep runs.
            if (auto warning = RateWarning(SettingOf(ParameterOfAxis(axis)), value)) {
                warnings.push_back(RunnerSentence(*warning));
            }
        }
    }
    for (std::size_t axis = 0; axis < kRunAxes.size(); ++axis) {
        if (!texts.runAxes[axis]) continue;
        const auto values = ParseAxisList(kRunAxes[axis], *texts.runAxes[axis], problem);
        if (!values) return named(kRunAxes[axis].option) + ": " + problem.text;
        plan.runAxisValues[axis] = *values;
    }
    plan.crossAll = texts.crossAll;

    // What the sweep sets may not come again among the run options.
    std::vector<std::string> owned(std::begin(kOwnedRunOptions), std::end(kOwnedRunOptions));
    // These options are refused only when the sweep varies them: --ticks may follow '--' unless it
    // is given as a list. For an on/off rule the option that switches it off is refused too, since
    // it would set the same rule.
    for (std::size_t axis = 0; axis < kRunAxes.size(); ++axis) {
        if (!texts.runAxes[axis]) continue;
        owned.push_back("--" + std::string(kRunAxes[axis].option));
        if (kRunAxes[axis].values == AxisValues::Switch) owned.emplace_back(kRunAxes[axis].offOption);
    }
    if (texts.records) owned.emplace_back("--records");
    for (const auto& word : texts.runArguments) {
        for (const auto& option : owned) {
            if (IsOption(word, option)) {
                return "the run options" + std::string(fileName.empty() ? " after '--'" : " of " + fileName) +
                       " may not hold " + option + ": the sweep sets it for every run";
            }
        }
    }
    plan.runArguments = texts.runArguments;
    if (texts.records) {
        // The records go in front of the run options: swarm with --ticks 3000 gives '--records
        // swarm --ticks 3000' for every run. The check above reads texts.runArguments, so it does
        // not meet this --records.
        plan.runArguments.insert(plan.runArguments.begin(), {"--records", *texts.records});
    }

    // Counted before anything is made: a product of long lists would fill the memory.
    if (const std::uint64_t runs = PlannedRunCount(plan); runs > kMaxPlannedRuns) {
        // The largest 64-bit value is told as 'more than', since the true count may lie beyond
        // what the type can hold.
        const std::string count = runs == std::numeric_limits<std::uint64_t>::max()
                                      ? "more than 18446744073709551615"
                                      : std::to_string(runs);
        return "the plan makes " + count + " runs, more than the " + std::to_string(kMaxPlannedRuns) +
               " a sweep may make; give fewer values, or split it into several sweeps";
    }
    // Every run is checked as it would check itself: one for each combination of the
    // options that change more than its learning parameters (a seed still to draw as 0).
    SweepPlan checked = plan;
    // Seed 0 goes into the copy only; the plan that is returned still asks for a drawn one.
    if (checked.seedDrawn) checked.seeds = {0};
    const ExpandedSweep sweep = ExpandSweep(checked);
    std::map<RunAxisPoint, bool> tried;
    for (const PlannedRun& run : sweep.runs) {
        // Only the keys of tried matter. With 3 algorithms, 8 seeds and --ticks 1000,3000, 48 runs
        // are expanded but 2 are parsed, one for each number of ticks. The lists of seeds and
        // learning parameters have passed their own parsers by now.
        if (!tried.emplace(run.runAxes, true).second) continue;
        const auto parsed = ParseRunArguments(run.arguments);
        if (const auto* exit = std::get_if<ParseExit>(&parsed)) {
            return "the runs would refuse their options (" + run.name + "): " + ReasonOf(*exit);
        }
    }
    return plan;
}

std::variant<SweepOptions, ParseExit> ParseSweepOptions(int argc, char** argv) {
    // Cut before CLI11 sees the words, so that a run option is not taken for one of the sweep's
    // own. Without '--', separator is the end of argv and all the words belong to the sweep.
    const auto separator =
        std::find_if(argv, argv + argc, [](const char* w) { return std::string_view(w) == "--"; });
    const int ownCount = static_cast<int>(separator - argv);

    SweepOptions options;
    CLI::App app{kDescription, "ecosim-run sweep"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.footer(kFooter);
    PlanTexts texts;
    // The options are bound to these variables by reference, so they must stay in place until the
    // words are read, and they hold the user's words only after ReadCommandWords. Numbers are read
    // as text too, so that the checks below see the whole word and can echo it in a refusal.
    std::string algorithms, seeds, records, jobs = std::to_string(LocalCoreCount()), config;
    std::array<std::string, kParameterAxes.size()> values;
    std::array<std::string, kRunAxes.size()> axisValues;
    // The options that describe the plan, in an order used by index further down: 0 algorithms, 1
    // seeds, then the parameters, the run axes, records, and last --cross-all. With 5 parameters
    // the run axes begin at 7. An option put in between shifts the indices after it, and the code
    // that fills texts must follow.
    std::vector<const CLI::Option*> planOptions;
    planOptions.push_back(app.add_option("-a,--algorithms", algorithms,
                                         "'all', or algorithm names or indices separated by commas"));
    planOptions.push_back(app.add_option(
        "-s,--seeds", seeds,
        "The replicates: seeds and ranges separated by commas, e.g. 1-8 or 1,2,5 (default: one "
        "seed drawn from the operating system's entropy, printed and kept in OUT/planned-runs.txt, "
        "where the same command finds it again)"));
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        planOptions.push_back(app.add_option(
            "--" + std::string(kParameterAxes[axis].option), values[axis],
            "Values separated by commas (default " + ParameterText(DefaultOfAxis(axis)) +
                "), crossed for the algorithms that read it"));
    }
    for (std::size_t axis = 0; axis < kRunAxes.size(); ++axis) {
        const RunAxis& runAxis = kRunAxes[axis];
        planOptions.push_back(app.add_option(
            "--" + std::string(runAxis.option), axisValues[axis],
            runAxis.values == AxisValues::Whole
                ? "Values of the run option --" + std::string(runAxis.option) + ", separated by commas"
                : "on, off or on,off: the population rule " + std::string(runAxis.option) +
                      " kept or switched off (" + std::string(runAxis.offOption) + ")"));
    }
    planOptions.push_back(app.add_option(
        "--records", records,
        "The runs' --records: the kinds of record file kept (swarm, rms, ethogram, or none)"));
    planOptions.push_back(app.add_flag(
        "--cross-all", texts.crossAll,
        "Cross every algorithm over every parameter, also those it does not read"));
    app.add_option("--config", config,
                   "An experiment file (TOML) holding the plan: the options above and the output "
                   "folder; copied into the output folder, its SHA-256 in the tables")
        ->type_name("FILE");
    app.add_option("-o,--out", options.outputFolder,
                   "The output folder, made when missing (with --config: instead of the file's out)");
    app.add_option("-j,--jobs", jobs, "Runs at once (default: the local cores)")
        ->capture_default_str()
        ->type_name("INT");
    // Filled before add_option, because capture_default_str takes the default shown in the help
    // from the variable's value at that moment.
    std::string checkpointEvery = std::to_string(options.checkpointEvery);
    app.add_option("--checkpoint-every", checkpointEvery,
                   "Each run saves its world into its folder (checkpoint.ecosim) every N main "
                   "ticks, at its end and when stopped, and a run cut off goes on from there; "
                   "0: never, a run cut off starts again")
        ->capture_default_str()
        ->type_name("N");
    app.add_flag("--emit", options.emit,
                 "Run nothing; write OUT/jobs.txt (one ecosim-run command per line, for GNU "
                 "Parallel) and OUT/sweep.slurm (a SLURM job array over those lines)");
    app.add_flag("--ignore-disk-space", options.ignoreDiskSpace,
                 "Start even when the disk seems to lack the room the runs will take");
    app.add_flag("-q,--quiet", options.quiet,
                 "No estimate, no progress bar and no closing report");

    auto fail = [](const std::string& text) { return Refusal("ecosim-run sweep", text); };
    if (auto exit = ReadCommandWords(app, ownCount, argv, "ecosim-run sweep")) return *exit;

    // The same strict reading as ParseCheckpointEvery, but for an int of at least 1: 0, -2, 4x and
    // an empty word are refused.
    const auto jobCount = [&]() -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), value);
        if (jobs.empty() || error != std::errc() || end != jobs.data() + jobs.size() || value < 1) {
            return std::nullopt;
        }
        return value;
    }();
    if (!jobCount) return fail("--jobs: " + Echo(jobs) + " is not a whole number of at least 1");
    options.jobs = *jobCount;
    const auto every = ParseCheckpointEvery(checkpointEvery);
    if (!every) return fail("--checkpoint-every: " + Echo(checkpointEvery) + " is not a whole number of at least 0");
    options.checkpointEvery = *every;

    std::vector<std::string> runArguments;
    if (separator != argv + argc) runArguments.assign(separator + 1, argv + argc);
    std::string fileName;
    if (!config.empty()) {
        // Asks whether the option was given, not what it holds, so that one given with an empty
        // value is refused too. Options outside this list, such as --out, --jobs and --emit, may
        // go with a file.
        for (const CLI::Option* option : planOptions) {
            if (option->count() > 0) {
                return fail(option->get_name() + " and --config: the experiment file holds the "
                            "plan; give it there");
            }
        }
        if (!runArguments.empty()) {
            return fail("--config: the run options go into the experiment file's run-options, "
                        "not after '--'");
        }
        std::string problem;
        auto experiment = ReadExperimentFile(config, problem);
        if (!experiment) return fail(problem);
        texts = experiment->plan;
        if (options.outputFolder.empty()) {
            if (!experiment->outputFolder) {
                return fail(config + ": no out (the output folder), and no --out was given");
            }
            options.outputFolder = *experiment->outputFolder;
        }
        // Moved only after its plan and output folder were copied out. RunSweep still needs its
        // text for the copy beside the runs and its SHA-256 for the jobs.
        options.experiment = std::move(*experiment);
        fileName = config;
    } else {
        if (options.outputFolder.empty()) return fail("--out is required");
        // An option not given becomes nothing, while one given an empty value stays an empty text,
        // so that MakePlan can tell a missing list from an empty one.
        const auto given = [](const std::string& text, const CLI::Option* option) {
            return option->count() > 0 ? std::optional<std::string>(text) : std::nullopt;
        };
        texts.algorithms = given(algorithms, planOptions[0]);
        texts.seeds = given(seeds, planOptions[1]);
        for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
            texts.parameters[axis] = given(values[axis], planOptions[2 + axis]);
        }
        for (std::size_t axis = 0; axis < kRunAxes.size(); ++axis) {
            texts.runAxes[axis] = given(axisValues[axis], planOptions[2 + kParameterAxes.size() + axis]);
        }
        texts.records = given(records, planOptions[2 + kParameterAxes.size() + kRunAxes.size()]);
        texts.runArguments = runArguments;
    }
    // From here both sources are treated alike; fileName, empty for the command line, only changes
    // how a refusal names the option.
    auto plan = MakePlan(texts, fileName, options.warnings);
    if (const auto* problem = std::get_if<std::string>(&plan)) return fail(*problem);
    options.plan = std::get<SweepPlan>(std::move(plan));
    return options;
}

}  // namespace ecosim
