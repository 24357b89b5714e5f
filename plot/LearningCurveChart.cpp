#include "plot/LearningCurveChart.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ecosim {
namespace {

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Add(double value) {
        if (!std::isfinite(value)) return;
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

Qt::PenStyle DashOf(int dash) {
    switch (dash) {
        case 1: return Qt::DashLine;
        case 2: return Qt::DotLine;
        case 3: return Qt::DashDotLine;
        default: return Qt::SolidLine;
    }
}

void AddBands(QChart& chart, const ShownCurve& curve, QColor colour, Range& values) {
    colour.setAlpha(45);
    for (const auto& stretch : BandStretches(curve)) {
        auto* upper = new QLineSeries();
        auto* lower = new QLineSeries();
        for (const auto& point : stretch) {
            upper->append(point.x, point.mean + point.halfWidth);
            lower->append(point.x, point.mean - point.halfWidth);
            values.Add(point.mean + point.halfWidth);
            values.Add(point.mean - point.halfWidth);
        }
        auto* band = new QAreaSeries(upper, lower);
        // An area series does not own its bounding lines; the chart owns the area.
        upper->setParent(band);
        lower->setParent(band);
        band->setBrush(colour);
        band->setPen(Qt::NoPen);
        chart.addSeries(band);
        for (auto* marker : chart.legend()->markers(band)) marker->setVisible(false);
    }
}

// Labels of our own at round values: Qt's own would print a value a hair below zero as
// "-0.00".
QCategoryAxis* MakeAxis(const Range& range, int wanted, const QString& title) {
    const AxisTicks ticks = NiceTicks(range.low, range.high, wanted);
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double step = ticks.values.size() > 1 ? ticks.values[1] - ticks.values[0] : 1.0;
    axis->setStartValue(ticks.first - step * 1e-6);
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        axis->append(QString::fromStdString(ticks.labels[i]), ticks.values[i]);
    }
    axis->setRange(ticks.first, ticks.last);
    axis->setTitleText(title);
    QFont font = axis->titleFont();
    font.setPointSizeF(11);
    font.setBold(false);
    axis->setTitleFont(font);
    axis->setGridLineColor(QColor(225, 225, 225));
    axis->setLinePenColor(QColor(60, 60, 60));
    axis->setLabelsColor(Qt::black);
    axis->setTitleBrush(Qt::black);
    return axis;
}

}  // namespace

QChart* MakeLearningCurveChart(const std::vector<ShownCurve>& curves, const ChartTexts& texts) {
    auto* chart = new QChart();
    chart->setTitle(texts.title);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setDropShadowEnabled(false);
    chart->setTitleBrush(Qt::black);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(13);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setLabelColor(Qt::black);
    // A short stretch of each line, in its dash, rather than a square of its colour.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    Range xs, values, means;
    // Bands first, so that every line is drawn over all of them.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        AddBands(*chart, curves[i], QColor::fromRgb(StyleOfCurve(i).rgb), values);
    }
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const LineStyle style = StyleOfCurve(i);
        auto* line = new QLineSeries();
        line->setName(QString::fromStdString(curves[i].label));
        QPen pen(QColor::fromRgb(style.rgb));
        pen.setWidthF(2.0);
        pen.setStyle(DashOf(style.dash));
        line->setPen(pen);
        for (const auto& point : curves[i].points) {
            line->append(point.x, point.mean);
            xs.Add(point.x);
            values.Add(point.mean);
            means.Add(point.mean);
        }
        chart->addSeries(line);
    }
    // The lines fill at least a third of the height: a band that reaches far beyond them
    // (a point that rests on two seeds, t = 12.7) is cut at the edge.
    if (means.low <= means.high) {
        const double spread = std::max(means.high - means.low, 1e-9);
        values.low = std::max(values.low, means.low - spread);
        values.high = std::min(values.high, means.high + spread);
        const double margin = 0.03 * (values.high - values.low);
        values.low -= margin, values.high += margin;
    }
    auto* x = MakeAxis(xs, 10, texts.xTitle);
    auto* y = MakeAxis(values, 8, texts.yTitle);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (auto* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    return chart;
}

}  // namespace ecosim
