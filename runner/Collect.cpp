#include "runner/Collect.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "runner/CollectTables.h"
#include "runner/RunMarker.h"
#include "runner/Subprocess.h"
#include "runner/VersionLine.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlotProgram = "ecosim-plot";

bool WriteTable(const fs::path& file, const std::function<void(std::ostream&)>& write) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    write(out);
    if (out.flush()) return true;
    std::cerr << "ecosim-run collect: cannot write '" << file.string() << "'\n";
    return false;
}

// ecosim-plot is looked for beside this program only: the pair is built and installed together.
int Plot(const fs::path& curves, const fs::path& picture) {
    const fs::path plotter = fs::path(SelfExecutablePath()).parent_path() / kPlotProgram;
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
    const int status = WaitForChild(*pid);
    if (status != 0) {
        std::cerr << "ecosim-run collect: " << kPlotProgram << " failed with status " << status
                  << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int RunCollectCommand(int argc, char** argv) {
    CLI::App app{
        "ecosim-run collect: gathers the finished runs in the folders of DIR (a sweep's output "
        "folder) into three tables, each with a header block of '# ' lines (the version, the "
        "date and, in episodes.csv, the command of every run):\n"
        "  episodes.csv  one row per run, swarm and recorded episode, with the record values as "
        "written\n"
        "  summary.csv   one row per algorithm and parameter point: mean and standard deviation "
        "over seeds of the final mean reward, the episodes and the agents alive\n"
        "  curves.csv    the learning curves: mean reward per episode index, mean and standard "
        "deviation over seeds\n"
        "The runs' own files are not changed.",
        "ecosim-run collect"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    fs::path folder;
    std::string into;
    bool plot = false;
    app.add_option("DIR", folder, "The folder holding the runs' folders")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--into", into, "Where the tables go (default: DIR)");
    app.add_flag("--plot", plot,
                 "Also draw the learning curves into learning-curves.png (one line per algorithm "
                 "or parameter point, a band of one standard deviation over the seeds), with "
                 "ecosim-plot from beside ecosim-run");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "ecosim-run collect: " << e.what() << "\nRun with --help for usage.\n";
        return 2;
    }
    const fs::path target = into.empty() ? folder : fs::path(into);
    std::error_code error;
    fs::create_directories(target, error);

    const CollectedFolder collected = CollectRuns(folder);
    for (const auto& name : collected.unfinished) {
        std::cerr << "ecosim-run collect: left out " << name << ": not finished (no "
                  << kRunMarkerFile << ")\n";
    }
    if (collected.runs.empty()) {
        std::cerr << "ecosim-run collect: no finished run in '" << folder.string() << "'\n";
        return 2;
    }
    const TableHeader header{VersionLine(), UtcNow()};
    const auto points = GroupByPoint(collected.runs);
    const fs::path curves = target / "curves.csv";
    const bool written =
        WriteTable(target / "episodes.csv",
                   [&](std::ostream& out) { WriteEpisodeTable(out, header, collected.runs); }) &&
        WriteTable(target / "summary.csv",
                   [&](std::ostream& out) { WriteSummaryTable(out, header, points); }) &&
        WriteTable(curves, [&](std::ostream& out) { WriteCurveTable(out, header, points); });
    if (!written) return 2;
    std::cerr << "collect: " << collected.runs.size() << " runs, " << points.size()
              << " points into " << target.string() << "/{episodes,summary,curves}.csv\n";
    int nonFinite = 0;
    for (const auto& run : collected.runs) {
        for (const auto& swarm : run.swarms) nonFinite += swarm.nonFinite;
    }
    if (nonFinite > 0) {
        std::cerr << "collect: " << nonFinite << " record values were not finite (nan or inf: a "
                  << "diverging value table); they are missing values in the tables\n";
    }
    return plot ? Plot(curves, target / "learning-curves.png") : 0;
}

}  // namespace ecosim
