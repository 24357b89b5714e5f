// The seed field and the seed of the run: a run seen in the window is the run that
// ecosim-run gives for the seed and the command line the window shows, and closing the
// window tells that command.
#include <ctime>
#include <functional>

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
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

// Closing the window ends the run and says where it stopped and how to make it again, and
// why that command would not give the same records when it would not.
TEST_F(Seed, ClosingReportsTheTickAndTheCommandWithWhatKeepsItFromRepeating) {
    std::string report;
    form->SetReportSink([&](const std::string& text) { report = text; });
    auto place = [&](const char* button) {
        Find<QAbstractButton>(button)->click();
        form->ImageMainMouseDown(120, 130);
        Find<QAbstractButton>(button)->click();
    };
    const struct {
        const char* name;
        std::function<void()> before;  // before Start
        std::function<void()> during;  // after ten steps
        const char* said;              // in the report; "" for no caveat
    } cases[] = {
        {"as it should", [] {}, [] {}, ""},
        {"records off", [&] { form->SetRecordsOn(false); }, [] {}, ""},
        {"placed before Start", [&] { place("SpeedButtonAddAgent"); }, [] {},
         "objects were in the world before Start"},
        {"placed during the run", [] {}, [&] { place("SpeedButtonAddAdversary"); },
         "objects were placed with the mouse"},
        {"a check box changed", [] {}, [&] { Find<QAbstractButton>("CheckBoxKAgents")->click(); },
         "a population check box was changed"},
        {"an environment tick off the count", [] {}, [&] { form->TimerEnviroTimer(); },
         "at 1x the environment ticks followed their own clock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report.clear();
        Edit("EditSeed")->setText("3");
        c.before();
        StartWith("RadioButtonSarsa");
        Find<QAbstractButton>("ButtonPause")->click();
        StepTicks(10);
        c.during();
        StepTicks(20);
        const std::string command = form->RunnerCommandLine();
        EXPECT_NE(command.find(" --ticks 30 "), std::string::npos) << command;
        EXPECT_EQ(command.find(" --no-records") != std::string::npos, !form->RecordsOn());
        Find<QAction>("ActionCopyCommand")->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), command);

        form->close();
        EXPECT_FALSE(form->IsRunning());
        EXPECT_NE(report.find("ecosim: the run stopped after main tick 30; "), std::string::npos)
            << report;
        EXPECT_NE(report.find(form->RecordsOn() ? "its records are in " : "records were off"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("ecosim: the same run without a window: " + command + "\n"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find("will not give the same records") == std::string::npos, !*c.said);
        EXPECT_NE(report.find(c.said), std::string::npos) << report;

        form->show();
        Find<QAbstractButton>("ButtonEcoStop")->click();
        form->SetRecordsOn(true);
        if (!Find<QAbstractButton>("CheckBoxKAgents")->isChecked()) {
            Find<QAbstractButton>("CheckBoxKAgents")->click();
        }
    }
    // Without a run there is nothing to report.
    report.clear();
    form->close();
    EXPECT_EQ(report, "");
}

// A tick limit ends the run after that main tick, at any speed, as closing would.
TEST_F(Seed, ATickLimitEndsTheRunAfterItsTick) {
    std::string report;
    form->SetReportSink([&](const std::string& text) { report = text; });
    form->SetTickLimit(40);
    form->SetSpeed(RunSpeed::Fastest);
    StartWith("RadioButtonQ");
    QElapsedTimer waited;
    waited.start();
    while (form->isVisible() && waited.elapsed() < 10000) QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Eco().MainTicks(), 40);
    EXPECT_NE(report.find("stopped after main tick 40;"), std::string::npos) << report;
}

TEST_F(Seed, AnEmptyFieldTakesTheCalendarTimeAndShowsIt) {
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    StartWith("RadioButtonEGreedy");
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(Eco().Seed(), before);
    EXPECT_LE(Eco().Seed(), after);
    EXPECT_EQ(RunSeedText(), "Run seed: " + QString::number(Eco().Seed()));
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
    EXPECT_EQ(Eco().Seed(), 4294967295u);
}

}  // namespace
}  // namespace ecosim::test
