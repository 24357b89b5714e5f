#include "storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "common/FileKind.h"

namespace ecosim {
namespace {

constexpr int kOpenFlags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The holder's note: "<pid> <host>\n"; told back as "process <pid> on <host>".
std::string HolderOf(int fd) {
    char text[256];
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    std::string line(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    line = line.substr(0, line.find('\n'));
    const std::size_t space = line.find(' ');
    const std::string pid = line.substr(0, space);
    const std::string host = space == std::string::npos ? "" : line.substr(space + 1);
    const auto printable = [](const std::string& s) {
        if (s.empty()) return false;
        for (const char c : s) {
            if (!std::isgraph(static_cast<unsigned char>(c))) return false;
        }
        return true;
    };
    const bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || !printable(host)) return "a process that left no note of itself";
    return "process " + pid + " on " + host;
}

void WriteHolder(int fd) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') host[0] = '?';
    const std::string note = std::to_string(getpid()) + " " + host + "\n";
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(fd, note.data(), note.size(), 0);
    }
}

}  // namespace

FolderLock::FolderLock(Descriptor dir, Descriptor file) : dir_(std::move(dir)), file_(std::move(file)) {
    struct stat info {};
    if (fstat(dir_.Get(), &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
}

FolderLock::Attempt FolderLock::Take(int dir) {
    const std::string name(kFileName);
    // A lock file deleted by its holder between this open and the flock would lock nothing:
    // the lock holds only when the name still leads to the file locked.
    const auto notALock = [](const struct stat& info) {
        Attempt refused;
        refused.notALock = NotOwnFileKind(info);
        return refused;
    };
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Looked at before it is opened: opening a FIFO or a device may do something.
        struct stat before {};
        if (fstatat(dir, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
            !NotOwnFileKind(before).empty()) {
            return notALock(before);
        }
        Descriptor file(openat(dir, name.c_str(), O_RDWR | kOpenFlags, 0644));
        const bool writable = static_cast<bool>(file);
        if (!file && errno == EACCES) file.Reset(openat(dir, name.c_str(), O_RDONLY | kOpenFlags));
        if (!file) {
            // Put there since it was looked at: a link (O_NOFOLLOW) or a folder.
            if (fstatat(dir, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
                !NotOwnFileKind(before).empty()) {
                return notALock(before);
            }
            return {};
        }
        struct stat opened {};
        if (fstat(file.Get(), &opened) != 0) return {};
        if (!NotOwnFileKind(opened).empty()) return notALock(opened);
        if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return {nullptr, HolderOf(file.Get()), std::nullopt};
            return {};  // a file system without locks
        }
        struct stat named {};
        if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, opened)) {
            continue;
        }
        if (writable) WriteHolder(file.Get());
        Descriptor ownDir(fcntl(dir, F_DUPFD_CLOEXEC, 0));
        return {std::unique_ptr<FolderLock>(new FolderLock(std::move(ownDir), std::move(file))),
                std::nullopt, std::nullopt};
    }
    return {};
}

FolderLock::~FolderLock() {
    // Deleted while still held, so that no one locks a file about to go.
    struct stat named {}, held {};
    const std::string name(kFileName);
    if (dir_ && fstatat(dir_.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        fstat(file_.Get(), &held) == 0 && SameFile(named, held)) {
        unlinkat(dir_.Get(), name.c_str(), 0);
    }
}

bool FolderLock::Guards(int dir) const {
    struct stat info {};
    return fstat(dir, &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

}  // namespace ecosim
