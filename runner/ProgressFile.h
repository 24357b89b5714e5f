#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace ecosim {

// A run's main tick while it goes, in a small file of its own, for whoever follows it: a
// sweep reads its running runs' files to show how far each has come. One line,
// "TICK TOTAL", rewritten in place at a fixed width, so that a reader never sees two
// values mixed.
inline constexpr const char* kJobProgressFile = "run.progress";

class ProgressFile {
  public:
    explicit ProgressFile(const std::string& path);  // empty: tells nothing
    ~ProgressFile();
    ProgressFile(const ProgressFile&) = delete;
    ProgressFile& operator=(const ProgressFile&) = delete;

    // At most five times a second, and always when the tick is the total.
    void Tell(long long tick, long long total);

  private:
    int descriptor_ = -1;
    std::chrono::steady_clock::time_point last_{};
};

struct RunProgress {
    long long tick = 0;
    long long total = 0;
};
// What the file says, or nothing when there is none yet or it is not such a file.
std::optional<RunProgress> ReadProgressFile(const std::filesystem::path& file);

}  // namespace ecosim
