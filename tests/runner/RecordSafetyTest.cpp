// ecosim-run's records tried as someone trying to break them would: links to files outside
// the folder, before the run and swapped in during it; a second run into the same folder; a
// file system that fills up; every signal that ends a run; a stale file that cannot be
// deleted; an ethogram made huge by another program. In the buffered form and in the
// direct one (--reference).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <csignal>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/common/Unprivileged.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim::test {
namespace {

using Files = std::map<std::string, std::string>;

constexpr const char* kRun = "--algorithm e-greedy --seed 7 --quiet";
constexpr const char* kIncomplete = "the records there are incomplete";
const std::string kDecoyBytes = "a file outside the data folder\n";

// The regular files of a folder with their bytes; links, folders and devices left out.
Files RegularFiles(const fs::path& folder) {
    Files files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (fs::is_regular_file(fs::symlink_status(entry.path()))) {
            files[entry.path().filename().string()] = ReadText(entry.path());
        }
    }
    return files;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A shell script whose every line of output, standard error too, is caught.
Outcome Script(const std::string& script) { return Shell("( " + script + " )"); }

// A shell loop that waits (up to 20 s) until the data folder holds a record.
std::string WaitForRecords(const fs::path& dataDir) {
    return "i=0; until ls " + Quoted(dataDir / "Program_Data") +
           " 2>/dev/null | grep -q 'txt$' || [ $i -ge 2000 ]; do sleep 0.01; i=$((i+1)); done; ";
}

// The status the shell printed as "status=N".
int StatusIn(const std::string& output) {
    std::smatch match;
    return std::regex_search(output, match, std::regex("status=([0-9]+)")) ? std::stoi(match[1])
                                                                           : -1;
}

// The N of "stopped after N of".
long long StoppedAfter(const std::string& output) {
    std::smatch match;
    return std::regex_search(output, match, std::regex("stopped after ([0-9]+) of"))
               ? std::stoll(match[1])
               : -1;
}

class RecordSafety : public ::testing::TestWithParam<const char*> {
protected:
    std::string Arguments(const std::string& more) const {
        return std::string(kRun) + " " + GetParam() + " " + more + " --data-dir ";
    }
    TempFolder work_;
};

// Links that Start finds are deleted by the cleaning rule, never followed: the run is a
// healthy one and the files they led to are as they were.
TEST_P(RecordSafety, LinksFoundAtTheStartAreDeletedNeverFollowed) {
    const fs::path healthy = work_.path() / "healthy", linked = work_.path() / "linked";
    const fs::path outside = work_.path() / "outside";
    for (const auto& folder : {healthy, linked / "Program_Data", outside}) fs::create_directories(folder);
    ASSERT_EQ(Runner(Arguments("--ticks 600") + healthy.string()).status, 0);
    const Files expected = RegularFiles(healthy / "Program_Data");
    std::ofstream(outside / "decoy") << kDecoyBytes;
    for (const auto& [name, bytes] : expected) {
        fs::create_symlink(outside / "decoy", linked / "Program_Data" / name);
    }

    const Outcome run = Runner(Arguments("--ticks 600") + linked.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadText(outside / "decoy"), kDecoyBytes);
    EXPECT_EQ(RegularFiles(linked / "Program_Data"), expected);
}

// Every record file on disk is replaced by a link to a file outside while the run goes on:
// the records after that are skipped and counted, and the file outside stays as it was.
TEST_P(RecordSafety, LinksSwappedInDuringTheRunAreNeverFollowed) {
    const fs::path data = work_.path() / "data", outside = work_.path() / "outside";
    fs::create_directories(data);
    fs::create_directories(outside);
    std::ofstream(outside / "decoy") << kDecoyBytes;
    // Swarms come and go, and a fast machine runs thousands of ticks in a moment: the files
    // are swapped again and again for half a second (in one process, so that a pass is quick
    // however many files there are), the last time just before the stop, so that the bytes
    // still waiting then meet the links.
    const std::string swap =
        "python3 -c 'import glob, os, sys, time\n"
        "end = time.monotonic() + 0.5\n"
        "while True:\n"
        "    for f in glob.glob(os.path.join(sys.argv[1], \"*.txt\")):\n"
        "        if not os.path.islink(f):\n"
        "            os.symlink(sys.argv[2], f + \".new\")\n"
        "            os.replace(f + \".new\", f)\n"
        "    if time.monotonic() > end: break\n"
        "    time.sleep(0.01)\n' " +
        Quoted(data / "Program_Data") + " " + Quoted(outside / "decoy") + "; ";
    const Outcome run = Script(std::string(ECOSIM_RUNNER) + " " + Arguments("--ticks 100000000") +
                              data.string() + " & pid=$!; " + WaitForRecords(data) + swap +
                              "kill -INT $pid; wait $pid; echo status=$?");
    EXPECT_EQ(StatusIn(run.output), 130) << run.output;
    EXPECT_NE(run.output.find(kIncomplete), std::string::npos) << run.output;
    EXPECT_EQ(ReadText(outside / "decoy"), kDecoyBytes);
}

// A run holds its data folder: a second one into it is refused, naming the first, and the
// first ends as a run alone would.
TEST_P(RecordSafety, ASecondRunIntoTheSameFolderIsRefused) {
    const fs::path data = work_.path() / "data", alone = work_.path() / "alone";
    fs::create_directories(data);
    fs::create_directories(alone);
    const Outcome runs = Script(
        std::string(ECOSIM_RUNNER) + " " + Arguments("--ticks 100000000") + data.string() +
        " & pid=$!; " + WaitForRecords(data) + "echo first=$pid; " + ECOSIM_RUNNER + " " +
        Arguments("--ticks 50") + data.string() + "; echo second=$?; kill -INT $pid; wait $pid; " +
        "echo status=$?");
    EXPECT_NE(runs.output.find("second=2"), std::string::npos) << runs.output;
    std::smatch first;
    ASSERT_TRUE(std::regex_search(runs.output, first, std::regex("first=([0-9]+)"))) << runs.output;
    EXPECT_NE(runs.output.find("ecosim-run: Another run is writing its records into '" +
                               (data / "Program_Data").string() + "' (process " +
                               first[1].str() + " on "),
              std::string::npos)
        << runs.output;
    EXPECT_NE(runs.output.find("). Wait for it to end, or give this run a data folder of its own."),
              std::string::npos)
        << runs.output;
    EXPECT_EQ(StatusIn(runs.output), 130) << runs.output;
    const long long ticks = StoppedAfter(runs.output);
    ASSERT_GT(ticks, 0) << runs.output;
    ASSERT_EQ(Runner(Arguments("--ticks " + std::to_string(ticks)) + alone.string()).status, 0);
    EXPECT_EQ(RegularFiles(data / "Program_Data"), RegularFiles(alone / "Program_Data"));
    // The first run let go of the folder: the next one takes it.
    EXPECT_EQ(Runner(Arguments("--ticks 50") + data.string()).status, 0);
}

// A job (one run of a sweep) into a run folder in use is not started, so that the running
// one keeps its output files and its marker tells its own summary.
TEST(RecordSafetyJobs, AJobIntoARunFolderInUseIsNotStarted) {
    TempFolder work;
    const fs::path folder = work.path() / "run";
    const std::string job = std::string(ECOSIM_RUNNER) + " job " + folder.string() +
                            " -- --algorithm e-greedy --seed 7 --ticks ";
    const Outcome runs = Script(job + "100000000 & pid=$!; " + WaitForRecords(folder) + job +
                                "50; echo second=$?; kill -TERM $pid; wait $pid");
    EXPECT_NE(runs.output.find("second=1"), std::string::npos) << runs.output;
    EXPECT_NE(runs.output.find("ecosim-run job: '" + folder.string() + "' is in use by another "
                               "run (process "),
              std::string::npos)
        << runs.output;
    EXPECT_NE(ReadText(folder / "run.err").find("stopped after "), std::string::npos)
        << "the running job's output was emptied";
}

// A file system of 96 KiB, mounted in a mount namespace of its own, fills up part way: the
// run goes on, says so, and every record file is a beginning of the healthy run's made of
// whole records: lines, and for an ethogram whole blocks of rows.
TEST_P(RecordSafety, AFullFileSystemLeavesWholeRecords) {
    const std::string isolate = geteuid() == 0 ? "unshare -m" : "unshare -rm";
    if (Shell(isolate + " sh -c 'mount -t tmpfs tmpfs /tmp 2>&1'").status != 0) {
        GTEST_SKIP() << "no private mount namespace for a small file system here";
    }
    const fs::path healthy = work_.path() / "healthy", small = work_.path() / "small";
    const fs::path kept = work_.path() / "kept";
    for (const auto& folder : {healthy, small, kept}) fs::create_directories(folder);
    ASSERT_EQ(Runner(Arguments("--ticks 3000") + healthy.string()).status, 0);
    const Files expected = RegularFiles(healthy / "Program_Data");

    const Outcome run = Shell(
        isolate + " sh -c 'mount -t tmpfs -o size=96k tmpfs " + small.string() + " && " +
        ECOSIM_RUNNER + " " + Arguments("--ticks 3000") + small.string() + "; echo status=$?; cp " +
        small.string() + "/Program_Data/* " + kept.string() + "/'");
    EXPECT_EQ(StatusIn(run.output), 1) << run.output;
    EXPECT_NE(run.output.find(kIncomplete), std::string::npos) << run.output;
    const Files written = RegularFiles(kept);
    ASSERT_FALSE(written.empty());
    bool cut = false;
    for (const auto& [name, bytes] : written) {
        ASSERT_TRUE(expected.count(name)) << name;
        const std::string& whole = expected.at(name);
        ASSERT_TRUE(whole.starts_with(bytes)) << name;
        cut = cut || bytes.size() < whole.size();
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << name << " ends inside a line";
        if (name.starts_with("Ethogram_") && bytes.size() < whole.size()) {
            // The next row would begin a block: its action is the first of every list, 1.
            const std::string next = whole.substr(bytes.size(), whole.find("\r\n", bytes.size()) - bytes.size());
            std::istringstream fields(next);
            std::string state, condition, action;
            fields >> state >> condition >> action;
            EXPECT_EQ(action, "1") << name << " ends inside a block, before: " << next;
        }
    }
    EXPECT_TRUE(cut) << "the file system never filled";
}

// A sweep's run on a file system that fills up fails, and its run.err, on that same full
// file system, still says why.
TEST(RecordSafetyFullDisk, AFailedSweepRunSaysWhyInItsRunErr) {
    const std::string isolate = geteuid() == 0 ? "unshare -m" : "unshare -rm";
    if (Shell(isolate + " sh -c 'mount -t tmpfs tmpfs /tmp 2>&1'").status != 0) {
        GTEST_SKIP() << "no private mount namespace for a small file system here";
    }
    TempFolder work;
    const fs::path small = work.path() / "small", kept = work.path() / "kept";
    fs::create_directories(small);
    fs::create_directories(kept);
    const Outcome sweep = Shell(
        isolate + " sh -c 'mount -t tmpfs -o size=160k tmpfs " + small.string() + " && " +
        ECOSIM_RUNNER + " sweep -a e-greedy -s 7 -q --ignore-disk-space -o " + small.string() +
        "/out -- --ticks 3000; echo status=$?; cp -r " + small.string() + "/out " + kept.string() + "/'");
    EXPECT_EQ(StatusIn(sweep.output), 1) << sweep.output;
    const std::string err = ReadText(kept / "out" / "e-greedy_eps0.1_seed7" / "run.err");
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_NE(err.find("the run exited with status 1"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(BothForms, RecordSafety, ::testing::Values("", "--reference"),
                         [](const auto& info) { return *info.param ? "direct" : "buffered"; });

// INT (Ctrl-C), TERM (a scheduler's stop) and HUP (a terminal that closed) all end a run at
// the end of a main tick with its records written: the records are those of a run of as
// many ticks.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, StopsAtTheEndOfATickAsARunOfThatManyTicks) {
    TempFolder work;
    const fs::path stopped = work.path() / "stopped", counted = work.path() / "counted";
    fs::create_directories(stopped);
    fs::create_directories(counted);
    const std::string arguments = std::string(kRun) + " --ticks 100000000 --data-dir ";
    const Outcome run = Script(std::string(ECOSIM_RUNNER) + " " + arguments + stopped.string() +
                              " & pid=$!; " + WaitForRecords(stopped) + "kill -" +
                              std::to_string(GetParam()) + " $pid; wait $pid; echo status=$?");
    EXPECT_EQ(StatusIn(run.output), 130) << run.output;
    const long long ticks = StoppedAfter(run.output);
    ASSERT_GT(ticks, 0) << run.output;
    ASSERT_EQ(Runner(std::string(kRun) + " --ticks " + std::to_string(ticks) + " --data-dir " +
                     counted.string()).status, 0);
    const Files records = RegularFiles(stopped / "Program_Data");
    EXPECT_FALSE(records.empty());
    EXPECT_TRUE(records == RegularFiles(counted / "Program_Data")) << "after " << ticks << " ticks";
}

INSTANTIATE_TEST_SUITE_P(IntTermHup, EndingSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// An ethogram file made 1 GB large (sparse) by another program while the run goes on: the
// table-steered algorithm reads no further than its cap, goes on with the measure it had,
// and the run says so at its end.
TEST(RecordSafetyHugeEthogram, IsReadNoFurtherAndCounted) {
    TempFolder work;
    const fs::path data = work.path() / "data";
    fs::create_directories(data);
    // Swarms come and go: every ethogram file is made huge as soon as it is seen, until one
    // of those made huge has been read and emptied (a file made since is small too, so the
    // sizes alone would not tell).
    const std::string grow =
        "python3 -c 'import glob, os, sys, time\n"
        "grown = set()\n"
        "end = time.monotonic() + 20\n"
        "while time.monotonic() < end:\n"
        "    for f in glob.glob(os.path.join(sys.argv[1], \"Ethogram_*.txt\")):\n"
        "        try:\n"
        "            if f in grown and os.path.getsize(f) < 1000000: sys.exit(0)\n"
        "            if f not in grown: os.truncate(f, 1 << 30); grown.add(f)\n"
        "        except OSError: pass\n"
        "    time.sleep(0.01)\n' " +
        Quoted(data / "Program_Data") + "; ";
    const Outcome run = Script(
        "timeout 120 " + std::string(ECOSIM_RUNNER) +
        " --algorithm rein-comp-rs --seed 7 --quiet --ticks 100000000 --data-dir " +
        data.string() + " & pid=$!; " + WaitForRecords(data) + grow +
        "kill -INT $pid; wait $pid; echo status=$?");
    EXPECT_EQ(StatusIn(run.output), 130) << run.output;
    EXPECT_TRUE(std::regex_search(
        run.output, std::regex("ecosim-run: warning: [0-9]+ ethogram tables? (was|were) larger than "
                               "16 MiB \\(written by something else\\); (it was|each was) read no "
                               "further, left unmeasured \\(the measure before kept\\) and emptied\n")))
        << run.output;
}

// A record file of the last run that Start cannot delete (its folder is not the user's to
// change) is left as it was, never appended to, and named; the run ends with status 1.
TEST(RecordSafetyUnprivileged, AStaleFileIsLeftAsItWasAndNamed) {
    TempFolder work;
    const fs::path healthy = work.path() / "healthy", locked = work.path() / "locked";
    fs::create_directories(healthy);
    ASSERT_EQ(Runner(std::string(kRun) + " --ticks 1000 --data-dir " + healthy.string()).status, 0);
    std::string stale;
    for (const auto& [name, bytes] : RegularFiles(healthy / "Program_Data")) {
        if (name.starts_with("SwarmData_") && (stale.empty() || bytes.size() > 100)) stale = name;
    }
    ASSERT_FALSE(stale.empty());
    fs::create_directories(locked / "Program_Data");
    std::ofstream(locked / "Program_Data" / stale) << "the last run's line\r\n";
    fs::permissions(locked / "Program_Data" / stale, fs::perms::all);
    fs::permissions(locked / "Program_Data", fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(work.path(), fs::perms::all);

    const fs::path output = work.path() / "output";
    const std::string command = std::string(ECOSIM_RUNNER) + " " + kRun +
                                " --ticks 1000 --data-dir " + locked.string() + " > " +
                                output.string() + " 2>&1";
    const std::optional<int> status = test::RunUnprivileged([&] {
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 125;
    });
    fs::permissions(locked / "Program_Data", fs::perms::owner_all);
    if (status == test::kCannotDropPrivileges) GTEST_SKIP() << "cannot become an unprivileged user";
    const std::string said = ReadText(output);
    EXPECT_EQ(ReadText(locked / "Program_Data" / stale), "the last run's line\r\n");
    EXPECT_NE(said.find("ecosim-run: 1 record file in '" + (locked / "Program_Data").string() +
                        "' could not be emptied at the start and was left as it was, with "
                        "nothing appended: " + stale + "\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(status, 1) << said;
}

}  // namespace
}  // namespace ecosim::test
