/*
 * Publishes how far a run has come and reads it back. The file is opened once and emptied, then
 * Tell overwrites the same bytes from offset 0. Without a path, or when opening fails, the
 * descriptor stays negative and Tell does nothing.
 */
#include "runner/ProgressFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "common/NumberText.h"

namespace ecosim {
namespace {

constexpr auto kInterval = std::chrono::milliseconds(200);

}  // namespace

ProgressFile::ProgressFile(const std::string& path) {
    if (!path.empty()) descriptor_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

ProgressFile::~ProgressFile() {
    if (descriptor_ >= 0) close(descriptor_);
}

void ProgressFile::Tell(long long tick, long long total) {
    if (descriptor_ < 0) return;
    const auto now = std::chrono::steady_clock::now();
    // The steady clock keeps the interval right when the system time is changed.
    if (tick < total && now - last_ < kInterval) return;
    last_ = now;
    char line[64];
    // A long long takes at most 20 characters with its sign, so the line is 42 bytes every time
    // and leaves no remains of an older one.
    const int length = std::snprintf(line, sizeof line, "%20lld %20lld\n", tick, total);
    // A failed write only leaves the follower an older tick.
    if (pwrite(descriptor_, line, static_cast<std::size_t>(length), 0) < 0) return;
}

std::optional<RunProgress> ReadProgressFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string tick, total;
    // A file just emptied and not yet written ends here.
    if (!(in >> tick >> total)) return std::nullopt;
    const auto t = ParseFiniteDecimal(tick), n = ParseFiniteDecimal(total);
    if (!t || !n || *t < 0 || *n < *t) return std::nullopt;
    return RunProgress{static_cast<long long>(*t), static_cast<long long>(*n)};
}

}  // namespace ecosim
