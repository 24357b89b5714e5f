// The live charts: one point per swarm data line with the value the line received, the
// population after every tick, and a series that stays small however long the run.
#include <algorithm>
#include <sstream>

#include <QDockWidget>
#include <QtCharts/QXYSeries>

#include "app/ChartsDock.h"
#include "app/ThinnedSeries.h"
#include "app/WorldQueries.h"
#include "common/NumberText.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

class Charts : public WindowTest {
protected:
    void StartPausedWithSeed(const char* radio, const char* seed) {
        Edit("EditSeed")->setText(seed);
        StartWith(radio);
        Find<QAbstractButton>("ButtonPause")->click();
    }
    void StepTicks(int n) {
        for (int i = 0; i < n; ++i) Find<QAbstractButton>("ButtonStep")->click();
    }
    // The mean reward field of every swarm data line, in any order.
    std::vector<std::string> MeanRewardsOnDisk() {
        std::vector<std::string> values;
        for (const auto& [name, content] : ReadFolder(fs::path(Root()) / "Program_Data")) {
            if (name.rfind("SwarmData_", 0) != 0) continue;
            std::istringstream lines(content);
            std::string summary, meanReward;
            while (lines >> summary >> meanReward) values.push_back(meanReward);
        }
        std::sort(values.begin(), values.end());
        return values;
    }
    std::vector<std::string> MeanRewardsCharted() {
        std::vector<std::string> values;
        for (const QPointF& p : form->Charts().RewardSeries()->points()) {
            values.push_back(FormatGeneral6(p.y()));
        }
        std::sort(values.begin(), values.end());
        return values;
    }
};

TEST_F(Charts, OnePointPerSwarmDataLineWithTheValueTheLineReceived) {
    // A value controller and a preference controller; 200 ticks make a dozen episode ends.
    for (const char* radio : {"RadioButtonQ", "RadioButtonRCI"}) {
        SCOPED_TRACE(radio);
        StartPausedWithSeed(radio, "3");
        StepTicks(200);
        const std::vector<std::string> onDisk = MeanRewardsOnDisk();
        ASSERT_GT(onDisk.size(), 10u);
        EXPECT_EQ(form->Charts().Rewards().Received(), static_cast<long long>(onDisk.size()));
        EXPECT_EQ(MeanRewardsCharted(), onDisk);
        // By episode: none beyond the episodes that have ended.
        for (const QPointF& p : form->Charts().RewardSeries()->points()) {
            EXPECT_GE(p.x(), 1);
            EXPECT_LE(p.x(), Eco().episodes);
        }
        Find<QAbstractButton>("ButtonEcoStop")->click();
    }
}

TEST_F(Charts, ThePopulationAfterEveryTickAndANewStartBeginsAgain) {
    StartPausedWithSeed("RadioButtonEGreedy", "11");
    StepTicks(60);
    QXYSeries* agents = form->Charts().AgentSeries();
    QXYSeries* adversaries = form->Charts().AdversarySeries();
    ASSERT_EQ(agents->count(), 60);
    ASSERT_EQ(adversaries->count(), 60);
    const Census census = TakeCensus(Eco().GetWorld());
    EXPECT_EQ(agents->points().back(), QPointF(60, census.agents));
    EXPECT_EQ(adversaries->points().back(), QPointF(60, census.adversaries));

    Find<QAbstractButton>("ButtonEcoStart")->click();
    Find<QAbstractButton>("ButtonPause")->click();
    EXPECT_EQ(agents->count(), 0);
    EXPECT_EQ(form->Charts().RewardSeries()->count(), 0);
}

TEST_F(Charts, AHiddenDockGathersAndDrawsWhenShownAgain) {
    auto* dock = Find<QDockWidget>("DockCharts");
    dock->hide();
    StartPausedWithSeed("RadioButtonEGreedy", "11");
    StepTicks(30);
    EXPECT_EQ(form->Charts().Agents().Received(), 30);
    dock->show();
    EXPECT_EQ(form->Charts().AgentSeries()->count(), 30);
}

TEST(ThinnedSeries, KeepsEveryPointUpToItsCapacityThenMeansOfPairs) {
    ThinnedSeries series(4);
    const struct {
        int received;
        std::vector<double> ys;  // the points to draw, y = x = 1, 2, 3, ...
    } cases[] = {
        {3, {1, 2, 3}},
        {4, {1.5, 3.5}},              // full: merged in pairs
        {5, {1.5, 3.5, 5}},           // a new point waits alone ...
        {6, {1.5, 3.5, 5.5}},         // ... until its pair is there
        {8, {2.5, 6.5}},              // full again: each stands for four
        {9, {2.5, 6.5, 9}},
        {11, {2.5, 6.5, 10}},
    };
    int added = 0;
    for (const auto& c : cases) {
        while (added < c.received) {
            ++added;
            series.Add(added, added);
        }
        std::vector<double> xs, ys;
        for (const auto& p : series.Points()) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        EXPECT_EQ(ys, c.ys) << c.received << " received";
        EXPECT_EQ(xs, c.ys) << c.received << " received";
        EXPECT_EQ(series.Received(), c.received);
    }
    series.Clear();
    EXPECT_TRUE(series.Points().empty());
    series.Add(7, -2);
    EXPECT_EQ(series.YRange().low, -2);
}

TEST(ThinnedSeries, ALongRunKeepsAtMostItsCapacity) {
    ThinnedSeries series(1000);
    for (int i = 0; i < 1'000'000; ++i) series.Add(i, i % 7);
    EXPECT_LE(series.Points().size(), 1000u);
    EXPECT_GE(series.Points().size(), 500u);
    EXPECT_EQ(series.Received(), 1'000'000);
    EXPECT_NEAR(series.Points().front().y, 3.0, 0.1);
}

}  // namespace
}  // namespace ecosim::test
