#include "app/session/RecordFacts.h"

#include <algorithm>

#include "ecosystem/Ecosystem.h"

namespace ecosim {

RecordFacts RecordFactsOf(const Ecosystem& ecosystem) {
    const DataFolder& folder = ecosystem.GetWorld().Folder();
    RecordFacts records;
    records.on = folder.Mode() != RecordMode::Off;
    // The writer's counts start anew at every Start, where the folder is prepared.
    records.bytes = std::max(0LL, folder.BytesKept());
    records.files = folder.FilesCreated();
    // The run's tables are records too: rows they could not keep count as unwritten.
    records.unwrittenBytes = folder.UnwrittenBytes() + ecosystem.Tables().UnwrittenBytes();
    records.staleFiles = static_cast<long long>(folder.StaleFiles().size());
    return records;
}

}  // namespace ecosim
