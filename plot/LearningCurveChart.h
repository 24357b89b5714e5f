#pragma once

#include <QString>
#include <QtCharts/QChart>
#include <vector>

#include "plot/CurveDisplay.h"

namespace ecosim {

struct ChartTexts {
    QString title;
    QString xTitle;
    QString yTitle;
};

// A chart of the curves on white: one line per curve in its own colour and dash, and
// behind it its band, in the line's colour; axes with round tick labels and their titles.
QChart* MakeLearningCurveChart(const std::vector<ShownCurve>& curves, const ChartTexts& texts);

}  // namespace ecosim
