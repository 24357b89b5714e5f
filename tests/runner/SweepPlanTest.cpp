// A sweep's expansion into runs, its folder names, and the lists users type.

#include <gtest/gtest.h>

#include <set>

#include "runner/SweepOptions.h"
#include "runner/SweepPlan.h"

namespace ecosim {
namespace {

TEST(SweepPlan, ExpandsEveryCombinationWithSeedsInnermost) {
    SweepSpec spec;
    spec.algorithms = {ControllerKind::QL, ControllerKind::EGreedy};
    spec.seeds = {7, 3};
    spec.parameterValues[0] = {0.05, 0.2};  // epsilon
    spec.parameterValues[3] = {0.5, 0.9};   // lambda
    spec.runArguments = {"--ticks", "300", "--no-kill-agents"};
    const auto runs = ExpandSweep(spec);

    ASSERT_EQ(runs.size(), 2u * 2 * 2 * 2);
    std::set<std::string> names;
    for (const auto& run : runs) names.insert(run.name);
    EXPECT_EQ(names.size(), runs.size()) << "folder names must be unique";

    // The given order of algorithms and values is kept; seeds vary fastest.
    EXPECT_EQ(runs[0].name, "q-learning_eps0.05_alpha0.1_discount0.1_lambda0.5_beta0.1_seed7");
    EXPECT_EQ(runs[1].name, "q-learning_eps0.05_alpha0.1_discount0.1_lambda0.5_beta0.1_seed3");
    EXPECT_EQ(runs[2].name, "q-learning_eps0.05_alpha0.1_discount0.1_lambda0.9_beta0.1_seed7");
    EXPECT_EQ(runs[4].name, "q-learning_eps0.2_alpha0.1_discount0.1_lambda0.5_beta0.1_seed7");
    EXPECT_EQ(runs[8].name, "e-greedy_eps0.05_alpha0.1_discount0.1_lambda0.5_beta0.1_seed7");

    const std::vector<std::string> expected{
        "--algorithm", "q-learning", "--seed",          "3",   "--epsilon",       "0.05",
        "--alpha",     "0.1",        "--discount-rate", "0.1", "--lambda",        "0.5",
        "--beta",      "0.1",        "--ticks",         "300", "--no-kill-agents"};
    EXPECT_EQ(runs[1].arguments, expected);
    EXPECT_EQ(runs[1].seed, 3u);
    EXPECT_EQ(runs[1].parameters[0], 0.05);
    EXPECT_EQ(runs[1].parameters[3], 0.5);
}

TEST(SweepPlan, ParameterTextsReadBackAsTheSameValue) {
    for (const double value : {0.1, 0.30000000000000004, 1e-05, 1.0, -0.25, 123456789.0, 0.0}) {
        const std::string text = ParameterText(value);
        EXPECT_EQ(std::stod(text), value) << text;
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
    EXPECT_EQ(ParameterText(0.1), "0.1");
    EXPECT_EQ(ParameterText(1.0), "1");
}

TEST(SweepPlan, ListsAsUsersTypeThem) {
    ListProblem problem;
    using Kinds = std::vector<ControllerKind>;
    EXPECT_EQ(ParseAlgorithmList("all", problem)->size(), 12u);
    EXPECT_EQ(*ParseAlgorithmList("sarsa,3,sarsa", problem),
              (Kinds{ControllerKind::Sarsa, ControllerKind::QL}));
    EXPECT_EQ(ParseAlgorithmList("q-learning,all", problem)->front(), ControllerKind::QL);
    EXPECT_EQ(ParseAlgorithmList("q-learning,all", problem)->size(), 12u);

    using Seeds = std::vector<std::uint32_t>;
    EXPECT_EQ(*ParseSeedList("1-4,10", problem), (Seeds{1, 2, 3, 4, 10}));
    EXPECT_EQ(*ParseSeedList("5,2-3,3", problem), (Seeds{5, 2, 3}));
    EXPECT_EQ(*ParseSeedList("4294967295", problem), (Seeds{4294967295u}));
    EXPECT_EQ(*ParseValueList("0.05,0.1,0.05,1e-3", problem),
              (std::vector<double>{0.05, 0.1, 0.001}));
}

TEST(SweepPlan, BadListItemsAreNamed) {
    const struct {
        const char* kind;
        const char* text;
        const char* message;
    } cases[] = {
        {"algorithms", "q-learning,greedy", "'greedy'"},
        {"algorithms", "", "unknown algorithm ''"},
        {"algorithms", "12", "'12'"},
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
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"sweep"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        const auto parsed = ParseSweepOptions(static_cast<int>(argv.size()), argv.data());
        const auto* exit = std::get_if<ParseExit>(&parsed);
        ASSERT_NE(exit, nullptr) << c.message;
        EXPECT_EQ(exit->status, 2);
        EXPECT_NE(exit->text.find(c.message), std::string::npos) << exit->text;
    }
}

TEST(SweepOptions, PassesRunOptionsOnUnchanged) {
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
    EXPECT_EQ(options->spec.runArguments,
              (std::vector<std::string>{"--ticks", "300", "--no-generate-agents", "--reference"}));
    EXPECT_EQ(options->jobs, 3);
    EXPECT_EQ(ExpandSweep(options->spec).size(), 12u * 8 * 2);
}

}  // namespace
}  // namespace ecosim
