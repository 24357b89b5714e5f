// A run's settings: read from texts, told back as texts, and checked once for every shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecosystem/RunSettings.h"
#include "tests/common/TempDir.h"

namespace ecosim {
namespace {

// Builds the problem's sentence with every setting shown as its option name in angle brackets, so
// the expected texts below reveal both which settings a problem names and where they stand in the
// sentence.
std::string Named(const SettingProblem& problem) {
    return Sentence(problem, [](RunSetting setting) { return "<" + std::string(OptionName(setting)) + ">"; });
}

// Settings far from the defaults, with parameters whose shortest text is long.
RunSettings Unusual(const std::string& folder) {
    RunSettings settings;
    settings.start.controllerKind = ControllerKind::ActorCriticRS;
    // 0.1 + 0.2 is 0.30000000000000004 as a double and 1e-300 needs an exponent, so a text with a
    // fixed number of decimals would read back as a different value.
    settings.start.parameters = {0.1 + 0.2, 1e-300, -0.5, 2.0, 0.7};
    settings.start.width = 420;
    settings.start.height = 600;
    // The largest 32-bit unsigned value; a reading that went through a signed 32-bit number would
    // lose it.
    settings.start.seed = 4294967295u;
    settings.start.scale = 3;
    // Needs more than 32 bits, so a tick count narrowed on the way to or from its text would show.
    settings.ticks = 123456789012LL;
    settings.records = *ParseRecordKinds("rms");
    settings.dataDir = folder;
    return settings;
}

TEST(RunSettings, TheirTextsReadBackAsTheSameSettings) {
    test::TempDir folder;
    for (const RunSettings& settings : {RunSettings{}, Unusual(folder.Str())}) {
        RunSettings read;
        EXPECT_TRUE(ReadSettings(read, TextsOf(settings)).empty());
        // Equal texts alone could hide a loss that both writings share, so the seed and the
        // learning parameters are compared as values too.
        EXPECT_EQ(TextsOf(read), TextsOf(settings));
        EXPECT_EQ(read.start.seed, settings.start.seed);
        for (int p = 0; p < kLearningParameterCount; ++p) {
            const auto parameter = static_cast<LearningParameter>(p);
            EXPECT_EQ(ValueOf(read.start.parameters, parameter), ValueOf(settings.start.parameters, parameter));
        }
    }
}

TEST(RunSettings, TextsThatAreNoValueAreEachAProblemAndLeaveTheirSettingAsItWas) {
    RunSettings settings;
    // The texts come in another order than the problems are reported in, and good values stand
    // before, between and after bad ones. A bad text must not keep the seed or beta from being
    // taken.
    const auto problems = ReadSettings(settings, {{RunSetting::Seed, "12"},
                                                  {RunSetting::Alpha, "0,5"},
                                                  {RunSetting::Height, "tall"},
                                                  {RunSetting::Ticks, "-1"},
                                                  {RunSetting::Beta, "0.5"}});
    ASSERT_EQ(problems.size(), 3u);
    // In the order of the settings; the world's size named by both its sides.
    EXPECT_EQ(Named(problems[0]), "<ticks>: '-1' is not a whole number in 0..9223372036854775807");
    // No width was among the texts, so the 1000 is the width the settings already held; only
    // 'tall' failed to read.
    EXPECT_EQ(Named(problems[1]), "<width> and <height> must be pixel counts, but are '1000' and 'tall'");
    EXPECT_EQ(Named(problems[2]), "<alpha>: '0,5' is not a valid floating point value");
    EXPECT_EQ(settings.start.seed, 12u);
    EXPECT_EQ(settings.start.parameters.beta, 0.5);
    // The refused texts leave the default values in place, rather than zero or a partly read
    // number such as the 0 of '0,5'.
    EXPECT_EQ(settings.start.parameters.alpha, AgentParameters{}.alpha);
    EXPECT_EQ(settings.start.height, StartSettings{}.height);
    EXPECT_EQ(settings.ticks, 0);
}

TEST(RunSettings, TheCheckNamesTheSettingOfEachProblemAndWarning) {
    test::TempDir folder;
    const struct {
        const char* what;
        void (*change)(RunSettings&);
        // One inner list for each expected problem, holding the settings it names. An empty outer
        // list means no problem, while {{}} means one problem that names no setting.
        std::vector<std::vector<RunSetting>> problems;
        std::vector<std::vector<RunSetting>> warnings;
    } cases[] = {
        {"the defaults", [](RunSettings&) {}, {}, {}},
        {"negative ticks", [](RunSettings& s) { s.ticks = -1; }, {{RunSetting::Ticks}}, {}},
        {"no tiles", [](RunSettings& s) { s.start.scale = 0; }, {{RunSetting::Scale}}, {}},
        // The whole world is then too wide as well.
        {"too many tiles", [](RunSettings& s) { s.start.scale = kMaxScale + 1; }, {{RunSetting::Scale}, {}}, {}},
        {"a negative side", [](RunSettings& s) { s.start.height = -1; },
         {{RunSetting::Width, RunSetting::Height}}, {}},
        // Too small for its towers: a problem of the world, no one setting's.
        {"a narrow world", [](RunSettings& s) { s.start.width = Ecosystem::kMinWorldWidth - 1; }, {{}}, {}},
        {"no such folder", [](RunSettings& s) { s.dataDir += "/missing"; }, {{RunSetting::DataDir}}, {}},
        {"rates outside 0..1", [](RunSettings& s) { s.start.parameters.epsilon = 1.5; s.start.parameters.lambda = -0.1; },
         {}, {{RunSetting::Epsilon}, {RunSetting::Lambda}}},
        {"two problems", [](RunSettings& s) { s.ticks = -1; s.dataDir += "/missing"; },
         {{RunSetting::Ticks}, {RunSetting::DataDir}}, {}},
    };
    for (const auto& c : cases) {
        RunSettings settings;
        // The folder exists, so in the unchanged settings the data folder is no problem. It must
        // be set before the change runs, because two cases append "/missing" to it.
        settings.dataDir = folder.Str();
        c.change(settings);
        const SettingsCheck check = CheckRunSettings(settings);
        std::vector<std::vector<RunSetting>> problems, warnings;
        for (const auto& problem : check.problems) problems.push_back(problem.settings);
        for (const auto& warning : check.warnings) warnings.push_back(warning.settings);
        // The lists are compared in order, so a case with two problems also fixes which of them is
        // reported first: ticks before the data folder, scale before the world as a whole.
        EXPECT_EQ(problems, c.problems) << c.what;
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
}

}  // namespace
}  // namespace ecosim
