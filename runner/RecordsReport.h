#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "storage/DataFolder.h"
#include "ecosystem/Ecosystem.h"

namespace ecosim {

// What a run tells about its data folder at the start: where a linked Program_Data leads.
void ReportFolderAtStart(const DataFolder& records, std::ostream& out);

// The warning of a run whose records cannot go anywhere: its folder is not there to write
// into, or not writable. Nothing with records off.
std::optional<std::string> UnwritableFolderWarning(const DataFolder& records);

// One sentence of that report: a loss (the records or the tables are incomplete) or a
// warning (the run's work is whole, but something was passed over).
struct RecordsMessage {
    bool warning = false;
    std::string text;
    bool operator==(const RecordsMessage&) const = default;
};

// What a run tells about records it could not keep, as it stands: the counts, and the
// sentences that say them (none when all was kept).
struct RecordsReport {
    long long unwrittenBytes = 0;     // of records
    long long filesEndingEarly = 0;   // cut back to their last whole record
    std::vector<std::string> staleFiles;  // could not be emptied at the start: left as they were
    long long tooLargeReads = 0;      // ethogram tables passed over
    long long tableUnwrittenBytes = 0;
    std::vector<RecordsMessage> messages;
    // The records or the tables are incomplete: the run has not done its work.
    bool Incomplete() const;
    bool operator==(const RecordsReport&) const = default;
};

RecordsReport ReportOfRecords(const Ecosystem& ecosystem);

// The report as the runner prints it at its end, a line for each message ("ecosim-run: ",
// "ecosim-run: warning: "). Returns whether the records or the tables are incomplete.
bool ReportRecordsAtEnd(const Ecosystem& ecosystem, std::ostream& out);

}  // namespace ecosim
