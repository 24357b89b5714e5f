#include "app/ChartsDock.h"

#include <algorithm>
#include <cmath>

#include <QSplitter>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "app/ScrollingBody.h"

namespace ecosim {
namespace {

QList<QPointF> ToQPoints(const ThinnedSeries& series) {
    QList<QPointF> points;
    const std::vector<ThinnedSeries::Point> kept = series.Points();
    points.reserve(static_cast<qsizetype>(kept.size()));
    for (const auto& p : kept) points.append(QPointF(p.x, p.y));
    return points;
}

// A range that holds low and high, never empty, from and to round numbers with ticks at
// round steps. A chart lays its axis out anew at every change of range, which costs far
// more than drawing the points, so an axis is touched only when its round range changes.
void FitAxis(QValueAxis* axis, double low, double high) {
    if (!(high > low)) high = low + 1.0;
    const double rough = (high - low) / 4.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough) break;
    }
    const double niceLow = std::floor(low / step) * step;
    const double niceHigh = std::ceil(high / step) * step;
    const int ticks = static_cast<int>(std::lround((niceHigh - niceLow) / step)) + 1;
    if (axis->min() != niceLow || axis->max() != niceHigh) axis->setRange(niceLow, niceHigh);
    if (axis->tickCount() != ticks) axis->setTickCount(ticks);
}

double LastX(const ThinnedSeries& series, double otherwise) {
    const auto points = series.Points();
    return points.empty() ? otherwise : points.back().x;
}

}  // namespace

ChartsDock::ChartsDock(QWidget* parent) : QDockWidget("Charts", parent) {
    setObjectName("DockCharts");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);

    rewardChart_ = MakeChart("Leaders' mean reward at episode ends", "main tick", "reward");
    rewardSeries_ = new QScatterSeries();
    rewardSeries_->setObjectName("SeriesReward");
    rewardSeries_->setName("each leader");
    rewardSeries_->setMarkerSize(4.0);
    episodeMeanSeries_ = new QLineSeries();
    episodeMeanSeries_->setObjectName("SeriesEpisodeMean");
    episodeMeanSeries_->setName("each episode end");
    movingAverageSeries_ = new QLineSeries();
    movingAverageSeries_->setObjectName("SeriesMovingAverage");
    movingAverageSeries_->setName(QString("mean of last %1").arg(EpisodeRewards::kWindow));
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{
             rewardSeries_, episodeMeanSeries_, movingAverageSeries_}) {
        rewardChart_.chart->addSeries(series);
        series->attachAxis(rewardChart_.x);
        series->attachAxis(rewardChart_.y);
    }
    // Colours after addSeries, which gives every series the theme's.
    rewardSeries_->setPen(Qt::NoPen);
    rewardSeries_->setColor(QColor(0x9e, 0xc5, 0xe8));
    episodeMeanSeries_->setPen(QPen(QColor(0x7f, 0x9f, 0xbf), 1.0));
    movingAverageSeries_->setPen(QPen(QColor(0x1f, 0x3f, 0xb4), 2.5));
    rewardSeries_->setVisible(false);

    populationChart_ = MakeChart("Agents and adversaries", "main tick", "count");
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
    agentSeries_->setColor(QColor(0x00, 0x00, 0xff));  // the agents' own blue
    adversarySeries_->setColor(Qt::black);              // and the adversaries' black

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

ChartsDock::Chart ChartsDock::MakeChart(const QString& title, const QString& xTitle,
                                        const QString& yTitle) {
    Chart c;
    c.chart = new QChart();
    c.chart->setTitle(title);
    c.chart->setAnimationOptions(QChart::NoAnimation);
    c.chart->legend()->setAlignment(Qt::AlignBottom);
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
    c.x = new QValueAxis();
    c.x->setTitleText(xTitle);
    c.x->setLabelFormat("%.0f");
    c.y = new QValueAxis();
    c.y->setTitleText(yTitle);
    c.y->setLabelFormat("%g");
    for (QValueAxis* axis : {c.x, c.y}) {
        axis->setLabelsFont(small);
        axis->setTitleFont(small);
    }
    c.chart->addAxis(c.x, Qt::AlignBottom);
    c.chart->addAxis(c.y, Qt::AlignLeft);
    return c;
}

void ChartsDock::Clear() {
    episodeRewards_.Clear();
    rewards_.Clear();
    episodeMeans_.Clear();
    movingAverages_.Clear();
    agents_.Clear();
    adversaries_.Clear();
    changed_ = true;
    Redraw(/*force=*/true);
}

void ChartsDock::AddReward(long long tick, double meanReward) {
    rewards_.Add(static_cast<double>(tick), meanReward);
    episodeRewards_.Add(meanReward);
    changed_ = true;
}

void ChartsDock::EndTick(long long tick) {
    const std::optional<EpisodeRewards::Point> point = episodeRewards_.Close(tick);
    if (!point) return;
    episodeMeans_.Add(static_cast<double>(tick), point->mean);
    movingAverages_.Add(static_cast<double>(tick), point->movingAverage);
}

void ChartsDock::SetRecordsShown(bool shown) {
    rewardSeries_->setVisible(shown);
    changed_ = true;
    Redraw(/*force=*/true);
}

bool ChartsDock::RecordsShown() const { return rewardSeries_->isVisible(); }

void ChartsDock::AddPopulation(long long tick, long long agents, long long adversaries) {
    agents_.Add(static_cast<double>(tick), static_cast<double>(agents));
    adversaries_.Add(static_cast<double>(tick), static_cast<double>(adversaries));
    changed_ = true;
}

void ChartsDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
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
    // The axis holds what is drawn: the records' spread only when they are shown.
    const auto rewardRange = RecordsShown() ? rewards_.YRange() : episodeMeans_.YRange();
    FitAxis(rewardChart_.y, std::min(0.0, rewardRange.low), std::max(0.0, rewardRange.high));
    FitAxis(rewardChart_.x, 0.0, std::max(1.0, LastX(agents_, 1.0)));

    agentSeries_->replace(ToQPoints(agents_));
    adversarySeries_->replace(ToQPoints(adversaries_));
    const double most = std::max(agents_.YRange().high, adversaries_.YRange().high);
    FitAxis(populationChart_.y, 0.0, std::max(1.0, std::ceil(most)));
    FitAxis(populationChart_.x, 0.0, std::max(1.0, LastX(agents_, 1.0)));
}

QXYSeries* ChartsDock::RewardSeries() const { return rewardSeries_; }
QXYSeries* ChartsDock::EpisodeMeanSeries() const { return episodeMeanSeries_; }
QXYSeries* ChartsDock::MovingAverageSeries() const { return movingAverageSeries_; }
QXYSeries* ChartsDock::AgentSeries() const { return agentSeries_; }
QXYSeries* ChartsDock::AdversarySeries() const { return adversarySeries_; }

}  // namespace ecosim
