// Every algorithm, run twice by the runner from one seed for 5000 ticks of the standard
// world, writes byte-identical records; the ethogram-steered ones read their files back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/Types.h"
#include "tests/common/AlgorithmNames.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

int RunRunner(const std::string& arguments) {
    const std::string command = std::string(ECOSIM_RUNNER) + " " + arguments + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool KeepsValues(ControllerKind kind) {
    return kind != ControllerKind::RCInc && kind != ControllerKind::RCIRS &&
           kind != ControllerKind::ActorCritic && kind != ControllerKind::ActorCriticRS;
}
bool ReadsTable(ControllerKind kind) {
    return kind == ControllerKind::RCIRS || kind == ControllerKind::OFFPMCRS ||
           kind == ControllerKind::ActorCriticRS;
}

class EveryAlgorithmReplay : public ::testing::TestWithParam<int> {};

TEST_P(EveryAlgorithmReplay, SameSeedSameRecords) {
    const ControllerKind kind = static_cast<ControllerKind>(GetParam());
    const std::string arguments = "--algorithm " + std::string(InfoOf(kind).name) +
                                  " --seed 77 --ticks 5000 --quiet --data-dir ";
    test::TempDir first, second;
    ASSERT_EQ(RunRunner(arguments + first.Str()), 0);
    ASSERT_EQ(RunRunner(arguments + second.Str()), 0);
    const auto records = test::FolderContents(first / "Program_Data");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(test::FolderContents(second / "Program_Data"), records);

    bool rms = false;
    std::size_t ethogramBytes = 0;
    for (const auto& [name, bytes] : records) {
        rms = rms || name.rfind("RMS_", 0) == 0;
        if (name.rfind("Ethogram_", 0) == 0) ethogramBytes += bytes.size();
    }
    EXPECT_EQ(rms, KeepsValues(kind)) << "RMS files only for the controllers with action values";
    if (ReadsTable(kind)) {
        // Read back and emptied at every episode end of a leader: what is left is at most
        // the rows since each swarm's last episode end, far less than 5000 ticks of them.
        EXPECT_LT(ethogramBytes, 2'000'000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Runner, EveryAlgorithmReplay,
                         ::testing::ValuesIn(test::BuiltInKindIndices()),
                         [](const auto& info) { return test::AlgorithmTestName(info.param); });

}  // namespace
}  // namespace ecosim
