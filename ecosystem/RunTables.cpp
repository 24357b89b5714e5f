/*
 * Writes a run's tables as CSV files and ties them to saved worlds. Rows pass through AddRow into
 * a table's waiting text, and WriteOut moves that text to disk while keeping the written size and
 * running hash in step with the file. SaveState flushes and then records those sizes and hashes.
 * Resume first has Match prove that the files still begin with those bytes, then cuts them back or
 * copies them. Begin or Resume comes before any rows, since both reset the tables.
 */
#include "ecosystem/RunTables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/NumberText.h"
#include "common/Version.h"

namespace ecosim {
namespace {

// Past this many waiting bytes a table is written out at once.
constexpr std::size_t kWaitingLimit = 64u << 10;

// Must stay on one line, because Resume replaces the head's second line with this text. A negative
// branchedAt leaves the last key out, so a branch at tick 0 still states branched_at=0.
std::string Settings(const RunDescription& run, long long branchedAt = -1) {
    const AgentParameters& p = run.parameters;
    return "algorithm=" + std::string(InfoOf(run.controllerKind).name) +
           " epsilon=" + FormatShortest(p.epsilon) + " alpha=" + FormatShortest(p.alpha) +
           " discount_rate=" + FormatShortest(p.discountRate) + " lambda=" + FormatShortest(p.lambda) +
           " beta=" + FormatShortest(p.beta) + " seed=" + std::to_string(run.seed) +
           " width=" + std::to_string(run.width) + " height=" + std::to_string(run.height) +
           " scale=" + std::to_string(run.scale) +
           " generate_agents=" + (run.generateAgents ? "1" : "0") +
           " kill_agents=" + (run.killAgents ? "1" : "0") +
           " generate_adversaries=" + (run.generateAdversaries ? "1" : "0") +
           (branchedAt >= 0 ? " branched_at=" + std::to_string(branchedAt) : "");
}

// Three lines in a fixed order: the program, the settings, the column names. Resume counts on the
// settings being at index 1.
std::string Head(const std::string& what, const RunDescription& run, const char* columns,
                 long long branchedAt = -1) {
    return std::string("# ecosim ") + kProgramVersion + " (commit " + kSourceCommit + "): " + what +
           "\n# " + Settings(run, branchedAt) + "\n" + columns + "\n";
}

bool SameSwitches(const RunDescription& run, const PopulationOptions& p) {
    return run.generateAgents == p.generateAgents && run.killAgents == p.killAgents &&
           run.generateAdversaries == p.generateAdversaries;
}

// Match and Resume both phrase a table's trouble through this, giving for example: the table
// 'Run_Tables/population.csv' cannot be cut back.
std::string TableProblem(std::string_view fileName, const std::string& problem) {
    return "the table '" + std::string(RunTables::kFolderName) + "/" + std::string(fileName) +
           "' " + problem;
}


// A field as CSV quotes it when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
    // Plain text goes through unchanged. Otherwise the field is wrapped in quotes and each inner
    // quote doubled, so a "b" becomes "a ""b""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

// Only builds the path and touches no disk; an empty working directory gives ./Run_Tables.
RunTables::RunTables(std::string workingDirectory)
    : folder_((workingDirectory.empty() ? std::string(".") : workingDirectory) + "/" +
              std::string(kFolderName)) {}

RunTables::~RunTables() { Flush(); }

// The flush comes first so that rows of the previous run still reach its own files before the
// tables are reset. The reset happens even when the tables are off, so no counts or resumptions of
// an earlier run remain.
void RunTables::Begin(const RunDescription& run) {
    Flush();
    for (Table* table : Tables()) *table = Table{};
    run_ = run;
    unwrittenBytes_ = 0;
    writeFailure_.clear();
    resumptionRows_.clear();
    branchedAt_ = -1;
    if (off_) return;
    // A link to a folder is followed (data kept on another disk), a link to a file never.
    // When the folder cannot be made, the opens below fail and the rows are counted.
    mkdir(folder_.c_str(), 0777);
    Open(leaderRecords_, kLeaderRecordsFile,
         Head("leader records at episode ends", run,
              "tick,episode_ends,swarm,leader,summary,mean_reward,episode_reward,rms"));
    Open(population_, kPopulationFile,
         Head("population and weather", run,
              "tick,agents,leaders,followers,adversaries,swarm_numbers,sunny,windy,lightning,emf"));
    // A table of resumptions left by an earlier run in this folder is not this run's.
    unlink((folder_ + "/" + std::string(kResumptionsFile)).c_str());
}

// The head goes into the waiting text rather than straight to the file, so it is counted and
// hashed like any row. A failed open leaves made false and lost true: the head's bytes count as
// unwritten, and later rows are only counted.
void RunTables::Open(Table& table, std::string_view fileName, const std::string& head) {
    table = Table{};
    const std::string path = folder_ + "/" + std::string(fileName);
    unlink(path.c_str());  // a link goes, never its target
    // O_EXCL makes the open fail if something took the name again after the unlink, so an existing
    // file is never written into here.
    table.file.Reset(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    table.waiting = head;
    table.made = static_cast<bool>(table.file);
    if (!table.file) {
        table.lost = true;
        unwrittenBytes_ += static_cast<long long>(head.size());
        table.waiting.clear();
    }
}

// The fields must keep the order of the column names given in Begin. A record without rms ends in
// a comma, which keeps its eight fields.
void RunTables::AddLeaderRecord(long long tick, long long episodeEnds, const LeaderRecord& record) {
    if (off_) return;
    AddRow(leaderRecords_,
           std::to_string(tick) + ',' + std::to_string(episodeEnds) + ',' +
               std::to_string(record.swarmNumber) + ',' + std::to_string(record.leaderId) + ',' +
               FormatGeneral6(record.summary) + ',' + FormatGeneral6(record.meanReward) + ',' +
               FormatGeneral6OrEmpty(record.rewardSinceRecord) + ',' +
               (record.rms ? FormatGeneral6(*record.rms) : std::string()) + '\n');
}

// Ten fields in the order of the head in Begin, with the weather flags as 1 or 0.
void RunTables::AddPopulation(long long tick, const PopulationCount& count,
                              const EnvironmentFlags& weather) {
    if (off_) return;
    AddRow(population_,
           std::to_string(tick) + ',' + std::to_string(count.agents) + ',' +
               std::to_string(count.leaders) + ',' + std::to_string(count.followers) + ',' +
               std::to_string(count.adversaries) + ',' + std::to_string(count.swarmNumbers) + ',' +
               (weather.sunny ? '1' : '0') + ',' + (weather.windy ? '1' : '0') + ',' +
               (weather.lightning ? '1' : '0') + ',' + (weather.emf ? '1' : '0') + '\n');
}

// The size is tested after the whole row is added, so every write ends at a row's end. With 65,500
// bytes waiting, a row of 40 makes 65,540, which is over the limit of 65,536, and all of it is
// written at once.
void RunTables::AddRow(Table& table, const std::string& row) {
    if (table.lost) {
        unwrittenBytes_ += static_cast<long long>(row.size());
        return;
    }
    table.waiting += row;
    if (table.waiting.size() > kWaitingLimit) WriteOut(table);
}

// The resumption is remembered even when the tables are off, so SaveState still carries it. Call
// this after Resume, which replaces the remembered list and sets the settings used in the head.
void RunTables::AddResumption(const Resumption& resumption) {
    resumptionRows_.push_back(resumption);
    if (off_) return;
    // A failed Open sets lost, so it is not tried again and its head is not counted twice.
    if (!resumptions_.made && !resumptions_.lost) {
        Open(resumptions_, kResumptionsFile,
             Head("resumptions from saved worlds", run_,
                  "tick,how,checkpoint,from_folder,generate_agents,kill_agents,"
                  "generate_adversaries",
                  branchedAt_));
    }
    const PopulationOptions& p = resumption.population;
    AddRow(resumptions_, std::to_string(resumption.tick) + ',' +
                             (resumption.branched ? "branched" : "resumed") + ',' +
                             CsvField(resumption.checkpoint) + ',' +
                             CsvField(resumption.fromFolder) + ',' + (p.generateAgents ? '1' : '0') +
                             ',' + (p.killAgents ? '1' : '0') + ',' +
                             (p.generateAdversaries ? '1' : '0') + '\n');
    // Written at once instead of waiting for the limit or the next Flush.
    WriteOut(resumptions_);
}

void RunTables::Flush() {
    for (Table* table : Tables()) WriteOut(*table);
}

// Either the whole waiting text is accepted, or none of it counts. With 10,000 bytes written and
// 3,000 waiting, a write that stops after 1,200 is cut back to 10,000 and all 3,000 are added to
// the unwritten count.
void RunTables::WriteOut(Table& table) {
    if (table.waiting.empty() || !table.file) return;
    if (WriteAll(table.file.Get(), table.waiting) > 0) {
        // errno is read before ftruncate can change it, and only the first failure is kept.
        if (writeFailure_.empty()) writeFailure_ = std::strerror(errno);
        // Back to the last whole row; nothing more for the rest of the run.
        // Should that fail too, the table stays cut where the disk stopped; it is lost all the same.
        [[maybe_unused]] const int cut = ftruncate(table.file.Get(), table.written);
        unwrittenBytes_ += static_cast<long long>(table.waiting.size());
        table.lost = true;
        table.file.Reset();
    } else {
        // Size and hash move together, since a saved world is later checked against both.
        table.written += static_cast<long long>(table.waiting.size());
        table.hash.Add(table.waiting);
    }
    table.waiting.clear();
}


// Describes only what is on disk; waiting rows are in neither the size nor the digest, so flush
// first.
RunTables::TableState RunTables::StateOf(const Table& table, std::string_view fileName) const {
    return {table.made, table.lost,
            {std::string(fileName), static_cast<std::uint64_t>(table.written), table.hash.Digest()}};
}

RunTables::State RunTables::SaveState() {
    // A flush that fails marks its table lost and raises the unwritten count, so it has to run
    // before these are read.
    Flush();
    return {off_,
            run_,
            StateOf(leaderRecords_, kLeaderRecordsFile),
            StateOf(population_, kPopulationFile),
            StateOf(resumptions_, kResumptionsFile),
            unwrittenBytes_,
            resumptionRows_};
}

// Returns the first problem found, or nothing. On success hashes holds the running hash of each
// made table, which Resume needs to go on hashing from there; entries of tables never made stay as
// they were.
std::optional<std::string> RunTables::Match(const State& state, const std::string* from,
                                            std::array<RunningHash, kTables>& hashes) const {
    if (state.off) return std::nullopt;
    const std::array<const TableState*, kTables> saved{&state.leaderRecords, &state.population,
                                                       &state.resumptions};
    const bool any = std::any_of(saved.begin(), saved.end(), [](const TableState* t) { return t->made; });
    const std::string& where = from ? *from : folder_;
    const Descriptor checked(open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A missing folder matters only if some table was made in it.
    if (!checked && any) return "the folder '" + where + "' is missing";
    for (int i = 0; i < kTables; ++i) {
        if (!saved[i]->made) continue;
        auto found = CheckPrefix(checked.Get(), saved[i]->prefix);
        if (auto* problem = std::get_if<std::string>(&found)) {
            return (from ? "in '" + *from + "', " : std::string()) + TableProblem(kTableFiles[i], *problem);
        }
        hashes[i] = std::get<RunningHash>(found);
    }
    // A branch also needs its own folder to be free of all three names; a folder that does not
    // exist yet is fine.
    if (!from) return std::nullopt;
    if (const Descriptor folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder) {
        for (const std::string_view name : kTableFiles) {
            struct stat info {};
            // Links are not followed, so even a link to nothing counts as a table already there.
            if (fstatat(folder.Get(), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                return "'" + folder_ + "' holds tables already (" + std::string(name) +
                       "); give the branch a folder without records";
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> RunTables::CheckResume(const State& state, const std::string* from) const {
    std::array<RunningHash, kTables> hashes;
    return Match(state, from, hashes);
}

// Match runs before any member or file is changed. After it, the order is: flush and close the old
// tables, take over the saved values, then bring each file to its saved length and reopen it.
std::optional<std::string> RunTables::Resume(const State& state, const std::string* from,
                                             const PopulationOptions* branchSwitches, long long tick) {
    std::array<RunningHash, kTables> hashes;
    if (auto problem = Match(state, from, hashes)) return problem;
    Flush();
    for (Table* table : Tables()) {
        *table = Table{};
    }
    off_ = state.off;
    run_ = state.run;
    unwrittenBytes_ = state.unwrittenBytes;
    resumptionRows_ = state.resumptionRows;
    branchedAt_ = -1;
    // A branch with switches of its own says so in the tables it copies.
    std::optional<std::string> settingsLine;
    // Only a branch with different switches gets a new settings line; otherwise the tables are
    // copied byte for byte.
    if (from && branchSwitches && !SameSwitches(run_, *branchSwitches)) {
        run_.generateAgents = branchSwitches->generateAgents;
        run_.killAgents = branchSwitches->killAgents;
        run_.generateAdversaries = branchSwitches->generateAdversaries;
        branchedAt_ = tick;
        settingsLine = "# " + Settings(run_, branchedAt_);
    }
    if (off_) return std::nullopt;
    const std::array<const TableState*, kTables> saved{&state.leaderRecords, &state.population,
                                                       &state.resumptions};
    mkdir(folder_.c_str(), 0777);
    const Descriptor folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor source(from ? open(from->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    for (int i = 0; i < kTables; ++i) {
        Table& table = *Tables()[i];
        const std::string name(kTableFiles[i]);
        // A table that was lost when saved stays lost, so its later rows are still only counted.
        table.lost = saved[i]->lost;
        if (!saved[i]->made) {
            if (folder && !from) unlinkat(folder.Get(), name.c_str(), 0);  // made after the save
            continue;
        }
        if (!folder) return "the folder '" + folder_ + "' is missing";
        table.made = true;
        table.written = static_cast<long long>(saved[i]->prefix.size);
        table.hash = hashes[i];
        if (from && settingsLine) {
            // The settings are the head's second line.
            auto copied = CopyPrefixReplacingLine(source.Get(), folder.Get(), saved[i]->prefix, 1,
                                                  *settingsLine);
            if (auto* problem = std::get_if<std::string>(&copied)) return TableProblem(name, *problem);
            const auto& [size, hash] = std::get<std::pair<std::uint64_t, RunningHash>>(copied);
            // The new line can change the length, so size and hash come from the copy. If
            // branched_at=5000 is added to a head that had none, 1,200 saved bytes become 1,217.
            table.written = static_cast<long long>(size);
            table.hash = hash;
        } else if (from) {
            auto copied = CopyPrefix(source.Get(), folder.Get(), saved[i]->prefix);
            if (auto* problem = std::get_if<std::string>(&copied)) return TableProblem(name, *problem);
        } else if (!CutBack(folder.Get(), name, saved[i]->prefix.size)) {
            return TableProblem(name, "cannot be cut back");
        }
        // A lost table is still cut back or copied but not reopened. For the others, O_APPEND puts
        // new rows right after the kept bytes.
        if (!table.lost) {
            table.file.Reset(openat(folder.Get(), name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
            if (!table.file) table.lost = true;
        }
    }
    return std::nullopt;
}

}  // namespace ecosim
