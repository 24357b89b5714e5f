#include "runner/RecordsReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ethogram/EthogramTable.h"

namespace ecosim {
namespace {

// Names past the first few are counted, not listed: a message stays a line or two.
constexpr std::size_t kNamesListed = 10;

}  // namespace

void ReportFolderAtStart(const DataFolder& records, std::ostream& out) {
    if (const auto& linked = records.LinkedFolder()) {
        out << "ecosim-run: " << DataFolder::kFolderName << " is a link; the records are written "
            << "into '" << *linked << "'\n";
    }
}

std::optional<std::string> UnwritableFolderWarning(const DataFolder& records) {
    if (records.Mode() == RecordMode::Off) return std::nullopt;
    struct stat info {};
    const std::string& path = records.Path();
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0) {
        return std::nullopt;
    }
    return "cannot write into '" + path + "'; no records are kept";
}

bool ReportRecordsAtEnd(const Ecosystem& ecosystem, std::ostream& out) {
    const DataFolder& records = ecosystem.GetWorld().Folder();
    const auto& stale = records.StaleFiles();
    const long long endEarly = records.IncompleteFiles() - static_cast<long long>(stale.size());
    if (records.UnwrittenBytes() > 0 || endEarly > 0) {
        out << "ecosim-run: " << records.UnwrittenBytes() << " bytes of records could not be "
            << "written into '" << records.Path() << "' (no folder, no permission, a full disk, "
            << "a file size limit, or a record's name taken by a link, a folder or a device); "
            << "the records there are incomplete";
        if (!records.WriteFailure().empty()) out << " (a write failed: " << records.WriteFailure() << ")";
        if (endEarly > 0) {
            out << " (" << endEarly
                << (endEarly == 1 ? " file ends at its last whole record)"
                                  : " files end at their last whole record)");
        }
        out << '\n';
    }
    if (!stale.empty()) {
        out << "ecosim-run: " << stale.size() << " record "
            << (stale.size() == 1 ? "file" : "files") << " in '" << records.Path()
            << "' could not be emptied at the start and " << (stale.size() == 1 ? "was" : "were")
            << " left as " << (stale.size() == 1 ? "it was" : "they were")
            << ", with nothing appended: ";
        for (std::size_t i = 0; i < stale.size() && i < kNamesListed; ++i) {
            out << (i > 0 ? ", " : "") << stale[i];
        }
        if (stale.size() > kNamesListed) out << " and " << stale.size() - kNamesListed << " more";
        out << '\n';
    }
    if (const long long tooLarge = records.TooLargeReads(); tooLarge > 0) {
        out << "ecosim-run: warning: " << tooLarge << " ethogram "
            << (tooLarge == 1 ? "table was" : "tables were") << " larger than "
            << (EthogramTable::kMaxTableBytes >> 20) << " MiB (written by something else); "
            << (tooLarge == 1 ? "it was" : "each was")
            << " read no further, left unmeasured (the measure before kept) and emptied\n";
    }
    const RunTables& tables = ecosystem.Tables();
    if (tables.UnwrittenBytes() > 0) {
        out << "ecosim-run: " << tables.UnwrittenBytes() << " bytes of the run's tables could not "
            << "be written into '" << tables.FolderPath() << "'; the tables there are incomplete";
        if (!tables.WriteFailure().empty()) out << " (a write failed: " << tables.WriteFailure() << ")";
        out << '\n';
    }
    return records.UnwrittenBytes() > 0 || records.IncompleteFiles() > 0 ||
           tables.UnwrittenBytes() > 0;
}

}  // namespace ecosim
