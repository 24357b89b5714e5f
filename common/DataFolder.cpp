#include "common/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "common/Descriptor.h"
#include "common/OpenFileCache.h"

namespace ecosim {
namespace {

// Never blocks: a FIFO that holds a record's name would otherwise wait for a partner
// forever, and a record is never worth a hung run.
Descriptor OpenOnce(const std::string& path, int flags) {
    return Descriptor(open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666));
}

// Records live only in regular files: a device of a record's name would swallow the rows
// (/dev/null) or, read back, never end (/dev/zero).
bool IsRegular(const Descriptor& file) {
    struct stat info {};
    return file && fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode);
}

// The number of bytes of text that did not reach the file.
std::size_t WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;  // a full disk, a size limit, a device that takes nothing
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return text.size();
}

}  // namespace

DataFolder::DataFolder(std::string workingDirectory, RecordMode mode)
    : mode_(mode),
      arena_(std::make_unique<RecordArena>()),
      open_(std::make_unique<OpenFileCache>()) {
    if (workingDirectory.empty()) workingDirectory = ".";
    while (workingDirectory.size() > 1 && workingDirectory.back() == '/') workingDirectory.pop_back();
    path_ = workingDirectory + "/" + std::string(kFolderName);
}

DataFolder::DataFolder(DataFolder&& other) noexcept
    : path_(std::move(other.path_)),
      mode_(other.mode_),
      arena_(std::move(other.arena_)),
      open_(std::move(other.open_)),
      unwrittenBytes_(other.unwrittenBytes_) {}

DataFolder& DataFolder::operator=(DataFolder&& other) noexcept {
    if (this != &other) {
        Flush();
        path_ = std::move(other.path_);
        mode_ = other.mode_;
        arena_ = std::move(other.arena_);
        open_ = std::move(other.open_);
        unwrittenBytes_ = other.unwrittenBytes_;
    }
    return *this;
}

DataFolder::~DataFolder() { Flush(); }

void DataFolder::SetMode(RecordMode mode) {
    Flush();
    arena_->Clear();
    open_->CloseAll();
    mode_ = mode;
}

std::string DataFolder::PathOf(std::string_view fileName) const {
    return path_ + "/" + std::string(fileName);
}

void DataFolder::Prepare() {
    Flush();
    arena_->Clear();  // what this folder knew of its files no longer holds
    open_->CloseAll();
    struct stat info {};
    if (lstat(path_.c_str(), &info) != 0) {
        mkdir(path_.c_str(), 0777);  // a new folder holds nothing to delete
        return;
    }
    DIR* dir = opendir(path_.c_str());
    if (dir == nullptr) return;  // a regular file of that name, or no right to read it
    std::vector<std::string> doomed;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(".txt") || name.find(".m") != std::string_view::npos) continue;
        const std::string path = PathOf(name);
        struct stat file {};
        if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) continue;
        doomed.push_back(path);
        if ((file.st_mode & S_IWUSR) == 0) chmod(path.c_str(), file.st_mode | S_IWUSR);
    }
    closedir(dir);
    for (const auto& path : doomed) unlink(path.c_str());
}

void DataFolder::Append(std::string_view fileName, std::string_view text) {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct: AppendToDisk(fileName, text); return;
        case RecordMode::Buffered: break;
    }
    std::string& tail = arena_->Tail();
    const std::size_t before = tail.size();
    tail.append(text);
    Waited(fileName, before);
}

void DataFolder::Waited(std::string_view fileName, std::size_t before) {
    arena_->Add(fileName, before);
    if (arena_->OverBudget()) {
        Flush();
    } else {
        arena_->CompactWhenSparse();  // mostly the bytes of files emptied since
    }
}

std::optional<std::string> DataFolder::Read(std::string_view fileName) {
    switch (mode_) {
        case RecordMode::Off: return std::nullopt;
        case RecordMode::Direct: return ReadFromDisk(fileName);
        case RecordMode::Buffered: break;
    }
    RecordArena::File* file = arena_->Find(fileName);
    if (file == nullptr) return ReadFromDisk(fileName);
    // Trusted only while the disk agrees: someone else may have written into the file.
    if (file->knownEmpty && EmptyOnDisk(fileName)) return arena_->BytesOf(*file);
    if (file->size > 0) WriteOut(fileName, arena_->BytesOf(*file));
    arena_->Drop(*file);
    arena_->Erase(fileName);
    return ReadFromDisk(fileName);
}

void DataFolder::Truncate(std::string_view fileName) {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct: TruncateOnDisk(fileName); return;
        case RecordMode::Buffered: break;
    }
    RecordArena::File& file = arena_->Of(fileName);
    arena_->Drop(file);
    if (file.knownEmpty && EmptyOnDisk(fileName)) return;
    // Known empty only when it could be written: the appends to come may then wait in
    // memory and be read from there, as they would have been read from the disk.
    file.knownEmpty = TruncateOnDisk(fileName) && EmptyOnDisk(fileName);
}

void DataFolder::Flush() {
    if (!arena_) return;  // moved from
    arena_->TakeWaiting(
        [&](std::string_view name, std::string_view bytes) { WriteOut(name, bytes); });
}

int DataFolder::OpenFile(const std::string& path, int flags) {
    Descriptor file = OpenOnce(path, flags);
    if (!file && (errno == EMFILE || errno == ENFILE) && !open_->Empty()) {
        open_->CloseAll();  // the descriptors this folder keeps are wanted elsewhere
        return OpenOnce(path, flags).Release();
    }
    return file.Release();
}

void DataFolder::AppendToDisk(std::string_view fileName, std::string_view text) {
    // The straightforward form: opened, every line written and flushed on its own, closed.
    const Descriptor file(OpenFile(PathOf(fileName), O_WRONLY | O_APPEND | O_CREAT));
    if (!IsRegular(file)) {
        unwrittenBytes_ += static_cast<long long>(text.size());
        return;
    }
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        unwrittenBytes_ += static_cast<long long>(WriteAll(file.Get(), text.substr(0, end)));
        text.remove_prefix(end);
    }
}

void DataFolder::WriteOut(std::string_view fileName, std::string_view text) {
    if (const int kept = open_->Find(fileName); kept >= 0) {
        struct stat info {};
        // A file deleted behind the folder's back is made anew, as the direct form would.
        if (fstat(kept, &info) == 0 && info.st_nlink > 0) {
            unwrittenBytes_ += static_cast<long long>(WriteAll(kept, text));
            return;
        }
        open_->Forget(fileName);
    }
    Descriptor file(OpenFile(PathOf(fileName), O_WRONLY | O_APPEND | O_CREAT));
    if (!IsRegular(file)) {
        unwrittenBytes_ += static_cast<long long>(text.size());
        return;
    }
    unwrittenBytes_ += static_cast<long long>(WriteAll(file.Get(), text));
    open_->Keep(fileName, std::move(file));
}

std::optional<std::string> DataFolder::ReadFromDisk(std::string_view fileName) {
    const Descriptor file(OpenFile(PathOf(fileName), O_RDONLY));
    if (!IsRegular(file)) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

bool DataFolder::TruncateOnDisk(std::string_view fileName) {
    return static_cast<bool>(Descriptor(OpenFile(PathOf(fileName), O_WRONLY | O_CREAT | O_TRUNC)));
}

bool DataFolder::EmptyOnDisk(std::string_view fileName) const {
    struct stat info {};
    return stat(PathOf(fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size == 0;
}

}  // namespace ecosim
