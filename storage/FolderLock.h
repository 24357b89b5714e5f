#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Descriptor.h"

namespace ecosim {

// The one writer of a data folder: an flock on a file in it, held from the run's Start to
// its end. A second run (or window) into the same folder is refused, on whatever host it
// runs, while the first lives; the kernel lets go of the lock when its holder dies, so a
// killed run never blocks the next. The file holds the holder's process id and host name,
// for the message of the one refused; it is deleted when the lock is let go. Only a
// regular file with no other link is the lock: anything else of its name (a FIFO, a
// folder, a link, a file linked from elsewhere) would lock nothing, or have the holder's
// note written into someone else's file, so the run is refused.
class FolderLock {
public:
    // Not a record: Start's cleaning deletes only names ending in ".txt".
    static constexpr std::string_view kFileName = ".ecosim.lock";

    struct Attempt {
        std::unique_ptr<FolderLock> lock;
        // Who holds the lock when another process does: "process 123 on host node7".
        std::optional<std::string> heldBy;
        // What the lock's name holds when it is no lock file: "a FIFO".
        std::optional<std::string> notALock;
    };
    // Locks the folder open as dir. None of the three when the folder cannot hold the file
    // (no right to write into it: nothing will be written there either) or its file system
    // has no locks.
    static Attempt Take(int dir);

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Whether this lock is the one of the folder open as dir.
    bool Guards(int dir) const;

private:
    FolderLock(Descriptor dir, Descriptor file);
    Descriptor dir_;
    Descriptor file_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace ecosim
