// Valid but extreme parameters: whatever the learning values become (infinite, not a
// number), every algorithm runs to its last tick and keeps writing its records, in which
// such values read as the number formats print them.
#include <gtest/gtest.h>

#include "tests/common/AlgorithmNames.h"

#include <ostream>
#include <string>
#include <tuple>

#include "ecosystem/Ecosystem.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

// Must be long enough for a swarm data file to appear, or the first test fails on that check.
constexpr int kTicks = 500;

// The name becomes part of a test name, so it may hold only letters, digits and underscores.
struct Extreme {
    const char* name;
    AgentParameters parameters;
};

// Five doubles in a row are easy to swap unnoticed; the rows of kExtremes depend on this order.
// Parameters not listed keep their defaults.
AgentParameters With(double epsilon, double alpha, double discountRate, double lambda,
                     double beta) {
    AgentParameters p;
    p.epsilon = epsilon;
    p.alpha = alpha;
    p.discountRate = discountRate;
    p.lambda = lambda;
    p.beta = beta;
    return p;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Extreme.
// Without it, a failing case would print the struct as raw bytes.
void PrintTo(const Extreme& extreme, std::ostream* out) { *out << extreme.name; }

// The base row is 0.1, 0.1, 0.1, 0.9, 0.1. The first six cases each move one parameter away from
// it; the last two move all of them at once, with epsilon at either end of its range.
const Extreme kExtremes[] = {
    {"alpha_1e6", With(0.1, 1e6, 0.1, 0.9, 0.1)},
    {"beta_1e6", With(0.1, 0.1, 0.1, 0.9, 1e6)},
    {"discount_1e6", With(0.1, 0.1, 1e6, 0.9, 0.1)},
    {"epsilon_0", With(0, 0.1, 0.1, 0.9, 0.1)},
    {"epsilon_1", With(1, 0.1, 0.1, 0.9, 0.1)},
    {"lambda_1", With(0.1, 0.1, 0.1, 1, 0.1)},
    {"all_at_once_epsilon_0", With(0, 1e6, 1e6, 1, 1e6)},
    {"all_at_once_epsilon_1", With(1, 1e6, 1e6, 1, 1e6)},
};

class ExtremeParameters : public ::testing::TestWithParam<std::tuple<int, Extreme>> {};

// No learning value is checked. Passing means that no tick threw, that swarm data was written and
// that no record bytes were left unwritten.
TEST_P(ExtremeParameters, EveryAlgorithmRunsToTheEnd) {
    const auto& [kind, extreme] = GetParam();
    test::TempDir dir;
    Ecosystem ecosystem(dir.Str());
    StartSettings settings;
    settings.controllerKind = static_cast<ControllerKind>(kind);
    settings.parameters = extreme.parameters;
    settings.seed = 77;
    ASSERT_EQ(ecosystem.Start(settings), std::nullopt);
    for (int tick = 1; tick <= kTicks; ++tick) {
        ecosystem.MainTick();
        if (tick % Ecosystem::kMainTicksPerEnvironmentTick == 0) ecosystem.EnvironmentTick();
    }
    EXPECT_EQ(ecosystem.MainTicks(), kTicks);
    const auto files = test::FolderContents(ecosystem.GetWorld().Folder().Path());
    bool swarmData = false;
    for (const auto& [name, bytes] : files) swarmData = swarmData || name.starts_with("SwarmData_");
    EXPECT_TRUE(swarmData) << "no swarm data after " << kTicks << " ticks";
    EXPECT_EQ(ecosystem.GetWorld().Folder().UnwrittenBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllAlgorithms, ExtremeParameters,
                         ::testing::Combine(::testing::ValuesIn(test::BuiltInKindIndices()),
                                            ::testing::ValuesIn(kExtremes)),
                         [](const auto& info) {
                             // The same integer indexes this table and is cast to ControllerKind
                             // in the test, so the table's order must match the enum's values or
                             // cases would carry the wrong name. GoogleTest rejects hyphens in
                             // names, hence the replacement.
                             std::string name(kControllerKinds[std::get<0>(info.param)].name);
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name + "_" + std::get<1>(info.param).name;
                         });

// The values do leave the finite numbers, and the records show them as printed.
TEST(ExtremeParametersRecords, HoldNotFiniteValuesAsTheFormatsPrintThem) {
    test::TempDir dir;
    Ecosystem ecosystem(dir.Str());
    StartSettings settings;
    settings.controllerKind = ControllerKind::QL;
    // Alpha times discount rate is 1e12 here. A value scaled by that again and again passes the
    // largest double, about 1.8e308, within 26 steps.
    settings.parameters = With(0.1, 1e6, 1e6, 0.9, 0.1);
    settings.seed = 77;
    ASSERT_EQ(ecosystem.Start(settings), std::nullopt);
    for (int tick = 0; tick < kTicks; ++tick) ecosystem.MainTick();
    std::string all;
    // All files are joined, so one such value in any record is enough. File names are left out of
    // the search.
    for (const auto& [name, bytes] : test::FolderContents(ecosystem.GetWorld().Folder().Path())) {
        all += bytes;
    }
    EXPECT_TRUE(all.find("nan") != std::string::npos || all.find("inf") != std::string::npos);
}

}  // namespace
}  // namespace ecosim
