/*
 * Compares the points of a collected table on one measure. ReadConditions groups the rows into one
 * list of values per point, ComparePairs tests those lists, and Write puts the result into three
 * files in turn. ReadConditions hands back either the groups or a sentence saying what is wrong,
 * which the command prints before returning 2. The target folder is not made until the table has
 * been read and found to hold two points or more.
 */
#include "runner/Compare.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "analysis/ComparisonTable.h"
#include "analysis/Csv.h"
#include "analysis/CurveTable.h"
#include "runner/CollectTables.h"
#include "runner/CommandWords.h"
#include "runner/PerSeedTable.h"
#include "runner/RunOptions.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPerSeedFile = "per_seed.csv";

struct PerSeedConditions {
    std::vector<std::string> comments;  // the table's own header block, to pass on
    std::vector<Condition> conditions;  // in the table's order
};

// The runs of the table grouped by every column between "run" and "seed" (the point); the
// reason when the table is not collect's.
std::variant<PerSeedConditions, std::string> ReadConditions(const fs::path& file, const std::string& measure) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot read '" + file.string() + "'; 'ecosim-run collect " +
               file.parent_path().string() + "' writes it";
    }
    PerSeedConditions read;
    std::vector<std::string> names;
    std::size_t seedAt = 0, measureAt = 0;
    // keys and read.conditions grow together, so keys[i] is the point of conditions[i], in order
    // of first appearance. index maps a key to that shared position.
    std::vector<std::vector<std::string>> keys;
    std::map<std::vector<std::string>, std::size_t> index;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("#")) {
            // Only comment lines above the column names are passed on. The mark goes, with one
            // space after it if there is one: "# x" and "#x" both give "x".
            if (names.empty()) read.comments.push_back(line.substr(line.starts_with("# ") ? 2 : 1));
            continue;
        }
        if (line.empty()) continue;
        auto fields = SplitCsvLine(line);
        if (names.empty()) {
            names = std::move(fields);
            const auto seed = std::find(names.begin(), names.end(), "seed");
            const auto value = std::find(names.begin(), names.end(), measure);
            // "run" must come first and the measure after "seed". With "run" at 0, seedAt is at
            // least 1, so the range from 1 to seedAt that forms the key is never reversed.
            if (names.front() != "run" || seed == names.end() || value == names.end() || value < seed) {
                return "'" + file.string() + "' is not collect's per_seed.csv with a column " + measure;
            }
            seedAt = static_cast<std::size_t>(seed - names.begin());
            measureAt = static_cast<std::size_t>(value - names.begin());
            continue;
        }
        // A row with too few or too many fields, such as a last line cut short, is left out. The
        // indexing below relies on this check.
        if (fields.size() != names.size()) continue;
        // With "seed" at index 3 the key is fields 1 and 2. With "seed" at index 1 the key is
        // empty and all rows fall into one point.
        std::vector<std::string> key(fields.begin() + 1, fields.begin() + static_cast<long>(seedAt));
        // The size before the push is the index the new point is about to get. For a key already
        // held, try_emplace changes nothing and found leads to the earlier index.
        const auto [found, added] = index.try_emplace(key, read.conditions.size());
        if (added) {
            read.conditions.push_back({"", {}});
            keys.push_back(key);
        }
        read.conditions[found->second].values.push_back(TableNumber(fields[measureAt]));
    }
    // This also covers a file that holds nothing but comments and blank lines.
    if (names.empty()) return "'" + file.string() + "' is empty";
    // Labels wait until the last row is read, since KeyLabels is given the keys of all points
    // together.
    const std::vector<std::string> columns(names.begin() + 1, names.begin() + static_cast<long>(seedAt));
    const auto labels = KeyLabels(columns, keys);
    for (std::size_t i = 0; i < labels.size(); ++i) read.conditions[i].label = labels[i];
    return read;
}

// Flushing before the check brings out errors still hidden in the buffer, such as a full disk. A
// file that could not be opened ends in the same message, as its stream has already failed.
bool Write(const fs::path& file, const std::function<void(std::ostream&)>& write) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    write(out);
    if (out.flush()) return true;
    std::cerr << "ecosim-run compare: cannot write '" << file.string() << "'\n";
    return false;
}

}  // namespace

int RunCompareCommand(int argc, char** argv) {
    std::string measures;
    for (const auto& name : PerSeedMeasureColumns()) measures += (measures.empty() ? "" : ", ") + name;
    CLI::App app{
        "ecosim-run compare: tests every pair of points of DIR/per_seed.csv (what 'ecosim-run "
        "collect DIR' wrote: one row per run) on one measure, one value per seed: the means with "
        "their 95 % confidence intervals, Welch's t test and the Mann-Whitney U test (exact "
        "without ties and up to 50 seeds a side, else the normal approximation with tie and "
        "continuity corrections), both two-sided with Holm's correction over all the pairs, "
        "Cohen's d, Hedges' g and the rank-biserial r. Into DIR/compare.csv (every number), "
        "compare.md (Markdown, also on standard output) and compare.tex (LaTeX, booktabs).",
        "ecosim-run compare"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    fs::path folder;
    std::string measure = "late_mean_reward", into;
    app.add_option("DIR", folder, "The folder of collect's tables")->required();
    app.add_option("--measure", measure, "The column of per_seed.csv to compare: " + measures)
        ->capture_default_str();
    app.add_option("--into", into, "Where the tables go (default: DIR)");
    auto fail = [](const std::string& text) { return PrintExit(Refusal("ecosim-run compare", text)); };
    if (auto exit = ReadCommandWords(app, argc, argv, "ecosim-run compare")) return PrintExit(*exit);
    const auto& known = PerSeedMeasureColumns();
    // Checked before the table is opened, so that a mistyped measure is answered with the list of
    // names rather than with ReadConditions' sentence about the file.
    if (std::find(known.begin(), known.end(), measure) == known.end()) {
        return fail("--measure: " + Echo(measure) + " is none of " + measures);
    }
    auto read = ReadConditions(folder / kPerSeedFile, measure);
    if (auto* problem = std::get_if<std::string>(&read)) {
        std::cerr << "ecosim-run compare: " << *problem << '\n';
        return 2;
    }
    // Both names refer into read, which therefore has to stay alive and unchanged while they are
    // used.
    const auto& [comments, conditions] = std::get<PerSeedConditions>(read);
    // Three points make three pairs and two make one; below that no pair exists.
    if (conditions.size() < 2) {
        std::cerr << "ecosim-run compare: " << (folder / kPerSeedFile).string()
                  << " holds one point; there is nothing to compare it with\n";
        return 2;
    }
    const auto pairs = ComparePairs(conditions);
    const fs::path target = into.empty() ? folder : fs::path(into);
    std::error_code error;
    // The error code keeps this call from throwing. If the folder cannot be made, the first Write
    // below fails to open its file and reports it.
    fs::create_directories(target, error);
    std::vector<std::string> header;
    for (const auto& line : comments) {
        // The table's version, date and experiment lines; what it says of its own columns is
        // said again below.
        if (!line.starts_with("an empty parameter cell")) header.push_back(line);
    }
    // The source line goes second, after the first header line. With an empty header the offset is
    // 0, because begin() + 1 would lie past the end.
    header.insert(header.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(header.size())),
                  "compared from " + (folder / kPerSeedFile).string());
    // The chain stops at the first file that fails: the later ones are not tried, and those
    // already written stay.
    const bool written =
        Write(target / "compare.csv",
              [&](std::ostream& out) { WriteComparisonCsv(out, header, measure, conditions, pairs); }) &&
        Write(target / "compare.md",
              [&](std::ostream& out) { WriteComparisonMarkdown(out, measure, conditions, pairs); }) &&
        Write(target / "compare.tex",
              [&](std::ostream& out) { WriteComparisonLatex(out, measure, conditions, pairs); });
    if (!written) return 2;
    // Standard output gets the Markdown alone, and only once the three files are written. The
    // summary goes to standard error, so the output can be piped on.
    WriteComparisonMarkdown(std::cout, measure, conditions, pairs);
    std::cerr << "compare: " << conditions.size() << " points, " << pairs.size() << " pairs on "
              << measure << " into " << target.string() << "/compare.{csv,md,tex}\n";
    return 0;
}

}  // namespace ecosim
