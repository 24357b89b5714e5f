#pragma once

#include <string>
#include <string_view>

#include "common/Descriptor.h"
#include "common/Types.h"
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
};

// A run's own tidy tables, in the folder Run_Tables beside Program_Data (never inside it:
// that folder holds the record files alone), replaced at every Start as the records are:
//   leader_records.csv  one row per leader's record at an episode end;
//   population.csv      the population and the weather at the start and after every 25th
//                       main tick.
// Each starts with "# " lines: the program, then the run's settings as key=value pairs,
// then its column names. Rows wait in memory and are written out at Flush. A table is
// only ever a clean prefix: a write that fails part way is cut back to its last whole row,
// and a table that lost bytes takes no more in that run. Tables are never written through
// a symbolic link: a name found at Start is removed (the link, not its target) and the
// file made anew.
class RunTables {
public:
    static constexpr std::string_view kFolderName = "Run_Tables";
    static constexpr std::string_view kLeaderRecordsFile = "leader_records.csv";
    static constexpr std::string_view kPopulationFile = "population.csv";
    static constexpr long long kPopulationEvery = 25;

    explicit RunTables(std::string workingDirectory);
    ~RunTables();
    RunTables(const RunTables&) = delete;
    RunTables& operator=(const RunTables&) = delete;

    const std::string& FolderPath() const { return folder_; }

    // At Start; does nothing when off.
    void Begin(const RunDescription& run);
    void SetOff(bool off) { off_ = off; }

    // tick: the main tick that wrote the record (1 for the first); episodeEnds: the episode
    // ends so far, the one of this tick included.
    void AddLeaderRecord(long long tick, long long episodeEnds, const LeaderRecord& record);
    void AddPopulation(long long tick, const PopulationCount& count, const EnvironmentFlags& weather);

    void Flush();
    // Bytes of rows that could not be written since the last Start.
    long long UnwrittenBytes() const { return unwrittenBytes_; }

private:
    struct Table {
        Descriptor file;
        std::string waiting;
        bool lost = false;
        long long written = 0;  // bytes on disk, all whole rows
    };
    void Open(Table& table, std::string_view fileName, const std::string& head);
    void AddRow(Table& table, const std::string& row);
    void WriteOut(Table& table);

    std::string folder_;
    bool off_ = false;
    Table leaderRecords_;
    Table population_;
    long long unwrittenBytes_ = 0;
};

}  // namespace ecosim
