// A sweep's expansion into runs, its folder names, and the lists users type.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "runner/SweepOptions.h"
#include "runner/SweepPlan.h"
#include "world/ControllerKinds.h"

namespace ecosim {
namespace {

// Builds sweep plans by hand or from command-line words and experiment files, and checks the runs,
// names and messages that result. Words go through ParseSweepOptions, which yields either
// SweepOptions or a ParseExit with a status and a text; the plan inside the options then goes to
// ExpandSweep, which turns it into named runs with their arguments. The list parsers are also
// tested alone: they return an empty optional on bad input and explain it in a ListProblem.
// Everything happens in this process and no run is started, so only parsing and expansion are
// covered. The experiment file tests share one temporary file, rewritten for each case.
TEST(SweepPlan, ExpandsEveryCombinationWithSeedsInnermost) {
    SweepPlan plan;
    plan.algorithms = {ControllerKind::QL, ControllerKind::EGreedy};
    plan.seeds = {7, 3};
    plan.parameterValues[0] = {0.05, 0.2};  // epsilon
    plan.parameterValues[1] = {0.1, 0.5};   // alpha: q-learning reads it, e-greedy not
    plan.runAxisValues[0] = {"300", "600"};  // ticks
    plan.runAxisValues[5] = {"off"};         // kill-agents, one value: not in the names
    plan.runArguments = {"--reference"};
    const ExpandedSweep sweep = ExpandSweep(plan);
    const auto& runs = sweep.runs;

    // q-learning: 2 epsilons x 2 alphas x 2 tick counts x 2 seeds; e-greedy: alpha not crossed.
    ASSERT_EQ(runs.size(), 16u + 8u);
    // Counts the runs saved by not crossing unread parameters: a full cross is 2 algorithms x 16 =
    // 32, of which 24 are made. The missing 8 are e-greedy's repeats for the second alpha.
    EXPECT_EQ(sweep.notMade, 8u);
    std::set<std::string> names;
    for (const auto& run : runs) names.insert(run.name);
    EXPECT_EQ(names.size(), runs.size()) << "folder names must be unique";

    // The given order of algorithms and values is kept; seeds vary fastest.
    EXPECT_EQ(runs[0].name, "q-learning_eps0.05_alpha0.1_discount0.1_ticks300_seed7");
    // The index tells the nesting: a step of 1 changes the seed, 2 the ticks, 4 the alpha and 8
    // the epsilon, so q-learning fills 0 to 15 and e-greedy starts at 16. The discount was not set
    // above, yet its single value is in the name, because q-learning reads it; a run axis with a
    // single value is left out.
    EXPECT_EQ(runs[1].name, "q-learning_eps0.05_alpha0.1_discount0.1_ticks300_seed3");
    EXPECT_EQ(runs[2].name, "q-learning_eps0.05_alpha0.1_discount0.1_ticks600_seed7");
    EXPECT_EQ(runs[4].name, "q-learning_eps0.05_alpha0.5_discount0.1_ticks300_seed7");
    EXPECT_EQ(runs[16].name, "e-greedy_eps0.05_ticks300_seed7");

    // Arguments come in a fixed order: algorithm, seed, the parameters the algorithm reads, the
    // run axes, and last the plan's own run arguments. The kill-agents value "off" becomes the
    // flag --no-kill-agents, so it reaches the run although the name does not show it.
    const std::vector<std::string> expected{
        "--algorithm", "q-learning", "--seed",          "3",   "--epsilon",        "0.05",
        "--alpha",     "0.1",        "--discount-rate", "0.1", "--ticks",          "300",
        "--no-kill-agents", "--reference"};
    EXPECT_EQ(runs[1].arguments, expected);
    EXPECT_EQ(runs[17].arguments,
              (std::vector<std::string>{"--algorithm", "e-greedy", "--seed", "3", "--epsilon", "0.05",
                                        "--ticks", "300", "--no-kill-agents", "--reference"}));
    EXPECT_EQ(runs[1].seed, 3u);
    EXPECT_EQ(runs[1].parameters[0], 0.05);
    EXPECT_EQ(runs[1].runAxes[0], "300");
}

// Every algorithm is crossed over exactly the parameters the guide says it reads, and named
// by them; --cross-all crosses all five.
TEST(SweepPlan, CrossesAnAlgorithmOnlyOverTheParametersItReads) {
    // The tags are those used in folder names. They need no particular order here, since the
    // expected name below is put together in the order of kParameterAxes.
    const struct {
        ControllerKind kind;
        std::vector<std::string> tags;
    } cases[] = {
        {ControllerKind::EGreedy, {"eps"}},
        {ControllerKind::OFFPMC, {"eps"}},
        {ControllerKind::OPMC, {"eps"}},
        {ControllerKind::QL, {"eps", "alpha", "discount"}},
        {ControllerKind::Sarsa, {"eps", "alpha", "discount"}},
        {ControllerKind::TabSarsa, {"eps", "alpha", "discount", "lambda"}},
        {ControllerKind::TabQL, {"eps", "alpha", "discount", "lambda"}},
        {ControllerKind::RCInc, {"alpha", "beta"}},
        {ControllerKind::RCIRS, {"beta"}},
        {ControllerKind::OFFPMCRS, {"eps"}},
        {ControllerKind::ActorCritic, {"discount", "beta"}},
        {ControllerKind::ActorCriticRS, {"discount", "beta"}},
    };
    for (const bool crossAll : {false, true}) {
        for (const auto& c : cases) {
            SweepPlan plan;
            plan.algorithms = {c.kind};
            plan.seeds = {1};
            // Two values on each of the five parameters make every crossed one double the runs, so
            // the run count shows how many were crossed.
            for (auto& values : plan.parameterValues) values = {0.25, 0.5};
            plan.crossAll = crossAll;
            const ExpandedSweep sweep = ExpandSweep(plan);
            const std::size_t crossed = crossAll ? 5 : c.tags.size();
            // With n crossed parameters there are 2^n runs, and the rest of the full 2^5 = 32 is
            // reported as not made. Q-learning reads three: 8 runs and 24 not made. With crossAll
            // it is 32 and 0 for every algorithm.
            EXPECT_EQ(sweep.runs.size(), std::size_t{1} << crossed) << InfoOf(c.kind).name;
            EXPECT_EQ(sweep.notMade, 32 - sweep.runs.size());
            std::string name(InfoOf(c.kind).name);
            // The first run takes the first value of each axis, so each crossed parameter adds its
            // tag and 0.25, and an uncrossed one must leave no trace in the name.
            for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
                const bool tagged = crossAll || std::find(c.tags.begin(), c.tags.end(),
                                                          kParameterAxes[axis].tag) != c.tags.end();
                if (tagged) name += "_" + std::string(kParameterAxes[axis].tag) + "0.25";
            }
            EXPECT_EQ(sweep.runs.front().name, name + "_seed1");
        }
    }
}

TEST(SweepPlan, ParameterTextsReadBackAsTheSameValue) {
    // 0.30000000000000004 is the double next to 0.3 and needs all 17 digits: a text rounded to
    // fewer would read back as another value, and the exact comparison would catch it.
    for (const double value : {0.1, 0.30000000000000004, 1e-05, 1.0, -0.25, 123456789.0, 0.0}) {
        const std::string text = ParameterText(value);
        EXPECT_EQ(std::stod(text), value) << text;
        // A comma would split the value in two if the text were given back in a value list, where
        // commas separate the items.
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
    // The text is also kept short, as it ends up in folder names: no trailing digits for 0.1 and
    // no ".0" for a whole number.
    EXPECT_EQ(ParameterText(0.1), "0.1");
    EXPECT_EQ(ParameterText(1.0), "1");
}

TEST(SweepPlan, ListsAsUsersTypeThem) {
    ListProblem problem;
    using Kinds = std::vector<ControllerKind>;
    EXPECT_EQ(*ParseAlgorithmList("all", problem),
              (Kinds(kBuiltInKinds.begin(), kBuiltInKinds.end())));
    // Names and kind numbers mix freely, here 3 for q-learning. A repeated item is dropped and the
    // first place counts, so three items give two kinds.
    EXPECT_EQ(*ParseAlgorithmList("sarsa,3,sarsa", problem),
              (Kinds{ControllerKind::Sarsa, ControllerKind::QL}));
    // "all" after a name adds only the kinds not yet listed: q-learning moves to the front and the
    // total stays that of the built-in kinds.
    EXPECT_EQ(ParseAlgorithmList("q-learning,all", problem)->front(), ControllerKind::QL);
    EXPECT_EQ(ParseAlgorithmList("q-learning,all", problem)->size(), kBuiltInKinds.size());

    using Seeds = std::vector<std::uint32_t>;
    // Ranges include both ends, and the list is not sorted. In the next line, 2-3 already gives 3,
    // so the later 3 is dropped and 5 stays first.
    EXPECT_EQ(*ParseSeedList("1-4,10", problem), (Seeds{1, 2, 3, 4, 10}));
    EXPECT_EQ(*ParseSeedList("5,2-3,3", problem), (Seeds{5, 2, 3}));
    // The largest seed that fits in 32 bits; one more is refused in the test of bad items below.
    EXPECT_EQ(*ParseSeedList("4294967295", problem), (Seeds{4294967295u}));
    EXPECT_EQ(*ParseValueList("0.05,0.1,0.05,1e-3", problem),
              (std::vector<double>{0.05, 0.1, 0.001}));
}

TEST(SweepPlan, BadListItemsAreNamed) {
    // The first number past the kind table: a kind added later must not make it known.
    const std::string unknown = std::to_string(kControllerKindCount);
    // Each message is only a part of the expected text, mostly the quoted item at fault. An empty
    // item counts as an item, so "1,,2" and an empty text are both refused. In "0-4294967295" both
    // ends are valid seeds, and it is the number of seeds that is too large.
    const struct {
        std::string kind;
        std::string text;
        std::string message;
    } cases[] = {
        {"algorithms", "q-learning,greedy", "'greedy'"},
        {"algorithms", "", "unknown algorithm ''"},
        {"algorithms", unknown, "'" + unknown + "'"},
        {"algorithms", "q-learning,external", "'external': external takes"},
        {"seeds", "1,,2", "''"},
        {"seeds", "4-1", "'4-1'"},
        {"seeds", "1-", "'1-'"},
        {"seeds", "-3", "'-3'"},
        {"seeds", "4294967296", "'4294967296'"},
        {"seeds", "0-4294967295", "more than"},
        {"values", "0.1,abc", "'abc' is not a valid floating point value"},
        {"values", "0.1,nan", "'nan'"},
        {"values", "", "''"},
    };
    for (const auto& c : cases) {
        // A new problem for each case, so that a message left by the case before cannot satisfy
        // the check.
        ListProblem problem;
        const std::string kind = c.kind;
        const bool parsed = kind == "algorithms" ? ParseAlgorithmList(c.text, problem).has_value()
                            : kind == "seeds"    ? ParseSeedList(c.text, problem).has_value()
                                                 : ParseValueList(c.text, problem).has_value();
        EXPECT_FALSE(parsed) << kind << " '" << c.text << "'";
        EXPECT_NE(problem.text.find(c.message), std::string::npos)
            << c.text << ": " << problem.text;
    }
}

// The sweep's command line: what it owns itself is refused after "--", and the run options
// are checked once, before anything runs.
TEST(SweepOptions, RefusesRunOptionsItSetsOrARunWouldRefuse) {
    // The words before "--" belong to the sweep and those after it to each run. The joined forms
    // "--epsilon=0.2" and "-s4" must be recognised as well as the spaced ones. Ticks are needed
    // whether "--" is there with nothing after it or missing altogether.
    const struct {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"-a", "0", "-s", "1", "-o", "out", "--", "--ticks", "10", "--seed", "4"}, "--seed"},
        {{"-a", "0", "-s", "1", "-o", "out", "--", "--ticks", "10", "--epsilon=0.2"}, "--epsilon"},
        {{"-a", "0", "-s", "1", "-o", "out", "--", "--ticks", "10", "-s4"}, "-s"},
        {{"-a", "0", "-s", "1", "-o", "out", "--", "--ticks", "10", "-d", "x"}, "-d"},
        {{"-a", "0", "-s", "1", "-o", "out", "--", "--ticks", "10", "--quiet"}, "--quiet"},
        {{"-a", "0", "-s", "1", "-o", "out", "--"}, "--ticks"},
        {{"-a", "0", "-s", "1", "-o", "out"}, "--ticks"},
        {{"-a", "0", "-s", "1", "-o", "out", "--", "--ticks", "10", "--width", "300"}, "376 x 522"},
        {{"-a", "0", "-s", "1", "-o", "out", "--", "--ticks", "10", "--frobnicate"}, "frobnicate"},
        {{"-a", "0", "-s", "1", "--", "--ticks", "10"}, "--out"},
        {{"-a", "0", "-s", "1", "-o", "out", "-j", "0", "--", "--ticks", "10"}, "--jobs"},
        {{"-a", "0", "-s", "x", "-o", "out", "--", "--ticks", "10"}, "--seeds: 'x'"},
        {{"-a", "0", "-s", "1", "--beta", "0.1,b", "-o", "out", "--", "--ticks", "10"},
         "--beta: 'b'"},
        // The jobs as a whole number, not a range of doubles.
        {{"-a", "0", "-s", "1", "-o", "out", "-j", "0", "--", "--ticks", "10"},
         "--jobs: '0' is not a whole number of at least 1"},
        {{"-a", "0", "-s", "1", "-o", "out", "-j", "2.5", "--", "--ticks", "10"}, "'2.5'"},
        {{"-a", "0", "-s", "1", "-o", "out", "--quiet=yes", "--", "--ticks", "10"},
         "--quiet takes no value"},
        {{"-a", "0", "-s", "1", "-o", "out", "--emit=no", "--", "--ticks", "10"},
         "--emit takes no value"},
        // An option the sweep varies is not also given to every run.
        {{"-a", "0", "-s", "1", "-o", "out", "--ticks", "10,20", "--", "--ticks", "10"},
         "may not hold --ticks"},
        {{"-a", "0", "-s", "1", "-o", "out", "--kill-agents", "on,off", "--", "--ticks", "10",
          "--no-kill-agents"},
         "may not hold --no-kill-agents"},
        {{"-a", "0", "-s", "1", "-o", "out", "--kill-agents", "maybe", "--", "--ticks", "10"},
         "'maybe' is neither on nor off"},
        {{"-a", "0", "-s", "1", "-o", "out", "--scale", "1,x", "--", "--ticks", "10"},
         "--scale: 'x' is not a whole number"},
        // Each value of a varied option is checked as its runs would check it.
        {{"-a", "0", "-s", "1", "-o", "out", "--width", "1000,300", "--", "--ticks", "10"},
         "376 x 522"},
        {{"-a", "0", "-s", "1", "-o", "out", "--records", "swarm,tables", "--", "--ticks", "10"},
         "--records"},
        {{"-a", "0", "-s", "1", "-o", "out", "--config", "x.toml", "--", "--ticks", "10"},
         "--algorithms and --config"},
    };
    for (const auto& c : cases) {
        // The parser gets "sweep" in the place where a program's name stands in argv, so the
        // options start at index 1.
        std::vector<std::string> words{"sweep"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, so words must be complete before this loop
        // and stay unchanged until parsing is done: adding a word later could move the strings.
        for (auto& word : words) argv.push_back(word.data());
        const auto parsed = ParseSweepOptions(static_cast<int>(argv.size()), argv.data());
        const auto* exit = std::get_if<ParseExit>(&parsed);
        ASSERT_NE(exit, nullptr) << c.message;
        EXPECT_EQ(exit->status, 2);
        EXPECT_NE(exit->text.find(c.message), std::string::npos) << exit->text;
        EXPECT_EQ(exit->text.find('\n'), std::string::npos) << "one line: " << exit->text;
    }
}

// Takes the words by value, since it puts "sweep" in front and hands out writable pointers to
// them.
std::variant<SweepOptions, ParseExit> ParseSweep(std::vector<std::string> words) {
    words.insert(words.begin(), "sweep");
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    return ParseSweepOptions(static_cast<int>(argv.size()), argv.data());
}

class ExperimentFileTest : public ::testing::Test {
  protected:
    // The stream is a temporary that closes at the end of its statement, so the whole text is on
    // disk before the path is returned. Writing again replaces the old text, and binary mode keeps
    // the bytes as given.
    std::string Write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        return path_.string();
    }
    void TearDown() override { std::filesystem::remove(path_); }
    // The process id keeps test processes running side by side from writing to each other's file.
    // Tests within one process follow one another and may share the path.
    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  ("ecosim-experiment-" + std::to_string(getpid()) + ".toml");
};

// The file and the command line say the same in the same words, so they make one plan.
TEST_F(ExperimentFileTest, GivesThePlanOfTheEquivalentFlags) {
    const std::string file = Write(R"(# epsilon against the population rules
out = "runs/eps"
algorithms = ["q-learning", "actor-critic", 0]
seeds = "1-3,7"
epsilon = [0.05, 0.2]
beta = 0.3
ticks = [300, 600]
scale = 2
kill-agents = [true, false]
records = ["swarm", "rms"]
cross-all = false
run-options = ["--no-generate-adversaries"]
)");
    // The number of jobs is given on the command line both times, as the file does not set it.
    const auto fromFile = ParseSweep({"--config", file, "-j", "2"});
    // The text after << is only evaluated when the assertion fails. That matters here, because
    // std::get would throw if the variant held the options.
    ASSERT_TRUE(std::holds_alternative<SweepOptions>(fromFile)) << std::get<ParseExit>(fromFile).text;
    const auto fromFlags = ParseSweep(
        {"-a", "q-learning,actor-critic,0", "-s", "1-3,7", "--epsilon", "0.05,0.2", "--beta", "0.3",
         "--ticks", "300,600", "--scale", "2", "--kill-agents", "on,off", "--records", "swarm,rms",
         "-o", "runs/eps", "-j", "2", "--", "--no-generate-adversaries"});
    ASSERT_TRUE(std::holds_alternative<SweepOptions>(fromFlags)) << std::get<ParseExit>(fromFlags).text;
    const SweepOptions& a = std::get<SweepOptions>(fromFile);
    const SweepOptions& b = std::get<SweepOptions>(fromFlags);
    EXPECT_EQ(a.plan, b.plan);
    EXPECT_EQ(a.outputFolder, b.outputFolder);
    const auto runsA = ExpandSweep(a.plan).runs, runsB = ExpandSweep(b.plan).runs;
    ASSERT_EQ(runsA.size(), runsB.size());
    // Per seed, q-learning and algorithm 0 (e-greedy) each make 2 epsilons x 2 ticks x 2
    // kill-agents = 8 runs, while actor-critic does not read epsilon and makes 4. That is 20,
    // times the 4 seeds of "1-3,7" = 80. The two records are one setting and multiply nothing.
    EXPECT_EQ(runsA.size(), (2u * 2 * 2 + 2u * 2 + 2u * 2 * 2) * 4);
    for (std::size_t i = 0; i < runsA.size(); ++i) {
        EXPECT_EQ(runsA[i].name, runsB[i].name);
        EXPECT_EQ(runsA[i].arguments, runsB[i].arguments);
    }
    ASSERT_TRUE(a.experiment.has_value());
    EXPECT_EQ(a.experiment->sha256.size(), 64u);
    // The standard test value for SHA-256. The length check above would pass for any 64
    // characters, so this one checks the hash itself.
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // --out instead of the file's out.
    const auto elsewhere = ParseSweep({"--config", file, "-o", "runs/other"});
    ASSERT_TRUE(std::holds_alternative<SweepOptions>(elsewhere));
    EXPECT_EQ(std::get<SweepOptions>(elsewhere).outputFolder, "runs/other");
}

TEST_F(ExperimentFileTest, NamesTheLineAndKeyOfWhatItRefuses) {
    // Some cases leave out more than one thing, and the message shows which is told first: the one
    // with a text as epsilon also has no ticks, yet epsilon must be named. The run-options key is
    // held to the same ban on --seed as the words after "--".
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"algorithms = \"all\"\nseeds = \"1\"\nout = \"x\"\ntick = [10]\n", "line 4: unknown key 'tick'"},
        {"algorithms = \"all\"\nseeds = [1]\nout = \"x\"\nticks = 1.5\n", "line 4: ticks: must be a whole number"},
        {"algorithms = \"all\"\nseeds = [1]\nepsilon = [\"a\"]\nout = \"x\"\n", "epsilon: must be a number"},
        {"algorithms = \"all\"\nseeds = [1\n", "line 2: not TOML"},
        {"seeds = [1]\nout = \"x\"\nticks = 10\n", ": algorithms is required"},
        {"algorithms = \"all\"\nseeds = \"x\"\nout = \"x\"\nticks = 10\n", ": seeds: 'x'"},
        {"algorithms = \"all\"\nseeds = \"1\"\nticks = 10\n", "no out"},
        {"algorithms = \"all\"\nseeds = \"1\"\nout = \"x\"\nrun-options = [\"--seed\", \"3\"]\nticks = 10\n",
         "may not hold --seed"},
        {"algorithms = \"all\"\nseeds = \"1\"\nout = \"x\"\nkill-agents = 1\nticks = 10\n",
         "kill-agents: must be true, false"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseSweep({"--config", Write(c.text)});
        const auto* exit = std::get_if<ParseExit>(&parsed);
        ASSERT_NE(exit, nullptr) << c.text;
        EXPECT_EQ(exit->status, 2);
        EXPECT_NE(exit->text.find(c.message), std::string::npos) << exit->text;
    }
    // A file that cannot be read must come back as a ParseExit like any other refusal, not as an
    // exception.
    const auto missing = ParseSweep({"--config", "/nonexistent/experiment.toml"});
    ASSERT_TRUE(std::holds_alternative<ParseExit>(missing));
    EXPECT_NE(std::get<ParseExit>(missing).text.find("cannot read"), std::string::npos);
}

TEST(SweepOptions, PassesRunOptionsOnUnchanged) {
    // Here --ticks stands after "--", so it is handed to each run as it is and does not become an
    // axis of the sweep, as it would before "--".
    std::vector<std::string> words{
        "sweep",      "-a",      "all",     "-s",  "1-8",
        "--alpha",    "0.2,0.3", "-o",      "out", "-j",
        "3",          "--",      "--ticks", "300", "--no-generate-agents",
        "--reference"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    const auto parsed = ParseSweepOptions(static_cast<int>(argv.size()), argv.data());
    const auto* options = std::get_if<SweepOptions>(&parsed);
    ASSERT_NE(options, nullptr) << std::get<ParseExit>(parsed).text;
    EXPECT_EQ(options->plan.runArguments,
              (std::vector<std::string>{"--ticks", "300", "--no-generate-agents", "--reference"}));
    EXPECT_EQ(options->jobs, 3);
    // Two runs of each algorithm that reads alpha, one of each other.
    const auto readAlpha = std::count_if(kBuiltInKinds.begin(), kBuiltInKinds.end(),
                                         [](ControllerKind k) { return InfoOf(k).reads.alpha; });
    // Two runs for each reader of alpha and one for each other kind add up to readers + kinds,
    // times 8 seeds. If 5 of 12 kinds read alpha, that is (5 + 12) x 8 = 136.
    EXPECT_EQ(ExpandSweep(options->plan).runs.size(),
              (static_cast<std::size_t>(readAlpha) + kBuiltInKinds.size()) * 8);
}

}  // namespace
}  // namespace ecosim
