// The headless runner as a user calls it: exit statuses, refusals that write nothing, and
// byte-identical records from one seed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/Types.h"

namespace fs = std::filesystem;

namespace {

// A status of -1 lies outside the 0 to 255 that a process can exit with, so a run that did not
// exit normally matches no status a test expects.
struct Result {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// The command goes through the shell, so the arguments are shell text: quotes in them group words
// or make an empty argument, as in --seed '', and are gone before the runner sees them. The
// redirection comes last, so the messages on standard error arrive in the same string as the
// summary.
Result RunRunner(const std::string& arguments) {
    const std::string command = std::string(ECOSIM_RUNNER) + " " + arguments + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    // The pipe has been read to its end by now, so the runner could not block on a full pipe or be
    // stopped by writing to a closed one. pclose then waits for the command and returns its wait
    // status, not its exit status.
    const int raw = pclose(pipe);
    // On Linux an exit with 2 comes back as 512, from which WEXITSTATUS takes the 2. A shell ended
    // by a signal gives -1; a shell that outlives a killed runner reports 128 plus the signal,
    // such as 139 for a segmentation fault. Neither passes for the 0 or 2 that the tests look for.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// mkdtemp replaces the six X in place and creates the folder, so the pattern has to be a writable
// string. Each call gives a new, empty folder, which the caller removes.
fs::path MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "ecosim-runner-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
}

// Keyed by bare file name, so two folders compare equal whatever their paths and the order in
// which the directory lists its entries. The bytes are taken in binary, so a difference in line
// ends counts. A folder that does not exist makes directory_iterator throw, which fails the test
// that asked for it.
std::map<std::string, std::string> ReadFolder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[entry.path().filename().string()] = content.str();
    }
    return files;
}

// Both runs get the same arguments except for the data folder, so a difference in the records
// would come from something other than the seed and the settings.
TEST(Runner, SameSeedWritesIdenticalRecords) {
    const fs::path first = MakeTempDir();
    const fs::path second = MakeTempDir();
    for (const auto& dir : {first, second}) {
        const Result r = RunRunner("--algorithm mc-off-rs --seed 42 --ticks 1500 --data-dir " + dir.string());
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("ticks=1500"), std::string::npos) << r.output;
    }
    const auto a = ReadFolder(first / "Program_Data");
    const auto b = ReadFolder(second / "Program_Data");
    // Two empty maps are equal too, so without this check runs that wrote no records would pass.
    // The comparison after it covers the file names as well as the bytes.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    fs::remove_all(first);
    fs::remove_all(second);
}

// --reference reaches the world: the summary names the forms the world was made with (the
// one switch that selects all of them), and both forms write the same records.
TEST(Runner, ReferenceRunsTheStraightforwardForms) {
    // The order matters: the first row that keeps records supplies the set that later rows are
    // compared with, so the plain run stands before --reference.
    const struct {
        const char* options;
        const char* paths;
        bool records;
    } cases[] = {
        {"", "paths=fast", true},
        {"--reference", "paths=reference", true},
        {"--no-records", "paths=fast", false},
        {"--reference --no-records", "paths=reference", false},
    };
    std::map<std::string, std::string> fastRecords;
    for (const auto& c : cases) {
        const fs::path dir = MakeTempDir();
        const Result r = RunRunner(std::string("--algorithm rein-comp-rs --seed 3 --ticks 400 ") +
                                   c.options + " --data-dir " + dir.string());
        ASSERT_EQ(r.status, 0) << c.options << "\n" << r.output;
        EXPECT_NE(r.output.find(c.paths), std::string::npos) << c.options << "\n" << r.output;
        // Without records the folder itself must be absent, not merely empty. The row ends here,
        // so it removes its own temporary folder before going on.
        if (!c.records) {
            EXPECT_FALSE(fs::exists(dir / "Program_Data")) << c.options;
            fs::remove_all(dir);
            continue;
        }
        const auto records = ReadFolder(dir / "Program_Data");
        // An empty map marks that no set has been kept yet. If the first run wrote nothing, the
        // expectation inside fails, so the missing baseline does not go unnoticed.
        if (fastRecords.empty()) {
            fastRecords = records;
            EXPECT_FALSE(fastRecords.empty());
        } else {
            EXPECT_EQ(records, fastRecords) << c.options;
        }
        fs::remove_all(dir);
    }
}

// Help is given without --algorithm, although a run that leaves it out is refused, as the first
// case of the next test shows.
TEST(Runner, HelpExitsZero) {
    const Result r = RunRunner("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("--algorithm"), std::string::npos);
}

// Each case must end with status 2, one line that contains the given text, and a data folder still
// empty. Many values sit just past a limit: 375 and 521 are one short of the least size,
// 4294967296 is one more than 32 unsigned bits hold. Width and scale count together: 1000 times
// 101 is 101000, over 100000, though neither number is too large by itself.
TEST(Runner, BadArgumentsExitTwoAndWriteNothing) {
    // The first number past the kind table's.
    const std::string unknownKind =
        "--algorithm " + std::to_string(ecosim::kControllerKindCount) + " --ticks 10";
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"--ticks 10", "--algorithm"},
        {unknownKind, "unknown algorithm"},
        {"--algorithm external --ticks 10", "drive it from Python"},
        {"--algorithm greedy --ticks 10", "unknown algorithm"},
        {"--algorithm 0 --ticks -1", "--ticks"},
        {"--algorithm 0 --ticks ten", "--ticks"},
        {"--algorithm 0 --ticks 10 --seed 4294967296", "--seed"},
        {"--algorithm 0 --ticks 10 --seed -3", "--seed"},
        {"--algorithm 0 --ticks 10 --width 375", "376 x 522"},
        {"--algorithm 0 --ticks 10 --height 521", "376 x 522"},
        {"--algorithm 0 --ticks 10 --epsilon abc", "'abc' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --alpha 0,1", "'0,1' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --beta nan", "'nan' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --lambda 1e999", "'1e999' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --discount-rate 0.1.2", "'0.1.2' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --frobnicate", "frobnicate"},
        // Every parameter text as a user might mistype it: empty, blanks, words, two points,
        // not finite, out of range, a decimal comma.
        {"--algorithm 0 --ticks 10 --epsilon ''", "'' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --alpha '   '", "'   ' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --lambda abc", "'abc' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --beta 0.1.2", "'0.1.2' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --alpha nan", "'nan' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --discount-rate inf", "'inf' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --beta -inf", "'-inf' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --epsilon 1e999", "'1e999' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --lambda 0,9", "'0,9' is not a valid floating point value"},
        {"--algorithm 0 --ticks 10 --epsilon ' 0.1'", "' 0.1' is not a valid floating point value"},
        // Every other argument malformed or out of range.
        {"--algorithm '' --ticks 10", "unknown algorithm"},
        {"--algorithm -1 --ticks 10", "unknown algorithm"},
        {"--algorithm 3.0 --ticks 10", "unknown algorithm"},
        {"--algorithm 0 --ticks 1.5", "--ticks"},
        {"--algorithm 0 --ticks ''", "--ticks"},
        {"--algorithm 0 --ticks 99999999999999999999", "--ticks"},
        {"--algorithm 0 --ticks", "not expected"},  // takes "--data-dir" as its value
        {"--algorithm 0 --ticks 10 --seed ''", "--seed"},
        {"--algorithm 0 --ticks 10 --seed abc", "--seed"},
        {"--algorithm 0 --ticks 10 --seed 1.5", "--seed"},
        {"--algorithm 0 --ticks 010x", "--ticks"},
        {"--algorithm 0 --ticks 10 --width abc", "--width"},
        {"--algorithm 0 --ticks 10 --width 1e3", "--width"},
        {"--algorithm 0 --ticks 10 --width 0x400", "--width"},
        {"--algorithm 0 --ticks 10 --width -5", "pixel counts"},
        {"--algorithm 0 --ticks 10 --height 2147483648", "pixel counts"},
        {"--algorithm 0 --ticks 10 --height 2147483647", "too large"},
        {"--algorithm 0 --ticks 10 --width 100001", "at most 100000 x 100000"},
        {"--algorithm 0 --ticks 10 --width 1000 --scale 101", "at most 100000 x 100000"},
        {"--algorithm 0 --ticks 10 --width 2147483647 --scale 2", "too large"},
        {"--algorithm 0 --ticks 10 --scale 0", "--scale"},
        {"--algorithm 0 --ticks 10 --scale abc", "--scale"},
        {"--algorithm 0 --ticks 10 --trace /nonexistent/ecosim/trace.txt", "--trace"},
        {"--algorithm 0 --ticks 10 surplus", "surplus"},
        // Flags take no value (CLI11 would read "--quiet=no" as quiet); an empty trace name.
        {"--algorithm 0 --ticks 10 --quiet=yes", "--quiet takes no value, but was given 'yes'"},
        {"--algorithm 0 --ticks 10 --no-records=1", "--no-records takes no value"},
        {"--algorithm 0 --ticks 10 --reference=", "--reference takes no value"},
        {"--algorithm 0 --ticks 10 --trace ''", "--trace: needs the name of a file"},
        {"--algorithm 0 --ticks 10 --records swarm,tables", "--records: 'swarm,tables'"},
        {"--algorithm 0 --ticks 10 --records ''", "--records"},
    };
    // The checks are EXPECT, not ASSERT, so one failing case does not hide those after it; each
    // message carries the arguments to tell which case it was.
    for (const auto& c : cases) {
        const fs::path dir = MakeTempDir();
        // The data folder exists and goes last, so it is no reason for a refusal itself. The case
        // that ends in a bare --ticks relies on this order: --ticks swallows the word --data-dir
        // and the path is left over as a surplus argument.
        const Result r = RunRunner(c.arguments + " --data-dir " + dir.string());
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
        // Exactly one line break means that the refusal comes without a usage text or a second
        // message; standard error is counted here as well.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
        EXPECT_TRUE(fs::is_empty(dir)) << c.arguments;
        fs::remove_all(dir);
    }
}

// A pasted file or a runaway script is not echoed back whole.
TEST(Runner, LongArgumentsAreCutInMessages) {
    // popen hands the whole command to the shell as a single argument, which Linux usually limits
    // to 131072 bytes. A much longer text would fail before the runner started.
    const std::string huge(100000, 'x');
    for (const std::string& arguments :
         {"--algorithm " + huge + " --ticks 10", "--algorithm 0 --ticks " + huge,
          "--algorithm 0 --ticks 10 --epsilon " + huge, "--algorithm 0 --ticks 10 --" + huge}) {
        const Result r = RunRunner(arguments);
        EXPECT_EQ(r.status, 2);
        // The bound is for the whole output, so an echo of the full 100000 characters fails it,
        // wherever in the message it stands. The word looked for next shows that the message
        // speaks of the length instead.
        EXPECT_LT(r.output.size(), 600u) << r.output.substr(0, 300);
        EXPECT_NE(r.output.find("characters"), std::string::npos) << r.output.substr(0, 300);
    }
}

// Rates and step sizes outside 0..1 are taken, as the window takes them, with a word.
TEST(Runner, RatesOutsideZeroToOneAreWarnedOfNotRefused) {
    const fs::path dir = MakeTempDir();
    const Result r = RunRunner("--algorithm 0 --ticks 10 --epsilon 2 --beta -1 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("warning: --epsilon 2 is outside 0..1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warning: --beta -1 is outside 0..1"), std::string::npos) << r.output;
    // The limits themselves belong to the range: exactly 1 and exactly 0 bring no warning, and
    // neither do the rates left at their defaults.
    const Result quiet = RunRunner("--algorithm 0 --ticks 10 --alpha 1 --lambda 0 --data-dir " + dir.string());
    EXPECT_EQ(quiet.output.find("warning"), std::string::npos) << quiet.output;
    fs::remove_all(dir);
}

// The help says both figures of the width: the least, and where every seed places its towers.
TEST(Runner, HelpStatesTheWorldSizesThatTheRefusalsUse) {
    const Result help = RunRunner("--help");
    EXPECT_NE(help.output.find("at least 376; below 420"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("'ecosim-run job --help'"), std::string::npos);
    EXPECT_EQ(help.output.find("WorldWidth"), std::string::npos);
    const fs::path dir = MakeTempDir();
    // Seed 3 cannot place its towers 380 wide.
    const Result narrow = RunRunner("--algorithm 0 --ticks 10 --width 380 --seed 3 --data-dir " + dir.string());
    EXPECT_EQ(narrow.status, 2);
    EXPECT_NE(narrow.output.find("from 420 pixels wide every seed does"), std::string::npos) << narrow.output;
    fs::remove_all(dir);
}

// With -q and no --seed nothing is printed, but the seed is in the run's tables.
TEST(Runner, TheSeedOfAQuietRunIsInItsTables) {
    const fs::path dir = MakeTempDir();
    const Result r = RunRunner("--algorithm 0 --ticks 30 -q --data-dir " + dir.string());
    ASSERT_EQ(r.status, 0) << r.output;
    // The output holds standard error too, so a quiet run must not print its seed there either.
    EXPECT_EQ(r.output, "");
    std::ifstream table(dir / "Run_Tables" / "population.csv");
    std::string program, settings;
    // The settings stand on the table's second line; the first is read only to get past it.
    std::getline(table, program);
    std::getline(table, settings);
    // The leading space makes this match the start of a key, not the tail of a longer one that
    // also ends in seed.
    const auto at = settings.find(" seed=");
    ASSERT_NE(at, std::string::npos) << settings;
    // The 6 is the length of " seed=", and the search for the closing space starts one past the
    // leading one. In "x seed=42 y" the match is at 1, the value starts at 7 and the next space is
    // at 9, so the length is 9 - 1 - 6 = 2. If the seed ends the line, find returns npos and
    // substr stops at the end of the string.
    const std::string seed = settings.substr(at + 6, settings.find(' ', at + 1) - at - 6);
    const fs::path again = MakeTempDir();
    // Running again with the seed read from the table shows that it is the one the first run
    // really used: the records must agree byte for byte.
    ASSERT_EQ(RunRunner("--algorithm 0 --ticks 30 -q --seed " + seed + " --data-dir " + again.string()).status, 0);
    EXPECT_EQ(ReadFolder(again / "Program_Data"), ReadFolder(dir / "Program_Data"));
    fs::remove_all(dir);
    fs::remove_all(again);
}

// Runs started within one second, as a script's loop starts replicates, draw seeds of their
// own and say them.
TEST(Runner, SeedsLeftOutDoNotRepeat) {
    std::set<std::string> seeds;
    for (int run = 0; run < 3; ++run) {
        const fs::path dir = MakeTempDir();
        // Zero ticks is a valid length, so the run announces its seed and ends with status 0
        // without simulating anything.
        const Result r = RunRunner("--algorithm 0 --ticks 0 --data-dir " + dir.string());
        ASSERT_EQ(r.status, 0) << r.output;
        const auto at = r.output.find("seed: ");
        ASSERT_NE(at, std::string::npos) << r.output;
        // The text kept runs from "seed: " to the end of its line. The set drops repeats, so three
        // entries at the end mean three different seeds.
        seeds.insert(r.output.substr(at, r.output.find('\n', at) - at));
        fs::remove_all(dir);
    }
    EXPECT_EQ(seeds.size(), 3u);
}

TEST(Runner, MissingDataDirIsRefused) {
    const Result r = RunRunner("--algorithm 0 --ticks 10 --data-dir /nonexistent/ecosim");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("not an existing folder"), std::string::npos) << r.output;

    const fs::path dir = MakeTempDir();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the runner starts. The loop then tries an empty name, this regular file, and a path
    // beneath it, which cannot exist.
    std::ofstream(dir / "plain") << "mine";
    for (const std::string& dataDir :
         {std::string("''"), (dir / "plain").string(), (dir / "plain" / "x").string()}) {
        const Result refused = RunRunner("--algorithm 0 --ticks 10 --data-dir " + dataDir);
        EXPECT_EQ(refused.status, 2) << dataDir;
        EXPECT_NE(refused.output.find("not an existing folder"), std::string::npos) << refused.output;
    }
    // The file must still hold its own bytes and have no new neighbour: the refused runs neither
    // overwrote it nor created anything beside it.
    EXPECT_EQ(ReadFolder(dir), (std::map<std::string, std::string>{{"plain", "mine"}}));
    fs::remove_all(dir);
}

// What a user may type for a number and is one: a negative zero, a plus sign, an exponent,
// a number too small to be told from zero.
TEST(Runner, SignedAndExponentTextsAreNumbers) {
    const fs::path dir = MakeTempDir();
    // These are the counterparts of the refused texts above. 1e-999 underflows to zero and is
    // taken, while 1e999 overflows and is refused; -0 follows its option as a value although it
    // starts with a dash.
    const Result r = RunRunner("--algorithm 0 --ticks 10 --seed 1 --epsilon -0 --alpha +0.5 "
                               "--discount-rate 1e-999 --lambda 1E0 --beta .5 --data-dir " +
                               dir.string());
    EXPECT_EQ(r.status, 0) << r.output;
    fs::remove_all(dir);
}

}  // namespace
