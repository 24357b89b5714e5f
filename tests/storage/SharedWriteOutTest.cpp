// A write-out shared among threads leaves the folder, its counts and its ledger exactly as
// one thread writing the files one after the other: the same bytes in every file, the same
// files refused for the same faults, the same descriptors trusted only while their names
// still lead to them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/WorkerPool.h"
#include "storage/DataFolder.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::TempDir;
using test::WriteBytes;

// Fewer descriptors than files, so that later write-outs mix files kept open with files
// opened again by name, and the threads open more than kLeastSharedOpens each time.
class FewDescriptors {
  public:
    explicit FewDescriptors(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(soft, saved_.rlim_cur);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FewDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

constexpr int kFiles = 3000;

std::string NameOf(int i) { return "RMS_" + std::to_string(i) + ".txt"; }

// Faults in place of some records before the run: each must be refused the same way. A
// device (the null device, which would swallow the rows) only where one may be made.
bool PlantFaults(const fs::path& records, const fs::path& outside) {
    WriteBytes(outside / "decoy.txt", "not a record\r\n");
    fs::create_symlink(outside / "decoy.txt", records / NameOf(11));
    fs::create_directory(records / NameOf(12));
    mkfifo((records / NameOf(13)).c_str(), 0644);
    fs::create_hard_link(outside / "decoy.txt", records / NameOf(14));
    WriteBytes(records / "SwarmData_1.txt", "");  // not a stale record: a file of the run
    return mknod((records / NameOf(15)).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

struct Outcome {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> outside;
    long long unwritten, incomplete, kept, created;
    std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>> ledger;
    std::vector<std::string> refused;
    bool device;  // planted, and still the device at the end
    bool operator==(const Outcome&) const = default;
};

Outcome WriteFourRounds(int threads) {
    TempDir dir, outside;
    WorkerPool pool(threads);
    DataFolder folder(dir.Str(), RecordMode::Buffered);
    folder.WriteOutOn(&pool);
    const auto problem = folder.Prepare();
    EXPECT_EQ(problem, std::nullopt);
    const bool device = PlantFaults(folder.Path(), outside.Path());
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            folder.Append(NameOf(i), std::to_string(round) + " " + std::to_string(i) + "\r\n");
        }
        folder.Append("SwarmData_1.txt", std::to_string(round) + "\r\n");
        folder.Flush();
        // Behind the folder's back: a file kept open is deleted, another replaced by a link
        // out; the descriptors kept for them must not be written through.
        if (round == 1) {
            fs::remove(fs::path(folder.Path()) / NameOf(1));
            fs::remove(fs::path(folder.Path()) / NameOf(2));
            fs::create_symlink(outside.Path() / "decoy.txt", fs::path(folder.Path()) / NameOf(2));
        }
    }
    Outcome o{FolderContents(folder.Path()), FolderContents(outside.Path()), folder.UnwrittenBytes(),
              folder.IncompleteFiles(), folder.BytesKept(), folder.FilesCreated(), {}, {}, false};
    DataFolder::State state = folder.SaveState();
    for (const FilePrefix& f : state.files) o.ledger.emplace_back(f.name, f.size, f.digest);
    o.refused = state.refused;
    o.device = device && fs::is_character_file(fs::symlink_status(fs::path(folder.Path()) / NameOf(15)));
    folder.WriteOutOn(nullptr);
    return o;
}

TEST(SharedWriteOut, EndsAsOneThreadWritingFileAfterFile) {
    const FewDescriptors few(1600);  // the folder keeps at most 800 open
    const Outcome alone = WriteFourRounds(1);
    // The run itself: every good file has its four rows, the faults none.
    ASSERT_EQ(alone.files.at(NameOf(0)), "0 0\r\n1 0\r\n2 0\r\n3 0\r\n");
    ASSERT_EQ(alone.files.at(NameOf(1)), "2 1\r\n3 1\r\n");  // made anew after its deletion
    ASSERT_EQ(alone.files.count(NameOf(12)), 0u);             // a folder, left alone
    // The four faults (five with the device) and the link put in place of file 2.
    ASSERT_EQ(alone.incomplete, alone.device ? 6 : 5);
    ASSERT_EQ(alone.outside.at("decoy.txt"), "not a record\r\n");
    for (const int threads : {2, 8}) {
        EXPECT_TRUE(WriteFourRounds(threads) == alone) << threads << " threads";
    }
}

}  // namespace
}  // namespace ecosim
