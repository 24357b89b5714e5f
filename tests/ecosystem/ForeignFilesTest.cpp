// Where a run expects a file of its own (its folder's lock, the checkpoint it saves), any
// other kind of thing of that name is refused with a message and left as it was: a FIFO,
// a folder, a symbolic link (dangling or leading out), a file linked from elsewhere, a
// device. A checkpoint never lands on one of the run's own records, tables, lock or
// manifest.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "storage/DataFolder.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/TickLoop.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr const char* kOutside = "a user's own file\n";

// A thing of some kind made at `at`; `outside` is a file elsewhere in the test's folder
// that it may lead to. False when this machine cannot make it (a device, without root).
struct PathKind {
    const char* name;
    const char* said;  // how the refusal names it
    // A checkpoint takes the place of a file linked from elsewhere (the other name keeps
    // what it held), as it takes that of any regular file.
    bool checkpointReplaces;
    std::function<bool(const fs::path& at, const fs::path& outside)> make;
};

const PathKind kKinds[] = {
    {"fifo", "a FIFO", false, [](const fs::path& at, const fs::path&) { return mkfifo(at.c_str(), 0644) == 0; }},
    {"folder", "a folder", false, [](const fs::path& at, const fs::path&) { return fs::create_directory(at); }},
    {"dangling link", "a symbolic link", false,
     [](const fs::path& at, const fs::path& outside) {
         fs::create_symlink(outside.parent_path() / "nowhere", at);
         return true;
     }},
    {"link out", "a symbolic link", false,
     [](const fs::path& at, const fs::path& outside) {
         fs::create_symlink(outside, at);
         return true;
     }},
    {"hard link", "a file with 2 links", true,
     [](const fs::path& at, const fs::path& outside) {
         fs::create_hard_link(outside, at);
         return true;
     }},
    {"device", "a device", false,
     [](const fs::path& at, const fs::path&) {
         return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null
     }},
};

// What the thing at `at` is, to see that it was left alone.
std::string Kind(const fs::path& at) {
    struct stat info {};
    if (lstat(at.c_str(), &info) != 0) return "missing";
    return std::to_string(info.st_mode) + "/" + std::to_string(info.st_nlink);
}

StartSettings Settings() {
    StartSettings settings;
    settings.controllerKind = ControllerKind::QL;
    settings.seed = 7;
    return settings;
}

class ForeignFiles : public testing::TestWithParam<PathKind> {};

TEST_P(ForeignFiles, ALockOfAnotherKindRefusesTheRunAndIsLeftAlone) {
    TempDir dir;
    const fs::path outside = dir / "notes.txt";
    WriteBytes(outside, kOutside);
    fs::create_directory(dir / "Program_Data");
    const fs::path lock = dir / "Program_Data" / std::string(FolderLock::kFileName);
    if (!GetParam().make(lock, outside)) GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    const std::string before = Kind(lock);

    Ecosystem ecosystem(dir.Str());
    const auto refused = ecosystem.Start(Settings());
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find(std::string("is ") + GetParam().said + ", not the lock file"),
              std::string::npos)
        << *refused;
    EXPECT_EQ(Kind(lock), before);
    EXPECT_EQ(ReadBytes(outside), kOutside);
    EXPECT_FALSE(fs::exists(dir / "Run_Tables"));
}

TEST_P(ForeignFiles, ACheckpointIsNotWrittenOverIt) {
    TempDir dir, elsewhere;
    const fs::path outside = elsewhere / "notes.txt";
    WriteBytes(outside, kOutside);
    Ecosystem ecosystem(dir.Str());
    ASSERT_EQ(ecosystem.Start(Settings()), std::nullopt);
    RunTicks(ecosystem, 30, {});
    // The name itself, and the name it is first written to.
    for (const fs::path& at : {elsewhere / "world.ecosim", elsewhere / "world.ecosim.partial"}) {
        const fs::path checkpoint = elsewhere / "world.ecosim";
        if (!GetParam().make(at, outside)) GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
        const std::string before = Kind(at);
        const auto problem = SaveCheckpoint(ecosystem, checkpoint.string(), {});
        if (GetParam().checkpointReplaces) {
            EXPECT_EQ(problem, std::nullopt);
        } else {
            ASSERT_TRUE(problem.has_value()) << at;
            EXPECT_NE(problem->find(std::string("which is ") + GetParam().said), std::string::npos)
                << *problem;
            EXPECT_EQ(Kind(at), before) << at;
        }
        EXPECT_EQ(ReadBytes(outside), kOutside);
        fs::remove_all(at);
        fs::remove_all(checkpoint);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignFiles, testing::ValuesIn(kKinds),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) c = c == ' ' ? '_' : c;
                             return name;
                         });

// The device that is everyone's: never replaced, whoever runs.
TEST(ForeignFilesTest, ACheckpointIsNeverWrittenOverDevNull) {
    TempDir dir;
    Ecosystem ecosystem(dir.Str());
    ASSERT_EQ(ecosystem.Start(Settings()), std::nullopt);
    const std::string before = Kind("/dev/null");
    const auto problem = SaveCheckpoint(ecosystem, "/dev/null", {});
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("which is a device"), std::string::npos) << *problem;
    EXPECT_EQ(Kind("/dev/null"), before);
}

// The run's own files are no place for its checkpoint, whatever their kind.
TEST(ForeignFilesTest, ACheckpointNeverReplacesTheRunsOwnFiles) {
    TempDir dir;
    Ecosystem ecosystem(dir.Str());
    ASSERT_EQ(ecosystem.Start(Settings()), std::nullopt);
    RunTicks(ecosystem, 300, {});
    ecosystem.FlushRecords();
    WriteBytes(dir / "run.json", "{}\n");
    const struct {
        std::string path;
        const char* said;
    } cases[] = {
        {"Program_Data/SwarmData_24.txt", "into the run's data folder"},
        {"Program_Data/.ecosim.lock", "into the run's data folder"},
        {"Program_Data/new.ecosim", "into the run's data folder"},
        {"Run_Tables/leader_records.csv", "into the run's tables' folder"},
        {"run.json", "would replace the run's manifest"},
    };
    for (const auto& c : cases) {
        const fs::path at = dir / c.path;
        const auto before = ReadBytes(at);
        const auto problem = SaveCheckpoint(ecosystem, at.string(), {});
        ASSERT_TRUE(problem.has_value()) << c.path;
        EXPECT_NE(problem->find(c.said), std::string::npos) << *problem;
        EXPECT_EQ(ReadBytes(at), before) << c.path;
    }
    // Through another name of the same folder too.
    fs::create_symlink(dir / "Program_Data", dir / "records");
    EXPECT_TRUE(SaveCheckpoint(ecosystem, (dir / "records" / "x.ecosim").string(), {}).has_value());
    // A second run in the same folder still finds it locked.
    Ecosystem second(dir.Str());
    EXPECT_TRUE(second.Start(Settings()).has_value());
}

}  // namespace
}  // namespace ecosim
