#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "storage/DataFolder.h"
#include "ecosystem/Ecosystem.h"

namespace ecosim {

// What a run tells about its data folder at the start: where a linked Program_Data leads.
void ReportFolderAtStart(const DataFolder& records, std::ostream& out);

// The warning of a run whose records cannot go anywhere: its folder is not there to write
// into, or not writable. Nothing with records off.
std::optional<std::string> UnwritableFolderWarning(const DataFolder& records);

// What a run tells at its end about records it could not keep: bytes not written, files
// that end early, stale files left as they were, ethogram tables too large to read, bytes
// of its tables lost. Returns whether the records or the tables are incomplete (the run
// then has not done its work).
bool ReportRecordsAtEnd(const Ecosystem& ecosystem, std::ostream& out);

}  // namespace ecosim
