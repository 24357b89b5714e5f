#pragma once

#include <chrono>
#include <cstddef>

#include <QDockWidget>

#include "app/ThinnedSeries.h"

class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QXYSeries;

namespace ecosim {

// Live charts of a run, in a dock that can be hidden: the mean reward that each swarm
// leader records at an episode end (the value its swarm data line receives), by episode,
// and the number of agents and adversaries after every main tick.
//
// Points are gathered as they come, which costs next to nothing; the charts are drawn
// from them at most every kRedrawEvery, and not at all while the dock is hidden, so that
// they do not slow a fast run. Each series keeps at most kPointsPerSeries points, merging
// older ones in pairs when a run goes on (see ThinnedSeries).
class ChartsDock final : public QDockWidget {
    Q_OBJECT

public:
    static constexpr std::size_t kPointsPerSeries = 1000;
    static constexpr std::chrono::milliseconds kRedrawEvery{250};

    explicit ChartsDock(QWidget* parent);

    // A new run: every series empty.
    void Clear();
    void AddReward(long long episode, double meanReward);
    void AddPopulation(long long tick, int agents, int adversaries);
    // Brings the charts up to date; unless forced, only when kRedrawEvery has passed.
    void Redraw(bool force);

    const ThinnedSeries& Rewards() const { return rewards_; }
    const ThinnedSeries& Agents() const { return agents_; }
    const ThinnedSeries& Adversaries() const { return adversaries_; }
    // The series as drawn.
    QXYSeries* RewardSeries() const;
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
    Chart MakeChart(const QString& title, const QString& xTitle, const QString& yTitle);

    ThinnedSeries rewards_{kPointsPerSeries};
    ThinnedSeries agents_{kPointsPerSeries};
    ThinnedSeries adversaries_{kPointsPerSeries};
    bool changed_ = false;
    std::chrono::steady_clock::time_point lastRedraw_;

    Chart rewardChart_;
    Chart populationChart_;
    QScatterSeries* rewardSeries_ = nullptr;
    QLineSeries* agentSeries_ = nullptr;
    QLineSeries* adversarySeries_ = nullptr;
};

}  // namespace ecosim
