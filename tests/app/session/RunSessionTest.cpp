// A window's run without the window: its manifest from Start to its end, the runner's
// command with the parameters as typed, the closing report, what the session is told that
// keeps the runner from repeating the run, and saved worlds opened in another session,
// refused with a sentence and the session as it was.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/session/RunSession.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/RunSettings.h"
#include "ecosystem/RunManifest.h"
#include "ecosystem/TickLoop.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

// Each test gets a new temporary folder, and each session a named folder inside it, so that the
// records, manifests and saved worlds of different sessions stay apart and are removed together.
class RunSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so the pattern must be a
        // string of its own that can be changed.
        std::string pattern = (fs::temp_directory_path() / "ecosim-session-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A folder of its own under the test's.
    std::string Folder(const std::string& name) const {
        // A folder already there is left as it is, so a test may ask for the same name again to
        // get the path its session uses.
        fs::create_directories(root_ / name);
        return (root_ / name).string();
    }

    static RunSettings Settings(PopulationOptions population = {}, bool records = true) {
        RunSettings settings;
        settings.start.controllerKind = ControllerKind::Sarsa;
        settings.start.parameters.epsilon = 0.5;
        settings.start.seed = 4;
        settings.population = population;
        settings.noRecords = !records;
        return settings;
    }
    // Epsilon is typed as 0.50 where Settings holds the number 0.5, so the command can be seen to
    // repeat the text and not a number printed anew.
    static ParameterTexts Texts() { return {"0.50", "0.1", "0.1", "0.9", "0.1"}; }

    // Ticks as the window's clock runs them at any speed but 1x.
    static void Run(RunSession& session, long long ticks) {
        // RunTicks drives the ecosystem and not the session, so these two hooks are how the
        // session learns of the ticks. They hold the session by reference and are used only within
        // this call.
        TickLoopHooks hooks;
        hooks.beforeEnvironmentTick = [&](long long) {
            session.BeforeEnvironmentTick(session.GetEcosystem().Population());
        };
        hooks.atTickEnd = [&](long long) { session.AtTickEnd(); };
        RunTicks(session.GetEcosystem(), ticks, hooks);
    }

    fs::path root_;
};

TEST_F(RunSessionTest, ARunSaysWhereItStoppedAndTheCommandThatMakesItAgain) {
    RunSession session(Folder("window"));
    EXPECT_FALSE(session.Active());
    EXPECT_EQ(session.ClosingReport(), "") << "nothing to report without a run";
    // The second switch is off, which the command below has to give as --no-kill-agents.
    ASSERT_EQ(session.Start(Settings({true, false, true}), Texts()),
              std::nullopt);
    EXPECT_TRUE(session.Active());
    ManifestRead manifest = ReadManifest(Folder("window"));
    ASSERT_TRUE(manifest.manifest) << manifest.problem.value_or("");
    EXPECT_EQ(manifest.manifest->shell, "ecosim");
    EXPECT_EQ(manifest.manifest->state, RunState::Running);

    Run(session, 30);
    // The command's --ticks is what has been run so far, 30, and not a goal set at Start.
    const std::string command = session.RunnerCommandLine();
    EXPECT_EQ(command,
              "ecosim-run --algorithm sarsa --seed 4 --ticks 30 --width 1000 --height 700 "
              "--epsilon 0.50 --alpha 0.1 --discount-rate 0.1 --lambda 0.9 --beta 0.1 "
              "--no-kill-agents");
    EXPECT_EQ(session.ClosingReport(),
              "ecosim: the run stopped after main tick 30; its records are in " +
                  session.GetEcosystem().GetWorld().Folder().Path() +
                  ".\necosim: the same run without a window: " + command + "\n");

    // The report is checked before End, since it is empty once no run is active. End also brings
    // the manifest on disk up to date, which has to be read again to show Ended and tick 30.
    session.End();
    EXPECT_FALSE(session.Active());
    EXPECT_EQ(session.ClosingReport(), "");
    manifest = ReadManifest(Folder("window"));
    ASSERT_TRUE(manifest.manifest);
    EXPECT_EQ(manifest.manifest->state, RunState::Ended);
    EXPECT_EQ(manifest.manifest->tick, 30);
}

TEST_F(RunSessionTest, WhatKeepsTheRunnerFromRepeatingARunIsOfThatRunOnly) {
    RunSession session(Folder("window"));
    // An object placed with no run active counts as there before Start, not as placed with the
    // mouse. The switch changed before Start leaves no reason behind, since the run starts from
    // the settings it is given.
    session.PlaceAdversary({300, 300});  // before any run
    session.PopulationChanged();
    ASSERT_EQ(session.Start(Settings({}, false), Texts()), std::nullopt);
    EXPECT_EQ(session.Caveats().Text(),
              "It will not give the same records: objects were in the world before Start.");
    Run(session, 5);
    session.PlaceAgent({200, 200}, {});
    session.PopulationChanged();
    EXPECT_NE(session.ClosingReport().find(
                  "ecosim: It will not give the same records: objects were in the world before "
                  "Start; objects were placed with the mouse; a population check box was "
                  "changed.\n"),
              std::string::npos)
        << session.ClosingReport();
    EXPECT_NE(session.ClosingReport().find("; records were off.\n"), std::string::npos);

    // Teardown empties the world as well as ending the run, so the next Start finds no objects
    // there and no reason is carried over.
    session.Teardown();
    EXPECT_FALSE(session.Active());
    EXPECT_TRUE(session.GetEcosystem().GetWorld().Objects().empty());
    ASSERT_EQ(session.Start(Settings({}, false), Texts()), std::nullopt);
    EXPECT_TRUE(session.Caveats().None()) << "a new run in an empty world";
}

TEST_F(RunSessionTest, ASavedWorldOpensInAnotherSessionAndIsRefusedWhereItCannot) {
    const std::string file = (root_ / "saved.ecosim").string();
    RunSession first(Folder("first"));
    EXPECT_EQ(first.SaveWorld(file),
              "There is no running world to save: start one, or open one, first.");
    ASSERT_EQ(first.Start(Settings(), Texts()), std::nullopt);
    Run(first, 40);
    ASSERT_EQ(first.SaveWorld(file), std::nullopt);
    const auto anyKind = [](ControllerKind) { return true; };
    const auto opened = first.OpenWorld(file, anyKind);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_EQ(std::get<std::string>(opened), "Stop the running world before opening a saved one.");
    first.End();

    RunSession second(Folder("second"));
    // One agent marks the world before opening: each refusal must leave it there, in the same
    // ecosystem object.
    second.PlaceAgent({200, 200}, {});
    const Ecosystem* before = &second.GetEcosystem();
    const struct {
        const char* name;
        std::string file;
        bool offered;
        std::string sentence;  // begins so
    } refusals[] = {
        {"no such file", (root_ / "none.ecosim").string(), true, "The world cannot be opened: "},
        {"an algorithm without a button", file, false,
         "The world in '" + file + "' learns with sarsa, which this window has no button for."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        // The callback says whether the opener offers the saved algorithm. It answers true for the
        // missing file, so that refusal can only come from the file.
        const auto refused = second.OpenWorld(r.file, [&](ControllerKind) { return r.offered; });
        ASSERT_TRUE(std::holds_alternative<std::string>(refused));
        // A search with rfind from position 0 can match only at the start, so this checks how the
        // sentence begins.
        EXPECT_EQ(std::get<std::string>(refused).rfind(r.sentence, 0), 0u)
            << std::get<std::string>(refused);
        EXPECT_FALSE(second.Active());
        EXPECT_EQ(&second.GetEcosystem(), before);
        EXPECT_EQ(second.GetEcosystem().GetWorld().Objects().size(), 1u);
    }

    // The file was saved by a run in the first folder, so opening it in the second makes a branch
    // there.
    const auto resumed = second.OpenWorld(file, anyKind);
    ASSERT_TRUE(std::holds_alternative<RunSession::Opened>(resumed));
    EXPECT_TRUE(std::get<RunSession::Opened>(resumed).branched) << "its records copied";
    EXPECT_TRUE(second.Active());
    EXPECT_TRUE(second.Caveats().None()) << "the objects placed before are gone with the old world";
    Run(second, 10);
    // The ticks are counted from the run's first start: 40 before the save and 10 after it make
    // 50.
    EXPECT_EQ(second.RunnerCommandLine(), "ecosim-run --resume " + file +
                                              " --ticks 50 --data-dir " + Folder("second"));
    // Saved again, it keeps the command of the run as first started.
    const std::string again = (root_ / "again.ecosim").string();
    ASSERT_EQ(second.SaveWorld(again), std::nullopt);
    second.End();
    RunSession third(Folder("third"));
    ASSERT_TRUE(std::holds_alternative<RunSession::Opened>(third.OpenWorld(again, anyKind)));
    // The manifest stands at the saved tick as soon as the world is opened, before the third
    // session runs a tick.
    ManifestRead manifest = ReadManifest(Folder("third"));
    ASSERT_TRUE(manifest.manifest);
    EXPECT_EQ(manifest.manifest->tick, 50);
}

// A world saved by ecosim-run with some kinds of record only: a Start after it is opened and
// stopped keeps every kind again, as the command it shows says.
TEST_F(RunSessionTest, AStartAfterAnOpenedWorldKeepsTheRecordsItsCommandSays) {
    const std::string file = (root_ / "runner.ecosim").string();
    RunSettings runner = Settings();
    runner.records = {/*swarmData=*/true, /*rms=*/false, /*ethogram=*/false};
    runner.dataDir = Folder("runner");
    {
        std::unique_ptr<Ecosystem> ecosystem = MakeEcosystem(runner);
        ASSERT_EQ(StartWithSettings(*ecosystem, runner), std::nullopt);
        RunTicks(*ecosystem, 30);
        // The command words are handed over by hand here and have to agree with runner.records,
        // swarm only.
        ASSERT_EQ(SaveCheckpoint(*ecosystem, file, {"--records", "swarm"}), std::nullopt);
        ecosystem->Teardown();
    }
    RunSession session(Folder("window"));
    ASSERT_TRUE(std::holds_alternative<RunSession::Opened>(
        session.OpenWorld(file, [](ControllerKind) { return true; })));
    EXPECT_EQ(session.GetEcosystem().GetWorld().KeptRecords(), runner.records);
    session.Teardown();
    ASSERT_EQ(session.Start(Settings(), Texts()), std::nullopt);
    // Default RecordKinds mean every kind, which needs no --records in the command; a choice left
    // over from the opened world would show in these two checks.
    EXPECT_EQ(session.GetEcosystem().GetWorld().KeptRecords(), RecordKinds{});
    EXPECT_EQ(session.RunnerCommandLine().find("--records"), std::string::npos);
}

}  // namespace
}  // namespace ecosim
