#include "app/ChartsDock.h"

#include <algorithm>
#include <cmath>

#include <QSplitter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "app/ChartStyles.h"
#include "app/ScrollingBody.h"

namespace ecosim {
namespace {

// Which y of a kept point to draw: its mean, or one end of its range.
enum class Part { Mean, Low, High };

QList<QPointF> ToQPoints(const ThinnedSeries& series, Part part = Part::Mean) {
    QList<QPointF> points;
    const std::vector<ThinnedSeries::Point> kept = series.Points();
    points.reserve(static_cast<qsizetype>(kept.size()));
    for (const auto& p : kept) {
        points.append(QPointF(p.x, part == Part::Mean ? p.y : part == Part::Low ? p.low : p.high));
    }
    return points;
}

// A range that holds low and high, from and to round numbers with ticks at round steps. A
// chart lays its axis out anew at every change of range, which costs far more than drawing
// the points, so an axis is touched only when its round range changes.
void FitAxis(QValueAxis* axis, double low, double high, bool whole) {
    const AxisTicks ticks = RoundAxis(low, high, whole);
    if (axis->min() != ticks.low || axis->max() != ticks.high) axis->setRange(ticks.low, ticks.high);
    if (axis->tickCount() != ticks.count) axis->setTickCount(ticks.count);
}

// The last main tick drawn; 0 before the first.
double LastX(const ThinnedSeries& series) {
    const auto points = series.Points();
    return points.empty() ? 0.0 : points.back().x;
}

}  // namespace

ChartsDock::ChartsDock(QWidget* parent) : QDockWidget("Charts", parent) {
    setObjectName("DockCharts");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);

    rewardChart_ = MakeChart("Leaders' mean reward at episode ends, by main tick", "reward");
    rewardSeries_ = new QScatterSeries();
    rewardSeries_->setObjectName("SeriesReward");
    rewardSeries_->setName("each leader");
    episodeMeanSeries_ = new QScatterSeries();
    episodeMeanSeries_->setObjectName("SeriesEpisodeMean");
    episodeMeanSeries_->setName("each episode end");
    episodeBand_ = new QAreaSeries();
    episodeBand_->setObjectName("SeriesEpisodeBand");
    episodeBand_->setName("episode ends");  // their range: the legend keeps it short
    episodeBand_->setUpperSeries(new QLineSeries(episodeBand_));
    episodeBand_->setLowerSeries(new QLineSeries(episodeBand_));
    movingAverageSeries_ = new QLineSeries();
    movingAverageSeries_->setObjectName("SeriesMovingAverage");
    movingAverageSeries_->setName(QString("mean of last %1").arg(EpisodeRewards::kWindow));
    // In this order, so that the moving average is drawn over the rest.
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{
             rewardSeries_, episodeMeanSeries_, episodeBand_, movingAverageSeries_}) {
        rewardChart_.chart->addSeries(series);
        series->attachAxis(rewardChart_.x);
        series->attachAxis(rewardChart_.y);
    }
    // Looks after addSeries, which gives every series the theme's.
    StyleRecords(rewardSeries_);
    StyleEpisodeEnds(episodeMeanSeries_);
    StyleEpisodeBand(episodeBand_);
    StyleMovingAverage(movingAverageSeries_);
    rewardSeries_->setVisible(false);
    episodeBand_->setVisible(false);

    populationChart_ = MakeChart("Agents and adversaries, by main tick", "count");
    agentSeries_ = new QLineSeries();
    agentSeries_->setObjectName("SeriesAgents");
    agentSeries_->setName("agents");
    adversarySeries_ = new QLineSeries();
    adversarySeries_->setObjectName("SeriesAdversaries");
    adversarySeries_->setName("adversaries");
    for (QLineSeries* series : {agentSeries_, adversarySeries_}) {
        populationChart_.chart->addSeries(series);
        series->attachAxis(populationChart_.x);
        series->attachAxis(populationChart_.y);
    }
    StyleAgents(agentSeries_);
    StyleAdversaries(adversarySeries_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    for (const Chart& c : {rewardChart_, populationChart_}) {
        auto* view = new QChartView(c.chart, splitter);
        view->setRenderHint(QPainter::Antialiasing, false);
        view->setMinimumSize(260, 150);
        splitter->addWidget(view);
    }
    setWidget(ScrollingBody(splitter, this));
    Clear();
}

ChartsDock::Chart ChartsDock::MakeChart(const QString& title, const QString& yTitle) {
    Chart c;
    c.chart = new QChart();
    c.chart->setTitle(title);
    c.chart->setAnimationOptions(QChart::NoAnimation);
    c.chart->legend()->setAlignment(Qt::AlignBottom);
    // Each entry drawn as its series is: a marker's shape, a line's style.
    c.chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    c.chart->setMargins(QMargins(2, 2, 2, 2));
    // Small type, so that a narrow or low dock still has room for every label, which a
    // chart would otherwise cut to "...".
    QFont small = c.chart->titleFont();
    small.setPixelSize(10);
    QFont heading = small;
    heading.setPixelSize(11);
    heading.setBold(true);
    c.chart->setTitleFont(heading);
    c.chart->legend()->setFont(small);
    // The main tick is named in the chart's title: a title below the axis is the first
    // thing a low chart cuts to "...".
    c.x = new QValueAxis();
    c.x->setLabelFormat("%.0f");
    c.y = new QValueAxis();
    c.y->setTitleText(yTitle);
    c.y->setLabelFormat("%g");
    for (QValueAxis* axis : {c.x, c.y}) {
        axis->setLabelsFont(small);
        axis->setTitleFont(small);
        StyleAxis(axis);
    }
    c.chart->addAxis(c.x, Qt::AlignBottom);
    c.chart->addAxis(c.y, Qt::AlignLeft);
    return c;
}

void ChartsDock::Clear() {
    // Emptied along with the series, so that rewards of the run before do not enter the new run's
    // means.
    episodeRewards_.Clear();
    rewards_.Clear();
    episodeMeans_.Clear();
    movingAverages_.Clear();
    agents_.Clear();
    adversaries_.Clear();
    changed_ = true;
    Redraw(/*force=*/true);
}

// Each record goes two ways: as a point of its own, and into episodeRewards_ for the mean that
// EndTick fetches.
void ChartsDock::AddReward(long long tick, double meanReward) {
    rewards_.Add(static_cast<double>(tick), meanReward);
    episodeRewards_.Add(meanReward);
    changed_ = true;
}

void ChartsDock::EndTick(long long tick) {
    const std::optional<EpisodeRewards::Point> point = episodeRewards_.Close(tick);
    // Most calls may end here, as a tick without an episode end has no point to add.
    if (!point) return;
    episodeMeans_.Add(static_cast<double>(tick), point->mean);
    movingAverages_.Add(static_cast<double>(tick), point->movingAverage);
}

void ChartsDock::SetRecordsShown(bool shown) {
    rewardSeries_->setVisible(shown);
    // Without this Redraw would return at once when no data has come since the last draw; the
    // reward axis must be fitted anew, since its range depends on whether the records are shown.
    changed_ = true;
    Redraw(/*force=*/true);
}

// Asks the series for its own flag, which does not depend on whether the dock is on screen.
bool ChartsDock::RecordsShown() const { return rewardSeries_->isVisible(); }

void ChartsDock::AddPopulation(long long tick, long long agents, long long adversaries) {
    agents_.Add(static_cast<double>(tick), static_cast<double>(agents));
    adversaries_.Add(static_cast<double>(tick), static_cast<double>(adversaries));
    changed_ = true;
}

void ChartsDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // Points that came while the dock was hidden have left changed_ set, so this draws them at
    // once, however recent the last draw.
    Redraw(/*force=*/true);
}

void ChartsDock::Redraw(bool force) {
    // A hidden dock draws nothing; showing it brings it up to date.
    if (!changed_ || !isVisible()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastRedraw_ < kRedrawEvery) return;
    lastRedraw_ = now;
    changed_ = false;

    rewardSeries_->replace(ToQPoints(rewards_));
    episodeMeanSeries_->replace(ToQPoints(episodeMeans_));
    movingAverageSeries_->replace(ToQPoints(movingAverages_));
    // Points while each is one episode end; a band once each stands for several.
    const bool band = episodeMeans_.Span() > 1;
    if (band) {
        episodeBand_->upperSeries()->replace(ToQPoints(episodeMeans_, Part::High));
        episodeBand_->lowerSeries()->replace(ToQPoints(episodeMeans_, Part::Low));
    }
    if (episodeBand_->isVisible() != band) {
        episodeBand_->setVisible(band);
        episodeMeanSeries_->setVisible(!band);
    }
    // The axis holds what is drawn: the records' spread only when they are shown.
    const auto rewardRange = RecordsShown() ? rewards_.YRange()
                             : band         ? episodeMeans_.SpreadRange()
                                            : episodeMeans_.YRange();
    FitAxis(rewardChart_.y, std::min(0.0, rewardRange.low), std::max(0.0, rewardRange.high),
            /*whole=*/false);
    FitAxis(rewardChart_.x, 0.0, LastX(agents_), /*whole=*/true);

    agentSeries_->replace(ToQPoints(agents_));
    adversarySeries_->replace(ToQPoints(adversaries_));
    const double most = std::max(agents_.YRange().high, adversaries_.YRange().high);
    FitAxis(populationChart_.y, 0.0, std::ceil(most), /*whole=*/true);
    FitAxis(populationChart_.x, 0.0, LastX(agents_), /*whole=*/true);
}

void ChartsDock::Fill(const History& history) {
    Clear();
    for (std::size_t i = 0; i < history.rewards.size(); ++i) {
        const History::Reward& r = history.rewards[i];
        AddReward(r.tick, r.meanReward);
        // The records of one episode end share their tick.
        if (i + 1 == history.rewards.size() || history.rewards[i + 1].tick != r.tick) {
            EndTick(r.tick);
        }
    }
    for (const History::Census& c : history.population) AddPopulation(c.tick, c.agents, c.adversaries);
    changed_ = true;
    Redraw(/*force=*/true);
}

// These are defined here because the conversion to QXYSeries* needs the full series types, which
// the header only declares by name.
QXYSeries* ChartsDock::RewardSeries() const { return rewardSeries_; }
QXYSeries* ChartsDock::EpisodeMeanSeries() const { return episodeMeanSeries_; }
QXYSeries* ChartsDock::MovingAverageSeries() const { return movingAverageSeries_; }
QXYSeries* ChartsDock::AgentSeries() const { return agentSeries_; }
QXYSeries* ChartsDock::AdversarySeries() const { return adversarySeries_; }

}  // namespace ecosim
