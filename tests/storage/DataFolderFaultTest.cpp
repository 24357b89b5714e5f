// Records that cannot be written: every failure is skipped, counted, and never hangs;
// nothing else of the folder is lost or changed, and nothing outside it is ever written. A
// record file always holds whole records, a beginning of what the run appended. The same
// in the direct and buffered forms.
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
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "storage/DataFolder.h"
#include "tests/common/TempDir.h"
#include "tests/common/Unprivileged.h"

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
    // Puts the fault in place of the record kBad inside a prepared folder; outside is a
    // folder beside the working directory, holding kDecoy.
    std::function<void(const fs::path& folder, const fs::path& outside)> make;
    bool needsNonRoot = false;
    // What reading the record gives before anything was refused.
    std::optional<std::string> firstRead = std::nullopt;
};

void PrintTo(const RecordFault& fault, std::ostream* out) { *out << fault.name; }

constexpr const char* kDecoy = "decoy.txt";
const std::string kDecoyBytes = "not a record\r\n";

const RecordFault kRecordFaults[] = {
    {"link to a file outside",
     [](const fs::path& f, const fs::path& o) { fs::create_symlink(o / kDecoy, f / kBad); }},
    {"link to a folder outside",
     [](const fs::path& f, const fs::path& o) { fs::create_symlink(o, f / kBad); }},
    {"link to nothing",
     [](const fs::path& f, const fs::path& o) { fs::create_symlink(o / "none.txt", f / kBad); }},
    {"second hard link outside",
     [](const fs::path& f, const fs::path& o) { fs::create_hard_link(o / kDecoy, f / kBad); }},
    {"folder of the record's name",
     [](const fs::path& f, const fs::path&) { fs::create_directory(f / kBad); }},
    {"FIFO with no reader",
     [](const fs::path& f, const fs::path&) { mkfifo((f / kBad).c_str(), 0644); }},
    {"read-only record",
     [](const fs::path& f, const fs::path&) {
         WriteBytes(f / kBad, "");
         fs::permissions(f / kBad, fs::perms::owner_read | fs::perms::group_read);
     },
     /*needsNonRoot=*/true, /*firstRead=*/""},
};

class RecordFaultTest : public ::testing::TestWithParam<std::tuple<RecordFault, RecordMode>> {};

TEST_P(RecordFaultTest, IsSkippedCountedAndHarmsNothingElse) {
    const auto& [fault, mode] = GetParam();
    if (fault.needsNonRoot && RunningAsRoot()) GTEST_SKIP() << "root writes read-only files";
    TempDir dir, outside;
    WriteBytes(outside / kDecoy, kDecoyBytes);
    DataFolder folder(dir.Str(), mode);
    folder.Prepare();
    folder.Append(kGood, "0 0\r\n");
    folder.Flush();
    fault.make(folder.Path(), outside.Path());
    const auto typeBefore = fs::symlink_status(folder.PathOf(kBad)).type();

    // The reader's round at an episode end, then the writer's rows.
    EXPECT_EQ(folder.Read(kBad), fault.firstRead);
    folder.Truncate(kBad);
    folder.Append(kBad, kRow);
    folder.Append(kGood, "1 0.5\r\n");
    EXPECT_EQ(folder.Read(kBad), std::nullopt);
    folder.Truncate(kBad);
    folder.Append(kBad, kRow);
    folder.Flush();

    EXPECT_EQ(folder.UnwrittenBytes(), static_cast<long long>(2 * kRow.size()));
    EXPECT_EQ(folder.IncompleteFiles(), 1);
    // Only what landed is counted as kept.
    EXPECT_EQ(folder.BytesKept(), 12);
    EXPECT_EQ(folder.FilesCreated(), 1);
    EXPECT_EQ(fs::symlink_status(folder.PathOf(kBad)).type(), typeBefore);
    EXPECT_EQ(test::FolderContents(outside.Path()),
              (std::map<std::string, std::string>{{kDecoy, kDecoyBytes}}));
    EXPECT_EQ(ReadBytes(folder.PathOf(kGood)), "0 0\r\n1 0.5\r\n");
    EXPECT_EQ(folder.Read(kGood), "0 0\r\n1 0.5\r\n");
}

INSTANTIATE_TEST_SUITE_P(BothForms, RecordFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kRecordFaults),
                                            ::testing::Values(RecordMode::Direct,
                                                              RecordMode::Buffered)),
                         CaseName<RecordFault>);

// The same faults put in place of a record the run has written to (and, buffered, keeps
// open): the file takes nothing more, and nothing outside the folder changes.
struct Swap {
    const char* name;
    std::function<void(const fs::path& record, const fs::path& outside)> make;
    // What the folder outside holds afterwards, besides the decoy.
    std::map<std::string, std::string> alsoOutside;
};

void PrintTo(const Swap& swap, std::ostream* out) { *out << swap.name; }

const Swap kSwaps[] = {
    {"replaced by a link to a file outside",
     [](const fs::path& r, const fs::path& o) {
         fs::create_symlink(o / kDecoy, r.string() + ".new");
         fs::rename(r.string() + ".new", r);
     },
     {}},
    {"moved out, a link in its place",
     [](const fs::path& r, const fs::path& o) {
         fs::rename(r, o / "moved.txt");
         fs::create_symlink(o / kDecoy, r);
     },
     {{"moved.txt", "0 0\r\n"}}},
    {"given a second hard link outside",
     [](const fs::path& r, const fs::path& o) { fs::create_hard_link(r, o / "hard.txt"); },
     {{"hard.txt", "0 0\r\n"}}},
};

class SwappedRecordTest : public ::testing::TestWithParam<std::tuple<Swap, RecordMode>> {};

TEST_P(SwappedRecordTest, TakesNothingMoreAndNothingOutsideChanges) {
    const auto& [swap, mode] = GetParam();
    TempDir dir, outside;
    WriteBytes(outside / kDecoy, kDecoyBytes);
    DataFolder folder(dir.Str(), mode);
    folder.Prepare();
    folder.Append(kGood, "0 0\r\n");
    folder.Append(kBad, kRow);
    folder.Flush();
    swap.make(folder.PathOf(kGood), outside.Path());

    folder.Append(kGood, "1 0.5\r\n");
    folder.Append(kBad, kRow);
    folder.Flush();
    folder.Append(kGood, "2 1\r\n");
    EXPECT_EQ(folder.Read(kGood), std::nullopt);
    folder.Flush();

    EXPECT_EQ(folder.UnwrittenBytes(), static_cast<long long>(std::string("1 0.5\r\n2 1\r\n").size()));
    EXPECT_EQ(folder.IncompleteFiles(), 1);
    auto expectedOutside = swap.alsoOutside;
    expectedOutside[kDecoy] = kDecoyBytes;
    EXPECT_EQ(test::FolderContents(outside.Path()), expectedOutside);
    EXPECT_EQ(ReadBytes(folder.PathOf(kBad)), kRow + kRow);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SwappedRecordTest,
                         ::testing::Combine(::testing::ValuesIn(kSwaps),
                                            ::testing::Values(RecordMode::Direct,
                                                              RecordMode::Buffered)),
                         CaseName<Swap>);

// Users keep their records on another disk with Program_Data a link to a folder there.
TEST(DataFolderFault, AProgramDataLinkedToAFolderIsUsedAndNamed) {
    for (const RecordMode mode : {RecordMode::Direct, RecordMode::Buffered}) {
        TempDir dir, disk;
        fs::create_symlink(disk.Path(), dir / "Program_Data");
        WriteBytes(disk / "RMS_1.txt", "last run\r\n");
        {
            DataFolder folder(dir.Str(), mode);
            EXPECT_EQ(folder.Prepare(), std::nullopt);
            EXPECT_EQ(folder.LinkedFolder(), fs::canonical(disk.Path()).string());
            folder.Append(kGood, "0 0\r\n");
        }
        EXPECT_TRUE(fs::is_symlink(dir / "Program_Data"));
        EXPECT_EQ(test::FolderContents(disk.Path()),
                  (std::map<std::string, std::string>{{kGood, "0 0\r\n"}}));
    }
    TempDir plain;
    DataFolder folder(plain.Str());
    folder.Prepare();
    EXPECT_EQ(folder.LinkedFolder(), std::nullopt);
}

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
        EXPECT_EQ(folder.IncompleteFiles(), 2);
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

// A file size limit stands for a disk that fills up part way: a record is cut back to its
// last whole record (a line; for an ethogram file a whole block of rows) and takes nothing
// more, even when room comes back, so that it never holds a gap; the rest is counted.
struct SizeLimitCase {
    const char* name;
    std::string record;  // what every append adds
};

TEST(DataFolderFault, AFileSizeLimitLeavesWholeRecordsAndNoGap) {
    std::string block;
    for (int row = 0; row < 8; ++row) block += kRow;
    const SizeLimitCase cases[] = {{"lines", kRow}, {"blocks of rows", block}};
    for (const SizeLimitCase& c : cases) {
        for (const RecordMode mode : {RecordMode::Direct, RecordMode::Buffered}) {
            SCOPED_TRACE(std::string(c.name) + (mode == RecordMode::Direct ? ", direct" : ", buffered"));
            TempDir dir;
            constexpr rlim_t kLimit = 1000;
            const std::size_t appends = 3 * kLimit / c.record.size() + 1;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Without a handler, passing the limit would kill the process.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{kLimit, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &limit);
                DataFolder folder(dir.Str(), mode);
                folder.Prepare();
                for (std::size_t i = 0; i < appends; ++i) folder.Append(kBad, c.record);
                folder.Append(kGood, "0 0\r\n");
                folder.Flush();
                // Room again: the cut file stays as it is.
                limit.rlim_cur = RLIM_INFINITY;
                setrlimit(RLIMIT_FSIZE, &limit);
                folder.Append(kBad, c.record);
                folder.Flush();
                const std::size_t kept = kLimit / c.record.size() * c.record.size();
                const bool counted =
                    folder.UnwrittenBytes() ==
                        static_cast<long long>((appends + 1) * c.record.size() - kept) &&
                    folder.IncompleteFiles() == 1;
                _exit(counted ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 0) << "unwritten bytes miscounted";
            const fs::path folder = dir / "Program_Data";
            std::string whole;
            while (whole.size() + c.record.size() <= kLimit) whole += c.record;
            EXPECT_EQ(ReadBytes(folder / kBad), whole);
            EXPECT_EQ(ReadBytes(folder / kGood), "0 0\r\n");
        }
    }
}

// Record files of the last run that Start cannot delete (the folder is not the user's to
// change, though the files are theirs to write): left as they were, never appended to, and
// named. Tried as an unprivileged user, since root deletes them all the same.
TEST(DataFolderFault, StaleFilesAreLeftAsTheyWereAndNamed) {
    for (const RecordMode mode : {RecordMode::Direct, RecordMode::Buffered}) {
        SCOPED_TRACE(mode == RecordMode::Direct ? "direct" : "buffered");
        TempDir dir;
        const fs::path data = dir / "Program_Data";
        fs::create_directory(data);
        for (const char* name : {kGood, "RMS_1.txt"}) {
            WriteBytes(data / name, "the last run's\r\n");
            fs::permissions(data / name, fs::perms::all);
        }
        fs::permissions(data, fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write |
                                                 fs::perms::others_write));
        fs::permissions(dir.Path(), fs::perms::all);
        const std::optional<int> status = test::RunUnprivileged([&] {
            DataFolder folder(dir.Str(), mode);
            if (folder.Prepare()) return 1;
            if (folder.StaleFiles() != std::vector<std::string>{"RMS_1.txt", kGood}) return 2;
            folder.Append(kGood, "0 0\r\n");
            folder.Flush();
            if (folder.Read(kGood) != std::nullopt) return 3;
            return folder.UnwrittenBytes() == 5 && folder.IncompleteFiles() == 2 ? 0 : 4;
        });
        fs::permissions(data, fs::perms::owner_all);
        if (status == test::kCannotDropPrivileges) GTEST_SKIP() << "cannot become an unprivileged user";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadBytes(data / kGood), "the last run's\r\n");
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
