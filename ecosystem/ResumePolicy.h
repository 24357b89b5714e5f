#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/DataFolder.h"
#include "ecosystem/RunManifest.h"
#include "ecosystem/RunTables.h"

namespace ecosim {

// Going on in place from a checkpoint cuts the folder's records back to it. That is what a
// run stopped or killed after its checkpoint needs (the tail it wrote meanwhile was never
// finished), but it would throw away a run that went on past the checkpoint and ended: that
// is refused, unless the user says to discard what came after.
struct InPlaceResume {
    std::optional<std::string> refusal;  // why not, naming the tick and the two ways on
    long long discardedBytes = 0;        // of records written after the checkpoint, when allowed
    std::optional<RunManifest> previous; // the folder's manifest, when it has one
};

// The bytes of the folder's records and tables past what a checkpoint's state holds: those
// that going on in place would cut back or delete.
long long BytesPastState(const std::string& workingDirectory, const DataFolder::State& folder,
                         const std::vector<DataFolder::WholeFile>& whole,
                         const RunTables::State& tables);

// The verdict for going on in workingDirectory from a checkpoint at main tick `tick`.
// branchHow and discardHow say, in the shell's words, how to branch and how to discard.
InPlaceResume JudgeInPlaceResume(const std::string& workingDirectory, long long tick,
                                 long long bytesPast, bool discard, const std::string& branchHow,
                                 const std::string& discardHow);

}  // namespace ecosim
