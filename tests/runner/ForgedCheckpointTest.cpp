// A checkpoint whose values were changed and whose checksums were made right again is
// refused by --resume with a message naming the value, the exit status of bad input, and
// nothing written: no crash, whatever the value.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/common/ForgedCheckpoint.h"
#include "tests/runner/SweepTestKit.h"
#include "world/Agent.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Everything(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) files[entry.path().string()] = *test::ReadBytes(entry.path());
    }
    return files;
}

TEST(ForgedCheckpoint, ResumeRefusesAValueNoRunMakes) {
    const struct {
        const char* what;
        std::function<void(Ecosystem&)> change;
        std::function<void(std::string&, Ecosystem&)> forge;
        const char* message;
    } cases[] = {
        // Once a std::logic_error and an abort.
        {"the run tables' algorithm 255", nullptr,
         [](std::string& b, Ecosystem& e) { test::ForgeRunTablesAlgorithm(b, e, 0xFF); },
         "the algorithm 255 of its run tables is none this build knows"},
        // Once taken, and a signed overflow in every distance from it.
        // Once a std::logic_error and an abort at the agent's first choice.
        {"an agent that decides outside the world in a world of q-learning",
         [](Ecosystem& e) { test::FirstObject<Agent>(e).controllerKind = ControllerKind::External; }, nullptr,
         "(an agent) learns with external, which decides outside the world, in a world of q-learning"},
        {"an agent at x = -2147483213", [](Ecosystem& e) { test::FirstObject<Agent>(e).position.x = -2147483213; },
         nullptr, "its position (-2147483213, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string checkpoint = (dir / "world.ecosim").string();
        test::SaveForged(dir.Str(), checkpoint, ControllerKind::QL, 130, c.change, c.forge);
        const auto before = Everything(dir.Path());
        const test::Outcome outcome = test::Runner("--resume " + checkpoint + " -t 200");
        EXPECT_EQ(outcome.status, 2) << outcome.output;
        EXPECT_NE(outcome.output.find("is damaged: "), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        EXPECT_EQ(Everything(dir.Path()), before);
    }
}

}  // namespace
}  // namespace ecosim
