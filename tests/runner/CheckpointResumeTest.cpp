// A run stopped at a checkpoint and resumed makes the run that was never stopped: for every
// algorithm, on the standard world, a small crowded one and a scaled one, with the
// population switches on and off, the resumed run's records (its tables included) and its
// --trace state after every tick are those of the uninterrupted run, whether the checkpoint
// fell on an episode end, on an environment tick or on the tick before either. A run killed
// at a random moment goes on from its last checkpoint to the same records.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Types.h"
#include "tests/common/AlgorithmNames.h"
#include "tests/common/TempDir.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::ReadBytes;
using test::TempDir;

// Every record file and table of a working directory but the table of resumptions, which
// only a resumed run has.
std::map<std::string, std::string> Records(const fs::path& dir) {
    std::map<std::string, std::string> records;
    for (const char* folder : {"Program_Data", "Run_Tables"}) {
        for (auto& [name, bytes] : FolderContents(dir / folder)) {
            if (name != "resumptions.csv") records[std::string(folder) + "/" + name] = bytes;
        }
    }
    return records;
}

// A trace split at its state lines: "main 12 ...", "env 25 ...", each with its objects.
struct TraceStep {
    std::string phase;
    long long tick = 0;
    std::string text;  // the whole block
    int episodeTick = -1;
};

std::vector<TraceStep> Steps(const std::string& trace) {
    std::vector<TraceStep> steps;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(" ")) {
            TraceStep step;
            std::istringstream words(line);
            words >> step.phase >> step.tick;
            const auto at = line.find(" episode=");
            if (at != std::string::npos) step.episodeTick = std::stoi(line.substr(at + 9));
            steps.push_back(step);
        }
        steps.back().text += line + "\n";
    }
    return steps;
}

// The trace from the first step after tick on.
std::string After(const std::vector<TraceStep>& steps, long long tick) {
    std::string text;
    for (const TraceStep& step : steps) {
        if (step.tick > tick && step.phase != "start" && step.phase != "resume") text += step.text;
    }
    return text;
}

// The world's state at the end of a tick (after its environment tick, if any), without
// its first line's phase word.
std::string StateAt(const std::vector<TraceStep>& steps, long long tick) {
    std::string text;
    for (const TraceStep& step : steps) {
        if (step.tick == tick) text = step.text.substr(step.text.find(' '));
    }
    return text;
}

struct World {
    const char* name;
    const char* options;
};
const World kWorlds[] = {
    {"standard", ""},
    {"small and crowded", " --width 420 --height 522"},
    {"scaled", " --scale 2"},
};
const World kSwitches[] = {
    {"open", ""},
    {"closed", " --no-generate-agents --no-kill-agents --no-generate-adversaries"},
};

class CheckpointResume : public ::testing::TestWithParam<int> {};

TEST_P(CheckpointResume, ResumedRunsAreTheUninterruptedRun) {
    const std::string algorithm(InfoOf(static_cast<ControllerKind>(GetParam())).name);
    for (const World& world : kWorlds) {
        for (const World& switches : kSwitches) {
            SCOPED_TRACE(std::string(world.name) + " world, " + switches.name);
            const std::string run = "-a " + algorithm + " --seed 31" + world.options + switches.options;
            // The uninterrupted run first: where its episodes end decides the checkpoints.
            TempDir whole;
            const std::string longTrace = (whole / "trace.txt").string();
            constexpr long long kProbe = 400;
            ASSERT_EQ(test::Runner(run + " -t " + std::to_string(kProbe) + " -q --trace " + longTrace +
                                   " -d " + whole.Str())
                          .status,
                      0);
            const std::vector<TraceStep> probe = Steps(*ReadBytes(longTrace));
            long long episodeEnd = 0;
            for (const TraceStep& step : probe) {
                if (step.phase == "main" && step.episodeTick == 0 && step.tick > 55 &&
                    step.tick % 25 != 0 && step.tick % 25 != 24) {
                    episodeEnd = step.tick;
                    break;
                }
            }
            ASSERT_GT(episodeEnd, 0);
            const long long total = 2 * episodeEnd;
            TempDir straight;
            const std::string straightTrace = (straight / "trace.txt").string();
            ASSERT_EQ(test::Runner(run + " -t " + std::to_string(total) + " -q --trace " +
                                   straightTrace + " -d " + straight.Str())
                          .status,
                      0);
            const std::vector<TraceStep> expected = Steps(*ReadBytes(straightTrace));
            const auto records = Records(straight.Path());

            for (const long long at : {episodeEnd - 1, episodeEnd, 49LL, 50LL}) {
                SCOPED_TRACE("checkpoint at main tick " + std::to_string(at));
                TempDir dir;
                const std::string checkpoint = (dir / "world.ecosim").string();
                ASSERT_EQ(test::Runner(run + " -t " + std::to_string(at) + " -q --checkpoint " +
                                       checkpoint + " -d " + dir.Str())
                              .status,
                          0);
                const std::string trace = (dir / "resumed.txt").string();
                const test::Outcome resumed = test::Runner("--resume " + checkpoint + " -t " +
                                                           std::to_string(total) + " -q --trace " + trace);
                ASSERT_EQ(resumed.status, 0) << resumed.output;
                const std::vector<TraceStep> steps = Steps(*ReadBytes(trace));
                ASSERT_FALSE(steps.empty());
                EXPECT_EQ(steps.front().phase, "resume");
                EXPECT_EQ(steps.front().text.substr(steps.front().text.find(' ')), StateAt(expected, at));
                EXPECT_EQ(After(steps, at), After(expected, at));
                EXPECT_EQ(Records(dir.Path()), records);
            }
        }
    }
}

// Every kind the runner runs: the external kind, which takes its choices from a program of
// the user's, is resumed by the core's own test.
std::vector<int> RunnerKinds() {
    std::vector<int> kinds;
    for (const ControllerKindInfo& info : kControllerKinds) {
        if (IsBuiltIn(info.kind)) kinds.push_back(static_cast<int>(info.kind));
    }
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Runner, CheckpointResume, ::testing::ValuesIn(RunnerKinds()),
                         [](const auto& info) { return test::AlgorithmTestName(info.param); });

// Killed without warning at a random moment, a run is resumed from the last checkpoint it
// wrote, cut back to it, and ends with the uninterrupted run's records.
TEST(CheckpointKill, AKilledRunResumesToTheSameRecords) {
    std::random_device entropy;
    const unsigned seed = entropy();
    std::mt19937 random(seed);
    SCOPED_TRACE("moments drawn from seed " + std::to_string(seed));
    const std::pair<const char*, const char*> runs[] = {{"q-learning", "60000"}, {"rein-comp-rs", "20000"}};
    for (const auto& [algorithm, ticks] : runs) {
        SCOPED_TRACE(algorithm);
        TempDir straight;
        ASSERT_EQ(test::Runner(std::string("-a ") + algorithm + " --seed 8 -t " + ticks + " -q -d " +
                               straight.Str())
                      .status,
                  0);
        bool killed = false;
        for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
            TempDir dir;
            const std::string checkpoint = (dir / "world.ecosim").string();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const std::string data = dir.Str();
                execl(ECOSIM_RUNNER, ECOSIM_RUNNER, "-a", algorithm, "--seed", "8", "-t", ticks, "-q",
                      "--checkpoint", checkpoint.c_str(), "--checkpoint-every", "500", "-d",
                      data.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            // Once the first checkpoint is there, at a moment between any two.
            for (int wait = 0; wait < 10000 && !fs::exists(checkpoint); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::uniform_int_distribution<int> moment(0, 300);
            std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFSIGNALED(status)) continue;  // it ended first
            killed = true;
            const test::Outcome resumed = test::Runner("--resume " + checkpoint);
            ASSERT_EQ(resumed.status, 0) << resumed.output;
            EXPECT_NE(resumed.output.find("resumed from"), std::string::npos);
            EXPECT_EQ(Records(dir.Path()), Records(straight.Path()));
        }
        EXPECT_TRUE(killed) << "every attempt ended before it was killed";
    }
}

// What a resume may not change, and checkpoints it cannot use, are refused before anything
// is touched.
TEST(CheckpointOptions, RefusalsNameTheirReason) {
    TempDir dir;
    const std::string checkpoint = (dir / "world.ecosim").string();
    ASSERT_EQ(test::Runner("-a sarsa -s 3 -t 60 -q --checkpoint " + checkpoint + " -d " + dir.Str()).status, 0);
    const auto before = Records(dir.Path());
    struct Case {
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--resume " + checkpoint + " --seed 4", "--seed cannot be given with it"},
        {"--resume " + checkpoint + " -a q-learning", "--algorithm cannot be given with it"},
        {"--resume " + checkpoint + " --reference", "--reference cannot be given with it"},
        {"--resume " + checkpoint + " -t 59", "is at main tick 60 already"},
        {"--resume " + checkpoint + " --kill-agents --no-kill-agents", "both turned on and off"},
        {"--resume " + dir.Str() + "/Run_Tables/population.csv", "is not an ecosim checkpoint"},
        {"--resume " + dir.Str() + "/none", "cannot read"},
        {"-a sarsa -t 10 --checkpoint-every 5", "--checkpoint-every needs --checkpoint FILE"},
        {"-a sarsa -t 10 --checkpoint " + checkpoint + " --checkpoint-every 0", "at least 1"},
        {"-a sarsa -t 10 --checkpoint /nonexistent/world.ecosim", "does not exist"},
        {"-t 10", "--algorithm is required (or --resume FILE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const test::Outcome outcome = test::Runner(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    }
    EXPECT_EQ(Records(dir.Path()), before);
    // Given no --ticks, a resume makes its run's own; a branch into a new folder too.
    TempDir branch;
    const test::Outcome branched = test::Runner("--resume " + checkpoint + " -t 90 -d " + branch.Str());
    ASSERT_EQ(branched.status, 0) << branched.output;
    EXPECT_NE(branched.output.find("branched from '" + checkpoint + "' at main tick 60"), std::string::npos)
        << branched.output;
    EXPECT_NE(branched.output.find("ticks=90 "), std::string::npos);
    EXPECT_EQ(Records(dir.Path()), before);
}

}  // namespace
}  // namespace ecosim

namespace ecosim {
namespace {

std::string SettingsLine(const fs::path& table) {
    const auto lines = test::Lines(test::ReadText(table));
    return lines.size() > 1 ? lines[1] : "";
}

// A branch that turns a population switch off says so at the head of its tables, with the
// tick it branched at; the tables it copied still go on exactly: its own checkpoint resumes.
TEST(CheckpointBranch, StatesItsOwnSwitchesInItsTables) {
    TempDir origin, branch;
    const std::string checkpoint = (origin / "world.ecosim").string();
    ASSERT_EQ(test::Runner("-a q-learning -s 5 -t 300 -q --checkpoint " + checkpoint + " -d " + origin.Str()).status, 0);
    const auto before = Records(origin.Path());
    const std::string own = (branch / "branch.ecosim").string();
    const test::Outcome branched = test::Runner("--resume " + checkpoint + " -t 500 -q --no-generate-agents --checkpoint " +
                                                own + " -d " + branch.Str());
    ASSERT_EQ(branched.status, 0) << branched.output;
    EXPECT_EQ(Records(origin.Path()), before);
    for (const char* table : {"leader_records.csv", "population.csv", "resumptions.csv"}) {
        const std::string line = SettingsLine(branch / "Run_Tables" / table);
        EXPECT_NE(line.find(" seed=5 "), std::string::npos) << table << ": " << line;
        EXPECT_NE(line.find("generate_agents=0 kill_agents=1 generate_adversaries=1 branched_at=300"),
                  std::string::npos)
            << table << ": " << line;
    }
    EXPECT_NE(SettingsLine(origin / "Run_Tables" / "leader_records.csv").find("generate_agents=1"),
              std::string::npos);
    const test::Outcome again = test::Runner("--resume " + own + " -t 600 -q");
    EXPECT_EQ(again.status, 0) << again.output;
}

}  // namespace
}  // namespace ecosim

namespace ecosim {
namespace {

// A run that went on past a checkpoint and ended is never cut back to it without being told
// so: the refusal names the tick it ended at and the two ways on; told, the resume says how
// many bytes it discarded and makes the run of the checkpoint.
TEST(CheckpointInPlace, ARunThatEndedPastTheCheckpointIsNotCutBackUntold) {
    TempDir dir, straight;
    const std::string checkpoint = (dir / "world.ecosim").string();
    const std::string run = "-a rein-comp-rs -s 9 -q -d ";
    ASSERT_EQ(test::Runner(run + dir.Str() + " -t 200 --checkpoint " + checkpoint).status, 0);
    // Going on from a checkpoint of the run's very end loses nothing.
    ASSERT_EQ(test::Runner("--resume " + checkpoint + " -t 600 -q").status, 0);
    const auto ended = Records(dir.Path());
    const std::string manifest = test::ReadText(dir / "run.json");
    EXPECT_NE(manifest.find("\"state\": \"ended\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\"tick\": 600"), std::string::npos) << manifest;

    const test::Outcome refused = test::Runner("--resume " + checkpoint + " -t 800");
    EXPECT_EQ(refused.status, 2) << refused.output;
    for (const char* said : {"its run went on past the checkpoint's main tick 200 and ended at main tick 600",
                             "of records and tables it wrote after the checkpoint",
                             "--data-dir FOLDER, a folder without records", "--discard-later-records",
                             "nothing was changed"}) {
        EXPECT_NE(refused.output.find(said), std::string::npos) << said << "\n" << refused.output;
    }
    EXPECT_EQ(Records(dir.Path()), ended);
    EXPECT_EQ(test::ReadText(dir / "run.json"), manifest);

    const test::Outcome told = test::Runner("--resume " + checkpoint + " -t 800 --discard-later-records");
    ASSERT_EQ(told.status, 0) << told.output;
    EXPECT_NE(told.output.find("bytes of records and tables written after main tick 200"), std::string::npos)
        << told.output;
    ASSERT_EQ(test::Runner(run + straight.Str() + " -t 800").status, 0);
    EXPECT_EQ(Records(dir.Path()), Records(straight.Path()));
}

}  // namespace
}  // namespace ecosim
