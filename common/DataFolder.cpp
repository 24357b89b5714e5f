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

DataFolder::DataFolder(std::string workingDirectory) {
    if (workingDirectory.empty()) workingDirectory = ".";
    while (workingDirectory.size() > 1 && workingDirectory.back() == '/') workingDirectory.pop_back();
    path_ = workingDirectory + "/" + std::string(kFolderName);
}

std::string DataFolder::PathOf(std::string_view fileName) const {
    return path_ + "/" + std::string(fileName);
}

void DataFolder::Prepare() const {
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
    const File file = Open(PathOf(fileName), "ab");
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file.get());
}

std::optional<std::string> DataFolder::Read(std::string_view fileName) const {
    const File file = Open(PathOf(fileName), "rb");
    if (!file) return std::nullopt;
    std::string content;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
    if (std::ferror(file.get())) return std::nullopt;
    return content;
}

void DataFolder::Truncate(std::string_view fileName) const { Open(PathOf(fileName), "wb"); }

std::string SwarmDataFileName(int swarmNumber) {
    return "SwarmData_" + std::to_string(swarmNumber) + ".txt";
}
std::string EthogramFileName(int swarmNumber) {
    return "Ethogram_" + std::to_string(swarmNumber) + ".txt";
}
std::string RmsFileName(int swarmNumber) { return "RMS_" + std::to_string(swarmNumber) + ".txt"; }

}  // namespace ecosim
