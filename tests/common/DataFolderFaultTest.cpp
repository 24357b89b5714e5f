// Records that cannot be written: every failure is skipped, counted, and never hangs, and
// nothing else of the folder is lost or changed. The same in the direct and buffered forms.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/DataFolder.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr const char* kBad = "Ethogram_1.txt";
constexpr const char* kGood = "SwarmData_1.txt";
const std::string kRow = "1 5 1 0.100000 0.000000 0.000000 0\r\n";

// Root passes over permission bits, so a read-only file is no fault for it.
bool RunningAsRoot() { return geteuid() == 0; }

// "full_disk__dev_full__buffered" and the like.
template <class Fault>
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Fault, RecordMode>>& info) {
    std::string name = std::get<0>(info.param).name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name + (std::get<1>(info.param) == RecordMode::Direct ? "_direct" : "_buffered");
}

struct RecordFault {
    const char* name;
    // Puts the fault in place of the record kBad inside a prepared folder.
    std::function<void(const fs::path& folder)> make;
    bool needsNonRoot = false;
    // What reading the record gives: nothing, or the content of a file that reads but
    // takes no writes.
    std::optional<std::string> reads = std::nullopt;
};

void PrintTo(const RecordFault& fault, std::ostream* out) { *out << fault.name; }

const RecordFault kRecordFaults[] = {
    {"full disk (/dev/full)", [](const fs::path& f) { fs::create_symlink("/dev/full", f / kBad); }},
    {"endless device (/dev/zero)",
     [](const fs::path& f) { fs::create_symlink("/dev/zero", f / kBad); }},
    {"folder of the record's name", [](const fs::path& f) { fs::create_directory(f / kBad); }},
    {"FIFO with no reader", [](const fs::path& f) { mkfifo((f / kBad).c_str(), 0644); }},
    {"read-only record",
     [](const fs::path& f) {
         WriteBytes(f / kBad, "");
         fs::permissions(f / kBad, fs::perms::owner_read | fs::perms::group_read);
     },
     /*needsNonRoot=*/true, /*reads=*/""},
};

class RecordFaultTest : public ::testing::TestWithParam<std::tuple<RecordFault, RecordMode>> {};

TEST_P(RecordFaultTest, IsSkippedCountedAndHarmsNothingElse) {
    const auto& [fault, mode] = GetParam();
    if (fault.needsNonRoot && RunningAsRoot()) GTEST_SKIP() << "root writes read-only files";
    TempDir dir;
    DataFolder folder(dir.Str(), mode);
    folder.Prepare();
    folder.Append(kGood, "0 0\r\n");
    folder.Flush();
    fault.make(folder.Path());
    const auto typeBefore = fs::symlink_status(folder.PathOf(kBad)).type();

    // The reader's round at an episode end, then the writer's rows.
    EXPECT_EQ(folder.Read(kBad), fault.reads);
    folder.Truncate(kBad);
    folder.Append(kBad, kRow);
    folder.Append(kGood, "1 0.5\r\n");
    EXPECT_EQ(folder.Read(kBad), fault.reads);
    folder.Truncate(kBad);
    folder.Append(kBad, kRow);
    folder.Flush();

    EXPECT_EQ(folder.UnwrittenBytes(), static_cast<long long>(2 * kRow.size()));
    // Only what landed is counted as kept.
    EXPECT_EQ(folder.BytesKept(), 12);
    EXPECT_EQ(folder.FilesCreated(), 1);
    EXPECT_EQ(fs::symlink_status(folder.PathOf(kBad)).type(), typeBefore);
    EXPECT_EQ(ReadBytes(folder.PathOf(kGood)), "0 0\r\n1 0.5\r\n");
    EXPECT_EQ(folder.Read(kGood), "0 0\r\n1 0.5\r\n");
}

INSTANTIATE_TEST_SUITE_P(BothForms, RecordFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kRecordFaults),
                                            ::testing::Values(RecordMode::Direct,
                                                              RecordMode::Buffered)),
                         CaseName<RecordFault>);

struct FolderFault {
    const char* name;
    // Returns the working directory whose Program_Data cannot take records.
    std::function<fs::path(const fs::path& root)> make;
    bool needsNonRoot = false;
};

void PrintTo(const FolderFault& fault, std::ostream* out) { *out << fault.name; }

const FolderFault kFolderFaults[] = {
    {"regular file named Program_Data",
     [](const fs::path& root) {
         WriteBytes(root / "Program_Data", "not a folder");
         return root;
     }},
    {"working directory through a regular file",
     [](const fs::path& root) {
         WriteBytes(root / "plain", "");
         return root / "plain";
     }},
    {"read-only working directory",
     [](const fs::path& root) {
         fs::create_directory(root / "locked");
         fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return root / "locked";
     },
     /*needsNonRoot=*/true},
    {"read-only Program_Data",
     [](const fs::path& root) {
         fs::create_directory(root / "Program_Data");
         fs::permissions(root / "Program_Data", fs::perms::owner_read | fs::perms::owner_exec);
         return root;
     },
     /*needsNonRoot=*/true},
};

class FolderFaultTest : public ::testing::TestWithParam<std::tuple<FolderFault, RecordMode>> {};

TEST_P(FolderFaultTest, EveryRecordIsSkippedAndCounted) {
    const auto& [fault, mode] = GetParam();
    if (fault.needsNonRoot && RunningAsRoot()) GTEST_SKIP() << "root writes read-only folders";
    TempDir dir;
    const fs::path working = fault.make(dir.Path());
    const auto before = FolderContents(dir.Path());
    {
        DataFolder folder(working.string(), mode);
        folder.Prepare();
        folder.Append(kGood, "0 0\r\n");
        EXPECT_EQ(folder.Read(kBad), std::nullopt);
        folder.Truncate(kBad);
        folder.Append(kBad, kRow);
        folder.Flush();
        EXPECT_EQ(folder.UnwrittenBytes(), static_cast<long long>(5 + kRow.size()));
    }
    EXPECT_EQ(FolderContents(dir.Path()), before);
    EXPECT_FALSE(fs::exists(working / "Program_Data" / kGood));
    // Give the test folder back its rights, so that it can be removed.
    std::error_code ignored;
    for (const auto& p : {working, working / "Program_Data"}) {
        if (fs::is_directory(p, ignored)) fs::permissions(p, fs::perms::owner_all, ignored);
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, FolderFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kFolderFaults),
                                            ::testing::Values(RecordMode::Direct,
                                                              RecordMode::Buffered)),
                         CaseName<FolderFault>);

// A file size limit stands for a disk that fills up part way: a record is cut at the limit,
// the rest is counted, and what did reach the disk is the record's true beginning.
TEST(DataFolderFault, AFileSizeLimitCutsARecordAndCountsTheRest) {
    for (const RecordMode mode : {RecordMode::Direct, RecordMode::Buffered}) {
        TempDir dir;
        constexpr rlim_t kLimit = 1000;
        std::string text;
        while (text.size() < 3 * kLimit) text += kRow;

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Without a handler, passing the limit would kill the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kLimit, kLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            DataFolder folder(dir.Str(), mode);
            folder.Prepare();
            for (std::size_t at = 0; at < text.size(); at += kRow.size()) {
                folder.Append(kBad, std::string_view(text).substr(at, kRow.size()));
            }
            folder.Append(kGood, "0 0\r\n");
            folder.Flush();
            const bool counted =
                folder.UnwrittenBytes() == static_cast<long long>(text.size() - kLimit);
            _exit(counted ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "unwritten bytes miscounted";
        const fs::path folder = dir / "Program_Data";
        EXPECT_EQ(ReadBytes(folder / kBad), text.substr(0, kLimit));
        EXPECT_EQ(ReadBytes(folder / kGood), "0 0\r\n");
    }
}

// The buffered form trusts what it knows of a file it emptied only while the disk agrees:
// rows written into the file by someone else are read, as the direct form reads them.
TEST(DataFolderFault, ABufferedFolderSeesAFileChangedBehindIt) {
    TempDir dir;
    DataFolder folder(dir.Str(), RecordMode::Buffered);
    folder.Prepare();
    folder.Truncate(kBad);
    WriteBytes(folder.PathOf(kBad), "damaged\r\n");
    EXPECT_EQ(folder.Read(kBad), "damaged\r\n");
    folder.Truncate(kBad);
    EXPECT_EQ(ReadBytes(folder.PathOf(kBad)), "");

    folder.Append(kBad, kRow);
    WriteBytes(folder.PathOf(kBad), "more damage\r\n");
    EXPECT_EQ(folder.Read(kBad), "more damage\r\n" + kRow);
    folder.Truncate(kBad);
    EXPECT_EQ(ReadBytes(folder.PathOf(kBad)), "");
}

// The buffered form keeps written files open; one deleted or emptied behind its back ends
// as the direct form leaves it: made anew with the rows appended since, or appended to.
TEST(DataFolderFault, AFileDeletedOrEmptiedBehindTheFolderEndsAsInTheDirectForm) {
    for (const RecordMode mode : {RecordMode::Direct, RecordMode::Buffered}) {
        SCOPED_TRACE(mode == RecordMode::Direct ? "direct" : "buffered");
        TempDir dir;
        DataFolder folder(dir.Str(), mode);
        folder.Prepare();
        folder.Append(kGood, "1\r\n");
        folder.Flush();
        fs::remove(folder.PathOf(kGood));
        folder.Append(kGood, "2\r\n");
        folder.Flush();
        EXPECT_EQ(ReadBytes(folder.PathOf(kGood)), "2\r\n");
        WriteBytes(folder.PathOf(kGood), "");
        folder.Append(kGood, "3\r\n");
        folder.Flush();
        EXPECT_EQ(ReadBytes(folder.PathOf(kGood)), "3\r\n");
        EXPECT_EQ(folder.UnwrittenBytes(), 0);
    }
}

// Many budgets' worth of appends over many files: every byte reaches its file once.
TEST(DataFolderFault, ManyFilesWrittenOverAndOverAllReachTheDisk) {
    TempDir dir;
    std::string expected;
    {
        DataFolder folder(dir.Str(), RecordMode::Buffered);
        folder.Prepare();
        const std::string line(1000, 'x');
        constexpr std::size_t kBudget =
            std::max(DataFolder::kMinBufferBudget, 300 * DataFolder::kBufferPerFile);
        const std::size_t appends = 3 * kBudget / line.size();
        for (std::size_t i = 0; i < appends; ++i) {
            folder.Append("RMS_" + std::to_string(i % 300) + ".txt", line);
            if (i % 300 == 7) expected += line;
        }
        EXPECT_EQ(folder.UnwrittenBytes(), 0);
    }
    EXPECT_EQ(ReadBytes(dir / "Program_Data" / "RMS_7.txt"), expected);
    EXPECT_EQ(FolderContents(dir / "Program_Data").size(), 300u);
}

}  // namespace
}  // namespace ecosim
