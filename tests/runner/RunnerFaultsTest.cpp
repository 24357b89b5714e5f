// ecosim-run with records that cannot be written: the run goes on to its last tick, says
// that its records are incomplete and exits with status 1; what it could write is what a
// healthy run writes. In the buffered form and in the direct one (--reference).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/runner/SweepTestKit.h"

namespace ecosim::test {
namespace {

// E-greedy never reads its records back, so a record that cannot be written changes
// nothing else of the run.
constexpr const char* kRun = "--algorithm e-greedy --seed 7 --ticks 1000";
constexpr const char* kIncomplete = "the records there are incomplete";

// The regular files of a folder with their bytes; links, folders and devices left out.
std::map<std::string, std::string> RegularFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (fs::is_regular_file(fs::symlink_status(entry.path()))) {
            files[entry.path().filename().string()] = ReadText(entry.path());
        }
    }
    return files;
}

// The largest swarm data file of a healthy run, the one a fault takes the place of.
std::string LargestSwarmData(const std::map<std::string, std::string>& files) {
    std::string name;
    for (const auto& [file, bytes] : files) {
        if (file.starts_with("SwarmData_") &&
            (name.empty() || bytes.size() > files.at(name).size())) {
            name = file;
        }
    }
    return name;
}

bool RunningAsRoot() { return geteuid() == 0; }

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct RunFault {
    const char* name;
    // Puts the fault in place in the data folder; blocked is the record it takes.
    std::function<void(const fs::path& dataDir, const std::string& blocked)> make;
    // How the records that do reach the disk compare with a healthy run's.
    enum { AllButBlocked, Prefixes, None } kept;
    const char* shell = "";  // what the shell does before it starts the runner
    bool needsNonRoot = false;
};

void PrintTo(const RunFault& fault, std::ostream* out) { *out << fault.name; }

const RunFault kFaults[] = {
    {"folder in the place of one record",
     [](const fs::path& d, const std::string& blocked) {
         fs::create_directories(d / "Program_Data" / blocked);
     },
     RunFault::AllButBlocked},
    {"FIFO in the place of one record",
     [](const fs::path& d, const std::string& blocked) {
         fs::create_directory(d / "Program_Data");
         mkfifo((d / "Program_Data" / blocked).c_str(), 0644);
     },
     RunFault::AllButBlocked},
    {"file size limit, the disk filling up", [](const fs::path&, const std::string&) {},
     RunFault::Prefixes,
     // Past the limit the kernel sends SIGXFSZ, which ends a process that does not ignore it.
     "ulimit -f 16; "},
    {"regular file named Program_Data",
     [](const fs::path& d, const std::string&) { WriteText(d / "Program_Data", "mine"); },
     RunFault::None},
    {"read-only Program_Data",
     [](const fs::path& d, const std::string&) {
         fs::create_directory(d / "Program_Data");
         fs::permissions(d / "Program_Data", fs::perms::owner_read | fs::perms::owner_exec);
     },
     RunFault::None, "", /*needsNonRoot=*/true},
};

class RunnerFault : public ::testing::TestWithParam<std::tuple<RunFault, const char*>> {};

TEST_P(RunnerFault, TheRunEndsAndSaysItsRecordsAreIncomplete) {
    const auto& [fault, form] = GetParam();
    if (fault.needsNonRoot && RunningAsRoot()) GTEST_SKIP() << "root writes read-only folders";
    TempFolder work;
    const fs::path healthy = work.path() / "healthy";
    const fs::path faulty = work.path() / "faulty";
    fs::create_directories(healthy);
    fs::create_directories(faulty);
    const std::string arguments = std::string(kRun) + " " + form + " --data-dir ";
    ASSERT_EQ(Runner(arguments + healthy.string()).status, 0);
    const auto expected = RegularFiles(healthy / "Program_Data");
    const std::string blocked = LargestSwarmData(expected);
    ASSERT_FALSE(blocked.empty());
    fault.make(faulty, blocked);
    const auto typeBefore = fs::symlink_status(faulty / "Program_Data" / blocked).type();

    const Outcome run = Shell(std::string(fault.shell) + "timeout 120 " + ECOSIM_RUNNER + " " +
                              arguments + faulty.string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("ticks=1000 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(kIncomplete), std::string::npos) << run.output;

    const auto written = RegularFiles(faulty / "Program_Data");
    switch (fault.kept) {
        case RunFault::AllButBlocked: {
            auto others = expected;
            others.erase(blocked);
            EXPECT_EQ(written, others);
            EXPECT_EQ(fs::symlink_status(faulty / "Program_Data" / blocked).type(), typeBefore);
            break;
        }
        case RunFault::Prefixes: {
            bool cut = false;
            for (const auto& [name, bytes] : written) {
                ASSERT_TRUE(expected.count(name)) << name;
                EXPECT_TRUE(expected.at(name).starts_with(bytes)) << name;
                EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << name << " ends in a line";
                cut = cut || bytes.size() < expected.at(name).size();
            }
            EXPECT_TRUE(cut) << "no record reached the size limit";
            break;
        }
        case RunFault::None:
            EXPECT_TRUE(written.empty());
            if (fs::is_regular_file(faulty / "Program_Data")) {
                EXPECT_EQ(ReadText(faulty / "Program_Data"), "mine");
            }
            break;
    }
    std::error_code ignored;
    fs::permissions(faulty / "Program_Data", fs::perms::owner_all, ignored);
}

INSTANTIATE_TEST_SUITE_P(BothForms, RunnerFault,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::Values("", "--reference")),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name + (*std::get<1>(info.param) ? "_direct" : "_buffered");
                         });

TEST(RunnerFaults, ATraceOnAFullDiskEndsWithStatusOne) {
    TempFolder work;
    const Outcome run = Runner(std::string(kRun) + " --trace /dev/full --data-dir " +
                               work.path().string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("ticks=1000 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--trace: could not write all of '/dev/full'"), std::string::npos)
        << run.output;
}

// An algorithm that reads its ethogram back at every episode end, from a record that is a
// FIFO, which would wait for a writer forever, or a folder. (A device can only be reached
// through a link, which Start deletes.)
TEST(RunnerFaults, AnEthogramThatIsAFifoOrAFolderIsNeverReadForEver) {
    for (const char* form : {"", "--reference"}) {
        TempFolder work;
        const fs::path healthy = work.path() / "healthy";
        fs::create_directories(healthy);
        const std::string arguments =
            std::string("--algorithm rein-comp-rs --seed 7 --ticks 300 ") + form + " --data-dir ";
        ASSERT_EQ(Runner(arguments + healthy.string()).status, 0);
        std::vector<std::string> ethograms;
        for (const auto& [name, bytes] : RegularFiles(healthy / "Program_Data")) {
            if (name.starts_with("Ethogram_")) ethograms.push_back(name);
        }
        ASSERT_GE(ethograms.size(), 2u);

        const fs::path faulty = work.path() / "faulty";
        fs::create_directories(faulty / "Program_Data");
        fs::create_directory(faulty / "Program_Data" / ethograms[0]);
        mkfifo((faulty / "Program_Data" / ethograms[1]).c_str(), 0644);
        const Outcome run =
            Shell("timeout 120 " + std::string(ECOSIM_RUNNER) + " " + arguments + faulty.string());
        EXPECT_EQ(run.status, 1) << form << "\n" << run.output;
        EXPECT_NE(run.output.find("ticks=300 "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(kIncomplete), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace ecosim::test

namespace ecosim::test {
namespace {

// A checkpoint named as one of the run's own files is refused before the run begins.
TEST(RunnerFaults, ACheckpointOnTheRunsOwnFilesIsRefusedAtTheStart) {
    TempFolder work;
    for (const char* own : {"Program_Data/SwarmData_24.txt", "Program_Data/.ecosim.lock",
                            "Run_Tables/leader_records.csv"}) {
        SCOPED_TRACE(own);
        const fs::path data = work.path() / "run";
        fs::create_directories(data / "Program_Data");
        fs::create_directories(data / "Run_Tables");
        const Outcome run = Runner(std::string(kRun) + " --checkpoint " + (data / own).string() +
                                   " --data-dir " + data.string());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("--checkpoint: the checkpoint"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ticks="), std::string::npos) << run.output;
        EXPECT_FALSE(ReadText(data / own).starts_with("ECOSIMCK"));
        fs::remove_all(data);
    }
}

// Checkpoints that all fail are counted as failed, not as made.
TEST(RunnerFaults, TheCheckpointCountSaysHowManyWereWrittenAndHowManyFailed) {
    TempFolder work;
    // A checkpoint of this world is some 30 KB, past a file size limit of 16 blocks.
    const Outcome run = Shell("ulimit -f 16; " + std::string(ECOSIM_RUNNER) + " " + kRun +
                              " --records none --checkpoint " + (work / "world.ecosim") +
                              " --checkpoint-every 100 --data-dir " + work.path().string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("checkpoints: 0 written and 9 failed while the run went on"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(work / "world.ecosim"));
}

}  // namespace
}  // namespace ecosim::test
