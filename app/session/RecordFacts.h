#pragma once

namespace ecosim {

class Ecosystem;

// What the records of the run have come to, from the record writer's own counts, never
// from the folder.
struct RecordFacts {
    bool on = true;
    long long bytes = 0;  // in the record files
    long long files = 0;  // made since Start
    long long unwrittenBytes = 0;  // that could not be written, the run's tables' included
    // Old record files that Start could not empty, which the run does not write to.
    long long staleFiles = 0;
};

RecordFacts RecordFactsOf(const Ecosystem& ecosystem);

}  // namespace ecosim
