#include "ecosystem/RunTables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/NumberText.h"
#include "common/Version.h"

namespace ecosim {
namespace {

// Past this many waiting bytes a table is written out at once.
constexpr std::size_t kWaitingLimit = 64u << 10;

std::string Settings(const RunDescription& run) {
    const AgentParameters& p = run.parameters;
    return "algorithm=" + std::string(InfoOf(run.controllerKind).name) +
           " epsilon=" + FormatShortest(p.epsilon) + " alpha=" + FormatShortest(p.alpha) +
           " discount_rate=" + FormatShortest(p.discountRate) + " lambda=" + FormatShortest(p.lambda) +
           " beta=" + FormatShortest(p.beta) + " seed=" + std::to_string(run.seed) +
           " width=" + std::to_string(run.width) + " height=" + std::to_string(run.height) +
           " scale=" + std::to_string(run.scale) +
           " generate_agents=" + (run.generateAgents ? "1" : "0") +
           " kill_agents=" + (run.killAgents ? "1" : "0") +
           " generate_adversaries=" + (run.generateAdversaries ? "1" : "0");
}

std::string Head(const std::string& what, const RunDescription& run, const char* columns) {
    return std::string("# ecosim ") + kProgramVersion + " (commit " + kSourceCommit + "): " + what +
           "\n# " + Settings(run) + "\n" + columns + "\n";
}

}  // namespace

RunTables::RunTables(std::string workingDirectory)
    : folder_((workingDirectory.empty() ? std::string(".") : workingDirectory) + "/" +
              std::string(kFolderName)) {}

RunTables::~RunTables() { Flush(); }

void RunTables::Begin(const RunDescription& run) {
    Flush();
    leaderRecords_ = Table{};
    population_ = Table{};
    unwrittenBytes_ = 0;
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
}

void RunTables::Open(Table& table, std::string_view fileName, const std::string& head) {
    table = Table{};
    const std::string path = folder_ + "/" + std::string(fileName);
    unlink(path.c_str());  // a link goes, never its target
    table.file.Reset(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    table.waiting = head;
    if (!table.file) {
        table.lost = true;
        unwrittenBytes_ += static_cast<long long>(head.size());
        table.waiting.clear();
    }
}

void RunTables::AddLeaderRecord(long long tick, long long episodeEnds, const LeaderRecord& record) {
    if (off_) return;
    AddRow(leaderRecords_,
           std::to_string(tick) + ',' + std::to_string(episodeEnds) + ',' +
               std::to_string(record.swarmNumber) + ',' + std::to_string(record.leaderId) + ',' +
               FormatGeneral6(record.summary) + ',' + FormatGeneral6(record.meanReward) + ',' +
               FormatGeneral6OrEmpty(record.rewardSinceRecord) + ',' +
               (record.rms ? FormatGeneral6(*record.rms) : std::string()) + '\n');
}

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

void RunTables::AddRow(Table& table, const std::string& row) {
    if (table.lost) {
        unwrittenBytes_ += static_cast<long long>(row.size());
        return;
    }
    table.waiting += row;
    if (table.waiting.size() > kWaitingLimit) WriteOut(table);
}

void RunTables::Flush() {
    WriteOut(leaderRecords_);
    WriteOut(population_);
}

void RunTables::WriteOut(Table& table) {
    if (table.waiting.empty() || !table.file) return;
    if (WriteAll(table.file.Get(), table.waiting) > 0) {
        // Back to the last whole row; nothing more for the rest of the run.
        // Should that fail too, the table stays cut where the disk stopped; it is lost all the same.
        [[maybe_unused]] const int cut = ftruncate(table.file.Get(), table.written);
        unwrittenBytes_ += static_cast<long long>(table.waiting.size());
        table.lost = true;
        table.file.Reset();
    } else {
        table.written += static_cast<long long>(table.waiting.size());
    }
    table.waiting.clear();
}

}  // namespace ecosim
