/*
 * Turns a running world into a checkpoint file, and such a file back into a world whose records go
 * on. Saving checks the target, encodes the world into memory and writes the bytes out; the first
 * step that reports a problem ends it. Loading decodes the file, chooses between going on in place
 * and branching into another folder, and checks the records before it resumes them. Problems
 * travel as text, in an optional that is empty on success or as the second alternative of a
 * variant.
 */
#include "ecosystem/Checkpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/Descriptor.h"
#include "ecosystem/CheckpointFormat.h"
#include "ecosystem/CheckpointTarget.h"
#include "ecosystem/ResumePolicy.h"
#include "storage/RecordNames.h"

namespace ecosim {
namespace {

// Whether the working directory holds record files or tables of a run.
bool HoldsRecords(const std::string& workingDirectory) {
    // A folder that cannot be opened counts as holding no record files; the tables are still
    // looked for.
    const std::string data = workingDirectory + "/" + std::string(DataFolder::kFolderName);
    if (DIR* listing = opendir(data.c_str())) {
        bool found = false;
        while (const dirent* entry = readdir(listing)) {
            if (RecordCode(entry->d_name)) {
                found = true;
                break;
            }
        }
        closedir(listing);
        if (found) return true;
    }
    for (const std::string_view table :
         {RunTables::kLeaderRecordsFile, RunTables::kPopulationFile, RunTables::kResumptionsFile}) {
        struct stat info {};
        const std::string file = workingDirectory + "/" + std::string(RunTables::kFolderName) + "/" +
                                 std::string(table);
        // One table is enough. lstat does not follow links, so even a dangling link under a
        // table's name counts.
        if (lstat(file.c_str(), &info) == 0) return true;
    }
    return false;
}

// Compares device and inode, so two spellings of a path, or a link to the folder, match. If either
// path cannot be read the answer is false, even for equal strings.
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

}  // namespace

std::optional<std::string> SaveCheckpoint(Ecosystem& ecosystem, const std::string& path,
                                          const std::vector<std::string>& command) {
    if (auto problem = CheckpointTargetProblem(ecosystem, path)) return problem;
    std::string bytes;
    if (auto problem = EncodeCheckpoint(ecosystem, command, bytes)) return problem;
    return WriteCheckpointFile(path, bytes);
}

std::optional<std::string> WriteCheckpointFile(const std::string& path, std::string_view bytes) {
    const std::string temporary = PartialCheckpointPath(path);
    auto fail = [&](const char* what) {
        // Taken before unlink, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        unlink(temporary.c_str());
        return "cannot " + std::string(what) + " the checkpoint '" + path + "': " + reason;
    };
    if (auto problem = CheckpointFileProblem(path)) return problem;
    unlink(temporary.c_str());  // left by a save that was killed: a regular file
    // O_EXCL makes the open fail if the name exists again after the unlink, so the bytes only go
    // into a file created here.
    Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) return fail("write");
    if (WriteAll(file.Get(), bytes) > 0) return fail("write");
    // Must come before the rename; otherwise a crash could leave the final name on a file whose
    // bytes never reached the disk.
    if (fsync(file.Get()) != 0) return fail("flush");
    file.Reset();
    if (rename(temporary.c_str(), path.c_str()) != 0) return fail("rename");
    // A bare "a.bin" has an empty parent, so "." is opened; "runs/a.bin" gives "runs". A failure
    // from here on is not reported, as the new file already has its name.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (const Descriptor dir(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        dir) {
        fsync(dir.Get());  // the rename itself on disk
    }
    return std::nullopt;
}

std::variant<ResumedWorld, std::string> LoadCheckpoint(const std::string& path,
                                                       const ResumeOptions& options) {
    auto decodedOrProblem = DecodeCheckpoint(path, options.workingDirectory);
    if (auto* problem = std::get_if<std::string>(&decodedOrProblem)) return *problem;
    DecodedCheckpoint& decoded = std::get<DecodedCheckpoint>(decodedOrProblem);
    const SavedRecords& records = decoded.records;
    ResumedWorld resumed;
    resumed.ecosystem = std::move(decoded.ecosystem);
    resumed.header = decoded.header;
    const std::string source = decoded.header.workingDirectory;
    const std::string target = options.workingDirectory ? *options.workingDirectory : source;

    // The records: in place when the folder holds them, copied into one that holds none.
    Ecosystem& ecosystem = *resumed.ecosystem;
    // The source folder itself is never branched, even when its records are gone; another folder
    // is branched into only while it holds none. With records in it, it is resumed in place and
    // must match.
    resumed.branched = !SameFolder(source, target) && !HoldsRecords(target);
    const std::string fromData = source + "/" + std::string(DataFolder::kFolderName);
    const std::string fromTables = source + "/" + std::string(RunTables::kFolderName);
    // Null tells the calls below to resume in place; otherwise they get the folder to copy from.
    const std::string* fromFolder = resumed.branched ? &fromData : nullptr;
    const std::string* fromTable = resumed.branched ? &fromTables : nullptr;
    // A folder whose records do not match, or one that another run holds.
    auto mismatch = [&](std::string problem) {
        // Lets the closing words follow on: "a differs." becomes "a differs; nothing was changed".
        if (problem.ends_with('.')) problem.pop_back();
        return "the checkpoint '" + path + "' cannot go on in '" + target + "': " + problem +
               "; nothing was changed";
    };
    if (!resumed.branched) {
        const long long past = BytesPastState(target, records.folder, records.whole, records.tables);
        InPlaceResume verdict = JudgeInPlaceResume(target, ecosystem.MainTicks(), past, options.discardLater,
                                                   options.branchHow, options.discardHow);
        if (verdict.refusal) return mismatch(*verdict.refusal);
        resumed.discardedBytes = verdict.discardedBytes;
        resumed.previous = std::move(verdict.previous);
    }
    // The tables are only checked here, before the data folder is resumed, so a mismatch in them
    // is refused while the folder is still untouched.
    if (auto problem = ecosystem.Tables().CheckResume(records.tables, fromTable)) return mismatch(*problem);
    if (auto problem = ecosystem.GetWorld().Folder().Resume(records.folder, records.whole, fromFolder)) {
        return mismatch(*problem);
    }
    // Changed before the tables resume, since both that call and the resumption row read the
    // ecosystem's population options.
    PopulationOptions population = ecosystem.Population();
    options.population.ApplyTo(population);
    ecosystem.SetPopulation(population);
    if (auto problem = ecosystem.Tables().Resume(records.tables, fromTable, &ecosystem.Population(),
                                                 ecosystem.MainTicks())) {
        return mismatch(*problem);
    }
    // Comes last, so a refused resume adds no row.
    ecosystem.Tables().AddResumption({ecosystem.MainTicks(), resumed.branched, AbsolutePath(path), source,
                                      ecosystem.Population()});
    return resumed;
}

}  // namespace ecosim
