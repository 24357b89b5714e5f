#pragma once

#include <QString>
#include <QtCharts/QChart>
#include <vector>

#include "plot/CurveFile.h"

namespace ecosim {

// A chart of mean reward over episodes: one line per curve, and behind it a band of one
// standard deviation over the seeds in the line's colour, where there are two seeds or more.
QChart* MakeLearningCurveChart(const std::vector<Curve>& curves, const QString& title);

}  // namespace ecosim
