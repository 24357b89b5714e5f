#include "runner/SweepOptions.h"

#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

#include "runner/RunArguments.h"

namespace ecosim {
namespace {

// Run options that the sweep itself sets for every run, and so refuses to pass on.
constexpr std::string_view kOwnedRunOptions[] = {
    "--algorithm", "-a",        "--seed",     "-s", "--epsilon", "--alpha", "--discount-rate",
    "--lambda",    "--beta",    "--data-dir", "-d", "--quiet",   "-q",      "--help",
    "-h",          "--version",
};

std::optional<std::string_view> OwnedOption(std::string_view word) {
    for (const auto owned : kOwnedRunOptions) {
        const bool isShort = owned.size() == 2;
        // "--seed", "--seed=3"; "-s", "-s3".
        if (word == owned || (!isShort && word.starts_with(std::string(owned) + "=")) ||
            (isShort && word.starts_with(owned) && !word.starts_with("--"))) {
            return owned;
        }
    }
    return std::nullopt;
}

constexpr const char* kDescription =
    "ecosim-run sweep: many runs, each in its own folder OUT/NAME (its own Program_Data),\n"
    "NAME telling its algorithm, parameters and seed. Every algorithm runs with every\n"
    "combination of the parameter values and every seed. Runs go in parallel on the local\n"
    "cores. A run is finished when OUT/NAME/run.json exists; the same command again resumes\n"
    "a stopped sweep and runs only what is not finished.";

constexpr const char* kFooter =
    "After the sweep's options come '--' and the run options: everything after '--' is\n"
    "passed to every run unchanged. They are the options of a single run (ecosim-run\n"
    "--help), --ticks at least, except those that the sweep sets itself (--algorithm,\n"
    "--seed, the five parameters, --data-dir, --quiet).\n"
    "Example: ecosim-run sweep -a all -s 1-8 -o runs/all -- --ticks 3000\n"
    "Then: ecosim-run collect runs/all --plot";

}  // namespace

int LocalCoreCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 1;
}

std::variant<SweepOptions, ParseExit> ParseSweepOptions(int argc, char** argv) {
    const auto separator =
        std::find_if(argv, argv + argc, [](const char* w) { return std::string_view(w) == "--"; });
    const int ownCount = static_cast<int>(separator - argv);

    SweepOptions options;
    options.jobs = LocalCoreCount();
    CLI::App app{kDescription, "ecosim-run sweep"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.footer(kFooter);
    std::string algorithms, seeds;
    std::array<std::string, kParameterAxes.size()> values;
    app.add_option("-a,--algorithms", algorithms,
                   "'all', or algorithm names or indices separated by commas")
        ->required();
    app.add_option("-s,--seeds", seeds,
                   "The replicates: seeds and ranges separated by commas, e.g. 1-8 or 1,2,5")
        ->required();
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        app.add_option("--" + std::string(kParameterAxes[axis].option), values[axis],
                       "Values separated by commas (default " +
                           ParameterText(kParameterAxes[axis].defaultValue) + ")");
    }
    app.add_option("-o,--out", options.outputFolder, "The output folder, made when missing")
        ->required();
    app.add_option("-j,--jobs", options.jobs, "Runs at once (default: the local cores)")
        ->check(CLI::PositiveNumber)
        ->default_str(std::to_string(options.jobs));
    app.add_flag("--emit", options.emit,
                 "Run nothing; write OUT/jobs.txt (one ecosim-run command per line, for GNU "
                 "Parallel) and OUT/sweep.slurm (a SLURM job array over those lines)");
    app.add_flag("-q,--quiet", options.quiet, "No progress bar and no closing report");

    try {
        app.parse(ownCount, argv);
    } catch (const CLI::CallForHelp&) {
        return ParseExit{0, app.help()};
    } catch (const CLI::ParseError& e) {
        return ParseExit{
            2, std::string("ecosim-run sweep: ") + e.what() + "\nRun with --help for usage."};
    }
    auto fail = [](const std::string& text) {
        return ParseExit{2, "ecosim-run sweep: " + text + "\nRun with --help for usage."};
    };

    ListProblem problem;
    const auto algorithmList = ParseAlgorithmList(algorithms, problem);
    if (!algorithmList) return fail("--algorithms: " + problem.text);
    options.spec.algorithms = *algorithmList;
    const auto seedList = ParseSeedList(seeds, problem);
    if (!seedList) return fail("--seeds: " + problem.text);
    options.spec.seeds = *seedList;
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        if (values[axis].empty()) continue;
        const auto list = ParseValueList(values[axis], problem);
        if (!list)
            return fail("--" + std::string(kParameterAxes[axis].option) + ": " + problem.text);
        options.spec.parameterValues[axis] = *list;
    }

    if (separator != argv + argc) options.spec.runArguments.assign(separator + 1, argv + argc);
    for (const auto& word : options.spec.runArguments) {
        if (const auto owned = OwnedOption(word)) {
            return fail("the run options after '--' may not hold " + std::string(*owned) +
                        ": the sweep sets it for every run");
        }
    }
    // Every run differs from the first only in what the sweep sets, which is valid.
    const auto first = ExpandSweep(options.spec).front();
    const auto parsed = ParseRunArguments(first.arguments);
    if (const auto* exit = std::get_if<ParseExit>(&parsed)) {
        return fail("the run options after '--' are refused:\n" + exit->text);
    }
    return options;
}

}  // namespace ecosim
