/*
 * Keeps descriptors open by name, within a share of the process's limit: Keep takes one over, Find
 * lends it without giving up ownership, Forget and CloseAll close.
 */
#include "common/OpenFileCache.h"

#include <sys/resource.h>

#include <algorithm>

namespace ecosim {
namespace {

std::size_t OpenFileAllowance() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? 32768 : limit.rlim_cur;
    // Half the soft limit, so 1024 gives 512; at 128 or below the allowance is 0 and nothing is
    // kept.
    return soft > 128 ? static_cast<std::size_t>(std::min<rlim_t>(soft / 2, 65536)) : 0;
}

}  // namespace

OpenFileCache::OpenFileCache() : allowance_(OpenFileAllowance()) {}

int OpenFileCache::Find(std::string_view name) const {
    const auto at = open_.find(name);
    return at == open_.end() ? -1 : at->second;
}

void OpenFileCache::Keep(std::string_view name, Descriptor file) {
    // When full or already holding the name, the cache leaves file unreleased, and its destructor
    // closes it.
    if (open_.size() < allowance_ && open_.find(name) == open_.end()) {
        open_.emplace(std::string(name), file.Release());
    }
}

void OpenFileCache::Forget(std::string_view name) {
    if (const auto at = open_.find(name); at != open_.end()) {
        close(at->second);
        open_.erase(at);
    }
}

void OpenFileCache::CloseAll() {
    for (const auto& [name, fd] : open_) close(fd);
    open_.clear();
}

}  // namespace ecosim
