// The live charts: one point per swarm data line with the value the line received, the
// curve of their means, the population after every tick, and series that stay small
// however long the run.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <QAction>
#include <QDockWidget>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include "app/ChartHistory.h"
#include "app/ChartStyles.h"

#include "app/ChartsDock.h"
#include "app/EpisodeRewards.h"
#include "app/ThinnedSeries.h"
#include "common/NumberText.h"
#include "tests/app/WindowTestSupport.h"
#include "world/Population.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

// Drives the window through its own edits and buttons, then compares what the chart series hold
// with the record files the same run wrote. Both sides are brought to sorted text, so that they
// can be compared as whole lists.
class Charts : public WindowTest {
protected:
    // The seed must stand in its edit before the start. The pause follows at once, so that ticks
    // come from the Step button and a test can count on them: 60 steps, 60 population points.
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
            // Words are taken two at a time whatever the line breaks, so this relies on lines of
            // exactly two fields: of "0 0.25" it keeps 0.25. The first word is read only to step
            // over it.
            std::string summary, meanReward;
            while (lines >> summary >> meanReward) values.push_back(meanReward);
        }
        // Files are read in another order than the points were charted. Sorting as text is enough,
        // since both lists are sorted the same way; equal values stay in, so a doubled or lost
        // point still shows.
        std::sort(values.begin(), values.end());
        return values;
    }
    // The charted numbers go through FormatGeneral6 because the files hold text: a point matches
    // when it prints as its line does.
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
        // Without this, two empty lists would agree and the test would pass on a run that recorded
        // nothing.
        ASSERT_GT(onDisk.size(), 10u);
        EXPECT_EQ(form->Charts().Rewards().Received(), static_cast<long long>(onDisk.size()));
        // This holds only while the series has not begun to merge its points: a merged pair would
        // show one mean where the files have two values.
        EXPECT_EQ(MeanRewardsCharted(), onDisk);
        // By main tick: none beyond the ticks run.
        for (const QPointF& p : form->Charts().RewardSeries()->points()) {
            EXPECT_GE(p.x(), 1);
            EXPECT_LE(p.x(), Eco().MainTicks());
        }
        // The next controller uses the same folder and chart. Lines or points of this run left
        // over in only one of the two would break the equality on the second pass.
        Find<QAbstractButton>("ButtonEcoStop")->click();
    }
}

// The curve: at each episode end the mean of the leaders' records, and the mean of the
// last 20 of those; the records themselves only when asked for.
TEST_F(Charts, TheCurveIsTheMeanAtEachEpisodeEndAndItsMovingAverage) {
    StartPausedWithSeed("RadioButtonQ", "5");
    StepTicks(600);
    // Leaders whose episodes end at the same tick share one mean. The map's ascending keys give
    // the groups in the order of the curve's points, so index i below walks both together.
    std::map<double, std::vector<double>> byTick;
    for (const QPointF& p : form->Charts().RewardSeries()->points()) byTick[p.x()].push_back(p.y());
    const QList<QPointF> means = form->Charts().EpisodeMeanSeries()->points();
    const QList<QPointF> averages = form->Charts().MovingAverageSeries()->points();
    // More than 20 means are needed for the moving window to fill and begin dropping its oldest.
    ASSERT_GT(means.size(), 25);
    ASSERT_EQ(static_cast<std::size_t>(means.size()), byTick.size());
    ASSERT_EQ(averages.size(), means.size());
    std::size_t i = 0;
    for (const auto& [tick, records] : byTick) {
        double sum = 0;
        for (const double r : records) sum += r;
        EXPECT_EQ(means[i].x(), tick);
        EXPECT_NEAR(means[i].y(), sum / records.size(), 1e-12);
        double window = 0;
        // The window is cut short at the start: at i = 4 it is means 0 to 4, divided by 5; at i =
        // 24 it is means 5 to 24, divided by 20. Comparing before subtracting keeps the unsigned
        // index from wrapping below zero.
        const std::size_t first = i + 1 >= 20 ? i + 1 - 20 : 0;
        for (std::size_t j = first; j <= i; ++j) window += means[j].y();
        EXPECT_NEAR(averages[i].y(), window / (i + 1 - first), 1e-12);
        ++i;
    }

    EXPECT_FALSE(form->Charts().RewardSeries()->isVisible());
    Find<QAction>("ActionChartRecords")->trigger();
    EXPECT_TRUE(form->Charts().RewardSeries()->isVisible());
}

// Add gathers records and Close turns those gathered since the last Close into one point, or into
// nothing when there are none. Here 1, 0 and 0.5 give a mean of 0.5, which is also the first
// moving average.
TEST(EpisodeRewards, MeansTheRecordsOfAnEpisodeEndAndAveragesTheLastTwenty) {
    EpisodeRewards rewards;
    EXPECT_FALSE(rewards.Close(3)) << "no record, no point";
    rewards.Add(1.0);
    rewards.Add(0.0);
    rewards.Add(0.5);
    const auto first = rewards.Close(14);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tick, 14);
    EXPECT_DOUBLE_EQ(first->mean, 0.5);
    EXPECT_DOUBLE_EQ(first->movingAverage, 0.5);
    // 24 more episode ends with a mean of 2 each: the average forgets the first at the 21st.
    std::optional<EpisodeRewards::Point> last;
    for (int end = 1; end <= 24; ++end) {
        rewards.Add(2.0);
        last = rewards.Close(14 + end);
        // Now the window holds exactly 20 means, the first 0.5 and nineteen of 2: 38.5 / 20 =
        // 1.925. The next Close pushes the 0.5 out.
        if (end == 19) {
            EXPECT_DOUBLE_EQ(last->movingAverage, (0.5 + 19 * 2.0) / 20);
        }
    }
    EXPECT_DOUBLE_EQ(last->movingAverage, 2.0);
    // Clear must empty the window too: with nineteen old means of 2 left in it, the average below
    // would be 37 / 20 = 1.85 instead of -1.
    rewards.Clear();
    rewards.Add(-1.0);
    EXPECT_DOUBLE_EQ(rewards.Close(1)->movingAverage, -1.0);
}

TEST_F(Charts, ThePopulationAfterEveryTickAndANewStartBeginsAgain) {
    StartPausedWithSeed("RadioButtonEGreedy", "11");
    StepTicks(60);
    QXYSeries* agents = form->Charts().AgentSeries();
    QXYSeries* adversaries = form->Charts().AdversarySeries();
    ASSERT_EQ(agents->count(), 60);
    ASSERT_EQ(adversaries->count(), 60);
    // The last point must agree with a fresh count of the world, so the population is charted
    // after the tick has changed it, not before.
    const PopulationCount census = CountPopulation(Eco().GetWorld());
    EXPECT_EQ(agents->points().back(), QPointF(60, census.agents));
    EXPECT_EQ(adversaries->points().back(), QPointF(60, census.adversaries));

    // Start is pressed on a run that is paused, not stopped, and must itself empty the charts.
    // Pausing again straight away keeps a new tick from adding a point before the counts are read.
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
    // Agents() is the gathered history, which grows while the dock is hidden; AgentSeries() is
    // what Qt draws. Showing the dock must fill the second from the first without waiting for
    // another tick.
    EXPECT_EQ(form->Charts().Agents().Received(), 30);
    dock->show();
    EXPECT_EQ(form->Charts().AgentSeries()->count(), 30);
}

// With a capacity of 4, the fourth point triggers a merge into 1.5 and 3.5. At the eighth, 1.5,
// 3.5, 5.5 and 7.5 merge into 2.5 and 6.5; from then on a last point averages up to four, so 9, 10
// and 11 show as 10.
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
        // One series is fed through all the cases, so they must stand in rising order of points
        // received.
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
        // Since x equals y in every point added, the same list also checks that positions are
        // averaged just as values are.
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
    // A merge halves 1000 points to 500, so a long run stays between the two. The merge at 512,000
    // points makes each stand for 1024, and a million then need 977.
    EXPECT_GE(series.Points().size(), 500u);
    EXPECT_EQ(series.Received(), 1'000'000);
    // The first point averages i % 7 over 0 to 1023: 3067 / 1024, about 2.995.
    EXPECT_NEAR(series.Points().front().y, 3.0, 0.1);
    // Each kept point knows the range of the points it stands for.
    EXPECT_EQ(series.Points().front().low, 0);
    EXPECT_EQ(series.Points().front().high, 6);
    // The kept means all lie near 3, so a high of 6 can come only from the ranges the points
    // carry.
    EXPECT_EQ(series.SpreadRange().high, 6);
}

TEST(RoundAxis, RoundEndsAndAFewRoundSteps) {
    const struct {
        double low, high;
        bool whole;
        // The low end, the high end and the number of ticks with both ends counted: -0.5 to 1 in 4
        // means -0.5, 0, 0.5, 1. Where low equals high the axis must still get a width.
        AxisTicks ticks;
    } cases[] = {
        {0, 0, true, {0, 100, 3}},       // an empty chart: 0 50 100
        {0, 0, false, {0, 1, 3}},        // 0 0.5 1
        {0, 1, true, {0, 1, 2}},         // a tick's axis has no halves
        {0, 7, true, {0, 8, 5}},
        {0, 27, true, {0, 30, 4}},
        {0, 1'000'000, true, {0, 1'000'000, 3}},
        {0, 1'234'567, true, {0, 1'500'000, 4}},
        {-0.3, 0.8, false, {-0.5, 1, 4}},
        {0, 0.084, false, {0, 0.1, 3}},
    };
    for (const auto& c : cases) {
        const AxisTicks ticks = RoundAxis(c.low, c.high, c.whole);
        EXPECT_EQ(ticks, c.ticks) << c.low << " to " << c.high << ": " << ticks.low << " to "
                                  << ticks.high << " in " << ticks.count;
        EXPECT_LE(ticks.count, 6);
    }
}

TEST(ChartsDock, AnEmptyChartsAxesHaveRoundTicks) {
    // Qt needs an application object before any widget is made.
    TestApplication();
    ChartsDock charts(nullptr);
    charts.show();
    charts.Redraw(/*force=*/true);
    // The first attached axis is taken to be the horizontal one. The cast gives null for any other
    // kind of axis, and the assertion then stops the test before it is used.
    const auto* x = qobject_cast<QValueAxis*>(charts.AgentSeries()->attachedAxes().at(0));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->min(), 0);
    EXPECT_EQ(x->max(), 100);
    EXPECT_EQ(x->tickCount(), 3);
}

// A million ticks: the episode ends a band under the moving average, every series a
// thousand points at most, and each series told apart from the others by its colour and
// by its marker or its line.
TEST(ChartsDock, AMillionTicksDrawTheEpisodesAsABandUnderTheMovingAverage) {
    TestApplication();
    ChartsDock charts(nullptr);
    charts.show();
    constexpr long long kTicks = 1'000'000;
    for (long long tick = 1; tick <= kTicks; ++tick) {
        // This makes 66,666 episode ends, far more than a chart keeps. The two records of an end
        // average to 0.4 + 0.05 sin(tick), so the means swing between 0.35 and 0.45 and a merged
        // point has a real spread.
        if (tick % 15 == 0) {
            charts.AddReward(tick, 0.3 + 0.1 * std::sin(static_cast<double>(tick)));
            charts.AddReward(tick, 0.5);
        }
        // The tick's rewards go in before it is ended, just as EpisodeRewards averages what was
        // added before Close.
        charts.EndTick(tick);
        charts.AddPopulation(tick, 25 + tick % 3, 2);
    }
    charts.Redraw(/*force=*/true);
    QAreaSeries* band = charts.EpisodeBand();
    ASSERT_TRUE(band->isVisible());
    EXPECT_FALSE(charts.EpisodeMeanSeries()->isVisible());
    const QList<QPointF> upper = band->upperSeries()->points();
    const QList<QPointF> lower = band->lowerSeries()->points();
    // The hidden series still holds its points. The band's edges must match them one for one, or
    // the comparison by index below would pair different episodes.
    const QList<QPointF> means = charts.EpisodeMeanSeries()->points();
    ASSERT_EQ(upper.size(), means.size());
    ASSERT_EQ(lower.size(), means.size());
    for (qsizetype i = 0; i < means.size(); ++i) {
        EXPECT_LE(lower[i].y(), means[i].y());
        EXPECT_GE(upper[i].y(), means[i].y());
    }
    EXPECT_GT(upper.front().y() - lower.front().y(), 0.05) << "a band, not a line";
    for (QXYSeries* series : {charts.EpisodeMeanSeries(), charts.MovingAverageSeries(),
                              charts.AgentSeries(), charts.AdversarySeries()}) {
        EXPECT_LE(series->count(), static_cast<int>(ChartsDock::kPointsPerSeries)) << series->name().toStdString();
    }
    QChart* chart = charts.MovingAverageSeries()->chart();
    EXPECT_EQ(chart->series().back(), charts.MovingAverageSeries()) << "drawn over the rest";
    const auto* x = qobject_cast<QValueAxis*>(charts.MovingAverageSeries()->attachedAxes().at(0));
    // A million is already a round end, so the axis must not run on past the last tick.
    EXPECT_EQ(x->max(), kTicks);

    // Colour, and marker or line: each differs from every other series of its chart.
    auto* records = qobject_cast<QScatterSeries*>(charts.RewardSeries());
    auto* ends = qobject_cast<QScatterSeries*>(charts.EpisodeMeanSeries());
    auto* average = qobject_cast<QLineSeries*>(charts.MovingAverageSeries());
    // A series of another class casts to null, and the marker and pen checks below would then have
    // nothing to read.
    ASSERT_TRUE(records && ends && average);
    EXPECT_NE(records->color(), ends->color());
    EXPECT_NE(records->markerShape(), ends->markerShape());
    EXPECT_NE(average->pen().color(), ends->color());
    EXPECT_NE(average->pen().color(), records->color());
    // rgb() leaves out the alpha, so a band that is only a more transparent shade of the line's
    // colour does not count as different.
    EXPECT_NE(band->brush().color().rgb(), average->pen().color().rgb());
    EXPECT_NE(charts.AgentSeries()->pen().color(), charts.AdversarySeries()->pen().color());
    EXPECT_NE(charts.AgentSeries()->pen().style(), charts.AdversarySeries()->pen().style());
}

TEST(ChartHistory, ReadsTheRunsTablesByColumnName) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("ecosim-chart-history-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
    // before it is read back. Comment lines stand before the header row, and neighbouring columns
    // hold different values, so that a wrongly chosen column shows.
    std::ofstream(folder / "leader_records.csv")
        << "# ecosim: leader records at episode ends\n# algorithm=q-learning\n"
           "tick,episode_ends,swarm,leader,summary,mean_reward,episode_reward,rms\n"
           "12,1,24,24,0,0.25,1,0\n12,1,33,33,0,0.75,1,0\n27,2,24,24,0,-0.5,1,0\n"
           "28,3,24,24,0,oops,1,0\n";
    std::ofstream(folder / "population.csv")
        << "# ecosim: population and weather\n"
           "tick,agents,leaders,followers,adversaries,swarm_numbers,sunny,windy,lightning,emf\n"
           "0,27,0,0,2,0,1,0,0,0\n25,26,4,20,3,4,1,0,0,0\n";
    const ChartsDock::History history = ReadChartHistory(folder.string());
    ASSERT_EQ(history.rewards.size(), 3u) << "a row that cannot be read is passed over";
    // Two leaders have a row at tick 12. This is the second, which shows that rows of one tick are
    // kept apart and in file order.
    EXPECT_EQ(history.rewards[1].tick, 12);
    EXPECT_EQ(history.rewards[1].meanReward, 0.75);
    EXPECT_EQ(history.rewards[2].meanReward, -0.5);
    ASSERT_EQ(history.population.size(), 2u);
    EXPECT_EQ(history.population[1].tick, 25);
    EXPECT_EQ(history.population[1].agents, 26);
    EXPECT_EQ(history.population[1].adversaries, 3);
    // A folder that does not exist gives an empty history, not an exception.
    EXPECT_TRUE(ReadChartHistory((folder / "none").string()).rewards.empty());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace ecosim::test
