#include "runner/RunOptions.h"

#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <limits>
#include <set>

#include "common/NumberText.h"
#include "common/WorkerPool.h"
#include "runner/CommandWords.h"
#include "runner/VersionLine.h"
#include "world/ControllerKinds.h"

namespace ecosim {
namespace {

std::string AlgorithmList() {
    std::string list;
    for (const auto& info : kControllerKinds) {
        list += "\n  " + std::to_string(static_cast<int>(info.kind)) + " " + std::string(info.name);
        list += IsBuiltIn(info.kind) ? " (\"" + std::string(info.caption) + "\")"
                                     : " (the choices of a program of yours, from Python only)";
    }
    return list;
}

std::string AlgorithmNames() {
    std::string list;
    for (const auto& info : kControllerKinds) {
        list += (list.empty() ? "" : ", ") + std::string(info.name);
    }
    return list;
}

// A parameter text as a user would type it in the window: "." as the decimal point,
// finite. Returns the window's own message when it is not.
std::optional<std::string> ReadParameter(const std::string& name, const std::string& text,
                                         double& value) {
    const auto parsed = ParseFiniteDecimal(text);
    if (!parsed) return "--" + name + ": " + NotAFloatMessage(text.size() > 60 ? Echo(text) : text);
    value = *parsed;
    return std::nullopt;
}

// A whole number typed in decimal, within the type's range. (CLI11 would read "010" as
// octal and make a number too large for the type its largest value.)
template <class Whole>
std::optional<Whole> ParseWhole(const std::string& text) {
    Whole value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentFolder(const std::string& file) {
    const std::string parent = std::filesystem::path(file).parent_path().string();
    return parent.empty() ? "." : parent;
}

// The options of checkpoints and of progress do not say what the run is: left out of its
// arguments.
std::vector<std::string> RunArgumentsOf(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // --threads changes how fast a run goes, never what it is.
        if (word == "--checkpoint" || word == "--checkpoint-every" || word == "--progress-file" ||
            word == "--threads") {
            ++i;
            continue;
        }
        if (word.starts_with("--checkpoint=") || word.starts_with("--checkpoint-every=") ||
            word.starts_with("--progress-file=") || word.starts_with("--threads=")) {
            continue;
        }
        arguments.emplace_back(word);
    }
    return arguments;
}

}  // namespace

std::string ExternalRefusal() {
    return "external takes every swarm leader's choice from a program of yours, and ecosim-run "
           "has none to ask: drive it from Python (ecosim.Environment, or World.step with a "
           "policy)";
}

std::variant<RunOptions, ParseExit> ParseRunOptions(int argc, char** argv) {
    RunOptions options;
    CLI::App app{
        "ecosim-run: runs the ecosim world without a window, as fast as the machine allows.\n"
        "One Start with the chosen algorithm on an empty world, then the given number of main "
        "ticks, with one environment tick after every 25th. Swarm leaders write their records "
        "into DATA_DIR/Program_Data, and the run its own tables (its settings and seed, every "
        "leader's record with the tick it was written at, the population) into "
        "DATA_DIR/Run_Tables.",
        "ecosim-run"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", VersionLine(), "Print the version and exit");
    app.footer(
        "Many runs: 'ecosim-run sweep --help' (a sweep over algorithms, seeds, parameters and "
        "any of the options above), 'ecosim-run job --help' (one run of a sweep's job list, "
        "for GNU Parallel or SLURM) and 'ecosim-run collect --help' (the sweep's tables and "
        "learning curves).");

    std::string algorithm;
    std::string seedText;
    std::string epsilon = "0.1", alpha = "0.1", discountRate = "0.1", lambda = "0.9", beta = "0.1";
    bool noGenerateAgents = false, noKillAgents = false, noGenerateAdversaries = false;
    std::string ticks, width = "1000", height = "700";

    const CLI::Option* algorithmOption = app.add_option(
        "-a,--algorithm", algorithm, "The learning algorithm, by index or name:" + AlgorithmList());
    const CLI::Option* ticksOption =
        app.add_option("-t,--ticks", ticks,
                       "Main ticks to run; with --resume, the total the run goes on to (default: "
                       "its own command's)")
            ->type_name("INT");
    const CLI::Option* seedOption =
        app.add_option("-s,--seed", seedText,
                       "The 32-bit seed of the generator (default: one drawn from the operating system's "
                       "entropy, printed)");
    app.add_option("--width", width,
                   "The world's width in pixels: at least " + std::to_string(Ecosystem::kMinWorldWidth) +
                       "; below " + std::to_string(Ecosystem::kSureTowerWidth) +
                       " the six tower columns, drawn at random 75 apart, fit for some seeds only")
        ->capture_default_str()->type_name("INT");
    app.add_option("--height", height,
                   "The world's height in pixels (at least " +
                       std::to_string(Ecosystem::kMinWorldHeight) + ")")
        ->capture_default_str()->type_name("INT");
    app.add_option("--epsilon", epsilon, "Exploration rate")->capture_default_str();
    app.add_option("--alpha", alpha, "Step size")->capture_default_str();
    app.add_option("--discount-rate", discountRate, "Discount rate")->capture_default_str();
    app.add_option("--lambda", lambda, "Trace decay")->capture_default_str();
    app.add_option("--beta", beta, "Preference step size")->capture_default_str();
    bool generateAgents = false, killAgents = false, generateAdversaries = false;
    app.add_flag("--no-generate-agents", noGenerateAgents, "Never generate agents");
    app.add_flag("--no-kill-agents", noKillAgents, "Never kill a random agent");
    app.add_flag("--no-generate-adversaries", noGenerateAdversaries, "Never generate adversaries");
    app.add_flag("--generate-agents", generateAgents,
                 "Generate agents (the default; with --resume, turns it back on)");
    app.add_flag("--kill-agents", killAgents,
                 "Kill a random agent now and then (the default; with --resume, turns it back on)");
    app.add_flag("--generate-adversaries", generateAdversaries,
                 "Generate adversaries (the default; with --resume, turns it back on)");
    const CLI::Option* dataDirOption =
        app.add_option("-d,--data-dir", options.dataDir,
                       "The existing folder in which Program_Data is prepared; with --resume, "
                       "where the run goes on: a folder without records receives copies of the "
                       "checkpoint's (a branch)")
            ->capture_default_str();
    const CLI::Option* checkpointOption = app.add_option(
        "--checkpoint", options.checkpointFile,
        "Save the running world to this file at the end of the run, when a signal stops it, "
        "and every --checkpoint-every ticks; --resume goes on from it");
    std::string checkpointEvery;
    const CLI::Option* everyOption =
        app.add_option("--checkpoint-every", checkpointEvery,
                       "With --checkpoint: save the world after every N-th main tick too")
            ->type_name("N");
    app.add_option("--resume", options.resumeFile,
                   "Go on from a checkpoint with its own settings, to --ticks main ticks in "
                   "all; only --ticks, --data-dir, the population switches, --checkpoint, "
                   "--checkpoint-every, --trace, --progress-file, --quiet and "
                   "--discard-later-records may be given with it")
        ->type_name("FILE");
    app.add_flag("--discard-later-records", options.discardLater,
                 "With --resume in the checkpoint's own folder: go on even when the run there "
                 "went on past the checkpoint and ended, discarding the records it wrote after "
                 "the checkpoint (refused otherwise, with their size)");
    const CLI::Option* traceOption = app.add_option(
        "--trace", options.traceFile,
        "Write the world's state after every tick to this file, for comparing runs");
    app.add_option("--progress-file", options.progressFile,
                   "Keep the main tick reached in this file, rewritten at most five times a second "
                   "(how a sweep follows its runs)")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary");
    app.add_flag("--reference", options.reference,
                 "Use the straightforward forms of sensing, swarm forming, contacts, removals, "
                 "controller copies, the ethogram measure and record writing (slow; the same "
                 "world and records)");
    app.add_option("--scale", options.start.scale,
                   "A world of K x K tiles of --width x --height, each populated like a fresh "
                   "world (24 towers, 27 agents, 2 adversaries)")
        ->check(CLI::Range(1, 1000))->capture_default_str();
    app.add_option("--threads", options.threads,
                   "Threads for the passes of a tick that split without changing the world or "
                   "its records (the indexes, sensing from where objects began the tick, the "
                   "ethogram measures, the search for contacts); the run is the same with any "
                   "number")
        ->check(CLI::Range(1, WorkerPool::kMaxThreads))->capture_default_str()->type_name("N");
    app.add_flag("--no-records", options.noRecords,
                 "Write and read no record files and no run tables, for timing the simulation "
                 "alone (the ethogram-steered algorithms then learn from empty tables)");
    std::string records = "swarm,rms,ethogram";
    app.add_option("--records", records,
                   "The kinds of record file kept, separated by commas: swarm, rms, ethogram, or "
                   "none. The ethogram files of the algorithms that read them back (rein-comp-rs, "
                   "mc-off-rs, actor-critic-rs) are written all the same and removed at the end, "
                   "so what a run learns does not depend on this")
        ->capture_default_str()->type_name("LIST");

    auto fail = [](const std::string& text) { return Refusal("ecosim-run", text); };
    if (const auto misused = FlagGivenAValue(app, argc, argv)) return fail(*misused);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return ParseExit{0, app.help()};
    } catch (const CLI::CallForVersion& version) {
        return ParseExit{0, version.what()};
    } catch (const CLI::ParseError& e) {
        return fail(OneLine(e.what()));
    }

    options.arguments = RunArgumentsOf(argc, argv);
    options.ticksGiven = ticksOption->count() > 0;
    options.dataDirGiven = dataDirOption->count() > 0;
    const std::pair<bool, bool> switches[] = {{generateAgents, noGenerateAgents},
                                              {killAgents, noKillAgents},
                                              {generateAdversaries, noGenerateAdversaries}};
    for (const auto& [on, off] : switches) {
        if (on && off) return fail("a population switch is both turned on and off");
    }
    auto change = [](bool on, bool off) { return on || off ? std::optional<bool>(on) : std::nullopt; };
    options.populationChange = {change(generateAgents, noGenerateAgents),
                                change(killAgents, noKillAgents),
                                change(generateAdversaries, noGenerateAdversaries)};
    if (everyOption->count() > 0) {
        const auto every = ParseWhole<long long>(checkpointEvery);
        if (!every || *every < 1) {
            return fail("--checkpoint-every: " + Echo(checkpointEvery) +
                        " is not a whole number of at least 1");
        }
        if (checkpointOption->count() == 0) return fail("--checkpoint-every needs --checkpoint FILE");
        options.checkpointEvery = *every;
    }
    if (checkpointOption->count() > 0) {
        if (options.checkpointFile.empty()) return fail("--checkpoint: needs the name of a file");
        const std::string folder = ParentFolder(options.checkpointFile);
        if (!IsDirectory(folder)) {
            return fail("--checkpoint: the folder '" + folder + "' of " + Echo(options.checkpointFile) +
                        " does not exist");
        }
    }
    if (!options.resumeFile.empty()) {
        // A resumed run is the saved one: only what does not make it another may be given.
        static const std::set<std::string> kAllowed = {
            "--resume", "--ticks", "--data-dir", "--checkpoint", "--checkpoint-every", "--trace",
            "--progress-file", "--quiet", "--threads", "--discard-later-records",
            "--generate-agents", "--kill-agents", "--generate-adversaries",
            "--no-generate-agents", "--no-kill-agents", "--no-generate-adversaries"};
        for (const CLI::Option* option : app.get_options()) {
            if (option->count() == 0 || option->get_lnames().empty()) continue;
            const std::string name = "--" + option->get_lnames().front();
            if (kAllowed.count(name) > 0) continue;
            return fail("--resume goes on with the saved run's own settings: " + name +
                        " cannot be given with it");
        }
        if (options.ticksGiven) {
            const auto tickCount = ParseWhole<long long>(ticks);
            if (!tickCount || *tickCount < 0) {
                return fail("--ticks: " + Echo(ticks) + " is not a whole number in 0.." +
                            std::to_string(std::numeric_limits<long long>::max()));
            }
            options.ticks = *tickCount;
        }
        if (traceOption->count() > 0 && options.traceFile.empty()) {
            return fail("--trace: needs the name of a file, but was given an empty one");
        }
        if (!IsDirectory(options.dataDir)) {
            return fail("--data-dir: " + Echo(options.dataDir) + " is not an existing folder");
        }
        return options;
    }
    if (options.discardLater) return fail("--discard-later-records is for --resume FILE");
    if (algorithmOption->count() == 0) return fail("--algorithm is required (or --resume FILE)");
    if (!options.ticksGiven) return fail("--ticks is required");

    const auto kind = ParseControllerKind(algorithm);
    if (!kind) {
        return fail("--algorithm: unknown algorithm " + Echo(algorithm) + "; one of " +
                    AlgorithmNames() + ", or their index 0.." +
                    std::to_string(kControllerKindCount - 1));
    }
    options.start.controllerKind = *kind;

    if (seedOption->count() > 0) {  // given, even empty, it must be a number
        const auto seed = ParseWhole<std::uint32_t>(seedText);
        if (!seed) return fail("--seed: " + Echo(seedText) + " is not a number in 0..4294967295");
        options.start.seed = *seed;
    }

    const auto tickCount = ParseWhole<long long>(ticks);
    if (!tickCount || *tickCount < 0) {
        return fail("--ticks: " + Echo(ticks) + " is not a whole number in 0.." +
                    std::to_string(std::numeric_limits<long long>::max()));
    }
    options.ticks = *tickCount;

    const auto pixelsWide = ParseWhole<int>(width), pixelsHigh = ParseWhole<int>(height);
    if (!pixelsWide || !pixelsHigh || *pixelsWide < 0 || *pixelsHigh < 0) {
        return fail("--width and --height must be pixel counts, but are " + Echo(width) + " and " +
                    Echo(height));
    }
    options.start.width = *pixelsWide;
    options.start.height = *pixelsHigh;
    if (auto problem = Ecosystem::WorldSizeProblem(options.start.width, options.start.height,
                                                   options.start.scale)) {
        return fail(*problem);
    }

    AgentParameters& p = options.start.parameters;
    for (const auto& [name, text, value] :
         {std::tuple<const char*, const std::string&, double&>{"epsilon", epsilon, p.epsilon},
          {"alpha", alpha, p.alpha},
          {"discount-rate", discountRate, p.discountRate},
          {"lambda", lambda, p.lambda},
          {"beta", beta, p.beta}}) {
        if (auto problem = ReadParameter(name, text, value)) return fail(*problem);
        if (auto warning = RateWarning(name, value)) options.warnings.push_back(*warning);
    }

    const auto kept = ParseRecordKinds(records);
    if (!kept) {
        return fail("--records: " + Echo(records) +
                    " is not a list of swarm, rms and ethogram separated by commas, nor none");
    }
    options.records = *kept;
    if (traceOption->count() > 0 && options.traceFile.empty()) {
        return fail("--trace: needs the name of a file, but was given an empty one");
    }

    options.population.generateAgents = !noGenerateAgents;
    options.population.killAgents = !noKillAgents;
    options.population.generateAdversaries = !noGenerateAdversaries;

    if (!IsDirectory(options.dataDir)) {
        return fail("--data-dir: " + Echo(options.dataDir) + " is not an existing folder");
    }
    return options;
}

ParseExit Refusal(const std::string& program, const std::string& text) {
    return ParseExit{2, program + ": " + text + " (see '" + program + " --help')"};
}

std::string ReasonOf(const ParseExit& refusal) {
    std::string text = refusal.text;
    if (const auto colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
    if (const auto see = text.rfind(" (see '"); see != std::string::npos) text.erase(see);
    return text;
}

std::optional<std::string> RateWarning(std::string_view option, double value) {
    if (value >= 0.0 && value <= 1.0) return std::nullopt;
    return "--" + std::string(option) + " " + FormatShortest(value) +
           " is outside 0..1, where rates and step sizes lie; the run takes it as given";
}

}  // namespace ecosim
