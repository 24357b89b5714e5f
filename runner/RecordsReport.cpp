/*
 * Turns the failure counts kept by the data folder and the run's tables into sentences for the
 * user. ReportOfRecords copies the counts into a RecordsReport and adds one message for each kind
 * of trouble, and ReportRecordsAtEnd prints those messages and passes on whether anything was
 * lost. The two folder checks stand apart from this: they look at the DataFolder alone and need no
 * finished run.
 */
#include "runner/RecordsReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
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
    // stat follows a link, so a linked folder is judged by the place it leads to. A missing path,
    // a plain file and a folder without write permission all fall through to the same warning.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0) {
        return std::nullopt;
    }
    return "cannot write into '" + path + "'; no records are kept";
}

bool RecordsReport::Incomplete() const {
    // tooLargeReads is left out on purpose of the sum: a table passed over gives a warning, but
    // does not make the run count as incomplete.
    return unwrittenBytes > 0 || filesEndingEarly > 0 || !staleFiles.empty() || tableUnwrittenBytes > 0;
}

RecordsReport ReportOfRecords(const Ecosystem& ecosystem) {
    const DataFolder& records = ecosystem.GetWorld().Folder();
    RecordsReport report;
    report.unwrittenBytes = records.UnwrittenBytes();
    report.staleFiles = records.StaleFiles();
    // The folder's count of incomplete files takes in the stale ones, which get a message of their
    // own, so they are subtracted here. With 5 incomplete files of which 2 are stale, 3 end early.
    // staleFiles must be filled before this line.
    report.filesEndingEarly = records.IncompleteFiles() - static_cast<long long>(report.staleFiles.size());
    report.tooLargeReads = records.TooLargeReads();
    const RunTables& tables = ecosystem.Tables();
    report.tableUnwrittenBytes = tables.UnwrittenBytes();

    const auto& stale = report.staleFiles;
    const long long endEarly = report.filesEndingEarly;
    if (report.unwrittenBytes > 0 || endEarly > 0) {
        std::ostringstream out;
        out << report.unwrittenBytes << " bytes of records could not be "
            << "written into '" << records.Path() << "' (no folder, no permission, a full disk, "
            << "a file size limit, or a record's name taken by a link, a folder or a device); "
            << "the records there are incomplete";
        if (!records.WriteFailure().empty()) out << " (a write failed: " << records.WriteFailure() << ")";
        if (endEarly > 0) {
            out << " (" << endEarly
                << (endEarly == 1 ? " file ends at its last whole record)"
                                  : " files end at their last whole record)");
        }
        report.messages.push_back({false, out.str()});
    }
    if (!stale.empty()) {
        std::ostringstream out;
        out << stale.size() << " record " << (stale.size() == 1 ? "file" : "files") << " in '"
            << records.Path() << "' could not be emptied at the start and "
            << (stale.size() == 1 ? "was" : "were") << " left as "
            << (stale.size() == 1 ? "it was" : "they were") << ", with nothing appended: ";
        for (std::size_t i = 0; i < stale.size() && i < kNamesListed; ++i) {
            out << (i > 0 ? ", " : "") << stale[i];
        }
        // With 12 stale files the loop lists 10 names and this adds " and 2 more"; with exactly 10
        // nothing is added.
        if (stale.size() > kNamesListed) out << " and " << stale.size() - kNamesListed << " more";
        report.messages.push_back({false, out.str()});
    }
    if (const long long tooLarge = report.tooLargeReads; tooLarge > 0) {
        std::ostringstream out;
        out << tooLarge << " ethogram " << (tooLarge == 1 ? "table was" : "tables were")
            << " larger than " << (EthogramTable::kMaxTableBytes >> 20)
            << " MiB (written by something else); " << (tooLarge == 1 ? "it was" : "each was")
            << " read no further, left unmeasured (the measure before kept) and emptied";
        // The flag true makes this the one message printed with "warning: "; the others tell of
        // losses and carry false.
        report.messages.push_back({true, out.str()});
    }
    if (report.tableUnwrittenBytes > 0) {
        std::ostringstream out;
        out << report.tableUnwrittenBytes << " bytes of the run's tables could not be written into '"
            << tables.FolderPath() << "'; the tables there are incomplete";
        if (!tables.WriteFailure().empty()) out << " (a write failed: " << tables.WriteFailure() << ")";
        // Unlike the records' message, this one hangs on the byte count alone, the same count that
        // Incomplete() tests.
        report.messages.push_back({false, out.str()});
    }
    return report;
}

bool ReportRecordsAtEnd(const Ecosystem& ecosystem, std::ostream& out) {
    const RecordsReport report = ReportOfRecords(ecosystem);
    for (const RecordsMessage& message : report.messages) {
        out << (message.warning ? "ecosim-run: warning: " : "ecosim-run: ") << message.text << '\n';
    }
    return report.Incomplete();
}

}  // namespace ecosim
