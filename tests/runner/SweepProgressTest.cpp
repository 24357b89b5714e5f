// What a sweep shows of its runs while they go: the lines, the time left, the runs' progress
// files, and the display on a real terminal.

#include <gtest/gtest.h>

#include "runner/ProgressFile.h"
#include "runner/SweepProgress.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim::test {
namespace {

TEST(SweepProgress, TellsRunsDoneRunningAndLeftWithTheirTicks) {
    SweepProgressState state;
    state.runs = 20, state.done = 9, state.failed = 1;
    state.running = {{"q-learning_eps0.05_seed3", 1200, 3000}, {"sarsa_eps0.2_seed1", 0, 3000}};
    state.ticks = 60000, state.ticksDone = 30000, state.ticksLeft = 27000;
    state.secondsLeft = 80;
    const auto lines = SweepProgressLines(state, 200);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[##########          ]  50% 9/20 runs done, 2 running, 8 left, 1 failed; about 1 min 20 s left");
    EXPECT_EQ(lines[1], "       1200/3000 ticks  q-learning_eps0.05_seed3");
    EXPECT_EQ(lines[2], "          0/3000 ticks  sarsa_eps0.2_seed1");
    // Cut to the terminal's width, so that no line wraps and the next drawing covers it.
    for (const auto& line : SweepProgressLines(state, 30)) EXPECT_LE(line.size(), 30u) << line;
    // Nothing running (the start, or a stop): no estimate.
    state.running.clear();
    EXPECT_EQ(SweepProgressLines(state, 200)[0].find("about"), std::string::npos);

    EXPECT_FALSE(SecondsLeft(0, 1000, 10).has_value()) << "no tick made yet";
    EXPECT_FALSE(SecondsLeft(500, 1000, 0.5).has_value()) << "too soon to tell";
    EXPECT_DOUBLE_EQ(*SecondsLeft(500, 1500, 10), 30);
    const struct {
        double seconds;
        const char* text;
    } durations[] = {{0, "0 s"}, {59.4, "59 s"}, {60, "1 min 0 s"}, {3599, "59 min 59 s"}, {3600, "1 h 00 min"},
                     {90000, "25 h 00 min"}, {-3, "0 s"}};
    for (const auto& d : durations) EXPECT_EQ(DurationText(d.seconds), d.text) << d.seconds;
}

TEST(SweepProgress, ARunKeepsItsTickInItsFileAtOneWidth) {
    TempFolder work;
    const fs::path file = work.path() / kJobProgressFile;
    EXPECT_FALSE(ReadProgressFile(file).has_value());
    {
        ProgressFile progress(file.string());
        progress.Tell(12345, 20000);
        progress.Tell(12346, 20000);  // within a fifth of a second: not written
        EXPECT_EQ(ReadProgressFile(file)->tick, 12345);
        progress.Tell(20000, 20000);  // the last, always
        EXPECT_EQ(ReadProgressFile(file)->tick, 20000);
        EXPECT_EQ(ReadText(file).size(), 42u) << "rewritten in place";
    }
    for (const char* broken : {"", "12", "x 20", "30 20", "-1 20"}) {
        std::ofstream(file, std::ios::trunc) << broken;
        EXPECT_FALSE(ReadProgressFile(file).has_value()) << broken;
    }
}

// On a terminal (script(1) gives it one) the sweep draws its runs with their ticks; the
// progress files go when the runs end, and say nothing of what the runs are: the same sweep
// again finds them finished.
TEST(SweepProgress, ATerminalSeesTheRunningRunsTicks) {
    if (Shell("command -v script").status != 0) GTEST_SKIP() << "no script(1)";
    TempFolder work;
    const std::string sweep = std::string(ECOSIM_RUNNER) + " sweep -a q-learning,sarsa -s 1 -j 2 -o " +
                              (work / "out") + " -- --ticks 3000 --scale 4 --records swarm";
    const Outcome shown = Shell("script -qfec '" + sweep + "' /dev/null");
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("2/2 runs done, 0 running, 0 left"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("/3000 ticks  "), std::string::npos) << shown.output;
    for (const auto& name : RunFolders(work.path() / "out")) {
        EXPECT_FALSE(fs::exists(work.path() / "out" / name / kJobProgressFile)) << name;
        EXPECT_EQ(ReadText(work.path() / "out" / name / "run.json").find("progress"), std::string::npos);
    }
    const Outcome again = Runner(sweep.substr(std::string(ECOSIM_RUNNER).size() + 1));
    EXPECT_NE(again.output.find("0 run now, 2 finished before"), std::string::npos) << again.output;
}

}  // namespace
}  // namespace ecosim::test
