/*
 * Reads the finished runs under a folder and writes four tables of them, with an optional picture
 * of the curves. Options are checked first, then the runs are sorted into usable, unfinished,
 * tableless and refused ones, and the usable ones are held against the sweep's plan. Only when
 * these checks pass are the runs grouped by point, and the same groups and header feed each table.
 * Messages go to the error stream, and the exit status tells a full collection from a partial or
 * failed one.
 */
#include "runner/Collect.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "runner/CollectTables.h"
#include "runner/CommandWords.h"
#include "runner/PlannedRuns.h"
#include "runner/PerSeedTable.h"
#include "runner/ExperimentFile.h"
#include "ecosystem/RunManifest.h"
#include "runner/RunOptions.h"
#include "runner/Subprocess.h"
#include "runner/VersionLine.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlotProgram = "ecosim-plot";
constexpr std::size_t kMissingListed = 20;  // runs named in a refusal; the rest counted

// Replaces the file with what the callback streams into it. The result is read after the flush, so
// that a failed open, a failed write and bytes still in the buffer that cannot reach the file all
// end in the one message and false.
bool WriteTable(const fs::path& file, const std::function<void(std::ostream&)>& write) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    write(out);
    if (out.flush()) return true;
    std::cerr << "ecosim-run collect: cannot write '" << file.string() << "'\n";
    return false;
}

// ecosim-plot is looked for beside this program only: the pair is built and installed together.
int Plot(const fs::path& curves, const fs::path& picture) {
    // The path is taken from the running executable and not from the working directory or PATH, so
    // the command finds the same plotter wherever it is called from.
    const fs::path plotter = fs::path(SelfExecutablePath()).parent_path() / kPlotProgram;
    // Asked before a child is started, so that a missing plotter gets a message that says how to
    // come by it and how to draw the finished tables later.
    if (access(plotter.c_str(), X_OK) != 0) {
        std::cerr << "ecosim-run collect: --plot needs the program " << kPlotProgram
                  << " beside ecosim-run, and there is no " << plotter.string()
                  << ".\nIt is built with the Qt parts (CMake option ECOSIM_BUILD_APP, Qt 6 "
                     "Charts). The tables are written; "
                  << kPlotProgram << " " << curves.string() << " PICTURE.png draws them later.\n";
        return 1;
    }
    const auto pid =
        StartChild({{}, {curves.string(), picture.string()}, {}, {}, plotter.string()});
    if (!pid) {
        std::cerr << "ecosim-run collect: cannot start " << plotter.string() << '\n';
        return 1;
    }
    // Waits for the picture, so the command does not end before its plotter has; a status other
    // than 0 becomes 1 here, and the plotter's own number is only printed.
    const int status = WaitForChild(*pid);
    if (status != 0) {
        std::cerr << "ecosim-run collect: " << kPlotProgram << " failed with status " << status
                  << '\n';
        return 1;
    }
    return 0;
}

// The experiment files behind the runs: the copy in the folder, and any other file the
// runs' markers name (a sweep resumed after its file changed).
std::vector<std::string> ExperimentLines(const fs::path& folder, const std::vector<CollectedRun>& runs) {
    std::vector<std::string> lines;
    // Stays empty when the folder holds no copy; each hash the markers name then counts as another
    // file's below.
    std::string current;
    std::ifstream in(folder / kExperimentCopy, std::ios::binary);
    if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        current = Sha256Hex(bytes.str());
        lines.push_back("experiment " + std::string(kExperimentCopy) + " sha256 " + current);
    }
    // A map, so that the lines come out in the order of the hashes, whatever the order of the
    // runs. With a copy hashing to A and markers naming A, B, B and none, it ends as B with 2, and
    // one line is added.
    std::map<std::string, int> others;
    for (const auto& run : runs) {
        const std::string& hash = run.marker.experimentSha256;
        if (!hash.empty() && hash != current) ++others[hash];
    }
    for (const auto& [hash, count] : others) {
        lines.push_back("experiment sha256 " + hash + " (" + std::to_string(count) +
                        " runs, from another version of the file)");
    }
    return lines;
}

}  // namespace

// Returns 0 when the tables, and the picture if asked for, are written and no finished run was
// left out for want of tables; 1 when plotting failed or such a run was left out; 2 when runs were
// refused, none were found, planned ones are missing without --partial, or a table could not be
// written. Other refusals return what PrintExit gives.
int RunCollectCommand(int argc, char** argv) {
    CLI::App app{
        "ecosim-run collect: gathers the finished runs in the folders of DIR (a sweep's output "
        "folder, or any folder of runs with their manifests run.json: runner runs, jobs, Python "
        "worlds and environments, a labelled learner's runs under its label) into four tables, "
        "from each run's own tables (Run_Tables), each with a "
        "header block of '# ' lines (the version, the date, the experiment file's SHA-256 and, "
        "in episodes.csv, the command of every run):\n"
        "  episodes.csv  one row per run and leader record: the point's columns, the seed, the "
        "tick it was written at, the episode ends so far, the swarm, the leader and its values\n"
        "  summary.csv   one row per point: mean, standard deviation and 95 % interval over seeds "
        "of the final mean reward, the episodes and the agents alive\n"
        "  curves.csv    the learning curves: per point and bin of ticks (or count of episode "
        "ends), the mean over each run's records and then over the seeds that reached it, with "
        "sd, se and the 95 % half-width\n"
        "  per_seed.csv  one row per run: its point and seed, the mean reward of its late window "
        "(--late), the area under its curve, its final episode's reward, its episode ends; "
        "'ecosim-run compare DIR' tests the points against each other on these\n"
        "A parameter an algorithm does not read is empty in its rows (pandas' groupby needs "
        "dropna=False to keep them). Runs that differ in an "
        "option no column holds (--reference, --records) are not pooled. A run.json that is no "
        "manifest, or that its run's own tables belie, is refused by name; a sweep's folder "
        "whose planned runs (planned-runs.txt, or experiment.toml) are not all finished is "
        "refused with what is missing, unless --partial. The runs' own files are not changed.",
        "ecosim-run collect"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    fs::path folder;
    // The numbers are kept as text, so that they are read by TableNumber and refused in this
    // command's own words. An empty late means the option was not given, while a bin of 0 stands
    // for the default width.
    std::string into, against = "ticks", measure = "episode_reward", bin = "0", late;
    bool plot = false, partial = false;
    app.add_option("DIR", folder, "The folder holding the runs' folders")->required();
    app.add_option("--into", into, "Where the tables go (default: DIR)");
    app.add_option("--against", against,
                   "The curves' x axis: ticks (bins of main ticks) or episodes (counts of "
                   "episode ends)")
        ->capture_default_str();
    app.add_option("--bin", bin,
                   "Main ticks per point of a curve against ticks (default: a hundredth of the "
                   "longest run, at least 100)")
        ->type_name("TICKS");
    app.add_option("--measure", measure,
                   "What the curves show of the leader records: episode_reward (the mean reward "
                   "of the episode a record closes), mean_reward (the leader's running mean), "
                   "summary, or rms")
        ->capture_default_str();
    app.add_option("--late", late,
                   "per_seed.csv's late window: the records written after this main tick "
                   "(default: the last quarter of each run, after three quarters of its ticks)")
        ->type_name("FROM");
    app.add_flag("--plot", plot,
                 "Also draw the curves into learning-curves.png (one line per point, a band of "
                 "the 95 % confidence interval over the seeds), with ecosim-plot from beside "
                 "ecosim-run; 'ecosim-plot curves.csv figure.pdf' draws other forms");
    app.add_flag("--partial", partial,
                 "Collect a sweep that is not complete: without it, a folder whose plan (its "
                 "planned-runs.txt, or its experiment.toml) names runs that are not among the "
                 "finished ones is refused with the list of what is missing");
    auto fail = [](const std::string& text) { return PrintExit(Refusal("ecosim-run collect", text)); };
    // An exit given here ends the command before any folder is looked at; without one, the
    // variables bound above hold the user's words.
    if (auto exit = ReadCommandWords(app, argc, argv, "ecosim-run collect")) return PrintExit(*exit);
    if (!fs::is_directory(folder)) return fail("DIR: " + Echo(folder.string()) + " is not a folder");
    CurveOptions curveOptions;
    if (against == "ticks") {
        curveOptions.axis = CurveAxis::Ticks;
    } else if (against == "episodes") {
        curveOptions.axis = CurveAxis::EpisodeEnds;
    } else {
        return fail("--against: " + Echo(against) + " is neither ticks nor episodes");
    }
    const auto parsedMeasure = ParseCurveMeasure(measure);
    if (!parsedMeasure) {
        return fail("--measure: " + Echo(measure) +
                    " is none of episode_reward, mean_reward, summary, rms");
    }
    curveOptions.measure = *parsedMeasure;
    const double binValue = TableNumber(bin);
    // Stated as what must hold and then negated, so that a NaN, which fails every comparison, is
    // refused too. The bound keeps the value where a double holds whole numbers exactly and the
    // cast below cannot overflow: 250 passes, 2.5 does not, since its floor is 2.
    if (!(binValue >= 0 && binValue < 1e15 && binValue == std::floor(binValue))) {
        return fail("--bin: " + Echo(bin) + " is not a whole number of ticks");
    }
    curveOptions.bin = static_cast<long long>(binValue);

    PerSeedOptions perSeed;
    // Without the option lateFrom keeps its default, so --late 0 is not the same as leaving it
    // out: it sets the window's start to tick 0 explicitly.
    if (!late.empty()) {
        const double from = TableNumber(late);
        if (!(from >= 0 && from < 1e15 && from == std::floor(from))) {
            return fail("--late: " + Echo(late) + " is not a whole number of ticks");
        }
        perSeed.lateFrom = static_cast<long long>(from);
    }

    const fs::path target = into.empty() ? folder : fs::path(into);
    std::error_code error;
    // The error code keeps this from throwing; it is not read, since a folder that could not be
    // made shows when WriteTable fails to open its first file.
    fs::create_directories(target, error);

    // The four lists are treated differently: a refused run stops the command, an unfinished or
    // tableless one is named and left out, and the rest make the tables.
    const CollectedFolder collected = CollectRuns(folder);
    // Names each refused run before ending, so that the user can mend them in one go.
    for (const auto& [name, reason] : collected.refused) {
        std::cerr << "ecosim-run collect: " << name << ": " << reason << '\n';
    }
    if (!collected.refused.empty()) {
        std::cerr << "ecosim-run collect: refused: " << collected.refused.size()
                  << (collected.refused.size() == 1 ? " run's manifest" : " runs' manifests")
                  << " cannot be trusted (above); mend or remove "
                  << (collected.refused.size() == 1 ? "it" : "them") << ", nothing was written\n";
        return 2;
    }
    for (const auto& [name, reason] : collected.unfinished) {
        std::cerr << "ecosim-run collect: left out " << name << ": " << reason << '\n';
    }
    for (const auto& [name, reason] : collected.withoutTables) {
        std::cerr << "ecosim-run collect: left out " << name << ": " << reason << '\n';
    }
    if (collected.runs.empty()) {
        std::cerr << "ecosim-run collect: no finished run with records in '" << folder.string()
                  << "'\n";
        return 2;
    }
    // A sweep stopped part way is not its study: what its plan holds must all be there.
    std::string planProblem;
    const auto planned = PlannedRunsOf(folder, planProblem);
    if (!planProblem.empty()) return fail(planProblem);
    std::vector<std::string> missing;
    // Without a plan there is nothing to hold the runs against, and missing stays empty.
    // Unfinished runs are not put among the present ones, so a planned run that was started but
    // has not ended counts as missing.
    if (planned) {
        std::set<std::string> present;
        for (const auto& run : collected.runs) present.insert(run.name);
        for (const auto& run : collected.withoutTables) present.insert(run.name);  // ended, and said
        for (const auto& name : *planned) {
            if (!present.count(name)) missing.push_back(name);
        }
    }
    std::sort(missing.begin(), missing.end());
    if (!missing.empty()) {
        std::string list;
        // Names at most the first twenty in sorted order: with 23 missing, the list holds 20 names
        // and ends in "and 3 more".
        for (std::size_t i = 0; i < missing.size() && i < kMissingListed; ++i) {
            list += (i > 0 ? ", " : "") + missing[i];
        }
        if (missing.size() > kMissingListed) list += " and " + std::to_string(missing.size() - kMissingListed) + " more";
        const std::string counted = std::to_string(missing.size()) + " of the " +
                                    std::to_string(planned->size()) + " runs planned in '" +
                                    folder.string() + "' " +
                                    (missing.size() == 1 ? "is" : "are") + " not among the finished runs: " + list;
        // Without --partial the command ends before a table is opened, so tables from an earlier
        // collection stay as they were. With it, the same sentence is only a warning.
        if (!partial) {
            std::cerr << "ecosim-run collect: " << counted
                      << "; finish the sweep (the same sweep command goes on with it), or collect "
                         "what there is with --partial\n";
            return 2;
        }
        std::cerr << "collect: --partial: " << counted << '\n';
    }
    if (const auto problem = UntabledDifference(collected.runs)) return fail(*problem);
    // Replaces the requested width, 0 included, with the one BinOf settles on from the runs. It
    // must come before the line that hands the width to the per-seed options, or they would get
    // the raw request.
    curveOptions.bin = BinOf(collected.runs, curveOptions);

    perSeed.bin = curveOptions.bin;  // the bins of ticks, whatever the curves' axis
    // Built once, so that the four tables carry the same version, time and experiment lines.
    TableHeader header{VersionLine(), UtcNow(), ExperimentLines(folder, collected.runs)};
    // Missing runs can reach this point only under --partial. The note goes into the shared
    // header, so that each table says by itself that it does not cover the plan.
    if (!missing.empty()) {
        header.experiments.push_back("partial: " + std::to_string(missing.size()) + " of the " +
                                     std::to_string(planned->size()) + " runs planned are missing");
    }
    const auto points = GroupByPoint(collected.runs);
    const fs::path curves = target / "curves.csv";
    // The chain stops at the first table that cannot be written: if summary.csv fails,
    // episodes.csv is already replaced, while curves.csv and per_seed.csv are not touched.
    const bool written =
        WriteTable(target / "episodes.csv",
                   [&](std::ostream& out) { WriteEpisodeTable(out, header, points); }) &&
        WriteTable(target / "summary.csv",
                   [&](std::ostream& out) { WriteSummaryTable(out, header, points); }) &&
        WriteTable(curves,
                   [&](std::ostream& out) { WriteCurveTable(out, header, points, curveOptions); }) &&
        WriteTable(target / "per_seed.csv",
                   [&](std::ostream& out) { WritePerSeedTable(out, header, points, perSeed); });
    if (!written) return 2;
    // The texts are read again only for the tally kept through the second argument; the numbers
    // themselves are dropped. It counts values, not rows, so one row can add up to four.
    long long notFinite = 0;
    for (const auto& run : collected.runs) {
        for (const LeaderRow& row : run.rows) {
            for (const std::string* text : {&row.summary, &row.meanReward, &row.episodeReward, &row.rms}) {
                TableNumber(*text, &notFinite);
            }
        }
    }
    std::cerr << "collect: " << collected.runs.size() << " runs, " << points.size()
              << " points into " << target.string() << "/{episodes,summary,curves,per_seed}.csv\n";
    if (notFinite > 0) {
        std::cerr << "collect: " << notFinite << " record values are not finite (nan or inf, "
                  << "from a diverging algorithm); the statistics leave them out\n";
    }
    // Drawn last, from the curves file just written, so a plotter that is missing or fails leaves
    // the tables in place and changes only the exit status.
    const int plotted = plot ? Plot(curves, target / "learning-curves.png") : 0;
    // Finished runs left out (no records) mean the tables do not cover the sweep.
    return plotted != 0 ? plotted : collected.withoutTables.empty() ? 0 : 1;
}

}  // namespace ecosim
