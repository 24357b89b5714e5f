/*
 * Measures how much of a folder's record and table files lies beyond a checkpoint, and decides
 * whether a run may go on in place at the cost of those bytes. BytesPastState compares sizes on
 * disk with those the checkpoint's state holds; JudgeInPlaceResume takes such a count as bytesPast
 * and weighs it against the folder's manifest. Neither cuts or deletes a file: the verdict just
 * carries a refusal or the number of bytes to discard.
 */
#include "ecosystem/ResumePolicy.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "common/ByteSize.h"
#include "storage/RecordNames.h"

namespace ecosim {
namespace {

// The size of a regular file, or nothing.
std::optional<long long> SizeOf(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link counts as no regular file and adds no
    // bytes.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<long long>(info.st_size);
}

// A file of 500 bytes with 300 kept gives 200. One that is missing or shorter than kept gives 0
// through max, and kept is cast to signed first because an unsigned difference would wrap to a
// huge number.
long long Past(const std::string& path, std::uint64_t kept) {
    return std::max(0LL, SizeOf(path).value_or(0) - static_cast<long long>(kept));
}

}  // namespace

long long BytesPastState(const std::string& workingDirectory, const DataFolder::State& folder,
                         const std::vector<DataFolder::WholeFile>& whole,
                         const RunTables::State& tables) {
    const std::string data = workingDirectory + "/" + std::string(DataFolder::kFolderName) + "/";
    long long bytes = 0;
    for (const FilePrefix& file : folder.files) {
        const auto kept = std::find_if(whole.begin(), whole.end(),
                                       [&](const DataFolder::WholeFile& w) { return w.name == file.name; });
        // For a file held whole, the length of its text is what the checkpoint keeps, and it takes
        // precedence over the prefix size.
        bytes += Past(data + file.name, kept != whole.end() ? kept->text.size() : file.size);
    }
    if (DIR* listing = opendir(data.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            // Files whose names have no record code are left out of the count.
            if (!RecordCode(name)) continue;
            const bool known = std::any_of(folder.files.begin(), folder.files.end(),
                                           [&](const FilePrefix& f) { return f.name == name; }) ||
                               std::find(folder.stale.begin(), folder.stale.end(), name) != folder.stale.end();
            // A record file the checkpoint neither lists nor calls stale appeared after it, so its
            // full size counts. Listed ones were measured in the loop above and would otherwise
            // count twice.
            if (!known) bytes += SizeOf(data + name).value_or(0);
        }
        closedir(listing);
    }
    const std::string run = workingDirectory + "/" + std::string(RunTables::kFolderName) + "/";
    for (const RunTables::TableState* table : {&tables.leaderRecords, &tables.population, &tables.resumptions}) {
        if (table->made) bytes += Past(run + table->prefix.name, table->prefix.size);
    }
    // A resumptions table the checkpoint had not yet made holds nothing to keep, so all of it
    // counts.
    if (!tables.resumptions.made) bytes += SizeOf(run + std::string(RunTables::kResumptionsFile)).value_or(0);
    return bytes;
}

InPlaceResume JudgeInPlaceResume(const std::string& workingDirectory, long long tick,
                                 long long bytesPast, bool discard, const std::string& branchHow,
                                 const std::string& discardHow) {
    InPlaceResume verdict;
    ManifestRead read = ReadManifest(workingDirectory);
    // This comes before discard is looked at, so a manifest that cannot be read refuses even when
    // discarding was asked for.
    if (read.problem) {
        verdict.refusal = *read.problem;
        return verdict;
    }
    verdict.previous = std::move(read.manifest);
    const RunManifest* before = verdict.previous ? &*verdict.previous : nullptr;
    // A run stopped or killed past its checkpoint left an unfinished tail: it goes.
    if (!before || before->state != RunState::Ended || before->tick <= tick || bytesPast == 0) {
        // With a checkpoint at tick 1000, a run that ended at 1000, or at 1500 with no bytes past
        // the checkpoint, passes here, as does a folder without a manifest.
        verdict.discardedBytes = bytesPast;
        return verdict;
    }
    if (discard) {
        verdict.discardedBytes = bytesPast;
        return verdict;
    }
    verdict.refusal = "its run went on past the checkpoint's main tick " + std::to_string(tick) +
                      " and ended at main tick " + std::to_string(before->tick) +
                      "; going on in place would discard the " + ByteSizeText(bytesPast) + " (" +
                      std::to_string(bytesPast) + " bytes) of records and tables it wrote after "
                      "the checkpoint. Go on in a new folder instead (" + branchHow +
                      "), or discard them (" + discardHow + ")";
    return verdict;
}

}  // namespace ecosim
