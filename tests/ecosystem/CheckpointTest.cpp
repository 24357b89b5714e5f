// A saved world goes on exactly as the world it was saved from, records included, in its own
// folder or in a new one; a checkpoint that is not whole, not this build's, or whose folder
// no longer holds its records is refused with its reason, and nothing changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "storage/RunningHash.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/TickLoop.h"
#include "ecosystem/Trace.h"
#include "tests/common/TempDir.h"
#include "world/Agent.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr long long kSavedAt = 130;  // after an episode end and five environment ticks
constexpr long long kTotal = 300;

StartSettings Settings(ControllerKind kind) {
    StartSettings settings;
    settings.controllerKind = kind;
    settings.seed = 2024;
    return settings;
}

// A decider for the external kind that keeps nothing of its own: its choice and report
// follow from the world alone (the decision's number, the agent, its state and what its
// controller holds of the decisions before), so that a world saved and loaded asks it for
// the same as one never saved.
ExternalDecision Decide(const Ecosystem& ecosystem, const Agent& agent) {
    const auto& actions = Agent::ActionsOf(agent.state);
    const External& held = agent.controllers.Peek<External>();
    const long long number = ecosystem.Decisions() + agent.objectId + 3 * held.LearningState() +
                             (held.EpisodeEnded() ? 1 : 0) +
                             static_cast<long long>(held.Summary() * 7.0);
    ExternalDecision decision;
    decision.behaviour = static_cast<std::uint8_t>(actions[number % actions.size()]);
    decision.report.summary = static_cast<double>(number) / 7.0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        decision.report.probabilities.push_back(1.0 / static_cast<double>(actions.size()));
        decision.report.values.push_back(static_cast<double>((number + i) % 5) / 3.0);
    }
    return decision;
}

// The world after every tick from `from` on.
std::string RunAndTrace(Ecosystem& ecosystem, long long until, long long from = 0) {
    std::ostringstream trace;
    TickLoopHooks hooks;
    hooks.decide = [&](Agent& agent) { return Decide(ecosystem, agent); };
    hooks.atTickEnd = [&](long long tick) {
        if (tick > from) WriteTrace(trace, ecosystem, "tick", tick);
    };
    RunTicks(ecosystem, until - ecosystem.MainTicks(), hooks);
    ecosystem.EndRun();
    return trace.str();
}

// Every record file and table of a working directory.
std::map<std::string, std::string> Records(const fs::path& dir) {
    std::map<std::string, std::string> records;
    for (const char* folder : {"Program_Data", "Run_Tables"}) {
        for (auto& [name, bytes] : FolderContents(dir / folder)) records[std::string(folder) + "/" + name] = bytes;
    }
    return records;
}

std::map<std::string, std::string> WithoutResumptions(std::map<std::string, std::string> records) {
    records.erase("Run_Tables/resumptions.csv");
    return records;
}

ResumedWorld Load(const std::string& checkpoint, const ResumeOptions& options = {}) {
    auto loaded = LoadCheckpoint(checkpoint, options);
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        ADD_FAILURE() << *problem;
        return {};
    }
    return std::move(std::get<ResumedWorld>(loaded));
}

// The uninterrupted run of an algorithm on a path mode, from which the others are judged.
struct Straight {
    TempDir dir;
    std::string trace;
    Straight(ControllerKind kind, PathMode paths) {
        Ecosystem ecosystem(dir.Str(), paths);
        ecosystem.Start(Settings(kind));
        trace = RunAndTrace(ecosystem, kTotal, kSavedAt);
    }
};

// Saved at kSavedAt, the run goes on further and is lost (killed); loaded, the folder is cut
// back to the checkpoint, and the rest of the run is the straight run's, tick for tick.
// Saved again and loaded again, it still is.
TEST(CheckpointTest, EveryAlgorithmGoesOnAsIfNeverSaved) {
    for (const PathMode paths : {PathMode::Fast, PathMode::Reference}) {
        for (const ControllerKindInfo& info : kControllerKinds) {
            SCOPED_TRACE(std::string(info.name) + (paths == PathMode::Fast ? ", fast" : ", reference"));
            const Straight straight(info.kind, paths);
            TempDir dir;
            const std::string checkpoint = (dir / "world.ecosim").string();
            {
                Ecosystem ecosystem(dir.Str(), paths);
                ecosystem.SetFlushRecordsEveryTick(false);
                ecosystem.Start(Settings(info.kind));
                TickLoopHooks hooks;
                hooks.decide = [&](Agent& agent) { return Decide(ecosystem, agent); };
                RunTicks(ecosystem, kSavedAt, hooks);
                ASSERT_EQ(SaveCheckpoint(ecosystem, checkpoint, {"--ticks", "300"}), std::nullopt);
                RunTicks(ecosystem, 77, hooks);
                ecosystem.FlushRecords();
            }
            ResumedWorld resumed = Load(checkpoint);
            ASSERT_TRUE(resumed.ecosystem);
            EXPECT_FALSE(resumed.branched);
            EXPECT_EQ(resumed.header.command, (std::vector<std::string>{"--ticks", "300"}));
            EXPECT_EQ(resumed.header.tick, kSavedAt);
            std::string trace = RunAndTrace(*resumed.ecosystem, 200, kSavedAt);
            ASSERT_EQ(SaveCheckpoint(*resumed.ecosystem, checkpoint, {}), std::nullopt);
            resumed.ecosystem.reset();
            ResumedWorld again = Load(checkpoint);
            ASSERT_TRUE(again.ecosystem);
            trace += RunAndTrace(*again.ecosystem, kTotal, 200);
            again.ecosystem.reset();
            EXPECT_EQ(trace, straight.trace);
            EXPECT_EQ(WithoutResumptions(Records(dir.Path())), Records(straight.dir.Path()));
            const std::string rows = ReadBytes(dir / "Run_Tables/resumptions.csv").value_or("");
            EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3 + 2) << rows;
        }
    }
}

// A branch: the records of the checkpoint copied into a new folder, where the run goes on
// with other population options; the folder it came from stays as it was.
TEST(CheckpointTest, ABranchCopiesTheRecordsAndLeavesTheOriginal) {
    for (const ControllerKind kind : {ControllerKind::TabQL, ControllerKind::ActorCriticRS}) {
        SCOPED_TRACE(std::string(InfoOf(kind).name));
        TempDir origin, branch;
        const std::string checkpoint = (origin / "world.ecosim").string();
        {
            Ecosystem ecosystem(origin.Str());
            ecosystem.Start(Settings(kind));
            RunTicks(ecosystem, kSavedAt);
            ASSERT_EQ(SaveCheckpoint(ecosystem, checkpoint, {}), std::nullopt);
            RunTicks(ecosystem, 20);
            ecosystem.EndRun();
        }
        const auto before = Records(origin.Path());
        // The branch goes on as the straight run with the same options would, until the
        // switches differ; here they do not.
        const Straight straight(kind, PathMode::Fast);
        ResumedWorld branched = Load(checkpoint, {branch.Str(), {}});
        ASSERT_TRUE(branched.ecosystem);
        EXPECT_TRUE(branched.branched);
        const std::string trace = RunAndTrace(*branched.ecosystem, kTotal, kSavedAt);
        branched.ecosystem.reset();
        EXPECT_EQ(trace, straight.trace);
        EXPECT_EQ(WithoutResumptions(Records(branch.Path())), Records(straight.dir.Path()));
        EXPECT_EQ(Records(origin.Path()), before);
        const std::string rows = *ReadBytes(branch / "Run_Tables/resumptions.csv");
        EXPECT_NE(rows.find("\n130,branched," + fs::absolute(checkpoint).string() + "," +
                            fs::canonical(origin.Path()).string() + ",1,1,1\n"),
                  std::string::npos)
            << rows;

        // With other switches the branch parts from the original.
        TempDir other;
        ResumedWorld closedWorld = Load(checkpoint, {other.Str(), {false, false, false}});
        ASSERT_TRUE(closedWorld.ecosystem);
        EXPECT_FALSE(closedWorld.ecosystem->Population().generateAgents);
        EXPECT_NE(RunAndTrace(*closedWorld.ecosystem, kTotal, kSavedAt), straight.trace);
    }
}

// The checkpoint's bytes: the fixed part (magic, version, layout, header size), the header's
// fields and their hash, then the world.
constexpr std::size_t kLayoutAt = 12;
constexpr std::size_t kHeaderSizeAt = 20;
constexpr std::size_t kHeaderAt = 28;

std::uint64_t U64At(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + at, 8);
    return value;
}
void SetU64(std::string& bytes, std::size_t at, std::uint64_t value) { std::memcpy(bytes.data() + at, &value, 8); }
std::size_t BodyAt(const std::string& bytes) { return kHeaderAt + U64At(bytes, kHeaderSizeAt) + 8; }
// The header's hash made right again after a change to it.
void Reseal(std::string& bytes) {
    const std::size_t digestAt = BodyAt(bytes) - 8;
    SetU64(bytes, digestAt, RunningHash::Of(std::string_view(bytes).substr(0, digestAt)));
}

struct BadCase {
    const char* name;
    // Damages the checkpoint's bytes or the folder its records are in.
    std::function<void(std::string& bytes, const fs::path& dir)> damage;
    const char* message;  // a part of the refusal
};

TEST(CheckpointTest, BadCheckpointsAreRefusedAndChangeNothing) {
    TempDir dir;
    const std::string checkpoint = (dir / "world.ecosim").string();
    {
        Ecosystem ecosystem(dir.Str());
        ecosystem.Start(Settings(ControllerKind::OFFPMCRS));
        RunTicks(ecosystem, kSavedAt);
        ASSERT_EQ(SaveCheckpoint(ecosystem, checkpoint, {}), std::nullopt);
        RunTicks(ecosystem, 40);
        ecosystem.EndRun();
    }
    const std::string good = *ReadBytes(checkpoint);
    const std::size_t body = BodyAt(good);
    auto cut = [](std::size_t size) {
        return [size](std::string& bytes, const fs::path&) { bytes.resize(std::min(size, bytes.size())); };
    };
    auto flip = [](std::size_t at) {
        return [at](std::string& bytes, const fs::path&) { bytes[at] = static_cast<char>(bytes[at] ^ 0x10); };
    };
    auto editFile = [](const char* file, std::function<void(std::string&)> edit) {
        return [file, edit](std::string&, const fs::path& d) {
            std::string bytes = *ReadBytes(d / file);
            edit(bytes);
            WriteBytes(d / file, bytes);
        };
    };
    const BadCase cases[] = {
        {"empty", cut(0), "is not an ecosim checkpoint"},
        {"cut in the magic word", cut(5), "is cut short: it holds 5 bytes, fewer than its header's 28"},
        {"cut in the fixed part", cut(20), "is cut short"},
        {"cut in the header", cut(kHeaderAt + 10), "is cut short"},
        {"cut where the world begins", cut(body), "is cut short"},
        {"cut in the world", cut(body + (good.size() - body) / 2), "is cut short"},
        {"cut by one byte", cut(good.size() - 1), "is cut short"},
        {"a byte past its end", [](std::string& b, const fs::path&) { b += 'x'; }, "1 byte past its end"},
        {"another file", [](std::string& b, const fs::path&) { b = "SwarmData 1 2 3\r\n"; }, "is not an ecosim checkpoint"},
        {"a byte flipped in the header", flip(kHeaderAt + 3), "its header does not match its checksum"},
        {"a byte flipped in the layout", flip(kLayoutAt), "its header does not match its checksum"},
        {"a byte flipped in the world", flip(body + (good.size() - body) / 3), "its contents do not match their checksum"},
        {"another version", [](std::string& b, const fs::path&) { b[8] = 2; }, "has format version 2; this ecosim reads version 1"},
        {"another layout",
         [](std::string& b, const fs::path&) {
             SetU64(b, kLayoutAt, U64At(b, kLayoutAt) + 1);
             Reseal(b);
         },
         "whose saved worlds are laid out otherwise than this build's"},
        {"a record changed", editFile("Program_Data/SwarmData_24.txt", [](std::string& t) { t[2] ^= 1; }),
         "the record file 'Program_Data/SwarmData_24.txt' was changed after the checkpoint was written"},
        {"a record shortened", editFile("Program_Data/RMS_24.txt", [](std::string& t) { t.resize(3); }),
         "the record file 'Program_Data/RMS_24.txt' is shorter than the checkpoint says (3 of"},
        {"a record removed", [](std::string&, const fs::path& d) { fs::remove(d / "Program_Data/SwarmData_24.txt"); },
         "the record file 'Program_Data/SwarmData_24.txt' is missing"},
        {"a table changed", editFile("Run_Tables/population.csv", [](std::string& t) { t[t.size() / 2] ^= 1; }),
         "the table 'Run_Tables/population.csv' was changed after the checkpoint was written"},
        {"a record replaced by a link",
         [](std::string&, const fs::path& d) {
             fs::rename(d / "Program_Data/RMS_24.txt", d / "elsewhere.txt");
             fs::create_symlink(d / "elsewhere.txt", d / "Program_Data/RMS_24.txt");
         },
         "the record file 'Program_Data/RMS_24.txt' is not a regular file of its own"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir copy;
        fs::copy(dir.Path(), copy.Path(), fs::copy_options::recursive);
        std::string bytes = good;
        c.damage(bytes, copy.Path());
        const std::string damaged = (copy / "world.ecosim").string();
        WriteBytes(damaged, bytes);
        const auto before = Records(copy.Path());
        // Its folder named: the copy's records are the checkpoint's, and it resumes there.
        const auto loaded = LoadCheckpoint(damaged, {copy.Str(), {}});
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
        const std::string& message = std::get<std::string>(loaded);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        std::cout << "  " << c.name << ": " << message << '\n';
        EXPECT_EQ(Records(copy.Path()), before);
        EXPECT_EQ(ReadBytes(damaged), bytes);
        EXPECT_FALSE(fs::exists(copy / "Program_Data" / ".ecosim.lock"));
    }
}

// A folder another run writes into is refused, as Start refuses it, and left as it is.
TEST(CheckpointTest, AFolderInUseIsRefused) {
    TempDir dir;
    const std::string checkpoint = (dir / "world.ecosim").string();
    Ecosystem ecosystem(dir.Str());
    ecosystem.Start(Settings(ControllerKind::EGreedy));
    RunTicks(ecosystem, 30);
    ASSERT_EQ(SaveCheckpoint(ecosystem, checkpoint, {}), std::nullopt);
    const auto before = Records(dir.Path());
    const auto loaded = LoadCheckpoint(checkpoint);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_NE(std::get<std::string>(loaded).find("Another run is writing its records"), std::string::npos);
    EXPECT_EQ(Records(dir.Path()), before);
}

}  // namespace
}  // namespace ecosim
