#pragma once

class QApplication;

namespace ecosim {

class TFormRL;

// A hidden mode for the benchmark: the run the window's controls describe, on the
// standard world (1000 x 700), at the fastest speed with the scene and the charts shown,
// for the given number of main ticks; then one line on standard output in the runner's
// words ("ticks=... seconds=... ticks_per_second=...") and the exit code.
int RunBench(QApplication& app, TFormRL& form, long long ticks);

}  // namespace ecosim
