// File, Save World... and Open World...: a world saved in one window and opened in another
// runs on at 10x to the records ecosim-run makes of the whole run, the controls showing
// what it was started with; a file it cannot run is refused and the window stays as it was.
#include <filesystem>
#include <fstream>
#include <functional>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtCharts/QXYSeries>

#include "app/ChartsDock.h"
#include "app/RunClock.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/TickLoop.h"
#include "world/Agent.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

class WorldFiles : public WindowTest {
protected:
    // Main ticks at 10x, each one as the main timer's event brings it.
    void RunAtTenTimes(TFormRL& window, int ticks) {
        // Calling the timer's handler directly gives an exact number of ticks whatever the wall
        // clock does, so stretches add up: 137 in one window and 163 in the next make 300.
        window.SetSpeed(RunSpeed::x10);
        window.Clock().SetPaused(false);
        for (int i = 0; i < ticks; ++i) window.TimerMainTimer();
        window.Clock().SetPaused(true);
    }
    std::unique_ptr<TFormRL> NewWindow() {
        // Working in Root() too, the new window goes on with the records of the fixture's own. Its
        // message sink captures the fixture, which must therefore outlive it.
        auto window = std::make_unique<TFormRL>(Root());
        window->SetMessageSink([this](const Message& m) { messages.push_back(m); });
        window->SetReportSink([](const std::string&) {});
        return window;
    }
    // Every record file and table but the table of resumptions.
    static std::map<std::string, std::string> Records(const fs::path& dir) {
        std::map<std::string, std::string> records;
        for (const char* folder : {"Program_Data", "Run_Tables"}) {
            for (auto& [name, bytes] : ReadFolder(dir / folder)) {
                // The folder's name goes into the key so that files of the same name in both
                // folders stay apart. The resumptions table is left out because a continued run is
                // expected to have one, which would spoil the comparison with an uninterrupted
                // run.
                if (name != "resumptions.csv") records[std::string(folder) + "/" + name] = bytes;
            }
        }
        return records;
    }
};

// The charts of an opened world are its run's up to the saved tick, from the run's tables:
// every episode end, and the population every 25th main tick.
TEST_F(WorldFiles, AnOpenedWorldsChartsAreItsRunsUpToTheSavedTick) {
    form->SetReportSink([](const std::string&) {});
    Edit("EditSeed")->setText("8");
    Edit("EditWorld")->setText("1000x700");
    StartWith("RadioButtonQ");
    RunAtTenTimes(*form, 400);
    form->Charts().Redraw(/*force=*/true);
    const QList<QPointF> means = form->Charts().EpisodeMeanSeries()->points();
    const QList<QPointF> agents = form->Charts().AgentSeries()->points();
    ASSERT_GT(means.size(), 20);
    ASSERT_EQ(agents.size(), 400);
    const std::string file = Root() + "/world.ecosim";
    ASSERT_TRUE(form->SaveWorld(file));
    RunAtTenTimes(*form, 100);  // past the saved tick: not in the opened world's charts
    Find<QAbstractButton>("ButtonEcoStop")->click();

    // Opened in a folder of its own, its records and tables copied there up to the tick.
    const fs::path branch = fs::path(Root()) / "branch";
    fs::create_directories(branch);
    auto second = std::make_unique<TFormRL>(branch.string());
    second->SetMessageSink([this](const Message& m) { messages.push_back(m); });
    second->SetReportSink([](const std::string&) {});
    second->show();
    ASSERT_TRUE(second->OpenWorld(file)) << (messages.empty() ? "" : messages.back().text);
    const QList<QPointF> opened = second->Charts().EpisodeMeanSeries()->points();
    ASSERT_EQ(opened.size(), means.size());
    for (qsizetype i = 0; i < means.size(); ++i) {
        EXPECT_EQ(opened[i].x(), means[i].x());
        EXPECT_NEAR(opened[i].y(), means[i].y(), 1e-5);
    }
    // The tables count the population before the environment tick that may follow, the
    // live chart after it: the ticks are the same, the counts may differ by its changes.
    const QList<QPointF> census = second->Charts().AgentSeries()->points();
    ASSERT_EQ(census.size(), 400 / 25 + 1) << "at the start and every 25th tick";
    EXPECT_EQ(census.front(), QPointF(0, 27));
    for (qsizetype i = 1; i < census.size(); ++i) {
        EXPECT_EQ(census[i].x(), agents[i * 25 - 1].x());
        EXPECT_NEAR(census[i].y(), agents[i * 25 - 1].y(), 3) << census[i].x();
    }
}

TEST_F(WorldFiles, AWorldSavedAndOpenedInANewWindowRunsOnAsTheRunner) {
    const struct {
        const char* radio;
        const char* algorithm;
    } cases[] = {{"RadioButtonQ", "q-learning"}, {"RadioButtonACRS", "actor-critic-rs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        fs::remove_all(fs::path(Root()) / "Program_Data");
        fs::remove_all(fs::path(Root()) / "Run_Tables");
        form->SetReportSink([](const std::string&) {});
        Edit("EditSeed")->setText("42");
        Edit("EditWorld")->setText("1000x700");
        form->SetParameterTexts({"0.1", "0.1", "0.1", "0.75", "0.1"});
        Find<QCheckBox>("CheckBoxKAgents")->setChecked(false);
        StartWith(c.radio);
        RunAtTenTimes(*form, 137);
        const std::string file = Root() + "/world.ecosim";
        ASSERT_TRUE(form->SaveWorld(file)) << (messages.empty() ? "" : messages.back().text);
        Find<QAbstractButton>("ButtonEcoStop")->click();

        auto second = NewWindow();
        ASSERT_TRUE(second->OpenWorld(file)) << (messages.empty() ? "" : messages.back().text);
        EXPECT_TRUE(second->Clock().IsPaused());
        EXPECT_EQ(second->GetEcosystem().MainTicks(), 137);
        EXPECT_TRUE(second->findChild<QRadioButton*>(c.radio)->isChecked());
        EXPECT_FALSE(second->findChild<QRadioButton*>(c.radio)->isEnabled());
        EXPECT_EQ(second->Texts().lambda, "0.75");
        EXPECT_EQ(second->findChild<QLineEdit*>("EditSeed")->text(), "42");
        EXPECT_EQ(second->findChild<QLineEdit*>("EditWorld")->text(), "1000x700");
        EXPECT_FALSE(second->findChild<QCheckBox*>("CheckBoxKAgents")->isChecked());
        RunAtTenTimes(*second, 163);
        EXPECT_EQ(second->RunnerCommandLine(), "ecosim-run --resume " + file + " --ticks 300");
        second.reset();

        const fs::path other = fs::path(Root()) / "runner";
        fs::create_directories(other);
        const ProgramResult run = RunProgram(std::string(ECOSIM_RUNNER) + " -a " + c.algorithm +
                                             " --seed 42 --ticks 300 --lambda 0.75 --no-kill-agents"
                                             " -q --data-dir " + other.string());
        ASSERT_EQ(run.status, 0) << run.output;
        const auto records = Records(other);
        EXPECT_FALSE(records.empty());
        EXPECT_TRUE(Records(Root()) == records);
        EXPECT_TRUE(fs::exists(fs::path(Root()) / "Run_Tables" / "resumptions.csv"));
        fs::remove_all(other);

        // Opened by a window of another folder, the world is branched there, and the
        // window's command goes on in that folder too.
        const fs::path branch = fs::path(Root()) / "branch";
        fs::create_directories(branch);
        auto third = std::make_unique<TFormRL>(branch.string());
        third->SetMessageSink([this](const Message& m) { messages.push_back(m); });
        third->SetReportSink([](const std::string&) {});
        ASSERT_TRUE(third->OpenWorld(file)) << (messages.empty() ? "" : messages.back().text);
        RunAtTenTimes(*third, 63);
        const std::string command = third->RunnerCommandLine();
        EXPECT_EQ(command, "ecosim-run --resume " + file + " --ticks 200 --data-dir " + branch.string());
        third.reset();
        const auto branched = Records(branch);
        const ProgramResult again = RunProgram(std::string(ECOSIM_RUNNER) +
                                               command.substr(std::string("ecosim-run").size()) + " -q");
        ASSERT_EQ(again.status, 0) << again.output;
        EXPECT_TRUE(Records(branch) == branched);
        fs::remove_all(branch);
    }
}

TEST_F(WorldFiles, AWorldItCannotRunIsRefusedAndTheWindowStaysAsItWas) {
    Edit("EditSeed")->setText("5");
    StartWith("RadioButtonEGreedy");
    RunAtTenTimes(*form, 30);
    const std::string file = Root() + "/world.ecosim";
    ASSERT_TRUE(form->SaveWorld(file));

    // While a run is active, nothing else is opened.
    EXPECT_FALSE(form->OpenWorld(file));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().text.find("Stop the running world"), std::string::npos);
    EXPECT_EQ(Eco().MainTicks(), 30);
    Find<QAbstractButton>("ButtonEcoStop")->click();

    const std::string damaged = Root() + "/damaged.ecosim";
    std::string bytes = ReadFolder(Root())["world.ecosim"];
    bytes.resize(bytes.size() / 2);
    std::ofstream(damaged, std::ios::binary) << bytes;
    // A world of the external kind, whose choices come from a program of the user's.
    const std::string external = Root() + "/elsewhere/external.ecosim";
    {
        fs::create_directories(Root() + "/elsewhere");
        Ecosystem ecosystem(Root() + "/elsewhere", PathMode::Fast);
        StartSettings settings;
        settings.controllerKind = ControllerKind::External;
        settings.seed = 3;
        ecosystem.Start(settings);
        TickLoopHooks hooks;
        hooks.decide = [](Agent& agent) {
            return ExternalDecision{static_cast<std::uint8_t>(Agent::ActionsOf(agent.state)[0]), {}};
        };
        RunTicks(ecosystem, 60, hooks);
        ASSERT_GT(ecosystem.Decisions(), 0);
        ASSERT_EQ(SaveCheckpoint(ecosystem, external, {}), std::nullopt);
        ecosystem.EndRun();
    }
    const auto before = ReadFolder(fs::path(Root()) / "Program_Data");
    // A window whose panel lacks the algorithm's button, as it would for a kind added later.
    QRadioButton* button = Find<QRadioButton>("RadioButtonEGreedy");
    const struct {
        const char* name;
        std::string file;
        std::function<void()> before;
        const char* message;
    } cases[] = {
        {"cut short", damaged, [] {}, "is cut short"},
        {"no such file", Root() + "/none.ecosim", [] {}, "cannot read"},
        {"external", external, [] {}, "external, which this window has no button for"},
        {"no button", file, [button] { button->group()->removeButton(button); }, "which this window has no button for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        messages.clear();
        EXPECT_FALSE(form->OpenWorld(c.file));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages.back().text.find(c.message), std::string::npos) << messages.back().text;
        EXPECT_FALSE(form->IsRunning());
        EXPECT_TRUE(Find<QRadioButton>("RadioButtonQ")->isEnabled());
        EXPECT_EQ(ReadFolder(fs::path(Root()) / "Program_Data"), before);
    }
    // Nothing runs: nothing to save.
    EXPECT_FALSE(form->SaveWorld(Root() + "/nothing.ecosim"));
    EXPECT_FALSE(fs::exists(Root() + "/nothing.ecosim"));
}

}  // namespace
}  // namespace ecosim::test
