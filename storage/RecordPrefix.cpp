/*
 * Checks, copies, reads and cuts back the beginnings of record files against the size and digest a
 * checkpoint holds for them. CheckPrefix, the two copying functions and PrefixText share one
 * reading loop, ReadPrefix, which hashes the bytes and passes each piece to the caller's function.
 * The digest can be compared only after the last piece, so what a caller made of the pieces counts
 * only once ReadPrefix has returned a hash; a string in its place is the reason for refusal.
 */
#include "storage/RecordPrefix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Descriptor.h"
#include "storage/RecordOpening.h"

namespace ecosim {
namespace {

// The file is checked after it is opened, through its descriptor, so the answer is about the very
// file that will be used. Flags must not hold O_TRUNC, which would empty a file before it could be
// refused.
Descriptor OpenOwn(int folder, std::string_view name, int flags, struct stat& info) {
    Descriptor file(openat(folder, std::string(name).c_str(),
                           flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666));
    if (file && (fstat(file.Get(), &info) != 0 || !IsOwnRegularFile(info))) file.Reset();
    return file;
}

// Hashes the file's first prefix.size bytes, handing each piece to also.
template <class Also>
std::variant<RunningHash, std::string> ReadPrefix(int folder, const FilePrefix& prefix, Also&& also) {
    struct stat info {};
    struct stat named {};
    // Asked first to tell a missing file from one of the wrong kind; a symbolic link is looked at
    // itself, not followed.
    if (fstatat(folder, prefix.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::string(errno == ENOENT ? "is missing" : "cannot be read");
    }
    const Descriptor file = OpenOwn(folder, prefix.name, O_RDONLY, info);
    if (!file) return std::string("is not a regular file of its own");
    // A longer file passes: bytes after the prefix are neither read nor hashed.
    if (static_cast<std::uint64_t>(info.st_size) < prefix.size) {
        return "is shorter than the checkpoint says (" + std::to_string(info.st_size) + " of " +
               std::to_string(prefix.size) + " bytes)";
    }
    RunningHash hash;
    char buffer[1 << 16];
    for (std::uint64_t left = prefix.size; left > 0;) {
        // Never asks beyond the prefix: 100,000 bytes are read as at most 65,536 and then the
        // rest. Reading 0 bytes before the end means that the file has shrunk since fstat, and is
        // a failure.
        const std::size_t ask = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
        const ssize_t got = read(file.Get(), buffer, ask);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::string("cannot be read");
        const std::string_view piece(buffer, static_cast<std::size_t>(got));
        hash.Add(piece);
        if (!also(piece)) return std::string("cannot be copied");
        left -= static_cast<std::uint64_t>(got);
    }
    if (hash.Digest() != prefix.digest) {
        return std::string("was changed after the checkpoint was written");
    }
    return hash;
}

}  // namespace

std::variant<RunningHash, std::string> CheckPrefix(int folder, const FilePrefix& prefix) {
    return ReadPrefix(folder, prefix, [](std::string_view) { return true; });
}

std::variant<RunningHash, std::string> CopyPrefix(int folder, int toFolder, const FilePrefix& prefix) {
    // O_EXCL refuses a name already in the new folder, so no file there is overwritten.
    Descriptor copy(openat(toFolder, prefix.name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!copy) return std::string("cannot be made in the new folder");
    return ReadPrefix(folder, prefix, [&](std::string_view piece) { return WriteAll(copy.Get(), piece) == 0; });
}

std::variant<std::pair<std::uint64_t, RunningHash>, std::string> CopyPrefixReplacingLine(
    int folder, int toFolder, const FilePrefix& prefix, std::size_t line, std::string_view text) {
    Descriptor copy(openat(toFolder, prefix.name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!copy) return std::string("cannot be made in the new folder");
    // Hash and size of what is written, which differ from the prefix's once a line is replaced;
    // ReadPrefix still checks the original bytes.
    RunningHash copied;
    std::uint64_t size = 0;
    std::size_t lineFeeds = 0;
    const auto put = [&](std::string_view bytes) {
        copied.Add(bytes);
        size += bytes.size();
        return WriteAll(copy.Get(), bytes) == 0;
    };
    auto read = ReadPrefix(folder, prefix, [&](std::string_view piece) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            const std::size_t taken = end == std::string_view::npos ? piece.size() : end + 1;
            if (lineFeeds != line) {
                if (!put(piece.substr(0, taken))) return false;
            } else if (end != std::string_view::npos && (!put(text) || !put("\n"))) {
                return false;
            }
            if (end != std::string_view::npos) ++lineFeeds;
            piece.remove_prefix(taken);
        }
        return true;
    });
    if (auto* problem = std::get_if<std::string>(&read)) return *problem;
    return std::pair{size, copied};
}

std::optional<std::string> PrefixText(int folder, const FilePrefix& prefix) {
    std::string text;
    auto read = ReadPrefix(folder, prefix, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    if (std::holds_alternative<std::string>(read)) return std::nullopt;
    return text;
}

bool CutBack(int folder, std::string_view name, std::uint64_t size) {
    struct stat info {};
    const Descriptor file = OpenOwn(folder, name, O_WRONLY, info);
    // ftruncate fills a shorter file with zero bytes up to size, so the file must be known to hold
    // at least that much.
    return file && ftruncate(file.Get(), static_cast<off_t>(size)) == 0;
}

bool WriteWhole(int folder, std::string_view name, std::string_view text) {
    struct stat info {};
    const Descriptor file = OpenOwn(folder, name, O_WRONLY | O_CREAT, info);
    // Emptied only after OpenOwn has accepted it, so a file with another hard link keeps its
    // contents.
    return file && ftruncate(file.Get(), 0) == 0 && WriteAll(file.Get(), text) == 0;
}

bool WritableName(int folder, std::string_view name) {
    struct stat info {};
    if (fstatat(folder, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // A name not in use counts as writable, since WriteWhole would make the file.
        return errno == ENOENT;
    }
    return IsOwnRegularFile(info);
}

}  // namespace ecosim
