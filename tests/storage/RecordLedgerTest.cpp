// What a saved world keeps of its data folder: the size and hash of what the run wrote into
// each record file, kept as it wrote, match the files on disk whatever happened to them:
// appends, emptying, removal, and a write cut back to its last whole record.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "storage/DataFolder.h"
#include "storage/RunningHash.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::TempDir;

const std::string kRow = "1 5 1 0.100000 0.000000 0.000000 0\r\n";

// Whether the state names exactly the files of the folder, each with its size and hash.
bool StateMatchesDisk(const DataFolder::State& state, const fs::path& data) {
    std::map<std::string, std::string> files = FolderContents(data);
    if (files.size() != state.files.size()) return false;
    for (const FilePrefix& file : state.files) {
        const auto at = files.find(file.name);
        if (at == files.end() || at->second.size() != file.size ||
            RunningHash::Of(at->second) != file.digest) {
            return false;
        }
    }
    return true;
}

TEST(RecordLedgerTest, TheSavedStateIsWhatTheFilesHold) {
    for (const RecordMode mode : {RecordMode::Direct, RecordMode::Buffered}) {
        SCOPED_TRACE(mode == RecordMode::Direct ? "direct" : "buffered");
        TempDir dir;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            DataFolder folder(dir.Str(), mode);
            folder.Prepare();
            const fs::path data = dir / "Program_Data";
            for (int i = 0; i < 50; ++i) {
                folder.Append("SwarmData_3.txt", "1.5 2\r\n");
                folder.Append("Ethogram_3.txt", kRow + kRow);
            }
            int failed = StateMatchesDisk(folder.SaveState(), data) ? 0 : 1;
            folder.Truncate("Ethogram_3.txt");  // emptied, as a table-steered controller reads it
            folder.Append("Ethogram_3.txt", kRow);
            folder.Append("RMS_4.txt", "0.25\r\n");
            folder.RemoveFiles([](std::string_view name) { return name == "RMS_4.txt"; });
            failed |= StateMatchesDisk(folder.SaveState(), data) ? 0 : 2;
            // A disk that fills: the file is cut back to its last whole record.
            rlimit limit{3000, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            for (int i = 0; i < 100; ++i) folder.Append("Ethogram_3.txt", kRow + kRow + kRow);
            folder.Flush();
            limit.rlim_cur = RLIM_INFINITY;
            setrlimit(RLIMIT_FSIZE, &limit);
            const DataFolder::State state = folder.SaveState();
            failed |= StateMatchesDisk(state, data) ? 0 : 4;
            failed |= state.refused == std::vector<std::string>{"Ethogram_3.txt"} ? 0 : 8;
            failed |= fs::file_size(data / "Ethogram_3.txt") % kRow.size() == 0 ? 0 : 16;
            _exit(failed);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: appends, 2: emptied and removed, 4: cut back, "
                                             "8: refused, 16: not whole rows";
    }
}

}  // namespace
}  // namespace ecosim
