#pragma once

class QAreaSeries;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace ecosim {

// An axis from and to round numbers with ticks at round steps, at most six of them; for a
// count or a tick (whole) the steps are whole. With nothing to show (high not above low)
// the range is low to low + 100 for whole numbers, low to low + 1 otherwise.
struct AxisTicks {
    double low = 0.0;
    double high = 1.0;
    int count = 2;  // ticks, both ends included

    bool operator==(const AxisTicks&) const = default;
};
AxisTicks RoundAxis(double low, double high, bool whole);

// The charts' series, told apart by colour, line and marker alike, so that they can be
// read in grey and by the colour-blind (the Okabe-Ito colours):
//   each leader's record      grey triangles, no line;
//   each episode end          orange circles, no line; when each point stands for several
//                             episode ends, an orange band over their range instead;
//   the moving average        a thick solid blue line, drawn over the others;
//   agents                    the agents' own blue, solid;
//   adversaries               black, dashed.
void StyleRecords(QScatterSeries* series);
void StyleEpisodeEnds(QScatterSeries* series);
void StyleEpisodeBand(QAreaSeries* series);
void StyleMovingAverage(QLineSeries* series);
void StyleAgents(QLineSeries* series);
void StyleAdversaries(QLineSeries* series);

// Labels in full, never cut to "...".
void StyleAxis(QValueAxis* axis);

}  // namespace ecosim
