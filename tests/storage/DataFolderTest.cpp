/*
 * Checks what a DataFolder does with record files in ordinary use: where they lie, which old ones
 * Prepare deletes, and how appends, reads and truncations show on disk. Tests work in temporary
 * directories and compare real bytes. The buffered form is judged by the direct one: a script of
 * operations runs on a folder of each kind, and reads, files and counts must agree. Disk checks on
 * a buffered folder come after a Flush, a move assignment or the folder's end, since appended
 * bytes may still wait in memory before that.
 */
#include "storage/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(DataFolderTest, PathIsProgramDataInTheWorkingDirectory) {
    EXPECT_EQ(DataFolder("/tmp/run").Path(), "/tmp/run/Program_Data");
    // A slash at the end is not doubled, and an empty working directory stands for the current
    // one.
    EXPECT_EQ(DataFolder("/tmp/run/").Path(), "/tmp/run/Program_Data");
    EXPECT_EQ(DataFolder("").Path(), "./Program_Data");
    EXPECT_EQ(DataFolder("/tmp/run").PathOf("RMS_3.txt"), "/tmp/run/Program_Data/RMS_3.txt");
}

TEST(DataFolderTest, RecordFileNamesCarryTheSwarmNumber) {
    EXPECT_EQ(SwarmDataFileName(24), "SwarmData_24.txt");
    EXPECT_EQ(EthogramFileName(3), "Ethogram_3.txt");
    EXPECT_EQ(RmsFileName(0), "RMS_0.txt");
    EXPECT_EQ(EthogramFileName(1052), "Ethogram_1052.txt");
}

TEST(DataFolderTest, PrepareCreatesAMissingFolderAndTouchesNothingElse) {
    TempDir dir;
    // Named like a record but one level too high: Prepare must look inside Program_Data and
    // nowhere else.
    WriteBytes(dir / "SwarmData_1.txt", "beside the folder\r\n");
    {
        // The inner scope ends the folder before the is_empty check below, which would also count
        // a lock file still held.
        DataFolder folder(dir.Str());
        EXPECT_EQ(folder.Prepare(), std::nullopt);
        ASSERT_TRUE(fs::is_directory(folder.Path()));
        EXPECT_TRUE(test::FolderContents(folder.Path()).empty());
        EXPECT_EQ(ReadBytes(dir / "SwarmData_1.txt"), "beside the folder\r\n");
    }
    EXPECT_TRUE(fs::is_empty(dir / "Program_Data")) << "the folder's lock goes with it";
}

TEST(DataFolderTest, PrepareDeletesTheRecordsOfTheLastRunOnly) {
    TempDir dir;
    TempDir outside;
    const fs::path data = dir / "Program_Data";
    fs::create_directory(data);
    // The two SwarmData_3 and RMS_3 records and Ethogram_1.txt must go. The other six stay:
    // "notes.m.txt" and "a.mat.txt" although they end in .txt, the rest because .txt is not their
    // ending. Each file holds its own name, so a kept one can be checked for its bytes too.
    for (const char* name : {"SwarmData_3.txt", "RMS_3.txt", "Ethogram_1.txt", "notes.m.txt",
                             "a.mat.txt", "data.csv", "Ethogram_2.txt.bak", "README", ".txt.m"}) {
        WriteBytes(data / name, std::string(name) + "\r\n");
    }
    // Deleting a file takes write permission on its folder, not on the file, so a read-only record
    // must go like the others.
    fs::permissions(data / "Ethogram_1.txt", fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::others_read);
    // Links by the same rule as files: the link goes, never what it leads to.
    WriteBytes(outside / "target.txt", "outside\r\n");
    fs::create_directory(outside / "folder");
    WriteBytes(outside / "folder" / "RMS_1.txt", "outside\r\n");
    fs::create_symlink(outside / "target.txt", data / "x.txt");
    fs::create_symlink(outside / "folder", data / "RMS_9.txt");
    // A link to nothing must be deleted as well, although a check that follows links would report
    // it as missing.
    fs::create_symlink(outside / "nothing", data / "SwarmData_9.txt");
    fs::create_symlink(outside / "target.txt", data / "kept.m.txt");
    // A hard link is a second name of the same file: removing this one must leave target.txt with
    // its bytes, which is read back below.
    fs::create_hard_link(outside / "target.txt", data / "Ethogram_9.txt");
    // A folder is no record even when its name ends in .txt, so it stays with what it holds.
    fs::create_directory(data / "d.txt");
    WriteBytes(data / "d.txt" / "inner.txt", "inner\r\n");

    // The temporary ends with this statement, so the checks below see the directory after its
    // DataFolder is gone.
    DataFolder(dir.Str()).Prepare();

    for (const char* gone : {"SwarmData_3.txt", "RMS_3.txt", "Ethogram_1.txt", "x.txt", "RMS_9.txt",
                             "SwarmData_9.txt", "Ethogram_9.txt"}) {
        // symlink_status looks at the link itself. Plain exists() follows links and would call
        // SwarmData_9.txt gone even if the dangling link were still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(data / gone))) << gone << " was kept";
    }
    for (const char* kept :
         {"notes.m.txt", "a.mat.txt", "data.csv", "Ethogram_2.txt.bak", "README", ".txt.m"}) {
        EXPECT_EQ(ReadBytes(data / kept), std::string(kept) + "\r\n") << kept;
    }
    EXPECT_TRUE(fs::is_symlink(data / "kept.m.txt"));
    EXPECT_EQ(ReadBytes(outside / "target.txt"), "outside\r\n");
    EXPECT_EQ(ReadBytes(outside / "folder" / "RMS_1.txt"), "outside\r\n");
    EXPECT_TRUE(fs::is_directory(data / "d.txt"));
    EXPECT_EQ(ReadBytes(data / "d.txt" / "inner.txt"), "inner\r\n");
}

TEST(DataFolderTest, AppendReadAndTruncate) {
    TempDir dir;
    DataFolder folder(dir.Str());
    folder.Prepare();
    // A missing file reads as nullopt, an emptied one as an empty string; the checks below rely on
    // the difference.
    EXPECT_EQ(folder.Read("RMS_1.txt"), std::nullopt);

    folder.Append("RMS_1.txt", "0\r\n");
    folder.Append("RMS_1.txt", "");
    // The length is given because the text holds a NUL, at which a plain literal would end. Three
    // bytes, none and five make the eight expected below.
    folder.Append("RMS_1.txt", std::string("2\r\n\0x", 5));
    EXPECT_EQ(folder.Read("RMS_1.txt"), std::string("0\r\n2\r\n\0x", 8));
    // Bytes go to disk as given: no line-end translation.
    EXPECT_EQ(ReadBytes(folder.PathOf("RMS_1.txt")), std::string("0\r\n2\r\n\0x", 8));

    folder.Truncate("RMS_1.txt");
    EXPECT_EQ(folder.Read("RMS_1.txt"), "");
    // Truncating a file that does not exist creates it empty, so the read gives "" and not
    // nullopt.
    folder.Truncate("Ethogram_7.txt");
    EXPECT_EQ(folder.Read("Ethogram_7.txt"), "");
    folder.Append("Ethogram_7.txt", "a\r\n");
    EXPECT_EQ(folder.Read("Ethogram_7.txt"), "a\r\n");
}

TEST(DataFolderTest, WithoutTheFolderNothingIsCreated) {
    TempDir dir;
    DataFolder folder(dir.Str());
    // Prepare was not called, and neither Append nor Truncate may make the folder on its own.
    folder.Append("SwarmData_24.txt", "0 0\r\n");
    folder.Truncate("Ethogram_24.txt");
    EXPECT_EQ(folder.Read("SwarmData_24.txt"), std::nullopt);
    EXPECT_FALSE(fs::exists(folder.Path()));
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(DataFolderTest, PrepareIsSilentWhenTheFolderCannotBeMade) {
    TempDir dir;
    // The working directory itself is missing.
    DataFolder missingParent((dir / "gone" / "deeper").string());
    // Both "gone" and "deeper" are missing, so this also shows that Prepare does not create the
    // parents of its folder.
    missingParent.Prepare();
    missingParent.Append("RMS_1.txt", "0\r\n");
    EXPECT_FALSE(fs::exists(dir / "gone"));

    // A regular file holds the folder's name.
    WriteBytes(dir / "Program_Data", "not a folder");
    DataFolder blocked(dir.Str());
    blocked.Prepare();
    EXPECT_EQ(ReadBytes(dir / "Program_Data"), "not a folder");
}

// One step of a script run on a folder: what a Read gives, or nothing for the other steps.
struct Operation {
    enum Kind { Append, Read, Truncate, Prepare, Flush } kind;
    // Both pointers are borrowed: the strings behind them must outlive the script. A text ends at
    // its first NUL, so bytes such as those in the append test above cannot be scripted.
    const char* file = "";
    const char* text = "";
};

std::vector<std::optional<std::string>> RunScript(DataFolder& folder,
                                                  const std::vector<Operation>& script) {
    // One entry for each Read, in script order, with nullopt for a missing file; the results of
    // two folders can so be compared entry by entry.
    std::vector<std::optional<std::string>> reads;
    for (const auto& op : script) {
        switch (op.kind) {
            case Operation::Append: folder.Append(op.file, op.text); break;
            case Operation::Read: reads.push_back(folder.Read(op.file)); break;
            case Operation::Truncate: folder.Truncate(op.file); break;
            case Operation::Prepare: folder.Prepare(); break;
            case Operation::Flush: folder.Flush(); break;
        }
    }
    return reads;
}

// The folder's own count of what it keeps agrees with what is on disk, when every file
// there was made since its last Prepare.
void ExpectCountsMatchTheDisk(DataFolder& folder) {
    // Waiting bytes must be on disk before file sizes are added up, or a buffered folder would
    // seem to keep more than it wrote. The folder must exist here, since directory_iterator throws
    // when it does not.
    folder.Flush();
    long long bytes = 0, files = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().filename() == FolderLock::kFileName) continue;  // the run's, not a record
        bytes += static_cast<long long>(entry.file_size());
        ++files;
    }
    EXPECT_EQ(folder.BytesKept(), bytes);
    EXPECT_EQ(folder.FilesCreated(), files);
}

// Runs the script on a direct and on a buffered folder: both must read the same and leave
// the same files, which are returned, and count them right.
std::map<std::string, std::string> ExpectBufferedEndsAsDirect(const std::vector<Operation>& script) {
    // Each form gets a directory of its own, so that neither finds the other's files or lock.
    TempDir directDir, bufferedDir;
    std::vector<std::optional<std::string>> directReads, bufferedReads;
    {
        DataFolder direct(directDir.Str(), RecordMode::Direct);
        directReads = RunScript(direct, script);
        // Counted while the folder is alive; its files are compared with the other form's after
        // both folders have ended.
        ExpectCountsMatchTheDisk(direct);
    }
    {
        DataFolder buffered(bufferedDir.Str(), RecordMode::Buffered);
        bufferedReads = RunScript(buffered, script);
        ExpectCountsMatchTheDisk(buffered);
    }
    EXPECT_EQ(bufferedReads, directReads);
    auto directFiles = test::FolderContents(directDir / "Program_Data");
    EXPECT_EQ(test::FolderContents(bufferedDir / "Program_Data"), directFiles);
    return directFiles;
}

// Buffered appends read back and end on disk exactly as direct ones.
TEST(DataFolderTest, BufferedRecordsEndAsDirectOnes) {
    using O = Operation;
    // Appends, truncations and reads meet here in orders that a buffer could get wrong. For
    // example, "c" is dropped by a Truncate before any Flush, and the second Truncate finds
    // nothing left; then "d" is flushed while "e" may still wait, and the read must join them as
    // "d\r\ne\r\n". The second Prepare clears it all, so SwarmData_1.txt then reads as nullopt.
    const std::vector<Operation> script = {
        {O::Prepare},
        {O::Append, "Ethogram_1.txt", "a\r\n"},
        {O::Read, "Ethogram_1.txt"},
        {O::Truncate, "Ethogram_1.txt"},
        {O::Read, "Ethogram_1.txt"},
        {O::Append, "Ethogram_1.txt", "b\r\n"},
        {O::Read, "Ethogram_1.txt"},
        {O::Append, "Ethogram_1.txt", "c\r\n"},
        {O::Append, "SwarmData_1.txt", "0 0\r\n"},
        {O::Truncate, "Ethogram_1.txt"},
        {O::Truncate, "Ethogram_1.txt"},
        {O::Read, "Ethogram_1.txt"},
        {O::Append, "Ethogram_1.txt", "d\r\n"},
        {O::Flush},
        {O::Append, "Ethogram_1.txt", "e\r\n"},
        {O::Read, "Ethogram_1.txt"},
        {O::Read, "RMS_1.txt"},
        {O::Append, "RMS_1.txt", "0\r\n"},
        {O::Read, "SwarmData_1.txt"},
        {O::Append, "SwarmData_1.txt", "1 1\r\n"},
        {O::Prepare},
        {O::Read, "SwarmData_1.txt"},
        {O::Append, "RMS_2.txt", "2\r\n"},
        {O::Read, "RMS_2.txt"},
        {O::Append, "RMS_2.txt", "3\r\n"},
        {O::Truncate, "Ethogram_2.txt"},
        {O::Append, "Ethogram_2.txt", "f\r\n"},
        // Names that look like a swarm's record but are files of their own.
        {O::Append, "Ethogram_02.txt", "g\r\n"},
        {O::Append, "Ethogram_-2.txt", "h\r\n"},
        {O::Append, "Ethogram_4294967298.txt", "i\r\n"},
        {O::Append, "ethogram_2.txt", "j\r\n"},
        {O::Read, "Ethogram_2.txt"},
        {O::Read, "Ethogram_02.txt"},
    };
    // Left after the second Prepare are RMS_2.txt, Ethogram_2.txt and the four lookalikes.
    // 4294967298 is 2^32 + 2, which would become 2 if cut to 32 bits and fall together with swarm
    // 2.
    EXPECT_EQ(ExpectBufferedEndsAsDirect(script).size(), 6u);
}

// A file read back and emptied over and over, as the table-steered controllers do at every
// episode end, beside files that only grow: the bytes it leaves behind are taken back
// many times over before anything is written out, and nothing of the others is lost.
TEST(DataFolderTest, FilesEmptiedOverAndOverLeaveTheOthersWhole) {
    using O = Operation;
    // The script keeps c_str() pointers into row and lines, so both must stay unchanged until it
    // has run.
    const std::string row(200, 'r');
    const std::string lines[] = {"0 0\r\n", "1 0.5\r\n", "2 1\r\n"};
    std::vector<Operation> script = {{O::Prepare}, {O::Truncate, "Ethogram_1.txt"}};
    // Enough rounds for the 200-byte rows alone to add up to about eight times the smallest buffer
    // budget.
    const std::size_t rounds = 8 * DataFolder::kMinBufferBudget / row.size();
    for (std::size_t i = 0; i < rounds; ++i) {
        script.push_back({O::Append, "Ethogram_1.txt", row.c_str()});
        script.push_back({O::Append, "SwarmData_1.txt", lines[i % 3].c_str()});
        // True at rounds 6, 13, 20 and so on: the file reaches 7 * 200 = 1400 bytes, is read whole
        // and emptied.
        if (i % 7 == 6) {
            script.push_back({O::Read, "Ethogram_1.txt"});
            script.push_back({O::Truncate, "Ethogram_1.txt"});
        }
        // Rounds 3, 503, 1003 and so on: a file with few appends, whose bytes must survive long
        // stretches of work on the others.
        if (i % 500 == 3) script.push_back({O::Append, "RMS_1.txt", lines[i % 3].c_str()});
    }
    script.push_back({O::Read, "Ethogram_1.txt"});
    ExpectBufferedEndsAsDirect(script);
}

// A folder moves with its waiting bytes, which then reach the disk once, in order.
TEST(DataFolderTest, AMovedFolderTakesItsWaitingBytesAlong) {
    TempDir dir;
    DataFolder folder(dir.Str(), RecordMode::Buffered);
    folder.Prepare();
    folder.Append("RMS_1.txt", "0\r\n");
    DataFolder moved(std::move(folder));
    // The first row was appended before the move and may still be waiting, so this read shows that
    // the new owner has it and adds to it in order.
    moved.Append("RMS_1.txt", "1\r\n");
    EXPECT_EQ(moved.Read("RMS_1.txt"), "0\r\n1\r\n");
    moved.Append("RMS_1.txt", "2\r\n");
    // Not prepared on purpose: the directory is held by the moved folder, so Prepare would be
    // refused. Appending works because Program_Data exists already.
    DataFolder assigned(dir.Str(), RecordMode::Buffered);
    assigned.Append("RMS_2.txt", "a\r\n");
    assigned = std::move(moved);  // writes out its own bytes first
    // Read before any Flush, so the assignment itself must have written these bytes.
    EXPECT_EQ(ReadBytes(dir / "Program_Data" / "RMS_2.txt"), "a\r\n");
    assigned.Flush();
    EXPECT_EQ(ReadBytes(dir / "Program_Data" / "RMS_1.txt"), "0\r\n1\r\n2\r\n");
}

TEST(DataFolderTest, BufferedOrOffWithoutTheFolderCreatesNothing) {
    for (const RecordMode mode : {RecordMode::Buffered, RecordMode::Off}) {
        TempDir dir;
        {
            DataFolder folder(dir.Str(), mode);
            folder.Append("SwarmData_24.txt", "0 0\r\n");
            folder.Truncate("Ethogram_24.txt");
            folder.Append("Ethogram_24.txt", "1 5 1 0.1 0.0 0.0 0\r\n");
            EXPECT_EQ(folder.Read("SwarmData_24.txt"), std::nullopt);
            // Flush and then the end of the scope each give waiting bytes a chance to reach the
            // disk; neither may create anything.
            folder.Flush();
        }
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
    // Off neither clears an earlier run's records nor writes into their folder.
    TempDir dir;
    // Now the folder exists and holds a record, which a Prepare in the other modes would delete.
    fs::create_directory(dir.Path() / "Program_Data");
    WriteBytes(dir.Path() / "Program_Data" / "RMS_1.txt", "7\r\n");
    DataFolder folder(dir.Str(), RecordMode::Off);
    folder.Prepare();
    folder.Append("RMS_1.txt", "0\r\n");
    folder.Flush();
    EXPECT_EQ(ReadBytes(folder.PathOf("RMS_1.txt")), "7\r\n");
    EXPECT_EQ(test::FolderContents(folder.Path()).size(), 1u);
    EXPECT_FALSE(fs::exists(folder.PathOf(std::string(FolderLock::kFileName)))) << "no lock taken";
}

}  // namespace
}  // namespace ecosim
