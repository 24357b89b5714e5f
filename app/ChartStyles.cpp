/*
 * Computes round axis ranges and sets the looks of the charts' series and axes. RoundAxis is pure
 * arithmetic and touches no chart. The Style functions set properties on the object passed in and
 * keep no state between calls.
 */
#include "app/ChartStyles.h"

#include <cmath>

#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace ecosim {
namespace {

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kOrange(0xe6, 0x9f, 0x00);
const QColor kBlue(0x00, 0x72, 0xb2);

}  // namespace

AxisTicks RoundAxis(double low, double high, bool whole) {
    // Keeps the span above zero, as log10 below needs.
    if (!(high > low)) high = low + (whole ? 100.0 : 1.0);
    constexpr int kMostSteps = 5;
    // Four steps must cover the span; rounding both ends outward can add a fifth, hence six ticks
    // at most. For 0 to 230, rough is 57.5, magnitude 10 and step 100, giving 0 to 300 with 4
    // ticks.
    const double rough = (high - low) / (kMostSteps - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough) break;
    }
    // Only steps below 1 change here: 0.5 becomes 1.
    if (whole) step = std::max(1.0, std::round(step));
    const double roundLow = std::floor(low / step) * step;
    const double roundHigh = std::ceil(high / step) * step;
    return {roundLow, roundHigh, static_cast<int>(std::lround((roundHigh - roundLow) / step)) + 1};
}

void StyleRecords(QScatterSeries* series) {
    series->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    series->setMarkerSize(6.0);
    series->setColor(kGrey);
    series->setBorderColor(kGrey);
}

void StyleEpisodeEnds(QScatterSeries* series) {
    series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    series->setMarkerSize(5.0);
    series->setColor(kOrange);
    series->setBorderColor(kOrange.darker(130));
}

void StyleEpisodeBand(QAreaSeries* series) {
    // A copy, so that only the fill turns translucent and the outline stays opaque.
    QColor fill = kOrange;
    fill.setAlpha(110);
    series->setBrush(fill);
    series->setPen(QPen(kOrange.darker(120), 0.5));
}

void StyleMovingAverage(QLineSeries* series) {
    series->setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void StyleAgents(QLineSeries* series) { series->setPen(QPen(QColor(0x00, 0x00, 0xff), 2.0)); }

void StyleAdversaries(QLineSeries* series) {
    series->setPen(QPen(Qt::black, 2.0, Qt::DashLine));
}

void StyleAxis(QValueAxis* axis) { axis->setTruncateLabels(false); }

}  // namespace ecosim
