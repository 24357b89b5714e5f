/*
 * Turns the command line of ecosim-run into a RunOptions to run with, or into a ParseExit holding
 * a status and a text to print. ParseRunOptions declares the options with CLI11, which writes the
 * words straight into RunOptions, SettingOptions and RunnerFlags during the parse, so the option
 * counts mean something only after it. The checks then run in a fixed order: those shared by fresh
 * and resumed runs, those of one of the two, and last the settings; the first problem found ends
 * the reading. Refusal and ReadCommandWords give refusals one form, which ReasonOf takes apart
 * again.
 */
#include "runner/RunOptions.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <set>

#include "common/FileKind.h"
#include "common/NumberText.h"
#include "common/WorkerPool.h"
#include "runner/CommandWords.h"
#include "runner/VersionLine.h"
#include "world/ControllerKinds.h"

namespace ecosim {
namespace {

// The predicate filters nothing out, so kinds that are not built in reach the help text too,
// although RunSingle refuses to run them.
std::string AlgorithmList() {
    return AlgorithmListText([](ControllerKind) { return true; },
                             "the choices of a program of yours, from Python only");
}

// A bare file name has an empty parent path, which would fail a folder test, so it becomes the
// current folder: "out/w.ckpt" gives "out", "w.ckpt" gives ".".
std::string ParentFolder(const std::string& file) {
    const std::string parent = std::filesystem::path(file).parent_path().string();
    return parent.empty() ? "." : parent;
}

// The options of checkpoints and of progress do not say what the run is: left out of its
// arguments.
std::vector<std::string> RunArgumentsOf(int argc, char** argv) {
    // Starts at argument 1, past the program name. For example "-a 3 --checkpoint w.ckpt -t 100
    // --threads=4" leaves "-a 3 -t 100".
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // --threads changes how fast a run goes, never what it is.
        if (word == "--checkpoint" || word == "--checkpoint-every" || word == "--progress-file" ||
            word == "--threads") {
            // The value stands in the next word and has to go with its option, or it would be left
            // behind as a stray argument. The parse has already succeeded by now, so that word
            // exists.
            ++i;
            continue;
        }
        // In the form with "=" the value is part of the same word, so only this one word is
        // dropped.
        if (word.starts_with("--checkpoint=") || word.starts_with("--checkpoint-every=") ||
            word.starts_with("--progress-file=") || word.starts_with("--threads=")) {
            continue;
        }
        arguments.emplace_back(word);
    }
    return arguments;
}

// The runner's own options beside the settings: what CLI11 fills in, and which were given.
struct RunnerFlags {
    // Each switch has an "on" and an "off" flag of its own, so that "not given" can be told from
    // both. A resumed run needs the difference: a switch not given leaves the saved one as it was.
    bool noGenerateAgents = false, noKillAgents = false, noGenerateAdversaries = false;
    bool generateAgents = false, killAgents = false, generateAdversaries = false;
    // Kept as text, so that RunnerProblem can parse it and word the refusal itself.
    std::string checkpointEvery;
    // These point at options owned by the CLI::App and are null until AddOptions has run. Their
    // count() tells an option given with an empty value from one not given, which the bound string
    // alone cannot.
    const CLI::Option* checkpoint = nullptr;
    const CLI::Option* every = nullptr;
    const CLI::Option* trace = nullptr;
};

// The settings' options: their texts (the defaults until given) and which were given.
struct SettingOptions {
    // CLI11 keeps references to these texts from Add until the parse, so this object must stay
    // where it is for that time.
    SettingTexts texts = TextsOf(RunSettings{});
    std::map<RunSetting, const CLI::Option*> options;

    // Binds the option to the setting's text and remembers the option under the same key, which is
    // how Given and GivenTexts later find out whether it was used.
    CLI::Option* Add(CLI::App& app, const std::string& names, RunSetting setting,
                     const std::string& help) {
        CLI::Option* option = app.add_option(names, texts[setting], help);
        options[setting] = option;
        return option;
    }
    // The setting must have been registered with Add before; at() throws for one that was not.
    bool Given(RunSetting setting) const { return options.at(setting)->count() > 0; }
    // Returns only the texts the user typed. A default shown in the help has a count of zero and
    // stays out, even though texts holds it.
    SettingTexts GivenTexts() const {
        SettingTexts given;
        for (const auto& [setting, option] : options) {
            if (option->count() > 0) given[setting] = texts.at(setting);
        }
        return given;
    }
};

// The app stores references into options, settings and flags, so all three must outlive the parse.
// An option added here is refused together with --resume unless its long name is also put into the
// list in OptionNotForResume.
void AddOptions(CLI::App& app, RunOptions& options, SettingOptions& settings, RunnerFlags& flags) {
    settings.Add(app, "-a,--algorithm", RunSetting::Algorithm,
                 "The learning algorithm, by index or name:" + AlgorithmList());
    settings.Add(app, "-t,--ticks", RunSetting::Ticks,
                 "Main ticks to run; with --resume, the total the run goes on to (default: its "
                 "own command's)")
        ->type_name("INT");
    settings.Add(app, "-s,--seed", RunSetting::Seed,
                 "The 32-bit seed of the generator (default: one drawn from the operating system's "
                 "entropy, printed)");
    settings.Add(app, "--width", RunSetting::Width,
                 "The world's width in pixels: at least " + std::to_string(Ecosystem::kMinWorldWidth) +
                     "; below " + std::to_string(Ecosystem::kSureTowerWidth) +
                     " the six tower columns, drawn at random 75 apart, fit for some seeds only")
        ->capture_default_str()->type_name("INT");
    settings.Add(app, "--height", RunSetting::Height,
                 "The world's height in pixels (at least " +
                     std::to_string(Ecosystem::kMinWorldHeight) + ")")
        ->capture_default_str()->type_name("INT");
    // One option for each learning parameter, with name and meaning looked up from its number. The
    // enum's values therefore have to run from 0 to kLearningParameterCount - 1 without gaps.
    for (int p = 0; p < kLearningParameterCount; ++p) {
        const auto parameter = static_cast<LearningParameter>(p);
        const RunSetting setting = SettingOf(parameter);
        settings.Add(app, "--" + std::string(OptionName(setting)), setting, ParameterMeaning(parameter))
            ->capture_default_str();
    }
    app.add_flag("--no-generate-agents", flags.noGenerateAgents, "Never generate agents");
    app.add_flag("--no-kill-agents", flags.noKillAgents, "Never kill a random agent");
    app.add_flag("--no-generate-adversaries", flags.noGenerateAdversaries, "Never generate adversaries");
    app.add_flag("--generate-agents", flags.generateAgents,
                 "Generate agents (the default; with --resume, turns it back on)");
    app.add_flag("--kill-agents", flags.killAgents,
                 "Kill a random agent now and then (the default; with --resume, turns it back on)");
    app.add_flag("--generate-adversaries", flags.generateAdversaries,
                 "Generate adversaries (the default; with --resume, turns it back on)");
    settings.Add(app, "-d,--data-dir", RunSetting::DataDir,
                 "The existing folder in which Program_Data is prepared; with --resume, "
                 "where the run goes on: a folder without records receives copies of the "
                 "checkpoint's (a branch)")
        ->capture_default_str();
    flags.checkpoint = app.add_option(
        "--checkpoint", options.checkpointFile,
        "Save the running world to this file at the end of the run, when a signal stops it, "
        "and every --checkpoint-every ticks; --resume goes on from it");
    flags.every = app.add_option("--checkpoint-every", flags.checkpointEvery,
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
    flags.trace = app.add_option(
        "--trace", options.traceFile,
        "Write the world's state after every tick to this file, for comparing runs");
    app.add_option("--progress-file", options.progressFile,
                   "Keep the main tick reached in this file, rewritten at most five times a second "
                   "(how a sweep follows its runs)")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary");
    // This flag and --no-records write directly into the settings instead of passing through
    // SettingOptions, so GivenTexts does not carry them.
    app.add_flag("--reference", options.settings.reference,
                 "Use the straightforward forms of sensing, swarm forming, contacts, removals, "
                 "controller copies, the ethogram measure and record writing (slow; the same "
                 "world and records)");
    // The range is checked by CLI11 during the parse, so a value outside it is refused by
    // ReadCommandWords, before the checks that follow the parse.
    settings.Add(app, "--scale", RunSetting::Scale,
                 "A world of K x K tiles of --width x --height, each populated like a fresh "
                 "world (24 towers, 27 agents, 2 adversaries)")
        ->check(CLI::Range(1, kMaxScale))->capture_default_str()->type_name("INT");
    app.add_option("--threads", options.threads,
                   "Threads for the parts of a tick that split without changing the world or "
                   "its records (in a world of 50,000 objects or more the indexes and the "
                   "ethogram measures, and the making and write-out of many record files); the run is the "
                   "same with any number")
        ->check(CLI::Range(1, WorkerPool::kMaxThreads))->capture_default_str()->type_name("N");
    app.add_flag("--no-records", options.settings.noRecords,
                 "Write and read no record files and no run tables, for timing the simulation "
                 "alone (the ethogram-steered algorithms then learn from empty tables)");
    settings.Add(app, "--records", RunSetting::Records,
                 "The kinds of record file kept, separated by commas: swarm, rms, ethogram, or "
                 "none. The ethogram files of the algorithms that read them back (rein-comp-rs, "
                 "mc-off-rs, actor-critic-rs) are written all the same and removed at the end, "
                 "so what a run learns does not depend on this")
        ->capture_default_str()->type_name("LIST");
}

// What a run's checkpoints and trace are told, checked for a run started anew or resumed
// alike: the refusal, or nothing.
std::optional<std::string> RunnerProblem(RunOptions& options, const RunnerFlags& flags) {
    // The counts and flags read here are filled in by the parse, which must have succeeded.
    // Besides checking, this function sets populationChange and checkpointEvery in the options.
    const std::pair<bool, bool> switches[] = {{flags.generateAgents, flags.noGenerateAgents},
                                              {flags.killAgents, flags.noKillAgents},
                                              {flags.generateAdversaries, flags.noGenerateAdversaries}};
    for (const auto& [on, off] : switches) {
        if (on && off) return "a population switch is both turned on and off";
    }
    // Giving only "on" yields true, only "off" yields false, and neither yields nothing, meaning
    // no change. Both at once would come out as true, which is why the loop above has to refuse
    // that case first.
    auto change = [](bool on, bool off) { return on || off ? std::optional<bool>(on) : std::nullopt; };
    options.populationChange = {change(flags.generateAgents, flags.noGenerateAgents),
                                change(flags.killAgents, flags.noKillAgents),
                                change(flags.generateAdversaries, flags.noGenerateAdversaries)};
    // Zero is refused when typed, because in RunOptions a checkpointEvery of 0 stands for no
    // periodic checkpoints. The number is checked before the need for --checkpoint, so
    // "--checkpoint-every 0" alone is told about the number.
    if (flags.every->count() > 0) {
        const auto every = ParseWhole<long long>(flags.checkpointEvery);
        if (!every || *every < 1) {
            return "--checkpoint-every: " + Echo(flags.checkpointEvery) +
                   " is not a whole number of at least 1";
        }
        if (flags.checkpoint->count() == 0) return "--checkpoint-every needs --checkpoint FILE";
        options.checkpointEvery = *every;
    }
    if (flags.checkpoint->count() > 0) {
        // An empty checkpointFile means "no checkpoint" to the rest of the runner, so an empty
        // name given on purpose would silently save nothing.
        if (options.checkpointFile.empty()) return "--checkpoint: needs the name of a file";
        const std::string folder = ParentFolder(options.checkpointFile);
        // Tested before the world is made, so a mistyped folder is told at once and not at the
        // first save, perhaps hours into the run.
        if (!IsFolder(folder)) {
            return "--checkpoint: the folder '" + folder + "' of " + Echo(options.checkpointFile) +
                   " does not exist";
        }
    }
    return std::nullopt;
}

// A resumed run is the saved one: only what does not make it another may be given.
std::optional<std::string> OptionNotForResume(const CLI::App& app) {
    // A list of what is allowed, not of what is forbidden: an option missing from it cannot be
    // combined with --resume. The entries are long names, each being the first long name its
    // option was declared with.
    static const std::set<std::string> kAllowed = {
        "--resume", "--ticks", "--data-dir", "--checkpoint", "--checkpoint-every", "--trace",
        "--progress-file", "--quiet", "--threads", "--discard-later-records",
        "--generate-agents", "--kill-agents", "--generate-adversaries",
        "--no-generate-agents", "--no-kill-agents", "--no-generate-adversaries"};
    for (const CLI::Option* option : app.get_options()) {
        // Options that were not used are passed over, as are those without a long name, which
        // could not be looked up in the list.
        if (option->count() == 0 || option->get_lnames().empty()) continue;
        // The first long name stands for every spelling, so "-a 2" and "--algorithm 2" are both
        // looked up, and reported, as "--algorithm".
        const std::string name = "--" + option->get_lnames().front();
        if (kAllowed.count(name) > 0) continue;
        return "--resume goes on with the saved run's own settings: " + name +
               " cannot be given with it";
    }
    return std::nullopt;
}

// The options of a run started anew that it cannot do without: the refusal, or nothing.
std::optional<std::string> FreshRunProblem(const RunOptions& options, const SettingOptions& settings) {
    // These needs are checked here rather than declared as required to CLI11, because a resumed
    // run takes its algorithm, and if need be its ticks, from the checkpoint.
    if (options.discardLater) return "--discard-later-records is for --resume FILE";
    if (!settings.Given(RunSetting::Algorithm)) return "--algorithm is required (or --resume FILE)";
    if (!settings.Given(RunSetting::Ticks)) return "--ticks is required";
    return std::nullopt;
}

}  // namespace

// The text names no option, so that each caller can put its own in front: RunSingle adds
// "--algorithm: " and MakeWorld "--resume: ".
std::string ExternalRefusal() {
    return "external takes every swarm leader's choice from a program of yours, and ecosim-run "
           "has none to ask: drive it from Python (ecosim.Environment, or World.step with a "
           "policy)";
}

// The lambda gives each setting the name it has on the command line, so a problem with the seed is
// reported under "--seed".
std::string RunnerSentence(const SettingProblem& problem) {
    return Sentence(problem, [](RunSetting setting) { return "--" + std::string(OptionName(setting)); });
}

std::variant<RunOptions, ParseExit> ParseRunOptions(int argc, char** argv) {
    RunOptions options;
    CLI::App app{
        "ecosim-run: runs the ecosim world without a window, as fast as the machine allows.\n"
        "One Start with the chosen algorithm on an empty world, then the given number of main "
        "ticks, with one environment tick after every " +
            std::to_string(Ecosystem::kMainTicksPerEnvironmentTick) +
            "th. Swarm leaders write their records into DATA_DIR/Program_Data, and the run its "
            "own tables (its settings and seed, every leader's record with the tick it was "
            "written at, the population) into DATA_DIR/Run_Tables.",
        "ecosim-run"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", VersionLine(), "Print the version and exit");
    app.footer(
        "Many runs: 'ecosim-run sweep --help' (a sweep over algorithms, seeds, parameters and "
        "any of the options above), 'ecosim-run job --help' (one run of a sweep's job list, "
        "for GNU Parallel or SLURM) and 'ecosim-run collect --help' (the sweep's tables and "
        "learning curves).");
    // Both are filled through references held by the app and read after the parse, so they live
    // here, beside the app, until the function returns.
    SettingOptions settings;
    RunnerFlags flags;
    AddOptions(app, options, settings, flags);

    auto fail = [](const std::string& text) { return Refusal("ecosim-run", text); };
    // Everything below reads option counts or bound values, so the parse has to come first. Help,
    // version and refusals leave here.
    if (auto exit = ReadCommandWords(app, argc, argv, "ecosim-run")) return *exit;

    options.arguments = RunArgumentsOf(argc, argv);
    // Noted separately because the settings hold a value for both even when nothing was typed.
    // MakeWorld uses the flags to choose between the value given here and the checkpoint's own.
    options.ticksGiven = settings.Given(RunSetting::Ticks);
    options.dataDirGiven = settings.Given(RunSetting::DataDir);
    if (auto problem = RunnerProblem(options, flags)) return fail(*problem);
    const bool resumed = !options.resumeFile.empty();
    if (auto problem = resumed ? OptionNotForResume(app) : FreshRunProblem(options, settings)) {
        return fail(*problem);
    }
    // An empty traceFile means that no trace is written, so without this check an empty name would
    // quietly drop the trace that was asked for.
    if (flags.trace->count() > 0 && options.traceFile.empty()) {
        return fail("--trace: needs the name of a file, but was given an empty one");
    }
    // A resumed run takes only its ticks and its folder from here; the rest is the saved run's.
    RunSettings& run = options.settings;
    // Several problems may come back, but a refusal is one line, so only the first is told.
    if (auto problems = ReadSettings(run, settings.GivenTexts()); !problems.empty()) {
        return fail(RunnerSentence(problems.front()));
    }
    if (!resumed) {
        // Agents, kills and adversaries are on unless switched off: "--no-kill-agents" alone gives
        // true, false, true. The "on" flags need no reading here, as they only repeat the default.
        // A resumed run uses populationChange instead.
        run.population = {!flags.noGenerateAgents, !flags.noKillAgents, !flags.noGenerateAdversaries};
    }
    const SettingsCheck check = CheckRunSettings(run);
    if (!check.problems.empty()) return fail(RunnerSentence(check.problems.front()));
    // Warnings do not stop the run; they are kept in the options for RunSingleCommand to print
    // before it starts.
    for (const SettingProblem& warning : check.warnings) options.warnings.push_back(RunnerSentence(warning));
    return options;
}

// For example, "ecosim-run" and "--ticks is required" give "ecosim-run: --ticks is required (see
// 'ecosim-run --help')". ReasonOf relies on exactly this shape, so the two must change together.
ParseExit Refusal(const std::string& program, const std::string& text) {
    return ParseExit{2, program + ": " + text + " (see '" + program + " --help')"};
}

std::optional<ParseExit> ReadCommandWords(CLI::App& app, int argc, const char* const* argv,
                                          const std::string& program) {
    // Asked before the parse, so that a flag given a value gets this sentence and not the one
    // CLI11 would raise.
    if (const auto misused = FlagGivenAValue(app, argc, argv)) return Refusal(program, *misused);
    try {
        // CLI11 reports help and version as exceptions too, and their classes derive from
        // ParseError. Their handlers must stay ahead of the general one, or asking for help would
        // end as a refusal with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return ParseExit{0, app.help()};
    } catch (const CLI::CallForVersion& version) {
        return ParseExit{0, version.what()};
    } catch (const CLI::ParseError& e) {
        // What CLI11 says is folded into one line, since a refusal is promised to be one.
        return Refusal(program, OneLine(e.what()));
    }
    return std::nullopt;
}

// The status is handed back so that a command can return it as its exit code right away.
int PrintExit(const ParseExit& exit) {
    (exit.status == 0 ? std::cout : std::cerr) << exit.text << '\n';
    return exit.status;
}

std::string ReasonOf(const ParseExit& refusal) {
    std::string text = refusal.text;
    // Cuts at the first ": ", which ends the program's name; a later one belongs to the reason and
    // stays, as in "--trace: needs the name of a file". A text without the mark is left as it is.
    if (const auto colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
    // Searches from the end, because the hint is the last thing Refusal appends; the same words
    // earlier in the reason are kept.
    if (const auto see = text.rfind(" (see '"); see != std::string::npos) text.erase(see);
    return text;
}

}  // namespace ecosim
