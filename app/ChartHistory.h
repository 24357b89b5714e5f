#pragma once

#include <string>

#include "app/ChartsDock.h"

namespace ecosim {

// What the charts of a run would have drawn up to now, from the run's own tables in this
// folder (Run_Tables): each leader's record with its tick, and the population every 25th
// main tick. A table that is missing gives nothing, a row that cannot be read is passed
// over.
ChartsDock::History ReadChartHistory(const std::string& tablesFolder);

}  // namespace ecosim
