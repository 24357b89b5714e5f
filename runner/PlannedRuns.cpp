/*
 * Keeps the list of runs planned in an output folder and reads it back. RecordPlannedRuns merges
 * new names into the record ReadPlannedRuns finds and replaces the file by a rename. PlannedRunsOf
 * prefers that record and otherwise works the names out again from the folder's experiment copy.
 * An empty result with no problem text means there is nothing to read, while one with a text means
 * reading failed, so callers must pass problem in empty.
 */
#include "runner/PlannedRuns.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "runner/ExperimentFile.h"
#include "runner/SweepOptions.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHead = "# ecosim-run sweep: the runs planned in this folder, one folder name a line";
constexpr std::string_view kSeedLine = "# drawn seed ";

// A regular file of at most limit bytes, whole; nothing when missing, problem when it is
// something else.
std::optional<std::string> ReadBounded(const fs::path& file, std::uintmax_t limit, std::string& problem) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link is refused as not regular. A pipe is
    // refused too, before opening it could block. Any failure of lstat itself counts as a missing
    // file.
    if (lstat(file.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > limit) {
        problem = "'" + file.string() + "' is not a record of a sweep's plan (" +
                  (S_ISREG(info.st_mode) ? "it is too large" : "it is not a regular file") + ")";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // An empty file sets the stream's fail state here, but str() still gives an empty text, which
    // reads as a record without names.
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<PlannedRunsRecord> ReadPlannedRuns(const fs::path& outputFolder, std::string& problem) {
    const auto text = ReadBounded(outputFolder / kPlannedRunsFile, kPlannedRunsLimit, problem);
    if (!text) return std::nullopt;
    PlannedRunsRecord record;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        // Tested before the comment lines are skipped, since this line starts with "#" as well.
        if (line.starts_with(kSeedLine)) {
            std::uint32_t seed = 0;
            const char* first = line.data() + kSeedLine.size();
            const auto [end, error] = std::from_chars(first, line.data() + line.size(), seed);
            // The whole rest of the line must be a number of 32 bits: "7" is taken, while "7x" or
            // a number too large leaves the seed as it was.
            if (error == std::errc() && end == line.data() + line.size()) record.drawnSeed = seed;
            continue;
        }
        if (line.empty() || line.starts_with("#")) continue;
        record.names.push_back(line);
    }
    return record;
}

std::optional<std::string> RecordPlannedRuns(const fs::path& outputFolder,
                                             const std::vector<std::string>& names,
                                             std::optional<std::uint32_t> drawnSeed) {
    std::string problem;
    PlannedRunsRecord record = ReadPlannedRuns(outputFolder, problem).value_or(PlannedRunsRecord{});
    // Stops here rather than go on with an empty record, which would replace a file that could not
    // be read.
    if (!problem.empty()) return problem;
    const std::unordered_set<std::string> held(record.names.begin(), record.names.end());
    const std::size_t before = record.names.size();
    for (const auto& name : names) {
        if (!held.count(name)) record.names.push_back(name);
    }
    // Repeating a sweep whose names and seed are already held leaves the file untouched.
    if (record.names.size() == before && (!drawnSeed || record.drawnSeed == drawnSeed)) return std::nullopt;
    // A newly drawn seed replaces the old one; without one the old seed is kept.
    if (drawnSeed) record.drawnSeed = drawnSeed;
    const fs::path file = outputFolder / kPlannedRunsFile;
    // In the same folder, so that the rename stays within one file system and puts the new record
    // in place in one step.
    const fs::path temporary = outputFolder / (std::string(kPlannedRunsFile) + ".partial");
    {
        // The inner block closes the file before the rename. If writing fails, the return leaves
        // the old record as it was.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << kHead << '\n';
        if (record.drawnSeed) out << kSeedLine << *record.drawnSeed << '\n';
        for (const auto& name : record.names) out << name << '\n';
        if (!out.flush()) return "cannot write '" + temporary.string() + "'";
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) return "cannot write '" + file.string() + "': " + error.message();
    return std::nullopt;
}

std::optional<std::vector<std::string>> PlannedRunsOf(const fs::path& outputFolder, std::string& problem) {
    if (auto record = ReadPlannedRuns(outputFolder, problem)) return record->names;
    if (!problem.empty()) return std::nullopt;
    const fs::path copy = outputFolder / kExperimentCopy;
    // As with the record, a symbolic link is not followed; it counts as having no copy.
    if (!fs::is_regular_file(fs::symlink_status(copy))) return std::nullopt;
    auto experiment = ReadExperimentFile(copy, problem);
    if (!experiment) return std::nullopt;
    // MakePlan needs somewhere to put its warnings; they are not passed on to the caller.
    std::vector<std::string> warnings;
    auto plan = MakePlan(experiment->plan, copy.string(), warnings);
    if (auto* refused = std::get_if<std::string>(&plan)) {
        problem = *refused;
        return std::nullopt;
    }
    const SweepPlan& planned = std::get<SweepPlan>(plan);
    if (planned.seeds.empty()) return std::nullopt;  // its drawn seed went unrecorded
    std::vector<std::string> names;
    // The loop binds to a member of the temporary ExpandSweep returns, which keeps that temporary
    // alive until the loop ends.
    for (const PlannedRun& run : ExpandSweep(planned).runs) names.push_back(run.name);
    return names;
}

}  // namespace ecosim
