// What a run keeps never changes what it learns: the kinds of record file left out are
// simply not there, and the rest are byte for byte a full run's; parameters an algorithm
// does not read change nothing at all, which is why a sweep does not cross them.

#include <gtest/gtest.h>

#include <string>

#include "common/ParameterUse.h"
#include "tests/common/AlgorithmNames.h"
#include "tests/common/TempDir.h"
#include "tests/runner/SweepTestKit.h"

namespace ecosim {
namespace {

int RunRunner(const std::string& arguments) { return test::Runner(arguments).status; }

std::map<std::string, std::string> OfKind(const std::map<std::string, std::string>& files,
                                          const std::string& prefix) {
    std::map<std::string, std::string> kept;
    for (const auto& [name, bytes] : files) {
        if (name.starts_with(prefix)) kept[name] = bytes;
    }
    return kept;
}

// q-learning never reads its ethogram back; the three table-steered algorithms do.
TEST(RecordControl, KeptKindsEqualAFullRunsAndTheOthersAreNotThere) {
    const struct {
        const char* algorithm;
        const char* records;
    } cases[] = {
        {"q-learning", "swarm"},        {"rein-comp-rs", "swarm"},  {"mc-off-rs", "swarm"},
        {"actor-critic-rs", "swarm"},   {"mc-off-rs", "rms,ethogram"}, {"q-learning", "none"},
        {"actor-critic-rs", "ethogram"},
    };
    for (const auto& c : cases) {
        const std::string run = std::string("--algorithm ") + c.algorithm + " --seed 9 --ticks 1500 -q -d ";
        test::TempDir full, some;
        ASSERT_EQ(RunRunner(run + full.Str()), 0);
        ASSERT_EQ(RunRunner(run + some.Str() + " --records " + c.records), 0) << c.algorithm;
        const auto all = test::FolderContents(full / "Program_Data");
        const auto kept = test::FolderContents(some / "Program_Data");
        const std::string records = c.records;
        std::map<std::string, std::string> expected;
        for (const auto& [kind, prefix] : {std::pair{"swarm", "SwarmData_"}, std::pair{"rms", "RMS_"},
                                           std::pair{"ethogram", "Ethogram_"}}) {
            if (records.find(kind) == std::string::npos) continue;
            const auto files = OfKind(all, prefix);
            if (std::string(kind) != "ethogram") {
                EXPECT_FALSE(files.empty()) << c.algorithm << " " << kind;
            }
            expected.insert(files.begin(), files.end());
        }
        EXPECT_EQ(kept, expected) << c.algorithm << " --records " << c.records;
        // The run's own tables do not depend on it either.
        EXPECT_EQ(test::FolderContents(some / "Run_Tables"), test::FolderContents(full / "Run_Tables"));
    }
}

class UnreadParameters : public ::testing::TestWithParam<int> {};

// Every parameter the table says an algorithm does not read is set far from its default:
// the records are the same to the byte. And each one it reads does change them.
TEST_P(UnreadParameters, ChangeNothingWhereTheReadOnesDo) {
    const ControllerKind kind = static_cast<ControllerKind>(GetParam());
    const char* options[] = {"--epsilon", "--alpha", "--discount-rate", "--lambda", "--beta"};
    std::string changed;
    for (int p = 0; p < kLearningParameterCount; ++p) {
        if (!ReadsParameter(kind, static_cast<LearningParameter>(p))) {
            changed += std::string(" ") + options[p] + " 0.63";
        }
    }
    const std::string run = "--algorithm " + std::string(InfoOf(kind).name) + " --seed 21 --ticks 800 -q -d ";
    test::TempDir plain, other;
    ASSERT_EQ(RunRunner(run + plain.Str()), 0);
    ASSERT_EQ(RunRunner(run + other.Str() + changed), 0) << changed;
    const auto records = test::FolderContents(plain / "Program_Data");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(test::FolderContents(other / "Program_Data"), records) << changed;
    for (int p = 0; p < kLearningParameterCount; ++p) {
        if (!ReadsParameter(kind, static_cast<LearningParameter>(p))) continue;
        test::TempDir read;
        ASSERT_EQ(RunRunner(run + read.Str() + " " + options[p] + " 0.63"), 0);
        EXPECT_NE(test::FolderContents(read / "Program_Data"), records) << options[p];
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, UnreadParameters,
                         ::testing::ValuesIn(test::BuiltInKindIndices()),
                         [](const auto& info) { return test::AlgorithmTestName(info.param); });

}  // namespace
}  // namespace ecosim
