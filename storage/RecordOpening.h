#pragma once

#include <sys/stat.h>

#include <string_view>

#include "common/Descriptor.h"

namespace ecosim {

// A record is written only where its name leads inside the folder and nowhere else: a
// regular file (a device of a record's name would swallow the rows, /dev/null, or, read
// back, never end, /dev/zero) with no other hard link.
inline bool IsOwnRegularFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// A name of a file inside the folder itself: no path, no NUL.
inline bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A record file opened in the folder, or why not.
struct OpenedRecord {
    Descriptor file;
    struct stat info {};
    bool created = false;           // made by this open (flags with O_CREAT)
    bool outOfDescriptors = false;  // failed for want of a descriptor: worth another try
    int error = 0;                  // why the last open failed, as errno said
};

// Opens fileName in the folder with flags: a regular file with one link, never through a
// symbolic link, never waiting on a FIFO. With O_CREAT, a file that exists is opened as it
// stands and one that does not is made. Touches nothing but the file system, so any thread
// may call it.
OpenedRecord OpenRecordIn(int folder, std::string_view fileName, int flags);

}  // namespace ecosim
