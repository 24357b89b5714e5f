// One writer per data folder: a folder prepared for one run refuses a second, in this
// process or another, through a link too, naming the holder; a holder that ends or dies
// leaves the folder free.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "storage/DataFolder.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Holder(pid_t pid) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return "(process " + std::to_string(pid) + " on " + host + ")";
}

std::string Refusal(const DataFolder& folder, pid_t holder) {
    return "Another run is writing its records into '" + folder.Path() + "' " + Holder(holder) +
           ". Wait for it to end, or give this run a data folder of its own.";
}

TEST(DataFolderLockTest, ASecondFolderOnTheSameDirectoryIsRefusedUntilTheFirstLetsGo) {
    TempDir dir;
    DataFolder first(dir.Str(), RecordMode::Buffered);
    ASSERT_EQ(first.Prepare(), std::nullopt);
    first.Append("RMS_1.txt", "1\r\n");
    first.Flush();
    {
        DataFolder second(dir.Str(), RecordMode::Buffered);
        EXPECT_EQ(second.Prepare(), Refusal(second, getpid()));
        second.Append("RMS_1.txt", "2\r\n");  // refused folders write nothing
    }
    EXPECT_EQ(test::ReadBytes(dir / "Program_Data" / "RMS_1.txt"), "1\r\n");
    // The holder may start again (a window's next Start); then it lets go (its Stop).
    EXPECT_EQ(first.Prepare(), std::nullopt);
    first.Release();
    EXPECT_FALSE(fs::exists(dir / "Program_Data" / FolderLock::kFileName));
    DataFolder third(dir.Str());
    EXPECT_EQ(third.Prepare(), std::nullopt);
}

// The lock is the folder's, not the name's: a Program_Data that links to a folder in use
// is refused too.
TEST(DataFolderLockTest, AFolderReachedThroughALinkIsTheSameFolder) {
    TempDir dir, other;
    DataFolder first(dir.Str());
    ASSERT_EQ(first.Prepare(), std::nullopt);
    fs::create_symlink(dir / "Program_Data", other / "Program_Data");
    DataFolder second(other.Str());
    EXPECT_EQ(second.Prepare(), Refusal(second, getpid()));
}

// Another process holds the folder: it is named, and once it is killed, with no chance to
// clean up, the folder is free at once.
TEST(DataFolderLockTest, AKilledHolderNeverBlocks) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        DataFolder folder(dir.Str());
        const bool held = !folder.Prepare().has_value();
        [[maybe_unused]] const ssize_t told = write(ready[1], held ? "y" : "n", 1);
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    DataFolder folder(dir.Str());
    EXPECT_EQ(folder.Prepare(), Refusal(folder, holder));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(folder.Prepare(), std::nullopt);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
}  // namespace ecosim
