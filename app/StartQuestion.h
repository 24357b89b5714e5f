#pragma once

#include <string>

#include "app/Messages.h"

namespace ecosim {

// What Start, pressed while a run goes on, says of the run it would end.
struct RunningRun {
    long long tick = 0;   // main ticks so far
    bool recordsOn = true;
    long long files = 0;  // the run's record files, and their bytes
    long long bytes = 0;
    std::string folder;   // where they are
};

// Start asks before it ends a run: a new Start deletes the run's records (unless records
// are off) and keeps its objects.
Question StartAgainQuestion(const RunningRun& run);

}  // namespace ecosim
