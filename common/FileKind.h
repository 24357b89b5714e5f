#pragma once

#include <sys/stat.h>

#include <string>

namespace ecosim {

// Whether the path names an existing folder (through links).
inline bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What a name that should be a file of its own holds instead, for a refusal: "a folder",
// "a FIFO", "a symbolic link", "a device", "a socket", "a file with 3 links"; empty for a
// regular file with one link.
inline std::string NotOwnFileKind(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        if (info.st_nlink == 1) return {};
        return "a file with " + std::to_string(info.st_nlink) + " links";
    }
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "not a file";
}

}  // namespace ecosim
