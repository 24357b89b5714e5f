#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/SavedValues.h"
#include "common/Descriptor.h"
#include "storage/RecordPrefix.h"
#include "storage/RunningHash.h"
#include "common/Types.h"
#include "ecosystem/PopulationOptions.h"
#include "world/Population.h"
#include "world/World.h"

namespace ecosim {

// What a run was started with, stated at the head of its tables.
struct RunDescription {
    ControllerKind controllerKind = ControllerKind::EGreedy;
    AgentParameters parameters;
    std::uint32_t seed = 0;
    int width = 0;  // of one tile
    int height = 0;
    int scale = 1;
    bool generateAgents = true;
    bool killAgents = true;
    bool generateAdversaries = true;

    // Its size is checked against the world's where both are loaded (ecosystem/Checkpoint.cpp).
    template <class A>
    void Fields(A& a) {
        a(controllerKind, parameters, seed, width, height, scale, generateAgents, killAgents,
          generateAdversaries);
        a.Check(static_cast<int>(controllerKind) < kControllerKindCount, [&] {
            return "the algorithm " + std::to_string(static_cast<int>(controllerKind)) +
                   " of its run tables is none this build knows";
        });
    }
};

// How a run went on from a saved world, for the table of its resumptions.
struct Resumption {
    long long tick = 0;
    bool branched = false;    // in a new folder, its records copied there
    std::string checkpoint;   // the saved world's file
    std::string fromFolder;   // the working directory the saved world's records were in
    PopulationOptions population;  // as the run goes on

    template <class A>
    void Fields(A& a) {
        a(tick, branched, checkpoint, fromFolder, population);
    }
};

// A run's own tidy tables, in the folder Run_Tables beside Program_Data (never inside it:
// that folder holds the record files alone), replaced at every Start as the records are:
//   leader_records.csv  one row per leader's record at an episode end;
//   population.csv      the population and the weather at the start and after every 25th
//                       main tick;
//   resumptions.csv     only in a run that went on from a saved world: a row for each time
//                       it did, with the tick, whether it was resumed in its own folder or
//                       branched into a new one, from which file and folder, and its
//                       population options from then on.
// Each starts with "# " lines: the program, then the run's settings as key=value pairs,
// then its column names. A branch whose population switches differ from the saved run's
// states its own in the tables it copies, with the tick it branched at (branched_at=N). Rows wait in memory and are written out at Flush. A table is
// only ever a clean prefix: a write that fails part way is cut back to its last whole row,
// and a table that lost bytes takes no more in that run. Tables are never written through
// a symbolic link: a name found at Start is removed (the link, not its target) and the
// file made anew.
class RunTables {
public:
    static constexpr std::string_view kFolderName = "Run_Tables";
    static constexpr std::string_view kLeaderRecordsFile = "leader_records.csv";
    static constexpr std::string_view kPopulationFile = "population.csv";
    static constexpr std::string_view kResumptionsFile = "resumptions.csv";
    static constexpr long long kPopulationEvery = 25;

    explicit RunTables(std::string workingDirectory);
    ~RunTables();
    RunTables(const RunTables&) = delete;
    RunTables& operator=(const RunTables&) = delete;

    const std::string& FolderPath() const { return folder_; }
    // What the run was started with (or branched with), as its tables state it.
    const RunDescription& Run() const { return run_; }
    // Every resumption of the run, those before this process's included.
    const std::vector<Resumption>& Resumptions() const { return resumptionRows_; }

    // At Start; does nothing when off.
    void Begin(const RunDescription& run);
    void SetOff(bool off) { off_ = off; }

    // tick: the main tick that wrote the record (1 for the first); episodeEnds: the episode
    // ends so far, the one of this tick included.
    void AddLeaderRecord(long long tick, long long episodeEnds, const LeaderRecord& record);
    void AddPopulation(long long tick, const PopulationCount& count, const EnvironmentFlags& weather);

    // A row of resumptions.csv, made with its head when missing.
    void AddResumption(const Resumption& resumption);

    void Flush();
    // Bytes of rows that could not be written since the last Start, and why the first
    // write that failed did, as the system said it.
    long long UnwrittenBytes() const { return unwrittenBytes_; }
    const std::string& WriteFailure() const { return writeFailure_; }

    // What a saved world keeps of the tables: what the run wrote into each (its size and
    // running hash, kept as the rows were written), and whether it takes more.
    struct TableState {
        bool made = false;  // the file was made at Begin (or at the first resumption)
        bool lost = false;  // it takes no more rows
        FilePrefix prefix;

        template <class A>
        void Fields(A& a) {
            a(made, lost, prefix);
        }
    };
    struct State {
        bool off = false;
        RunDescription run;
        TableState leaderRecords;
        TableState population;
        TableState resumptions;
        long long unwrittenBytes = 0;
        std::vector<Resumption> resumptionRows;

        template <class A>
        void Fields(A& a) {
            a(off, run, leaderRecords, population, resumptions, unwrittenBytes, resumptionRows);
            a.Check(leaderRecords.prefix.name == kLeaderRecordsFile &&
                        population.prefix.name == kPopulationFile &&
                        resumptions.prefix.name == kResumptionsFile,
                    "its run tables name other files than the three tables");
            a.Check(IsSavedCount(unwrittenBytes), "its run tables' count of unwritten bytes is out of its range");
            // A row for each time the run went on, at the tick it went on from, in their
            // order; a path holds no NUL byte.
            for (std::size_t i = 0; A::kLoading && i < resumptionRows.size(); ++i) {
                const Resumption& row = resumptionRows[i];
                a.Check(IsSavedCount(row.tick) && (i == 0 || row.tick >= resumptionRows[i - 1].tick) &&
                            row.checkpoint.find('\0') == std::string::npos &&
                            row.fromFolder.find('\0') == std::string::npos,
                        [&] { return "its run tables' resumption " + std::to_string(i + 1) + " is none a run makes"; });
            }
        }
    };
    // The waiting rows are written out first.
    State SaveState();
    // In place of Begin, for a saved world: the tables cut back to what the run had written,
    // once each is found to begin with exactly those bytes, and a table the state does not
    // know deleted; with `from` (the Run_Tables of another working directory), copied from
    // there into this folder, which must hold none of them, the branch going on with the
    // population switches `branchSwitches` from main tick `tick` on. What is wrong, changing
    // nothing.
    std::optional<std::string> Resume(const State& state, const std::string* from = nullptr,
                                      const PopulationOptions* branchSwitches = nullptr,
                                      long long tick = 0);
    // Resume's checks alone, changing nothing.
    std::optional<std::string> CheckResume(const State& state, const std::string* from = nullptr) const;

private:
    struct Table {
        Descriptor file;
        std::string waiting;
        bool made = false;
        bool lost = false;
        long long written = 0;  // bytes on disk, all whole rows
        RunningHash hash;       // of those bytes
    };
    void Open(Table& table, std::string_view fileName, const std::string& head);
    void AddRow(Table& table, const std::string& row);
    void WriteOut(Table& table);
    TableState StateOf(const Table& table, std::string_view fileName) const;
    static constexpr int kTables = 3;
    // Whether the tables of the folder (or of from) begin as the state says, with the hashes.
    std::optional<std::string> Match(const State& state, const std::string* from,
                                     std::array<RunningHash, kTables>& hashes) const;
    std::array<Table*, kTables> Tables() { return {&leaderRecords_, &population_, &resumptions_}; }
    static constexpr std::array<std::string_view, kTables> kTableFiles{
        kLeaderRecordsFile, kPopulationFile, kResumptionsFile};

    std::string folder_;
    bool off_ = false;
    RunDescription run_;
    Table leaderRecords_;
    Table population_;
    Table resumptions_;
    long long unwrittenBytes_ = 0;
    std::vector<Resumption> resumptionRows_;
    long long branchedAt_ = -1;
    std::string writeFailure_;  // for the settings line of a branch with its own switches
};

}  // namespace ecosim
