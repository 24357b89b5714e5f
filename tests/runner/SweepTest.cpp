// ecosim-run sweep as a user runs it: the same records as single runs, resuming, runs that
// fail, and the emitted job list run by GNU Parallel.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/runner/SweepTestKit.h"

namespace ecosim::test {
namespace {

constexpr const char* kSmallSweep = "-a e-greedy,rein-comp-rs -s 1,2";
constexpr const char* kRunOptions = "-- --ticks 300";

std::string SweepInto(const fs::path& output, const std::string& extra = "") {
    return std::string("sweep ") + kSmallSweep + " -o " + output.string() + " " + extra + " " +
           kRunOptions;
}

TEST(Sweep, WritesTheRecordsOfTheSameRunsMadeOneByOne) {
    TempFolder work;
    const Outcome sweep = Runner(SweepInto(work.path() / "sweep", "-j 4"));
    ASSERT_EQ(sweep.status, 0) << sweep.output;
    const auto names = RunFolders(work.path() / "sweep");
    ASSERT_EQ(names.size(), 4u);

    const struct {
        const char* algorithm;
        const char* parameters;  // those it reads
        const char* seed;
    } runs[] = {{"e-greedy", "_eps0.1", "1"},
                {"e-greedy", "_eps0.1", "2"},
                {"rein-comp-rs", "_beta0.1", "1"},
                {"rein-comp-rs", "_beta0.1", "2"}};
    for (const auto& run : runs) {
        const std::string name =
            std::string(run.algorithm) + run.parameters + "_seed" + run.seed;
        const fs::path alone = work.path() / ("alone-" + name);
        fs::create_directories(alone);
        const Outcome single = Runner(std::string("--algorithm ") + run.algorithm + " --seed " +
                                      run.seed + " --ticks 300 --data-dir " + alone.string());
        ASSERT_EQ(single.status, 0) << single.output;
        const auto expected = ReadFolder(alone / "Program_Data");
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ReadFolder(work.path() / "sweep" / name / "Program_Data"), expected) << name;
        EXPECT_TRUE(fs::exists(work.path() / "sweep" / name / "run.json")) << name;
    }
}

TEST(Sweep, ResumeRunsOnlyWhatIsNotFinished) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    ASSERT_EQ(Runner(SweepInto(out)).status, 0);
    const auto names = RunFolders(out);
    ASSERT_EQ(names.size(), 4u);

    // A finished run, marked so that running it again would show; a run stopped before its
    // marker was written; a run never started.
    const fs::path finished = out / names[0];
    std::ofstream(finished / "Program_Data" / "SwarmData_9999.txt")
        << "left by the first sweep\r\n";
    const auto finishedMarker = fs::last_write_time(finished / "run.json");
    fs::remove(out / names[1] / "run.json");
    fs::remove_all(out / names[2]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const Outcome resumed = Runner(SweepInto(out));
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_TRUE(fs::exists(finished / "Program_Data" / "SwarmData_9999.txt"));
    EXPECT_EQ(fs::last_write_time(finished / "run.json"), finishedMarker);
    for (const auto& name : names) EXPECT_TRUE(fs::exists(out / name / "run.json")) << name;
    EXPECT_NE(resumed.output.find("2 run now, 2 finished before"), std::string::npos)
        << resumed.output;
    // The rerun cleared what the stopped attempt had left, like any Start.
    EXPECT_EQ(fs::exists(out / names[1] / "Program_Data" / "SwarmData_9999.txt"), false);
}

// A sweep stopped half way: its runs save their worlds as they stop, and the same command
// makes each go on from its checkpoint to the records it would have made uncut. A
// checkpoint of other run options is not taken.
TEST(Sweep, ARunCutOffGoesOnFromItsCheckpoint) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    const std::vector<std::string> words = {"sweep", "-a", "q-learning,rein-comp-rs", "-s", "1",
                                            "-j", "2", "--checkpoint-every", "1000", "-o",
                                            out.string(), "--", "--ticks", "15000"};
    std::string sweep;
    for (const std::string& word : words) sweep += (sweep.empty() ? "" : " ") + word;
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        std::vector<char*> argv{const_cast<char*>(ECOSIM_RUNNER)};
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stderr);
        execv(ECOSIM_RUNNER, argv.data());
        _exit(127);
    }
    const fs::path first = out / "rein-comp-rs_beta0.1_seed1";
    for (int wait = 0; wait < 10000 && !fs::exists(first / "checkpoint.ecosim"); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(running, SIGINT);
    waitpid(running, nullptr, 0);
    ASSERT_EQ(ReadText(first / "run.json").find("\"state\": \"ended\""), std::string::npos)
        << "the sweep ended before it was stopped";
    ASSERT_TRUE(fs::exists(first / "checkpoint.ecosim"));

    const Outcome resumed = Runner(sweep);
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    const std::string marker = ReadText(first / "run.json");
    EXPECT_NE(marker.find("\"how\": \"resumed\""), std::string::npos) << marker;
    EXPECT_NE(marker.find("\"state\": \"ended\""), std::string::npos) << marker;
    EXPECT_NE(marker.find("\"command\""), std::string::npos);
    for (const auto& name : RunFolders(out)) {
        const std::string algorithm = name.substr(0, name.find('_'));
        const fs::path alone = work.path() / ("alone-" + name);
        fs::create_directories(alone);
        ASSERT_EQ(Runner("-a " + algorithm + " -s 1 -t 15000 -q -d " + alone.string()).status, 0);
        EXPECT_EQ(ReadFolder(out / name / "Program_Data"), ReadFolder(alone / "Program_Data")) << name;
        auto tables = ReadFolder(out / name / "Run_Tables");
        EXPECT_EQ(tables.erase("resumptions.csv"), 1u) << name;
        EXPECT_EQ(tables, ReadFolder(alone / "Run_Tables")) << name;
    }

    // The checkpoint of another run in a run's folder: that run starts again.
    fs::remove(first / "run.json");
    fs::copy_file(out / "q-learning_eps0.1_alpha0.1_discount0.1_seed1" / "checkpoint.ecosim",
                  first / "checkpoint.ecosim", fs::copy_options::overwrite_existing);
    ASSERT_EQ(Runner(sweep).status, 0);
    EXPECT_EQ(ReadText(first / "run.json").find("\"how\": \"resumed\""), std::string::npos);
}

TEST(Sweep, RefusesAFolderOfAnotherSweepUnderTheSameNames) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    ASSERT_EQ(Runner(SweepInto(out)).status, 0);
    const Outcome other =
        Runner(std::string("sweep ") + kSmallSweep + " -o " + out.string() + " -q -- --ticks 301");
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.output.find("other run options"), std::string::npos) << other.output;
}

TEST(Sweep, ARunThatFailsIsNotFinished) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    // Every run refuses a trace file it cannot write, and exits 2 without a summary.
    const Outcome failed = Runner(std::string("sweep -a 0 -s 1,2 -o ") + out.string() +
                                  " -- --ticks 50 --trace /nonexistent/ecosim/trace");
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("2 failed"), std::string::npos) << failed.output;
    for (const auto& name : RunFolders(out)) {
        EXPECT_FALSE(fs::exists(out / name / "run.json")) << name;
        EXPECT_NE(ReadText(out / name / "run.err").find("--trace"), std::string::npos);
    }
    // A folder that cannot be made counts as failed too, and the others still run.
    std::ofstream(out / "e-greedy_eps0.1_seed3")
        << "in the way";
    const Outcome blocked =
        Runner(std::string("sweep -a 0 -s 3,4 -o ") + out.string() + " -- --ticks 50");
    EXPECT_EQ(blocked.status, 1) << blocked.output;
    EXPECT_TRUE(fs::exists(out / "e-greedy_eps0.1_seed4" /
                           "run.json"));
}

TEST(Sweep, JobListRunByGnuParallelGivesTheTablesOfTheLocalSweep) {
    if (Shell("command -v parallel").status != 0) GTEST_SKIP() << "GNU Parallel is not installed";
    TempFolder work;
    const fs::path local = work.path() / "local";
    const fs::path emitted = work.path() / "emitted";
    ASSERT_EQ(Runner(SweepInto(local)).status, 0);
    const Outcome emit = Runner(SweepInto(emitted, "--emit"));
    ASSERT_EQ(emit.status, 0) << emit.output;
    EXPECT_TRUE(RunFolders(emitted).empty()) << "--emit runs nothing";
    EXPECT_EQ(Lines(ReadText(emitted / "jobs.txt")).size(), 4u);
    EXPECT_NE(ReadText(emitted / "sweep.slurm").find("#SBATCH --array=1-4\n"), std::string::npos);

    const Outcome parallel =
        Shell("parallel --will-cite --halt now,fail=1 -j 4 < " + (emitted / "jobs.txt").string());
    ASSERT_EQ(parallel.status, 0) << parallel.output;
    // Run again, the list does nothing: every line's run is finished.
    const Outcome again = Shell("parallel --will-cite -j 4 < " + (emitted / "jobs.txt").string());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(Lines(again.output).size(), 4u);
    EXPECT_NE(again.output.find("already finished"), std::string::npos) << again.output;

    for (const auto& folder : {local, emitted}) {
        const Outcome collect = Runner("collect " + folder.string());
        ASSERT_EQ(collect.status, 0) << collect.output;
    }
    for (const char* table : {"episodes.csv", "summary.csv", "curves.csv"}) {
        const std::string fromLocal = WithoutDate(ReadText(local / table));
        EXPECT_GE(Lines(fromLocal).size(), 4u) << table;  // version, columns, two rows at least
        EXPECT_EQ(WithoutDate(ReadText(emitted / table)), fromLocal) << table;
    }
}

}  // namespace
}  // namespace ecosim::test

namespace ecosim::test {
namespace {

// The experiment file goes with its runs: copied beside them, named by its SHA-256 in every
// run.json (also through an emitted job list) and in the header of every collected table.
TEST(Sweep, AnExperimentFileIsKeptWithItsRunsAndNamedInTheirTables) {
    TempFolder work;
    const fs::path file = work.path() / "plan.toml";
    const std::string text = "algorithms = [\"e-greedy\"]\nseeds = [1, 2]\nticks = 100\nout = \"" +
                             (work.path() / "sweep").string() + "\"\n";
    std::ofstream(file) << text;
    const Outcome sweep = Runner("sweep -q --config " + file.string());
    ASSERT_EQ(sweep.status, 0) << sweep.output;
    EXPECT_EQ(ReadText(work.path() / "sweep" / "experiment.toml"), text);
    const Outcome hash = Shell("sha256sum " + file.string());
    const std::string sha256 = hash.output.substr(0, 64);
    for (const auto& name : RunFolders(work.path() / "sweep")) {
        EXPECT_NE(ReadText(work.path() / "sweep" / name / "run.json").find(sha256), std::string::npos);
    }
    ASSERT_EQ(Runner("collect " + (work.path() / "sweep").string()).status, 0);
    for (const char* table : {"episodes.csv", "summary.csv", "curves.csv"}) {
        EXPECT_NE(ReadText(work.path() / "sweep" / table)
                      .find("# experiment experiment.toml sha256 " + sha256),
                  std::string::npos)
            << table;
    }
    const Outcome emit = Runner("sweep -q --emit --config " + file.string() + " -o " +
                                (work.path() / "emitted").string());
    ASSERT_EQ(emit.status, 0) << emit.output;
    const auto lines = Lines(ReadText(work.path() / "emitted" / "jobs.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" --experiment-hash " + sha256 + " -- "), std::string::npos) << lines[0];
    const Outcome job = Shell(lines[0]);
    ASSERT_EQ(job.status, 0) << job.output;
    EXPECT_NE(ReadText(work.path() / "emitted" / RunFolders(work.path() / "emitted")[0] / "run.json")
                  .find(sha256),
              std::string::npos);
}

// A sweep that would fill the disk does not start unless told to; nothing is made.
TEST(Sweep, RefusesToStartWhenTheDiskIsTooSmall) {
    TempFolder work;
    const fs::path out = work.path() / "huge";
    const std::string plan = "sweep -a all -s 1-2 --emit -o " + out.string();
    const Outcome refused = Runner(plan + " -- --ticks 1000000000000");
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("the runs will take about"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--ignore-disk-space"), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "jobs.txt"));
    // Told to, it starts.
    const Outcome told = Runner(plan + " --ignore-disk-space -- --ticks 1000000000000");
    EXPECT_EQ(told.status, 0) << told.output;
    EXPECT_TRUE(fs::exists(out / "jobs.txt"));
}

// A job whose run options a run would refuse makes nothing: no folder, no run.out.
TEST(Sweep, AJobWithBadRunOptionsLeavesNothing) {
    TempFolder work;
    const fs::path folder = work.path() / "job";
    const Outcome job = Runner("job " + folder.string() + " -- -a 0 -t 10 --bogus");
    EXPECT_EQ(job.status, 2);
    EXPECT_NE(job.output.find("--bogus"), std::string::npos) << job.output;
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace ecosim::test
