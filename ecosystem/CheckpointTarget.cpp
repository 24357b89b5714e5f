/*
 * Decides whether a checkpoint may be written at a path, answering with the reason against it or
 * with nothing. CheckpointTargetProblem first compares the path's parent with the run's own
 * folders, then hands over to CheckpointFileProblem, which looks at both the final name and the
 * partial one. Nothing on disk is created or changed here.
 */
#include "ecosystem/CheckpointTarget.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "common/FileKind.h"
#include "ecosystem/RunManifest.h"

namespace ecosim {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> KindProblem(const std::string& name, const std::string& what) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link is seen as a link and refused even when it
    // leads to a regular file. A name that does not exist yet passes.
    if (lstat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    return "the checkpoint '" + what + "' would replace '" + name + "', which is " +
           NotOwnFileKind(info) + "; a checkpoint replaces only a regular file";
}

// Compares device and inode, so two spellings of one folder, or a link to it, count as the same;
// if either is missing the answer is false.
bool SameEntry(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

}  // namespace

std::string PartialCheckpointPath(const std::string& path) { return path + ".partial"; }

std::optional<std::string> CheckpointFileProblem(const std::string& path) {
    if (auto problem = KindProblem(path, path)) return problem;
    return KindProblem(PartialCheckpointPath(path), path);
}

std::optional<std::string> CheckpointTargetProblem(const Ecosystem& ecosystem, const std::string& path) {
    const fs::path file(path);
    // A bare name such as run.ck has an empty parent, which stat could not look up.
    const std::string parent = file.parent_path().empty() ? "." : file.parent_path().string();
    const std::string name = file.filename().string();
    const std::string records = ecosystem.GetWorld().Folder().Path();
    const std::string tables = ecosystem.Tables().FolderPath();
    if (SameEntry(parent, records)) {
        return "the checkpoint '" + path + "' would be written into the run's data folder '" +
               records + "', which holds its records and its lock alone";
    }
    if (SameEntry(parent, tables)) {
        return "the checkpoint '" + path + "' would be written into the run's tables' folder '" +
               tables + "'";
    }
    const std::string manifest(kManifestFile);
    if (SameEntry(parent, ecosystem.WorkingDirectory()) &&
        (name == manifest || name == manifest + ".partial")) {
        return "the checkpoint '" + path + "' would replace the run's manifest '" + manifest + "'";
    }
    return CheckpointFileProblem(path);
}

}  // namespace ecosim
