// The runner's arguments of a run's settings, as Python's worlds keep them in their
// checkpoints: the runner reads them back as the same run.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "runner/RunArguments.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

TEST(RunArguments, TheArgumentsOfSettingsReadBackAsThoseSettings) {
    test::TempDir folder;
    const struct {
        const char* what;
        void (*change)(RunSettings&, const std::string&);
    } cases[] = {
        {"the defaults", [](RunSettings&, const std::string&) {}},
        // A negative value, which looks like an option, stays a value.
        {"everything changed",
         [](RunSettings& s, const std::string& dir) {
             s.start = {ControllerKind::External, {0.1 + 0.2, -0.5, 1e-300, 2.0, 0.0}, 500, 600, 7u, 2};
             s.ticks = 5000;
             s.records = *ParseRecordKinds("swarm,ethogram");
             s.population = {false, true, false};
             s.reference = true;
             s.dataDir = dir + "/";
         }},
        // Without records the folder is not said: the default's.
        {"no records",
         [](RunSettings& s, const std::string&) {
             s.noRecords = true;
             s.dataDir = RunSettings{}.dataDir;
             s.start.seed = 0u;
         }},
    };
    for (const auto& c : cases) {
        RunSettings settings;
        settings.dataDir = folder.Str();
        c.change(settings, folder.Str());
        const auto parsed = ParseRunArguments(ArgumentsOf(settings));
        const auto* options = std::get_if<RunOptions>(&parsed);
        ASSERT_NE(options, nullptr) << c.what << ": " << ReasonOf(std::get<ParseExit>(parsed));
        const RunSettings& read = options->settings;
        EXPECT_EQ(TextsOf(read), TextsOf(settings)) << c.what;
        EXPECT_EQ(read.start.seed, settings.start.seed) << c.what;
        EXPECT_EQ(read.noRecords, settings.noRecords) << c.what;
        EXPECT_EQ(read.reference, settings.reference) << c.what;
        EXPECT_EQ(read.population.generateAgents, settings.population.generateAgents) << c.what;
        EXPECT_EQ(read.population.killAgents, settings.population.killAgents) << c.what;
        EXPECT_EQ(read.population.generateAdversaries, settings.population.generateAdversaries) << c.what;
    }
}

}  // namespace
}  // namespace ecosim
