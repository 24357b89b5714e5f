#pragma once

#include <ostream>

#include "common/DataFolder.h"

namespace ecosim {

// What a run tells about its data folder at the start: where a linked Program_Data leads.
void ReportFolderAtStart(const DataFolder& records, std::ostream& out);

// What a run tells at its end about records it could not keep: bytes not written, files
// that end early, stale files left as they were, ethogram tables too large to read.
// Returns whether the records are incomplete (the run then has not done its work).
bool ReportRecordsAtEnd(const DataFolder& records, std::ostream& out);

}  // namespace ecosim
