// The seed field and the seed of the run: a run seen in the window is the run that
// ecosim-run gives for the seed and the command line the window shows.
#include <ctime>

#include <QLabel>
#include <QLineEdit>

#include "app/RunnerCommand.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

class Seed : public WindowTest {
protected:
    void StepTicks(int n) {
        for (int i = 0; i < n; ++i) Find<QAbstractButton>("ButtonStep")->click();
    }
    QString RunSeedText() { return Find<QLabel>("StaticRunSeed")->text(); }
};

TEST_F(Seed, AGivenSeedGivesTheRunnersRecordsAfterNSteps) {
    // A controller of values and one steered by its ethogram files; 130 ticks cross five
    // environment ticks and a few dozen episode ends.
    const struct {
        const char* radio;
        const char* seed;
    } cases[] = {{"RadioButtonQ", "42"}, {"RadioButtonACRS", "7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        Edit("EditSeed")->setText(c.seed);
        StartWith(c.radio);
        Find<QAbstractButton>("ButtonPause")->click();
        StepTicks(130);
        EXPECT_EQ(RunSeedText(), QString("Run seed: ") + c.seed);

        // The command the window shows, run in a folder of its own.
        const std::string command = RunnerCommand(Eco(), form->Texts());
        EXPECT_NE(Find<QLabel>("StaticRunSeed")->toolTip().toStdString().find(command),
                  std::string::npos);
        ASSERT_EQ(command.rfind("ecosim-run ", 0), 0u) << command;
        const fs::path other = fs::path(Root()) / "runner";
        fs::create_directories(other);
        const ProgramResult run = RunProgram(std::string(ECOSIM_RUNNER) + command.substr(10) +
                                             " --quiet --data-dir " + other.string());
        ASSERT_EQ(run.status, 0) << command << "\n" << run.output;

        const auto window = ReadFolder(fs::path(Root()) / "Program_Data");
        const auto runner = ReadFolder(other / "Program_Data");
        EXPECT_FALSE(window.empty());
        EXPECT_TRUE(window == runner) << command;
        Find<QAbstractButton>("ButtonEcoStop")->click();
        fs::remove_all(other);
    }
}

TEST_F(Seed, AnEmptyFieldTakesTheCalendarTimeAndShowsIt) {
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    StartWith("RadioButtonEGreedy");
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(Eco().seed, before);
    EXPECT_LE(Eco().seed, after);
    EXPECT_EQ(RunSeedText(), "Run seed: " + QString::number(Eco().seed));
}

TEST_F(Seed, TheFieldIsLockedInARunAndKeptAfterStop) {
    Edit("EditSeed")->setText("123");
    StartWith("RadioButtonEGreedy");
    EXPECT_FALSE(Edit("EditSeed")->isEnabled());
    Find<QAbstractButton>("ButtonEcoStop")->click();
    EXPECT_TRUE(Edit("EditSeed")->isEnabled());
    EXPECT_EQ(Edit("EditSeed")->text(), "123") << "ready to run the same seed again";
    EXPECT_EQ(RunSeedText(), "Run seed: 123");
}

TEST_F(Seed, ABadSeedRefusesStartAndChangesNothing) {
    for (const char* text : {"abc", "-1", "4294967296", " 5", "1.5", "0x10"}) {
        SCOPED_TRACE(text);
        messages.clear();
        Edit("EditSeed")->setText(text);
        StartWith("RadioButtonEGreedy");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].isError);
        EXPECT_EQ(messages[0].text.rfind("'" + std::string(text) + "' is not a seed", 0), 0u)
            << messages[0].text;
        EXPECT_EQ(ObjectCount(), 0u);
        EXPECT_FALSE(DataFolderExists());
        EXPECT_FALSE(form->IsRunning());
        EXPECT_TRUE(Edit("EditEpsilon")->isEnabled());
    }
    // The largest seed is one.
    Edit("EditSeed")->setText("4294967295");
    messages.clear();
    StartWith("RadioButtonEGreedy");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Eco().seed, 4294967295u);
}

}  // namespace
}  // namespace ecosim::test
