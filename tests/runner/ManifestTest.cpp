// Every kind of run leaves its manifest, run.json, telling the truth about it: a runner run,
// a resume, a branch, a job, a sweep's run, a job that branches. A job that branches writes
// nothing outside its folder. A run.json that is no manifest never hangs or crashes sweep,
// job or collect, and one the run's own tables belie is refused by name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "ecosystem/RunManifest.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim::test {
namespace {

constexpr const char* kRun = "-a q-learning -s 3 -t 120 -q";

RunManifest ManifestIn(const fs::path& folder) {
    ManifestRead read = ReadManifest(folder.string());
    EXPECT_FALSE(read.problem.has_value()) << *read.problem;
    EXPECT_TRUE(read.manifest.has_value()) << "no manifest in " << folder;
    return read.manifest.value_or(RunManifest{});
}

// Every record file and table of a run folder.
std::map<std::string, std::string> RunFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const char* part : {"Program_Data", "Run_Tables"}) {
        if (!fs::exists(folder / part)) continue;
        for (auto& [name, bytes] : ReadFolder(folder / part)) files[std::string(part) + "/" + name] = bytes;
    }
    return files;
}

struct RunKind {
    const char* name;
    // Makes the run in work (a checkpoint at tick 60 of kRun's run is at work/origin.ecosim);
    // returns its folder.
    std::function<fs::path(const fs::path& work)> make;
    const char* shell;
    bool generateAgents;
    std::vector<const char*> resumptions;  // how each went on
};

void PrintTo(const RunKind& kind, std::ostream* out) { *out << kind.name; }

fs::path Made(const fs::path& folder, const std::string& arguments) {
    fs::create_directories(folder);
    const Outcome run = Runner(arguments);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.output;
    return folder;
}

const RunKind kKinds[] = {
    {"runner run",
     [](const fs::path& w) { return Made(w / "run", std::string(kRun) + " -d " + (w / "run").string()); },
     "ecosim-run", true, {}},
    {"resume in place",
     [](const fs::path& w) {
         return Made(w / "origin", "--resume " + (w / "origin.ecosim").string() + " -t 120 -q");
     },
     "ecosim-run", true, {"resumed"}},
    {"branch",
     [](const fs::path& w) {
         return Made(w / "branch", "--resume " + (w / "origin.ecosim").string() +
                                       " -t 120 -q --no-generate-agents -d " + (w / "branch").string());
     },
     "ecosim-run", false, {"branched"}},
    {"job",
     [](const fs::path& w) { return Made(w / "job", "job " + (w / "job").string() + " -- " + kRun); },
     "ecosim-run job", true, {}},
    {"sweep run",
     [](const fs::path& w) {
         Made(w / "sweep", "sweep -a q-learning -s 3 -q -o " + (w / "sweep").string() + " -- -t 120");
         return w / "sweep" / "q-learning_eps0.1_alpha0.1_discount0.1_seed3";
     },
     "ecosim-run job", true, {}},
    {"job that branches",
     [](const fs::path& w) {
         return Made(w / "jobs" / "branch", "job " + (w / "jobs" / "branch").string() + " -- --resume " +
                                               (w / "origin.ecosim").string() +
                                               " -t 120 --no-generate-agents");
     },
     "ecosim-run job", false, {"branched"}},
};

class EveryRun : public testing::TestWithParam<RunKind> {};

TEST_P(EveryRun, LeavesAManifestThatTellsTheTruth) {
    TempFolder work;
    fs::create_directories(work.path() / "origin");
    ASSERT_EQ(Runner("-a q-learning -s 3 -t 60 -q --checkpoint " + (work / "origin.ecosim") + " -d " +
                     (work / "origin"))
                  .status,
              0);
    const fs::path folder = GetParam().make(work.path());
    const RunManifest m = ManifestIn(folder);
    EXPECT_EQ(m.shell, GetParam().shell);
    EXPECT_EQ(m.state, RunState::Ended);
    EXPECT_EQ(m.tick, 120);
    EXPECT_EQ(m.ticks, 120);
    EXPECT_EQ(m.algorithm, "q-learning");
    EXPECT_EQ(m.seed, 3u);
    EXPECT_EQ(m.generateAgents, GetParam().generateAgents);
    EXPECT_EQ(m.version.rfind("ecosim ", 0), 0u) << m.version;
    EXPECT_FALSE(m.started.empty());
    EXPECT_FALSE(m.finished.empty());
    ASSERT_EQ(m.resumptions.size(), GetParam().resumptions.size());
    for (std::size_t i = 0; i < m.resumptions.size(); ++i) {
        EXPECT_EQ(m.resumptions[i].branched, std::string(GetParam().resumptions[i]) == "branched");
        EXPECT_EQ(m.resumptions[i].tick, 60);
        EXPECT_EQ(m.resumptions[i].population.generateAgents, GetParam().generateAgents);
    }
    // What collect checks it against: the run's own tables agree.
    const Outcome collected = Runner("collect " + folder.parent_path().string() + " --into " + (work / "tables"));
    EXPECT_EQ(collected.output.find("cannot be trusted"), std::string::npos) << collected.output;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryRun, testing::ValuesIn(kKinds), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name) c = c == ' ' ? '_' : c;
    return name;
});

// A job that goes on from a saved world branches into its own folder, as the runner's
// branch does, and leaves the folder the world was saved from as it was.
TEST(JobBranch, WritesOnlyIntoItsOwnFolder) {
    TempFolder work;
    const fs::path origin = work.path() / "three-ref" / "q-learning_seed1";
    fs::create_directories(origin);
    ASSERT_EQ(Runner("job " + origin.string() + " -- -a q-learning -s 1 -t 300").status, 0);
    const auto before = ReadFolder(origin);
    const auto records = RunFiles(origin);
    const std::string checkpoint = (origin / "checkpoint.ecosim").string();

    // As a user types it: the saved world named from where they stand.
    const Outcome job = Shell("cd " + work.path().string() + " && " + ECOSIM_RUNNER +
                              " job branch2/NAME -- --resume three-ref/q-learning_seed1/checkpoint.ecosim"
                              " -t 500 --no-generate-agents");
    ASSERT_EQ(job.status, 0) << job.output;
    EXPECT_EQ(ReadFolder(origin), before);
    EXPECT_EQ(RunFiles(origin), records);
    const fs::path branch = work.path() / "branch2" / "NAME";
    const RunManifest m = ManifestIn(branch);
    EXPECT_FALSE(m.generateAgents);
    EXPECT_EQ(m.tick, 500);
    // The runner's own branch of the same world makes the same records.
    const fs::path theirs = work.path() / "theirs";
    fs::create_directories(theirs);
    ASSERT_EQ(Runner("--resume " + checkpoint + " -t 500 -q --no-generate-agents -d " + theirs.string()).status, 0);
    EXPECT_EQ(RunFiles(branch), RunFiles(theirs));
    // Run again, it is finished.
    const Outcome again = Shell("cd " + work.path().string() + " && " + ECOSIM_RUNNER +
                                " job branch2/NAME -- --resume three-ref/q-learning_seed1/checkpoint.ecosim"
                                " -t 500 --no-generate-agents");
    EXPECT_NE(again.output.find("already finished"), std::string::npos) << again.output;
    // Told to write elsewhere, it is refused before anything is made.
    const struct {
        std::string options;
        const char* said;
    } refused[] = {
        {"--resume " + checkpoint + " -t 500 -d " + origin.string(), "may not hold --data-dir"},
        {"-a q-learning -s 1 -t 50 --checkpoint " + (origin / "x.ecosim").string(), "may not hold --checkpoint"},
    };
    for (const auto& r : refused) {
        const Outcome out = Runner("job " + (work / "other") + " -- " + r.options);
        EXPECT_EQ(out.status, 2) << out.output;
        EXPECT_NE(out.output.find(r.said), std::string::npos) << out.output;
        EXPECT_FALSE(fs::exists(work / "other"));
    }
    EXPECT_EQ(ReadFolder(origin), before);
}

// What may stand where a run's manifest belongs; none of them hangs or crashes sweep, job
// or collect, and each is named.
struct ForeignManifest {
    const char* name;
    std::function<void(const fs::path& run)> make;
    const char* said;
};

void PrintTo(const ForeignManifest& kind, std::ostream* out) { *out << kind.name; }

void Edit(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadText(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

const ForeignManifest kForeign[] = {
    {"folder",
     [](const fs::path& run) {
         fs::remove(run / "run.json");
         fs::create_directory(run / "run.json");
     },
     "is a folder, not a manifest"},
    {"fifo",
     [](const fs::path& run) {
         fs::remove(run / "run.json");
         mkfifo((run / "run.json").c_str(), 0644);
     },
     "is a FIFO, not a manifest"},
    {"huge",
     [](const fs::path& run) { fs::resize_file(run / "run.json", 5u << 20); },
     "is larger than a manifest may be"},
    {"not json", [](const fs::path& run) { std::ofstream(run / "run.json") << "{\"version\": "; },
     "is not a whole manifest"},
    {"edited algorithm",
     [](const fs::path& run) { Edit(run / "run.json", "\"algorithm\": \"q-learning\"", "\"algorithm\": \"sarsa\""); },
     "algorithm"},
};

class ForeignManifests : public testing::TestWithParam<ForeignManifest> {};

TEST_P(ForeignManifests, AreRefusedByNameAndNeverHang) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    const std::string sweep = "sweep -a q-learning,sarsa -s 1 -q -o " + out.string() + " -- -t 60";
    ASSERT_EQ(Runner(sweep).status, 0);
    const std::string name = "q-learning_eps0.1_alpha0.1_discount0.1_seed1";
    const fs::path run = out / name;
    GetParam().make(run);

    const Outcome collected = Shell("timeout 60 " + std::string(ECOSIM_RUNNER) + " collect " + out.string());
    EXPECT_EQ(collected.status, 2) << collected.output;
    EXPECT_NE(collected.output.find(name + ": "), std::string::npos) << collected.output;
    EXPECT_NE(collected.output.find(GetParam().said), std::string::npos) << collected.output;
    EXPECT_FALSE(fs::exists(out / "curves.csv"));

    const Outcome swept = Shell("timeout 60 " + std::string(ECOSIM_RUNNER) + " " + sweep);
    EXPECT_EQ(swept.status, 1) << swept.output;
    EXPECT_NE(swept.output.find(GetParam().said), std::string::npos) << swept.output;
    EXPECT_NE(swept.output.find("failed: " + name), std::string::npos) << swept.output;

    const Outcome job = Shell("timeout 60 " + std::string(ECOSIM_RUNNER) + " job " + run.string() +
                              " -- --algorithm q-learning --seed 1 --epsilon 0.1 --alpha 0.1 "
                              "--discount-rate 0.1 -t 60");
    EXPECT_EQ(job.status, 2) << job.output;
    EXPECT_NE(job.output.find(GetParam().said), std::string::npos) << job.output;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignManifests, testing::ValuesIn(kForeign), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name) c = c == ' ' ? '_' : c;
    return name;
});

// Records past the tick a manifest says its run ended at (a run pooled into a finished
// sweep's folder) are refused too.
TEST(ForeignManifestsTables, RecordsPastTheEndAreRefused) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    ASSERT_EQ(Runner("sweep -a q-learning -s 1 -q -o " + out.string() + " -- -t 300").status, 0);
    const fs::path run = out / "q-learning_eps0.1_alpha0.1_discount0.1_seed1";
    Edit(run / "run.json", "\"tick\": 300", "\"tick\": 200");
    const Outcome collected = Runner("collect " + out.string());
    EXPECT_EQ(collected.status, 2) << collected.output;
    EXPECT_NE(collected.output.find("past main tick 200, where its run.json says it ended"), std::string::npos)
        << collected.output;
}

// A sweep stopped part way is no study: collect says which runs are missing, and collects
// what there is only when told --partial.
TEST(CollectPlan, AnIncompleteSweepIsRefusedUnlessPartial) {
    TempFolder work;
    const fs::path out = work.path() / "sweep";
    ASSERT_EQ(Runner("sweep -a q-learning,sarsa,e-greedy -s 1,2 -q -o " + out.string() + " -- -t 60").status, 0);
    fs::remove_all(out / "sarsa_eps0.1_alpha0.1_discount0.1_seed1");
    Edit(out / "e-greedy_eps0.1_seed2" / "run.json", "\"state\": \"ended\"", "\"state\": \"stopped\"");
    const Outcome refused = Runner("collect " + out.string());
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("2 of the 6 runs planned in '" + out.string() +
                                  "' are not among the finished runs: e-greedy_eps0.1_seed2, "
                                  "sarsa_eps0.1_alpha0.1_discount0.1_seed1"),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("left out e-greedy_eps0.1_seed2: not finished: stopped at main tick 60 of 60"),
              std::string::npos)
        << refused.output;
    EXPECT_FALSE(fs::exists(out / "summary.csv"));
    const Outcome partial = Runner("collect " + out.string() + " --partial");
    EXPECT_EQ(partial.status, 0) << partial.output;
    EXPECT_NE(ReadText(out / "summary.csv").find("# partial: 2 of the 6 runs planned are missing"),
              std::string::npos);
    // The same from the experiment file of a sweep whose record of its plan is gone.
    TempFolder other;
    std::ofstream(other / "plan.toml") << "out = '" << (other / "runs") << "'\nalgorithms = 'q-learning'\n"
                                       << "seeds = '1-2'\nticks = 60\n";
    ASSERT_EQ(Runner("sweep --config " + (other / "plan.toml") + " -q").status, 0);
    fs::remove(other.path() / "runs" / "planned-runs.txt");
    fs::remove_all(other.path() / "runs" / "q-learning_eps0.1_alpha0.1_discount0.1_seed2");
    const Outcome fromFile = Runner("collect " + (other / "runs"));
    EXPECT_EQ(fromFile.status, 2) << fromFile.output;
    EXPECT_NE(fromFile.output.find("1 of the 2 runs planned"), std::string::npos) << fromFile.output;
}

// The plan is counted before it is made: a product of long lists is refused at once, in
// little memory, with the limit.
TEST(SweepPlanSize, IsCheckedBeforeThePlanIsMade) {
    TempFolder work;
    std::string values;
    for (int i = 1; i <= 999; ++i) values += (i > 1 ? "," : "") + std::to_string(i) + "e-3";
    // Within a memory limit far below the plan's size; a sanitizer's shadow memory needs
    // more address space than any limit leaves, so there the refusal alone is checked.
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit;
#else
    const std::string limit = "ulimit -v 1000000; ";
#endif
    const Outcome huge = Shell(limit + std::string(ECOSIM_RUNNER) + " sweep -a q-learning -s 1-100000 --epsilon " +
                               values + " --alpha " + values + " -o " + (work / "out") + " -- -t 10");
    EXPECT_EQ(huge.status, 2) << huge.output.substr(0, 2000);
    EXPECT_NE(huge.output.find("the plan makes 99800100000 runs, more than the 100000 a sweep may make"),
              std::string::npos)
        << huge.output.substr(0, 2000);
    EXPECT_FALSE(fs::exists(work / "out"));
}

// A sweep given no seeds draws one, says it, and finds it again in its folder.
TEST(SweepSeed, ADrawnSeedIsKeptForTheFolder) {
    TempFolder work;
    const std::string sweep = "sweep -a e-greedy -o " + (work / "out") + " -- -t 30";
    const Outcome first = Runner(sweep);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto at = first.output.find("sweep: seed ");
    ASSERT_NE(at, std::string::npos) << first.output;
    const std::string seed = first.output.substr(at + 12, first.output.find(' ', at + 12) - at - 12);
    EXPECT_TRUE(fs::exists(work.path() / "out" / ("e-greedy_eps0.1_seed" + seed)));
    const Outcome again = Runner(sweep);
    EXPECT_NE(again.output.find("sweep: seed " + seed + " (drawn before for this folder)"), std::string::npos)
        << again.output;
    EXPECT_NE(again.output.find("0 run now, 1 finished before"), std::string::npos) << again.output;
}

}  // namespace
}  // namespace ecosim::test
