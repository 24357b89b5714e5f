// The run's own tables: replaced at every Start, whole rows only, never written through a
// link, and a missing place counted rather than fatal.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "ecosystem/Ecosystem.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

// A Start after a Stop (a Start alone keeps the objects of the run before).
void RunFor(Ecosystem& ecosystem, long long ticks, std::uint32_t seed = 5) {
    // This also runs before the very first Start, so Teardown has to work on an ecosystem that has
    // not run yet.
    ecosystem.Teardown();
    StartSettings settings;
    settings.controllerKind = ControllerKind::QL;
    settings.seed = seed;
    // A failed ASSERT returns from this helper only; the calling test goes on and its own checks
    // then fail too.
    ASSERT_FALSE(ecosystem.Start(settings).has_value());
    for (long long tick = 1; tick <= ticks; ++tick) {
        ecosystem.MainTick();
        if (tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) ecosystem.EnvironmentTick();
    }
    // The run is closed here, before a caller reads the tables or the count of unwritten bytes.
    ecosystem.EndRun();
}

// A missing file reads as an empty string, so a test that needs the table to exist must check its
// content.
std::string Table(const test::TempDir& dir, std::string_view name) {
    return test::ReadBytes(dir / "Run_Tables" / std::string(name)).value_or("");
}

TEST(RunTables, AreReplacedAtEveryStart) {
    test::TempDir dir;
    Ecosystem ecosystem(dir.Str());
    RunFor(ecosystem, 600, 5);
    // The second run is the shorter one: rows left over from the 600 ticks before would stick out
    // past its end.
    RunFor(ecosystem, 300, 6);
    const std::string second = Table(dir, RunTables::kLeaderRecordsFile);
    // The blanks around the text keep seed=6 from matching a longer number such as 60.
    EXPECT_NE(second.find(" seed=6 "), std::string::npos);
    EXPECT_EQ(second.find(" seed=5 "), std::string::npos) << "the old run's rows are gone";

    // A run in an untouched folder is the measure: equal bytes mean that nothing of the first run
    // reached the second one's tables.
    test::TempDir fresh;
    Ecosystem alone(fresh.Str());
    RunFor(alone, 300, 6);
    EXPECT_EQ(Table(fresh, RunTables::kLeaderRecordsFile), second);
    EXPECT_EQ(Table(fresh, RunTables::kPopulationFile), Table(dir, RunTables::kPopulationFile));
    // Tick 0 and every 25th: 13 rows after the two heads and the column names.
    const std::string population = Table(dir, RunTables::kPopulationFile);
    // Rows at ticks 0, 25 and so on to 300 make 300 / 25 + 1 = 13, and each line ends in one
    // newline.
    EXPECT_EQ(std::count(population.begin(), population.end(), '\n'), 3 + 13);
    EXPECT_NE(population.find("\n0,27,0,0,2,0,1,0,0,0\n"), std::string::npos) << population;
}

TEST(RunTables, AreNeverWrittenThroughALink) {
    test::TempDir dir, outside;
    const fs::path decoy = outside / "decoy.csv";
    test::WriteBytes(decoy, "precious\n");
    fs::create_directories(dir / "Run_Tables");
    fs::create_symlink(decoy, dir / "Run_Tables" / std::string(RunTables::kLeaderRecordsFile));
    Ecosystem ecosystem(dir.Str());
    RunFor(ecosystem, 300);
    EXPECT_EQ(test::ReadBytes(decoy), "precious\n");
    const fs::path table = dir / "Run_Tables" / std::string(RunTables::kLeaderRecordsFile);
    // symlink_status looks at the entry itself and does not follow it, so a regular file here
    // means the link was replaced.
    EXPECT_EQ(fs::symlink_status(table).type(), fs::file_type::regular);
    EXPECT_EQ(ecosystem.Tables().UnwrittenBytes(), 0);
}

// A plain file holds the folder's name, so the folder cannot be created. The table bytes are
// counted as unwritten, the file keeps its content and the other records are still made.
TEST(RunTables, ThatCannotBeMadeAreCountedAndTheRunGoesOn) {
    test::TempDir dir;
    test::WriteBytes(dir / "Run_Tables", "a file where the folder would be");
    Ecosystem ecosystem(dir.Str());
    RunFor(ecosystem, 300);
    EXPECT_GT(ecosystem.Tables().UnwrittenBytes(), 0);
    EXPECT_EQ(test::ReadBytes(dir / "Run_Tables"), "a file where the folder would be");
    EXPECT_FALSE(test::FolderContents(dir / "Program_Data").empty()) << "the records are written";

    // With records off, no tables either.
    test::TempDir off;
    Ecosystem timing(off.Str(), RecordMode::Off);
    RunFor(timing, 100);
    EXPECT_FALSE(fs::exists(off / "Run_Tables"));
}

// Past a file size limit the tables stop at their last whole row, a prefix of the whole table.
TEST(RunTables, StopAtTheirLastWholeRowWhenTheDiskRefusesMore) {
    test::TempDir whole, limited;
    {
        Ecosystem ecosystem(whole.Str());
        RunFor(ecosystem, 3000);
    }
    const std::string full = Table(whole, RunTables::kLeaderRecordsFile);
    // The whole table must be well over the 10000 bytes allowed below, or the limited run might
    // never reach its limit.
    ASSERT_GT(full.size(), 20000u);
    // The limit applies to a whole process, and a lowered hard limit cannot normally be raised
    // again, so a child takes it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of this signal ends the process; once it is ignored, the write past
        // the limit fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10000, 10000};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The same controller, seed and ticks as in RunFor, so the two tables can be compared. The
        // outcome goes back as an exit code: 3 for a failed start, 4 when no loss was counted.
        Ecosystem ecosystem(limited.Str());
        StartSettings settings;
        settings.controllerKind = ControllerKind::QL;
        settings.seed = 5;
        if (ecosystem.Start(settings)) _exit(3);
        for (long long tick = 1; tick <= 3000; ++tick) {
            ecosystem.MainTick();
            if (tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) ecosystem.EnvironmentTick();
        }
        ecosystem.EndRun();
        // Leaves at once, without the destructors and exit handlers that the child copied from the
        // test process.
        _exit(ecosystem.Tables().UnwrittenBytes() > 0 ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the lost bytes are counted";
    const std::string cut = Table(limited, RunTables::kLeaderRecordsFile);
    EXPECT_LE(cut.size(), 10000u);
    EXPECT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), '\n');
    // Together with the final newline this shows that the cut fell between rows and that no later
    // row was written after a lost one.
    EXPECT_TRUE(full.starts_with(cut));
}

}  // namespace
}  // namespace ecosim
