#include "plot/LearningCurveChart.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ecosim {
namespace {

// Twelve colours that stay apart from each other, one per algorithm of a full sweep.
constexpr std::array<QRgb, 12> kPalette{
    0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b,
    0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf, 0x393b79, 0xad494a,
};

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Add(double value) {
        if (!std::isfinite(value)) return;
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

void AddBand(QChart& chart, const Curve& curve, QColor colour, Range& values) {
    auto* upper = new QLineSeries();
    auto* lower = new QLineSeries();
    for (const auto& point : curve.points) {
        if (!std::isfinite(point.mean) || !std::isfinite(point.sd)) continue;
        upper->append(point.episode, point.mean + point.sd);
        lower->append(point.episode, point.mean - point.sd);
        values.Add(point.mean + point.sd);
        values.Add(point.mean - point.sd);
    }
    if (upper->count() == 0) {
        delete upper;
        delete lower;
        return;
    }
    auto* band = new QAreaSeries(upper, lower);
    // An area series does not own its bounding lines; the chart owns the area.
    upper->setParent(band);
    lower->setParent(band);
    colour.setAlpha(50);
    band->setBrush(colour);
    band->setPen(Qt::NoPen);
    chart.addSeries(band);
    for (auto* marker : chart.legend()->markers(band)) marker->setVisible(false);
}

}  // namespace

QChart* MakeLearningCurveChart(const std::vector<Curve>& curves, const QString& title) {
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignRight);
    Range episodes, values;
    // Bands first, so that every line is drawn over all of them.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        AddBand(*chart, curves[i], QColor::fromRgb(kPalette[i % kPalette.size()]), values);
    }
    for (std::size_t i = 0; i < curves.size(); ++i) {
        auto* line = new QLineSeries();
        line->setName(QString::fromStdString(curves[i].label));
        QPen pen(QColor::fromRgb(kPalette[i % kPalette.size()]));
        pen.setWidthF(2.0);
        line->setPen(pen);
        for (const auto& point : curves[i].points) {
            if (!std::isfinite(point.mean)) continue;
            line->append(point.episode, point.mean);
            episodes.Add(point.episode);
            values.Add(point.mean);
        }
        chart->addSeries(line);
    }

    auto* x = new QValueAxis();
    x->setTitleText("episode (recorded episode end of a swarm)");
    x->setLabelFormat("%d");
    auto* y = new QValueAxis();
    y->setTitleText("mean reward");
    if (episodes.low <= episodes.high)
        x->setRange(episodes.low, std::max(episodes.high, episodes.low + 1));
    if (values.low <= values.high) {
        const double margin = std::max(0.05 * (values.high - values.low), 0.01);
        y->setRange(values.low - margin, values.high + margin);
        y->applyNiceNumbers();
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (auto* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    return chart;
}

}  // namespace ecosim
