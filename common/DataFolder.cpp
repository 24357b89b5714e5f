#include "common/DataFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace ecosim {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

struct DataFolder::Pending {
    struct File {
        std::string bytes;       // appended, not yet on disk
        bool knownEmpty = false;  // on disk it exists and is empty, as this folder left it
    };
    std::unordered_map<std::string, File> files;
    std::size_t waiting = 0;
};

DataFolder::DataFolder(std::string workingDirectory, RecordMode mode)
    : mode_(mode), pending_(std::make_unique<Pending>()) {
    if (workingDirectory.empty()) workingDirectory = ".";
    while (workingDirectory.size() > 1 && workingDirectory.back() == '/') workingDirectory.pop_back();
    path_ = workingDirectory + "/" + std::string(kFolderName);
}

// A copy starts with nothing waiting: the waiting bytes are written out first, so that each
// reaches the disk once, not once from each folder.
DataFolder::DataFolder(const DataFolder& other)
    : path_(other.path_), mode_(other.mode_), pending_(std::make_unique<Pending>()) {
    other.Flush();
}

DataFolder& DataFolder::operator=(const DataFolder& other) {
    if (this != &other) {
        Flush();
        other.Flush();
        path_ = other.path_;
        mode_ = other.mode_;
        pending_ = std::make_unique<Pending>();
    }
    return *this;
}

DataFolder::~DataFolder() { Flush(); }

void DataFolder::SetMode(RecordMode mode) {
    Flush();
    pending_->files.clear();
    mode_ = mode;
}

std::string DataFolder::PathOf(std::string_view fileName) const {
    return path_ + "/" + std::string(fileName);
}

void DataFolder::Prepare() const {
    Flush();
    pending_->files.clear();  // what this folder knew of its files no longer holds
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
        if (!EndsWith(name, ".txt") || name.find(".m") != std::string_view::npos) continue;
        const std::string path = PathOf(name);
        struct stat file {};
        if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) continue;
        doomed.push_back(path);
        if ((file.st_mode & S_IWUSR) == 0) chmod(path.c_str(), file.st_mode | S_IWUSR);
    }
    closedir(dir);
    for (const auto& path : doomed) unlink(path.c_str());
}

void DataFolder::Append(std::string_view fileName, std::string_view text) const {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct: AppendToDisk(fileName, text); return;
        case RecordMode::Buffered: break;
    }
    pending_->files[std::string(fileName)].bytes.append(text);
    pending_->waiting += text.size();
    if (pending_->waiting > kBufferBudget) Flush();
}

std::optional<std::string> DataFolder::Read(std::string_view fileName) const {
    switch (mode_) {
        case RecordMode::Off: return std::nullopt;
        case RecordMode::Direct: return ReadFromDisk(fileName);
        case RecordMode::Buffered: break;
    }
    const auto at = pending_->files.find(std::string(fileName));
    if (at != pending_->files.end() && at->second.knownEmpty) return at->second.bytes;
    if (at != pending_->files.end() && !at->second.bytes.empty()) {
        AppendToDisk(fileName, at->second.bytes);
        pending_->waiting -= at->second.bytes.size();
        at->second.bytes.clear();
    }
    return ReadFromDisk(fileName);
}

void DataFolder::Truncate(std::string_view fileName) const {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct: TruncateOnDisk(fileName); return;
        case RecordMode::Buffered: break;
    }
    Pending::File& file = pending_->files[std::string(fileName)];
    pending_->waiting -= file.bytes.size();
    file.bytes.clear();
    if (file.knownEmpty) return;
    TruncateOnDisk(fileName);
    struct stat info {};
    file.knownEmpty = stat(PathOf(fileName).c_str(), &info) == 0 && info.st_size == 0;
}

void DataFolder::Flush() const {
    if (!pending_ || pending_->waiting == 0) return;
    for (auto& [name, file] : pending_->files) {
        if (file.bytes.empty()) continue;
        AppendToDisk(name, file.bytes);
        file.bytes.clear();
        file.knownEmpty = false;
    }
    pending_->waiting = 0;
}

void DataFolder::AppendToDisk(std::string_view fileName, std::string_view text) const {
    const File file = Open(PathOf(fileName), "ab");
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file.get());
}

std::optional<std::string> DataFolder::ReadFromDisk(std::string_view fileName) const {
    const File file = Open(PathOf(fileName), "rb");
    if (!file) return std::nullopt;
    std::string content;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
    if (std::ferror(file.get())) return std::nullopt;
    return content;
}

void DataFolder::TruncateOnDisk(std::string_view fileName) const { Open(PathOf(fileName), "wb"); }

std::string SwarmDataFileName(int swarmNumber) {
    return "SwarmData_" + std::to_string(swarmNumber) + ".txt";
}
std::string EthogramFileName(int swarmNumber) {
    return "Ethogram_" + std::to_string(swarmNumber) + ".txt";
}
std::string RmsFileName(int swarmNumber) { return "RMS_" + std::to_string(swarmNumber) + ".txt"; }

}  // namespace ecosim
