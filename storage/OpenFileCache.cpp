/*
 * Keeps file descriptors open under their names, up to an allowance fixed at construction, and
 * owns them: Forget and CloseAll close what they remove, so an fd got from Find must not be used
 * after either.
 */
#include "storage/OpenFileCache.h"

#include <sys/resource.h>

#include <algorithm>

namespace ecosim {
namespace {

std::size_t OpenFileAllowance() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? 32768 : limit.rlim_cur;
    // A soft limit of 1024 allows 512 kept files; one of 128 or less allows none, and Keep then
    // keeps nothing.
    return soft > 128 ? static_cast<std::size_t>(std::min<rlim_t>(soft / 2, 65536)) : 0;
}

}  // namespace

OpenFileCache::OpenFileCache() : allowance_(OpenFileAllowance()) {}

const OpenFileCache::Kept* OpenFileCache::Find(std::string_view name) const {
    const auto at = open_.find(name);
    return at == open_.end() ? nullptr : &at->second;
}

void OpenFileCache::Keep(std::string_view name, Descriptor file, const struct stat& info) {
    if (open_.size() < allowance_ && open_.find(name) == open_.end()) {
        open_.emplace(std::string(name), Kept{file.Release(), info.st_dev, info.st_ino});
    }
}

void OpenFileCache::Forget(std::string_view name) {
    if (const auto at = open_.find(name); at != open_.end()) {
        close(at->second.fd);
        open_.erase(at);
    }
}

void OpenFileCache::CloseAll() {
    for (const auto& [name, kept] : open_) close(kept.fd);
    open_.clear();
}

}  // namespace ecosim
