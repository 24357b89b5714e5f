#pragma once

// Running ecosim-run as a user does, in fresh temporary folders, and reading back what it
// left there.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ecosim::test {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error together
};

inline Outcome Shell(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, n);
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

inline Outcome Runner(const std::string& arguments) {
    return Shell(std::string(ECOSIM_RUNNER) + " " + arguments);
}

// A temporary folder removed with the object.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "ecosim-sweep-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// File name -> content of every file in a folder.
inline std::map<std::string, std::string> ReadFolder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadText(entry.path());
    }
    return files;
}

// The folders of a sweep's output folder that hold a run.
inline std::vector<std::string> RunFolders(const fs::path& output) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(output)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A table without its date line, which is the only line that two collections of the same
// runs may differ in.
inline std::string WithoutDate(const std::string& table) {
    std::string kept;
    for (const auto& line : Lines(table)) {
        if (!line.starts_with("# collected ")) kept += line + "\n";
    }
    return kept;
}

}  // namespace ecosim::test
