#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include <QDockWidget>

#include "app/EpisodeRewards.h"
#include "app/ThinnedSeries.h"

class QAreaSeries;
class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QXYSeries;

namespace ecosim {

// Live charts of a run, in a dock that can be hidden: the learning curve, and the number
// of agents and adversaries after every main tick. The learning curve is drawn from the
// mean reward that each swarm leader records at an episode end (the value its swarm data
// line receives): their mean at each episode end and its moving average over the last
// EpisodeRewards::kWindow episode ends, against the main tick; each leader's own record
// is shown too when asked for.
//
// Points are gathered as they come, which costs next to nothing; the charts are drawn
// from them at most every kRedrawEvery, and not at all while the dock is hidden, so that
// they do not slow a fast run. Each series keeps at most kPointsPerSeries points, merging
// older ones in pairs when a run goes on (see ThinnedSeries); once each point of the
// episode ends stands for several, they are drawn as a band over their range, under the
// moving average. The series' looks are in ChartStyles.h.
class ChartsDock final : public QDockWidget {
    Q_OBJECT

public:
    static constexpr std::size_t kPointsPerSeries = 1000;
    static constexpr std::chrono::milliseconds kRedrawEvery{250};

    explicit ChartsDock(QWidget* parent);

    // A new run: every series empty.
    void Clear();
    // One leader's record at the episode end of this main tick.
    void AddReward(long long tick, double meanReward);
    // After every main tick: the episode end of this tick, if any, is complete.
    void EndTick(long long tick);
    void AddPopulation(long long tick, long long agents, long long adversaries);
    // A run that goes on from a saved world: the charts as its tables have them, which
    // hold each leader's record with its tick, and the population every 25th main tick.
    struct History {
        struct Reward {
            long long tick = 0;
            double meanReward = 0.0;
        };
        struct Census {
            long long tick = 0;
            long long agents = 0;
            long long adversaries = 0;
        };
        std::vector<Reward> rewards;  // in the order written
        std::vector<Census> population;
    };
    void Fill(const History& history);
    // Whether each leader's record is drawn beside the means (not by default).
    void SetRecordsShown(bool shown);
    bool RecordsShown() const;
    // Brings the charts up to date; unless forced, only when kRedrawEvery has passed.
    void Redraw(bool force);

    const ThinnedSeries& Rewards() const { return rewards_; }
    const ThinnedSeries& EpisodeMeans() const { return episodeMeans_; }
    const ThinnedSeries& MovingAverages() const { return movingAverages_; }
    const ThinnedSeries& Agents() const { return agents_; }
    const ThinnedSeries& Adversaries() const { return adversaries_; }
    // The series as drawn.
    QXYSeries* RewardSeries() const;
    QXYSeries* EpisodeMeanSeries() const;
    // The band drawn for the episode ends instead of their points, when shown.
    QAreaSeries* EpisodeBand() const { return episodeBand_; }
    QXYSeries* MovingAverageSeries() const;
    QXYSeries* AgentSeries() const;
    QXYSeries* AdversarySeries() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Chart {
        QChart* chart = nullptr;
        QValueAxis* x = nullptr;
        QValueAxis* y = nullptr;
    };
    Chart MakeChart(const QString& title, const QString& yTitle);

    EpisodeRewards episodeRewards_;
    ThinnedSeries rewards_{kPointsPerSeries};
    ThinnedSeries episodeMeans_{kPointsPerSeries};
    ThinnedSeries movingAverages_{kPointsPerSeries};
    ThinnedSeries agents_{kPointsPerSeries};
    ThinnedSeries adversaries_{kPointsPerSeries};
    bool changed_ = false;
    std::chrono::steady_clock::time_point lastRedraw_;

    Chart rewardChart_;
    Chart populationChart_;
    QScatterSeries* rewardSeries_ = nullptr;
    QScatterSeries* episodeMeanSeries_ = nullptr;
    QAreaSeries* episodeBand_ = nullptr;
    QLineSeries* movingAverageSeries_ = nullptr;
    QLineSeries* agentSeries_ = nullptr;
    QLineSeries* adversarySeries_ = nullptr;
};

}  // namespace ecosim
