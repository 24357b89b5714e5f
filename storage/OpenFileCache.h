#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/Descriptor.h"
#include "storage/NameHash.h"

namespace ecosim {

// Record files kept open between write-outs, by name: a run writes the same files again and
// again, and opening one by its path costs more than the write. At most half the process's
// open-file limit (within 65536: a world of 100,000 agents writes about 53,000 files) is
// kept, leaving the rest to the process and to a second folder.
class OpenFileCache {
public:
    OpenFileCache();
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;
    ~OpenFileCache() { CloseAll(); }

    // A descriptor kept, with the file it was opened on.
    struct Kept {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    // The descriptor kept for the file, or nothing.
    const Kept* Find(std::string_view name) const;
    // Keeps the file's descriptor when there is room; otherwise it is closed with file.
    void Keep(std::string_view name, Descriptor file, const struct stat& info);
    // Closes the file's descriptor, if one is kept.
    void Forget(std::string_view name);
    void CloseAll();
    bool Empty() const { return open_.empty(); }
    // How many more descriptors Keep would keep.
    std::size_t Room() const { return allowance_ > open_.size() ? allowance_ - open_.size() : 0; }

private:
    std::unordered_map<std::string, Kept, NameHash, std::equal_to<>> open_;
    std::size_t allowance_;
};

}  // namespace ecosim
